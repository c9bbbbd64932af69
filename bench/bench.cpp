// Terminal cost figures: bytes written for a full first frame of a typical
// screen (the main menu) and for one error answer, render time per frame,
// and the time from starting the built main menu in a pseudo-terminal to
// its first full frame. Run with `make bench`; the tests do not run it.
#include <pty.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// Milliseconds from fork to the end of the first frame (the cursor shown
// where the menu waits for its key); negative on failure.
double time_to_first_frame(const std::string& program) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const auto start = Clock::now();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    ::setenv("KZ_SOUND", "0", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string out;
  double ms = -1;
  const auto deadline = start + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.find("\x1b[?25h") != std::string::npos) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  [[maybe_unused]] const ssize_t w = ::write(master, "S", 1);
  // Drain until the program has ended, so it never blocks on a full pty.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) break;
    char buf[4096];
    if (::read(master, buf, sizeof buf) <= 0) break;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return ms;
}

void start_time() {
  const std::string program = bin_dir() + "/rezirir";
  if (::access(program.c_str(), X_OK) != 0) {
    std::printf("start-up: %s not built\n", program.c_str());
    return;
  }
  std::vector<double> times;
  for (int i = 0; i < 20; ++i) {
    const double ms = time_to_first_frame(program);
    if (ms >= 0) times.push_back(ms);
  }
  if (times.empty()) {
    std::printf("start-up: no frame seen\n");
    return;
  }
  std::sort(times.begin(), times.end());
  std::printf("start to first full frame (rezirir, %zu runs): min %.2f ms, median %.2f ms\n",
              times.size(), times.front(), times[times.size() / 2]);
}

}  // namespace

int main() {
  frame_bytes();
  start_time();
  return 0;
}
