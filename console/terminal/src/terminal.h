// The real terminal: raw mode, alternate screen, signals, and the Backend
// that renders the virtual screen and reads keys. Private to kz_terminal;
// program_main drives it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/terminal/keys.h"
#include "console/terminal/render.h"

namespace console::terminal {

// Ctrl-C typed at the keyboard: program_main restores the terminal and
// exits with status 130, as a shell reports an interrupted program.
struct Interrupted {};

// Puts stdin/stdout (both terminals) into the program's mode: raw input,
// alternate screen, autowrap and cursor off (these three sent with the
// first frame, in its write), stderr held back until the
// terminal is restored, handlers for the signals that end a program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE,
// SIGILL: restore, the previous handlers back, then the signal again), for
// SIGTSTP (restore, stop) and SIGCONT (set up again, redraw), and for
// SIGWINCH (redraw). Returns an error message when the terminal cannot be
// set up.
std::optional<std::string> setup_terminal();

// Full restore, once, in a fixed order: attributes, cursor visible,
// autowrap, alternate screen left, then `after_screen` (the last frame for
// the normal screen, may be empty), then termios, then the held-back stderr
// written out, then the signal handlers found at set-up put back.
// Idempotent; safe to call from a signal handler when `after_screen` is
// empty.
void restore_terminal(std::string_view after_screen = {});

// Before starting another program: termios and stderr restored, the
// alternate screen and the attributes kept, so the next program takes the
// screen over without the shell showing in between; the next program is
// told through its environment (take_handed_over_screen). A later
// restore_terminal() still resets the attributes and leaves the alternate
// screen.
void release_for_exec();

// First thing in a program: when it was started in place of another with
// the alternate screen up, every restore from now on resets the attributes
// and leaves that screen, even before the first frame. The note is taken
// out of the environment, so the program's own children do not see it.
void take_handed_over_screen();

// Starts the suite program `path` in place of this process, the terminal
// released for it (release_for_exec). Returns only when that fails, with
// the message for the user; the terminal is then still to be restored.
std::string exec_suite_program(std::string_view path);

class TerminalBackend : public Backend {
 public:
  TerminalBackend();
  void present(const Screen& screen) override;
  Key read_key() override;
  void sound(const SoundEvent& event) override;
  PrinterSink& printer_sink() override { return *printer_; }
  // The next program draws its first frame in full, so the screen is not
  // drawn first; bells still due go out. Throws Fatal when the start fails.
  void start_in_place(std::string_view path) override;

  // Bells not yet sounded, then the last frame as lines for the normal
  // screen (no lines when the terminal is narrower than 80 columns, where
  // they would wrap).
  std::string final_paint(const Screen& screen) const;

  // Waiting time for the rest of an escape sequence.
  // Decided: 50 ms, because a sequence from a local or network terminal
  // arrives well within it, and a lone Escape still feels immediate.
  static constexpr int kEscapeTimeoutMs = 50;

 private:
  void redraw();
  void update_size();
  bool input_waiting() const;
  // Writes the frame due (if any) and the bells waiting, in one write.
  void flush();

  Renderer renderer_;
  TermSize size_;
  Screen last_;
  bool presented_ = false;
  bool frame_due_ = false;  // last_ is not yet on the terminal
  std::string bells_;       // bells for the next write
  bool silent_;
  std::string pending_;
  std::vector<InputEvent> queue_;
  std::size_t queue_pos_ = 0;
  std::unique_ptr<PrinterSink> printer_;
};

}  // namespace console::terminal
