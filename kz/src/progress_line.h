// The progress of a long run on standard error when it is a terminal: one
// line "kz: STAGE DONE/TOTAL (P %), N s" rewritten in place with a carriage
// return once a stage has run for a second, and cleared when the run ends,
// so that nothing of it stays on the screen nor ever reaches a pipe or a
// file. A thread of its own draws it, so a stage that is one long call (a
// factorisation) is shown as well as a loop that counts its steps.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "data/progress.h"

namespace kz {

class ProgressLine {
 public:
  // Draws `progress` on descriptor `fd` while the object lives, when
  // `shown` (the caller's isatty); otherwise does nothing at all.
  ProgressLine(const data::Progress& progress, int fd, bool shown);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The line for a snapshot taken at `now`; empty while no stage has run a
  // second.
  static std::string text(const data::Progress::Snapshot& s, data::Progress::Clock::time_point now);
  // The bytes that put `line` where a line of `shown_chars` characters
  // stands ("" clears it).
  static std::string replacing(std::size_t shown_chars, const std::string& line);

 private:
  void draw(const std::string& line);
  void loop();

  const data::Progress& progress_;
  int fd_;
  std::size_t shown_chars_ = 0;  // characters of the line on the screen
  std::string last_;             // the line drawn last
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kz
