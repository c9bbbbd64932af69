// Scripted backend for tests: feeds a list of keys, captures every printer
// byte and sound event, keeps data files in a temporary directory, and turns
// the ways a program run ends into a result a test can check. When the keys
// run out the run stops with the screen as it stands.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console {

// Thrown by the scripted backend when a key is wanted and none is left.
struct KeysRanOut {};

// Keys from a string: each UTF-8 character is a key, "\r" (or "\n") is
// Enter, "\b" is Backspace, "\x1b" is a key with no character.
std::vector<Key> keys_from(std::string_view text);

struct RunResult {
  // kFailedEnd: the screen kept, exit status 1, `failure` the report.
  enum class Ended { kKeysRanOut, kEnd, kStartProgram, kFatal, kFailedEnd };
  Ended ended = Ended::kKeysRanOut;
  std::string started;                 // kStartProgram: the path
  std::string failure;                 // kFatal, kFailedEnd: the report
  Screen screen;                       // as it stood when the run stopped
  std::string printer;                 // every byte of the finished printouts, in order
  std::vector<std::string> printouts;  // each finished printout
  // What was printed after the last finished printout: the run stopped
  // before the program finished it, so it never went to the printer.
  std::string unfinished_printout;
  std::vector<SoundEvent> sounds;
  int presents = 0;  // how many frames were shown
  int pauses = 0;    // paging pauses met
};

class ScriptedRun {
 public:
  ScriptedRun();   // creates a fresh temporary directory
  ~ScriptedRun();  // removes it
  ScriptedRun(const ScriptedRun&) = delete;
  ScriptedRun& operator=(const ScriptedRun&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  void write_file(const std::string& name, std::string_view contents) const;
  std::string read_file(const std::string& name) const;
  bool has_file(const std::string& name) const;

  // Makes every printout fail with this message (nullopt: printer works).
  void fail_printer(std::optional<std::string> message) { printer_failure_ = std::move(message); }
  // Hands every printout to `sink` as well (a real file, command or
  // directory sink); a printout the sink refuses fails with its message.
  void print_through(PrinterSink* sink) { through_ = sink; }
  // Answers every paging pause without taking a key of the script, for
  // tests that drive long screens for their numbers (RunResult::pauses
  // counts them either way).
  void answer_pauses(bool answer = true) { answer_pauses_ = answer; }

  // Runs `program` on a fresh console until it ends or the keys run out.
  RunResult run(const std::function<void(Console&)>& program, std::string_view keys);
  RunResult run(const std::function<void(Console&)>& program, const std::vector<Key>& keys);

 private:
  std::filesystem::path dir_;
  std::optional<std::string> printer_failure_;
  PrinterSink* through_ = nullptr;
  bool answer_pauses_ = false;
};

}  // namespace console
