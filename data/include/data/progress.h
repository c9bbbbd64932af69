// The progress of a long stage of a run, as counters that a study's loops
// bump and a face (kz's line on a terminal) reads from another thread. A
// step costs a loop one relaxed store; the clock is read once per stage.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

namespace data {

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts a stage: `name` is a short Spanish phrase that outlives the
  // stage (a literal), `total` its number of steps (0: not known).
  void begin(const char* name, long total);
  // `done` steps of the stage are done.
  void set(long done) { done_.store(done, std::memory_order_relaxed); }
  // The stage is over and no other has begun.
  void end();

  struct Snapshot {
    const char* name = nullptr;  // nullptr between stages
    long done = 0;
    long total = 0;
    Clock::time_point start{};
  };
  Snapshot snapshot() const;

 private:
  mutable std::mutex mutex_;  // name_, total_ and start_ change together
  const char* name_ = nullptr;
  long total_ = 0;
  Clock::time_point start_{};
  std::atomic<long> done_{0};
};

// A stage for as long as the object lives, on a Progress that may be
// absent (a run that shows none): loops call set() whatever the case.
class Stage {
 public:
  Stage(Progress* progress, const char* name, long total) : progress_(progress) {
    if (progress_) progress_->begin(name, total);
  }
  ~Stage() {
    if (progress_) progress_->end();
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  void set(long done) const {
    if (progress_) progress_->set(done);
  }

 private:
  Progress* progress_;
};

}  // namespace data
