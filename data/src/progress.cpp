/*
 * Holds the state of one running task under a mutex: begin fills it, snapshot copies all four
 * parts together, and end clears only the name, leaving the old count.
 */
#include "data/progress.h"

namespace data {

void Progress::begin(const char* name, long total) {
  const Clock::time_point now = Clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  done_.store(0, std::memory_order_relaxed);
  name_ = name;
  total_ = total;
  start_ = now;
}

void Progress::end() {
  std::lock_guard<std::mutex> lock(mutex_);
  name_ = nullptr;
}

Progress::Snapshot Progress::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {name_, done_.load(std::memory_order_relaxed), total_, start_};
}

}  // namespace data
