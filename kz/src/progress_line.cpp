#include "progress_line.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace kz {

namespace {

// Characters of a UTF-8 text (continuation bytes take no column).
std::size_t chars_of(const std::string& s) {
  std::size_t n = 0;
  for (const unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

void write_all(int fd, const std::string& s) {
  std::size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::write(fd, s.data() + off, s.size() - off);
    if (n <= 0) return;  // a terminal that refuses the line loses it
    off += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string ProgressLine::text(const data::Progress::Snapshot& s,
                               data::Progress::Clock::time_point now) {
  if (!s.name) return "";
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - s.start).count();
  if (seconds < 1) return "";
  std::string line = std::string("kz: ") + s.name;
  if (s.total > 0) {
    const long done = s.done < 0 ? 0 : (s.done > s.total ? s.total : s.done);
    const long percent =
        static_cast<long>(100.0 * static_cast<double>(done) / static_cast<double>(s.total));
    line += " " + std::to_string(done) + "/" + std::to_string(s.total) + " (" +
            std::to_string(percent) + " %)";
  }
  return line + ", " + std::to_string(seconds) + " s";
}

ProgressLine::ProgressLine(const data::Progress& progress, int fd, bool shown)
    : progress_(progress), fd_(fd) {
  if (shown) thread_ = std::thread([this] { loop(); });
}

ProgressLine::~ProgressLine() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
  draw("");
}

// The line replaces the one shown: a carriage return, the text, blanks over
// what the longer old line leaves, and a carriage return and the text
// again only when blanks were written (the cursor then stands where the
// text ends, or at the line's start when the text is empty).
std::string ProgressLine::replacing(std::size_t shown_chars, const std::string& line) {
  const std::size_t chars = chars_of(line);
  if (chars == 0 && shown_chars == 0) return "";
  std::string out = "\r" + line;
  if (chars < shown_chars) {
    out.append(shown_chars - chars, ' ');
    out += '\r';
    out += line;
  }
  return out;
}

void ProgressLine::draw(const std::string& line) {
  write_all(fd_, replacing(shown_chars_, line));
  shown_chars_ = chars_of(line);
}

void ProgressLine::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; });
    if (stop_) break;
    std::string line = text(progress_.snapshot(), data::Progress::Clock::now());
    if (line != last_) draw(line);  // a line that did not change is not sent again
    last_ = std::move(line);
  }
}

}  // namespace kz
