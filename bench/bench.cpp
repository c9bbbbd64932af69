// Terminal cost figures (`make bench`; the tests do not run it):
// - bytes of a full first frame and of one error answer, render time;
// - the built programs in a pseudo-terminal against a trivial C program
//   (kz_bench_floor, built with the benchmark) that writes the same first
//   frame in one write and waits for a key: start to the first full frame,
//   and chaining (a key that starts another program, to its full frame),
//   measured in the same run, alternately, so the machine's load falls on
//   both alike;
// - bytes written for a whole grid design and a whole three-phase study
//   typed ahead, and for one typed digit.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/scripted.h"
#include "console/terminal/render.h"
#include "menu/main_menu.h"

namespace {

using Clock = std::chrono::steady_clock;
using console::terminal::Renderer;
using console::terminal::TermSize;

console::Screen menu_screen(std::string_view keys) {
  console::ScriptedRun run;
  return run.run([](console::Console& c) { menu::run_main_menu(c); }, keys).screen;
}

void frame_bytes() {
  const console::Screen menu = menu_screen("");
  const console::Screen after_error = menu_screen("x");
  for (const bool no_color : {false, true}) {
    Renderer r(no_color);
    const std::size_t first = r.frame(menu, TermSize{}).size();
    const std::size_t error = r.frame(after_error, TermSize{}).size();
    std::printf("%-10s first frame of the main menu: %5zu bytes; one error answer: %3zu bytes\n",
                no_color ? "NO_COLOR" : "colour", first, error);
  }
  constexpr int kRounds = 2000;
  const auto start = Clock::now();
  std::size_t total = 0;
  for (int i = 0; i < kRounds; ++i) {
    Renderer r(false);
    total += r.frame(menu, TermSize{}).size();
  }
  const double us =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;
  std::printf("render time of a full frame: %.1f us (%zu bytes in all)\n", us, total);
}

std::string bin_dir() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A program in its own pseudo-terminal of 80 x 25, everything it writes
// gathered in `out`.
class Pty {
 public:
  Pty(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::setenv("KZ_SOUND", "0", 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::setenv("KZ_HOME", bin_dir().c_str(), 1);
      ::unsetenv("NO_COLOR");
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~Pty() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return pid_ > 0; }
  void type(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t n = ::write(master_, keys.data(), keys.size());
      if (n <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads until a full frame (a clear, then the cursor shown) stands in the
  // output after `from`; false on timeout or end.
  bool full_frame_after(std::size_t from, int timeout_ms = 5000) {
    return read_while(timeout_ms, [&] {
      const std::size_t clear = out.find("\x1b[2J", from);
      return clear == std::string::npos || out.find("\x1b[?25h", clear) == std::string::npos;
    });
  }
  // Reads until nothing more comes for `idle_ms`.
  void until_quiet(int idle_ms) {
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, idle_ms) <= 0) return;
      char buf[8192];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  // Reads until the program has ended; true when it did within the time.
  bool until_end(int timeout_ms = 10000) {
    read_while(timeout_ms, [] { return true; });
    if (closed_ && ::waitpid(pid_, nullptr, 0) == pid_) pid_ = -1;
    return closed_;
  }

  std::string out;

 private:
  template <typename More>
  bool read_while(int timeout_ms, More more) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (more()) {
      if (Clock::now() >= deadline) return false;
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[8192];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) {
        closed_ = true;  // the program ended
        return !more();
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool closed_ = false;
};

struct Timing {
  std::optional<double> start_ms;
  std::optional<double> chain_ms;
};

// Start to the first full frame, then "F" to the next program's full frame.
Timing start_and_chain(const std::string& program, const std::vector<std::string>& args,
                       std::string* first_frame) {
  Timing t;
  const auto t0 = Clock::now();
  Pty pty(program, args, "");
  if (!pty.ok() || !pty.full_frame_after(0)) return t;
  t.start_ms = ms_since(t0);
  if (first_frame) *first_frame = pty.out.substr(0, pty.out.find("\x1b[?25h") + 6);
  const std::size_t mark = pty.out.size();
  const auto t1 = Clock::now();
  pty.type("F");
  if (pty.full_frame_after(mark)) t.chain_ms = ms_since(t1);
  return t;
}

struct Stats {
  double min = 0;
  double median = 0;
};

Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

void start_figures(const std::string& bin) {
  const std::string menu = bin + "/rezirir";
  const std::string floor = bin_dir() + "/kz_bench_floor";
  if (::access(menu.c_str(), X_OK) != 0 || ::access(floor.c_str(), X_OK) != 0) {
    std::printf("start-up: rezirir or kz_bench_floor not built\n");
    return;
  }
  std::string frame;
  start_and_chain(menu, {}, &frame);  // warms the caches, takes the frame
  if (frame.empty()) {
    std::printf("start-up: no frame seen from rezirir\n");
    return;
  }
  std::vector<double> ours_start, ours_chain, floor_start, floor_chain;
  constexpr int kRuns = 40;
  for (int i = 0; i < kRuns; ++i) {
    const Timing ours = start_and_chain(menu, {}, nullptr);
    const Timing low = start_and_chain(floor, {frame}, nullptr);
    if (!ours.start_ms || !ours.chain_ms || !low.start_ms || !low.chain_ms) continue;
    ours_start.push_back(*ours.start_ms);
    ours_chain.push_back(*ours.chain_ms);
    floor_start.push_back(*low.start_ms);
    floor_chain.push_back(*low.chain_ms);
  }
  if (ours_start.empty()) {
    std::printf("start-up: no complete run\n");
    return;
  }
  const Stats os = stats(ours_start), oc = stats(ours_chain);
  const Stats fs = stats(floor_start), fc = stats(floor_chain);
  std::printf("first frame written by rezirir (set-up included): %zu bytes\n", frame.size());
  std::printf(
      "start to first full frame (%zu runs): rezirir median %.2f ms (min %.2f), "
      "C floor median %.2f ms (min %.2f): ratio %.2f\n",
      ours_start.size(), os.median, os.min, fs.median, fs.min, os.median / fs.median);
  std::printf(
      "chaining, key to the next full frame: rezirir->bastelio median %.2f ms "
      "(min %.2f), C floor median %.2f ms (min %.2f): ratio %.2f\n",
      oc.median, oc.min, fc.median, fc.min, oc.median / fc.median);
}

// Figures of the programs before frames were cut to their shortest bytes
// and typed-ahead keys were drawn once (same keys, same measure), for the
// ratios.
constexpr double kGridAheadBefore = 17663;
constexpr double kGridByKeyBefore = 17663;
constexpr double kThreePhaseAheadBefore = 12894;
constexpr double kThreePhaseByKeyBefore = 12894;
constexpr double kDigitBytesBefore = 20;

void print_bytes(const char* label, std::size_t bytes, double before) {
  std::printf("%s: %zu bytes", label, bytes);
  if (before > 0) std::printf("; ratio to before (%.0f): %.2f", before, bytes / before);
  std::printf("\n");
}

// Bytes written from start to end for `keys`: typed all at once when the
// first frame stands, or one by one, each once the answer to the previous
// one has been drawn.
struct Study {
  const char* label;
  std::string program;
  std::string_view keys;
  double ahead_before;
  double by_key_before;
};

void study_bytes(const Study& study, const std::string& cwd) {
  for (const bool ahead : {true, false}) {
    Pty pty(study.program, {}, cwd);
    if (!pty.ok() || !pty.full_frame_after(0)) {
      std::printf("%s: no first frame\n", study.label);
      return;
    }
    if (ahead) {
      pty.type(study.keys);
    } else {
      for (const char key : study.keys) {
        pty.until_quiet(60);
        pty.type(std::string_view(&key, 1));
      }
    }
    const bool ended = pty.until_end();
    const std::string label = std::string(study.label) +
                              (ahead ? ", typed ahead" : ", key by key") +
                              (ended ? "" : " (the program did not end)");
    print_bytes(label.c_str(), pty.out.size(), ahead ? study.ahead_before : study.by_key_before);
  }
}

void digit_bytes(const std::string& bin) {
  Pty pty(bin + "/vadozed", {}, "");
  if (!pty.ok() || !pty.full_frame_after(0)) return;
  pty.until_quiet(100);
  const std::size_t mark = pty.out.size();
  pty.type("5");
  pty.until_quiet(200);
  print_bytes("one typed digit (vadozed's first question)", pty.out.size() - mark,
              kDigitBytesBefore);
}

void byte_figures(const std::string& bin) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kz-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "red.dat") << "2,3\n0\n1\n0.01\n0.1\n1\n2\n0.02\n0.08\n0\n2\n0.01\n0.12\n";
  ::setenv("KZ_PRINTER", (dir / "impresora.prn").c_str(), 1);
  study_bytes({"grid design (vadozed, the worked example)", bin + "/vadozed",
               "50\r50\r10\r10\r0.5\r\r 10\r60\r3\r3000\r1\r40\r1\r2\r0.0112\r2\r100\r0.1\r3\r"
               "0.016\r \r\r     2\rS",
               kGridAheadBefore, kGridByKeyBefore},
              dir.string());
  study_bytes(
      {"three-phase study (bastelio, two buses)", bin + "/bastelio",
       "TAred.dat\rSSSSC2\r100000\r115\r SSS", kThreePhaseAheadBefore, kThreePhaseByKeyBefore},
      dir.string());
  digit_bytes(bin);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

// KZ_BENCH_PROGRAMS names another directory of built programs (an older
// build, for figures before a change); the floor stays this build's.
int main() {
  frame_bytes();
  const char* other = std::getenv("KZ_BENCH_PROGRAMS");
  const std::string bin = other && *other ? other : bin_dir();
  start_figures(bin);
  byte_figures(bin);
  return 0;
}
