// Terminal control with plain termios and escape sequences rather than
// ncurses: the console model already does all layout, so the backend only
// has to turn cells into bytes, and doing that itself gives full control of
// every byte written (diff-only frames, one write per frame) with no
// terminfo surprises between machines. Assumes a UTF-8 xterm-like terminal.
//
// The state touched by signal handlers is kept in plain globals and every
// restore step uses async-signal-safe calls only (write, read, lseek,
// ftruncate, tcsetattr, dup2, close, sigaction, sigprocmask, raise).
//
// Signals: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS,
// SIGFPE and SIGILL restore the terminal, put the handlers found at set-up
// back, and raise the signal again, so the previous handler (the default
// action as a rule: the exit status, a core file) decides what follows. A
// signal ignored at set-up (a background job's SIGINT) stays ignored.
// SIGTSTP restores the terminal and stops; SIGCONT sets it up again and
// asks for a redraw.
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define KZ_SANITIZER_DEATH_CALLBACK 1
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/suite.h"
#include "console/terminal/launch.h"

namespace console::terminal {
namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;

termios g_saved_termios{};
volatile std::sig_atomic_t g_raw = 0;        // termios changed
volatile std::sig_atomic_t g_screen_up = 0;  // alternate screen entered
volatile std::sig_atomic_t g_attrs_dirty = 0;
int g_saved_stderr = -1;    // the real stderr while it is held back
int g_stderr_capture = -1;  // what was written to stderr meanwhile
int g_wake[2] = {-1, -1};   // SIGWINCH, SIGCONT -> poll
termios g_raw_termios{};
// The set-up bytes wait for the first frame, to go out in the same write.
volatile std::sig_atomic_t g_setup_pending = 0;
// From set-up to the final restore: the terminal is the program's.
volatile std::sig_atomic_t g_owned = 0;
constexpr std::string_view kSetupBytes = "\x1b[?1049h\x1b[?7l\x1b[?25l";
// Set for a program started in place of another while the alternate screen
// is up with that program's attributes (release_for_exec).
constexpr const char* kHandedOverVariable = "KZ_PANTALLA_ALTERNA";

// The handlers the terminal's own replace, put back on restore.
constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
constexpr int kMaxSignal = 65;
struct sigaction g_previous[kMaxSignal];
volatile std::sig_atomic_t g_handled[kMaxSignal];

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; nothing sensible is left to do
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void write_all(int fd, std::string_view s) { write_all(fd, s.data(), s.size()); }

void reset_attributes() {
  if (!g_attrs_dirty) return;
  g_attrs_dirty = 0;
  write_all(kOut, "\x1b[0m\x1b[?25h\x1b[?7h");
}

void restore_termios() {
  if (!g_raw) return;
  g_raw = 0;
  ::tcsetattr(kIn, TCSANOW, &g_saved_termios);
}

// Writes what stderr held back to the real stderr and empties the memory
// file; `keep` keeps holding stderr back afterwards (a stop, not an end).
void flush_stderr(bool keep) {
  if (g_saved_stderr < 0) return;
  const int saved = g_saved_stderr;
  const int capture = g_stderr_capture;
  if (!keep) {
    g_saved_stderr = -1;
    g_stderr_capture = -1;
    ::dup2(saved, 2);
  }
  if (capture >= 0) {
    char buf[4096];
    if (::lseek(capture, 0, SEEK_SET) == 0) {
      for (;;) {
        const ssize_t n = ::read(capture, buf, sizeof buf);
        if (n <= 0) break;
        write_all(saved, buf, static_cast<std::size_t>(n));
      }
    }
    if (keep) {
      [[maybe_unused]] const int t = ::ftruncate(capture, 0);
      ::lseek(capture, 0, SEEK_SET);
    } else {
      ::close(capture);
    }
  }
  if (!keep) ::close(saved);
}

void release_stderr() { flush_stderr(false); }

void put_back_handlers() {
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (!g_handled[sig]) continue;
    g_handled[sig] = 0;
    ::sigaction(sig, &g_previous[sig], nullptr);
  }
}

// Restore (which puts the handlers back), then the signal again: blocked
// while this handler runs, it is delivered to the previous handler (or the
// default action) as soon as this one returns; a fault's instruction, run
// again, faults again.
void on_fatal_signal(int sig) {
  const int saved_errno = errno;
  restore_terminal();
  ::raise(sig);
  errno = saved_errno;
}

void wake(char why) {
  if (g_wake[1] < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &why, 1);
}

void on_resize(int) {
  const int saved_errno = errno;
  wake('w');
  errno = saved_errno;
}

// Raw mode and the screen again, as they were before a stop; the redraw is
// left to the main loop (the wake pipe).
void set_up_again(bool raw, bool screen) {
  if (raw && ::tcsetattr(kIn, TCSANOW, &g_raw_termios) == 0) g_raw = 1;
  if (screen && !g_screen_up) {
    g_screen_up = 1;
    g_attrs_dirty = 1;
    write_all(kOut, kSetupBytes);
  }
  wake('c');
}

void on_stop(int) {
  const int saved_errno = errno;
  const bool raw = g_raw != 0;
  const bool screen = g_screen_up != 0;
  reset_attributes();
  if (g_screen_up) {
    g_screen_up = 0;
    write_all(kOut, "\x1b[?1049l");
  }
  restore_termios();
  flush_stderr(true);
  // Stop with the default action; SIGTSTP is blocked in this handler, so
  // it is let through for the stop and blocked again after it.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine {};
  ::sigaction(SIGTSTP, &dfl, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  // Here after SIGCONT (or at once, where the kernel discards the stop of
  // an orphaned process group).
  ::sigprocmask(SIG_BLOCK, &tstp, nullptr);
  ::sigaction(SIGTSTP, &mine, nullptr);
  set_up_again(raw, screen);
  errno = saved_errno;
}

// A SIGCONT without our stop (SIGSTOP from outside, or a shell that set
// its own modes meanwhile): the terminal is set up again all the same.
void on_continue(int) {
  if (!g_owned) return;
  const int saved_errno = errno;
  set_up_again(true, g_screen_up != 0);
  errno = saved_errno;
}

void at_exit_restore() { restore_terminal(); }

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  struct sigaction previous {};
  if (::sigaction(sig, nullptr, &previous) != 0) return;
  // A signal ignored when the program started stays ignored.
  if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO)) return;
  g_previous[sig] = previous;
  g_handled[sig] = 1;
  ::sigaction(sig, &sa, nullptr);
}

}  // namespace

std::optional<std::string> setup_terminal() {
  if (::tcgetattr(kIn, &g_saved_termios) != 0) {
    return std::string("no se pudo leer el modo de la terminal: ") + std::strerror(errno);
  }
  termios raw = g_saved_termios;
  // Raw input: no echo, no line editing, no signals from the keyboard
  // (Ctrl-C is read as a key and handled like SIGINT), no CR/LF mapping.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    return std::string("no se pudo preparar la terminal: ") + std::strerror(errno);
  }
  std::atexit(at_exit_restore);
#ifdef KZ_SANITIZER_DEATH_CALLBACK
  // A sanitizer ends the program with _exit after its report, which runs
  // no atexit handler: restore there too, so the report held back reaches
  // the real stderr.
  __sanitizer_set_death_callback(at_exit_restore);
#endif
  for (int sig : kFatalSignals) install(sig, on_fatal_signal, 0);
  install(SIGWINCH, on_resize, SA_RESTART);
  install(SIGTSTP, on_stop, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);

  g_raw_termios = raw;
  if (::tcsetattr(kIn, TCSANOW, &raw) != 0) {
    return std::string("no se pudo poner la terminal en modo directo: ") + std::strerror(errno);
  }
  g_raw = 1;

  // Hold stderr back while the screen is up, so nothing (a library, the
  // sanitizers) writes over the screen; it is written out after the restore.
  g_stderr_capture = ::memfd_create("kz-stderr", MFD_CLOEXEC);
  if (g_stderr_capture >= 0) {
    g_saved_stderr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (g_saved_stderr < 0 || ::dup2(g_stderr_capture, 2) < 0) {
      if (g_saved_stderr >= 0) ::close(g_saved_stderr);
      g_saved_stderr = -1;
      ::close(g_stderr_capture);
      g_stderr_capture = -1;
    }
  }

  // Alternate screen, autowrap off (writing column 80 must never scroll),
  // cursor hidden until the first frame places it: sent with that frame.
  g_setup_pending = 1;
  g_owned = 1;
  return std::nullopt;
}

namespace {

// Writes frame bytes, the set-up bytes first when no frame went out yet.
void write_frame(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!g_setup_pending) {
    write_all(kOut, bytes);
    return;
  }
  g_setup_pending = 0;
  std::string first(kSetupBytes);
  first += bytes;
  // Marked before the write: a signal during it restores what may be set.
  g_screen_up = 1;
  g_attrs_dirty = 1;
  write_all(kOut, first);
}

}  // namespace

void restore_terminal(std::string_view after_screen) {
  g_owned = 0;
  g_setup_pending = 0;
  reset_attributes();
  if (g_screen_up) {
    g_screen_up = 0;
    write_all(kOut, "\x1b[?1049l");
  }
  // The last frame goes to the normal screen even when no frame was shown
  // on the alternate one (every key typed ahead, the program ended).
  if (!after_screen.empty()) write_all(kOut, after_screen);
  restore_termios();
  release_stderr();
  put_back_handlers();
}

void take_handed_over_screen() {
  if (std::getenv(kHandedOverVariable) == nullptr) return;
  ::unsetenv(kHandedOverVariable);
  g_screen_up = 1;
  g_attrs_dirty = 1;
}

void release_for_exec() {
  g_owned = 0;
  g_setup_pending = 0;
  // The attributes, cursor and autowrap stay as the last frame left them:
  // the next program's first frame sets them, and a write here would cost
  // about a tenth of the whole start of the next program. It is told, so
  // that it resets them if it ends before its first frame. A failed exec
  // still finds them marked for the restore.
  if (g_screen_up) ::setenv(kHandedOverVariable, "1", 1);
  restore_termios();
  release_stderr();
}

std::string exec_suite_program(std::string_view path) {
  const char* home = std::getenv("KZ_HOME");
  const bool homed = home != nullptr && *home != '\0';
  // The running program's file is looked up only where it is needed.
  const Launch launch =
      find_program(path, homed ? home : "", homed ? std::string() : running_executable());
  if (launch.file.empty()) return launch.error;
  release_for_exec();
  char* const args[] = {const_cast<char*>(launch.file.c_str()), nullptr};
  ::execv(launch.file.c_str(), args);
  const int err = errno;
  ::unsetenv(kHandedOverVariable);
  return "no se pudo iniciar " + launch.file + " (" + std::string(path) +
         "): " + std::strerror(err);
}

// ---------------------------------------------------------------- backend

namespace {

// While a printout is handed over the program reads no key, so that Ctrl-C
// would wait for the printer's time limit: for that while the terminal
// driver turns it into SIGINT again, whose handler restores the terminal
// and ends the program as the key does. Other keys typed meanwhile stay
// queued for the next question.
class InterruptiblePrinterSink final : public PrinterSink {
 public:
  explicit InterruptiblePrinterSink(std::unique_ptr<PrinterSink> inner)
      : inner_(std::move(inner)) {}
  std::optional<std::string> deliver(const std::string& bytes) override {
    const bool raw = g_raw != 0;
    if (raw) {
      termios during = g_raw_termios;
      during.c_lflag |= ISIG;
      ::tcsetattr(kIn, TCSANOW, &during);
    }
    std::optional<std::string> result = inner_->deliver(bytes);
    if (raw && g_raw) ::tcsetattr(kIn, TCSANOW, &g_raw_termios);
    return result;
  }

 private:
  std::unique_ptr<PrinterSink> inner_;
};

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

}  // namespace

TerminalBackend::TerminalBackend()
    : renderer_(env_set("NO_COLOR")),
      printer_(std::make_unique<InterruptiblePrinterSink>(printer_sink_from_environment())) {
  // Before any frame; once the screen is up, standard error is held and
  // shown after it.
  if (const auto note = printer_time_limit_note()) {
    const std::string line = std::string(program_invocation_short_name) + ": " + *note + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  }
  const char* sound = std::getenv("KZ_SOUND");
  silent_ = sound != nullptr && std::string_view(sound) == "0";
  update_size();
}

void TerminalBackend::update_size() {
  winsize ws{};
  if (::ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    size_ = TermSize{ws.ws_row, ws.ws_col};
  } else {
    size_ = TermSize{};  // size unknown: assume the screen fits
  }
}

// Keys typed ahead: while more input waits, a frame is only noted; it is
// drawn once the input is drained (read_key, before it waits), so the
// terminal sees the last screen and not every screen on the way.
void TerminalBackend::present(const Screen& screen) {
  last_ = screen;
  presented_ = true;
  frame_due_ = true;
  if (input_waiting()) return;
  flush();
}

bool TerminalBackend::input_waiting() const {
  if (queue_pos_ < queue_.size() || !pending_.empty()) return true;
  pollfd p{kIn, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void TerminalBackend::flush() {
  std::string bytes;
  if (frame_due_) bytes = renderer_.frame(last_, size_);
  frame_due_ = false;
  bytes += bells_;
  bells_.clear();
  write_frame(bytes);
}

void TerminalBackend::redraw() {
  if (!presented_) return;
  std::string bytes = renderer_.frame(last_, size_, true);
  frame_due_ = false;
  bytes += bells_;
  bells_.clear();
  write_frame(bytes);
}

std::string TerminalBackend::final_paint(const Screen& screen) const {
  // Decided: a terminal narrower than 80 columns gets no last frame, because
  // its 80-cell lines would wrap into an unreadable mess. Bells not yet
  // sounded go first.
  if (size_.cols < kCols) return bells_;
  return bells_ + renderer_.final_paint(screen);
}

Key TerminalBackend::read_key() {
  int idle_ms = 0;
  for (;;) {
    while (queue_pos_ < queue_.size()) {
      const InputEvent event = queue_[queue_pos_++];
      switch (event.kind) {
        case InputEvent::Kind::kInterrupt: throw Interrupted{};
        case InputEvent::Kind::kRedraw: redraw(); break;
        case InputEvent::Kind::kKey:
          // Decided: keys typed while the window is too small are dropped,
          // because the user cannot see the question they would answer.
          if (renderer_.showing_notice()) break;
          return event.key;
      }
    }
    queue_.clear();
    queue_pos_ = 0;
    if (!pending_.empty()) {
      Decoded d = decode_keys(pending_, idle_ms, kEscapeTimeoutMs);
      pending_.erase(0, d.consumed);
      queue_ = std::move(d.events);
      if (!queue_.empty()) continue;
    }

    pollfd fds[2] = {{kIn, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    const bool due = frame_due_ || !bells_.empty();
    const int timeout = due ? 0 : pending_.empty() ? -1 : kEscapeTimeoutMs;
    const int n = ::poll(fds, 2, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Fatal{std::string("error al leer el teclado: ") + std::strerror(errno)};
    }
    if (n == 0 && due) {
      flush();  // the input is drained: the screen as it stands now
      continue;
    }
    if (n == 0) {
      idle_ms = kEscapeTimeoutMs;  // the rest of a sequence did not come
      continue;
    }
    idle_ms = 0;
    if (fds[1].revents & POLLIN) {
      char buf[64];
      while (::read(g_wake[0], buf, sizeof buf) > 0) {
      }
      update_size();
      redraw();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      // One byte at a time: what this program does not take stays in the
      // terminal, so keys typed ahead of a program started in its place
      // reach that program.
      char buf[1];
      const ssize_t got = ::read(kIn, buf, sizeof buf);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        throw Fatal{"se perdió la terminal: no llegan más teclas; el programa termina."};
      }
      pending_.append(buf, static_cast<std::size_t>(got));
    }
  }
}

void TerminalBackend::start_in_place(std::string_view path) {
  if (!bells_.empty()) {
    write_frame(bells_);
    bells_.clear();
  }
  throw Fatal{exec_suite_program(path)};
}

// Bells go out with the next frame's write.
void TerminalBackend::sound(const SoundEvent& event) { bells_ += bell_bytes(event, silent_); }

}  // namespace console::terminal
