// The terminal restored on every signal that ends or stops a program: each
// case runs in a forked child whose stdin and stdout are a fresh
// pseudo-terminal and whose stderr is a pipe (the real stderr). The child
// sets the terminal up, shows a frame, writes to stderr (held back while
// the screen is up), and is then hit by the signal; the parent checks the
// terminal's modes and bytes afterwards, the exit status, and that what
// stderr held back reached the pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "../src/terminal.h"

namespace console::terminal {
namespace {

constexpr std::string_view kRestoreBytes = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr std::string_view kSetupBytes = "\x1b[?1049h\x1b[?7l\x1b[?25l";

bool cooked(const termios& t) {
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_oflag & OPOST) &&
         (t.c_iflag & ICRNL);
}

std::string drain(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

class Child {
 public:
  // Starts the child: `before` runs before the set-up (signal dispositions
  // of the case), `hit` after the frame and the held-back line.
  Child(const std::function<void()>& before, const std::function<void(TerminalBackend&)>& hit) {
    int err_pipe[2];
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0 || ::pipe(err_pipe) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    ::tcgetattr(slave_, &original_);
    err_ = err_pipe[0];
    pid_ = ::fork();
    if (pid_ == 0) {
      // A process group of its own in this session: a stop is not
      // discarded as it would be for an orphaned group.
      ::setpgid(0, 0);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::dup2(slave_, 0);
      ::dup2(slave_, 1);
      ::dup2(err_pipe[1], 2);
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                      SIGTSTP, SIGCONT}) {
        std::signal(sig, SIG_DFL);
      }
      before();
      if (setup_terminal()) ::_exit(90);
      TerminalBackend backend;
      Screen screen;
      screen.set_cursor(1, 1);
      screen.put(U'K');
      backend.present(screen);
      std::fputs("held back\n", stderr);
      std::fflush(stderr);
      hit(backend);
      ::_exit(91);
    }
    ::close(err_pipe[1]);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, err_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // Waits for the child to end (or stop, with `stopped`); false on time out.
  bool wait(bool stopped = false) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      out += drain(master_);
      const pid_t got = ::waitpid(pid_, &status, stopped ? WUNTRACED | WNOHANG : WNOHANG);
      if (got == pid_) {
        if (!stopped) reaped_ = true;
        out += drain(master_);
        err += drain(err_);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  termios modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  const termios& original() const { return original_; }
  pid_t pid() const { return pid_; }
  void type(std::string_view keys) {
    [[maybe_unused]] const ssize_t n = ::write(master_, keys.data(), keys.size());
  }

  int status = 0;
  std::string out;
  std::string err;

 private:
  int master_ = -1, slave_ = -1, err_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  termios original_{};
};

void expect_restored(Child& c) {
  EXPECT_TRUE(cooked(c.modes())) << "termios left raw";
  EXPECT_NE(c.out.find(kSetupBytes), std::string::npos) << c.out;
  EXPECT_TRUE(c.out.ends_with(kRestoreBytes)) << "the terminal's last bytes: " << c.out;
  EXPECT_NE(c.err.find("held back\n"), std::string::npos) << "stderr: " << c.err;
}

TEST(Signals, EachFamilyRestoresTheTerminalAndEndsWithTheSignal) {
  struct Case {
    const char* family;
    int signal;
    std::function<void()> hit;
  };
  const Case cases[] = {
      {"termination: SIGTERM", SIGTERM, [] { ::raise(SIGTERM); }},
      {"termination: SIGHUP", SIGHUP, [] { ::raise(SIGHUP); }},
      {"termination: SIGINT", SIGINT, [] { ::raise(SIGINT); }},
      {"core: SIGQUIT", SIGQUIT, [] { ::raise(SIGQUIT); }},
      {"core: abort()", SIGABRT, [] { std::abort(); }},
      {"fault: a write to a read-only page", SIGSEGV,
       [] {
         void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         *static_cast<volatile char*>(page) = 1;
       }},
      {"fault: SIGBUS", SIGBUS, [] { ::raise(SIGBUS); }},
      {"fault: SIGFPE", SIGFPE, [] { ::raise(SIGFPE); }},
      {"fault: an illegal instruction", SIGILL, [] { __builtin_trap(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.family);
    Child c([] {}, [&k](TerminalBackend&) { k.hit(); });
    ASSERT_TRUE(c.wait());
    EXPECT_TRUE(WIFSIGNALED(c.status) && WTERMSIG(c.status) == k.signal) << "status " << c.status;
    expect_restored(c);
  }
}

TEST(Signals, TheHandlerFoundAtSetUpIsPutBackAndAnIgnoredSignalStaysIgnored) {
  {
    SCOPED_TRACE("a previous SIGTERM handler runs after the restore");
    Child c(
        [] {
          std::signal(SIGTERM, [](int) {
            constexpr char kText[] = "previous handler\n";
            [[maybe_unused]] const ssize_t n = ::write(2, kText, sizeof kText - 1);
            ::_exit(42);
          });
        },
        [](TerminalBackend&) { ::raise(SIGTERM); });
    ASSERT_TRUE(c.wait());
    EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 42) << "status " << c.status;
    expect_restored(c);
    EXPECT_LT(c.err.find("held back"), c.err.find("previous handler")) << c.err;
  }
  {
    SCOPED_TRACE("SIGHUP ignored at start (nohup) changes nothing");
    Child c([] { std::signal(SIGHUP, SIG_IGN); },
            [](TerminalBackend&) {
              ::raise(SIGHUP);
              if (!cooked([] {
                    termios t{};
                    ::tcgetattr(0, &t);
                    return t;
                  }())) {
                restore_terminal();
                ::_exit(7);
              }
              ::_exit(8);
            });
    ASSERT_TRUE(c.wait());
    EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 7) << "status " << c.status;
    expect_restored(c);
  }
}

TEST(Signals, StopRestoresAndContinueSetsUpAgainAndRedraws) {
  Child c([] {},
          [](TerminalBackend& backend) {
            ::raise(SIGTSTP);
            // Continued: the next key is read on a terminal set up again.
            const Key key = backend.read_key();
            restore_terminal();
            ::_exit(key == Key::character(U'x') ? 0 : 5);
          });
  ASSERT_TRUE(c.wait(true));
  ASSERT_TRUE(WIFSTOPPED(c.status)) << "status " << c.status;
  expect_restored(c);
  const std::size_t before_continue = c.out.size();
  ::kill(c.pid(), SIGCONT);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (cooked(c.modes()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(cooked(c.modes())) << "raw again after SIGCONT";
  c.type("x");
  ASSERT_TRUE(c.wait());
  EXPECT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0) << "status " << c.status;
  const std::string after = c.out.substr(before_continue);
  const std::size_t setup = after.find(kSetupBytes);
  EXPECT_NE(setup, std::string::npos) << after;
  EXPECT_NE(after.find("\x1b[2J", setup), std::string::npos) << "redrawn in full: " << after;
  EXPECT_NE(after.find('K', setup), std::string::npos) << after;
  EXPECT_TRUE(cooked(c.modes()));
}

}  // namespace
}  // namespace console::terminal
