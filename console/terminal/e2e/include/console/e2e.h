// End-to-end test harness: runs a program of the suite in a real terminal
// emulator (tmux, detached, 80 x 25, on a private server), types keys into
// it and reads the screen back, text and colours. tmux must be on PATH; a
// machine without it makes the tests fail (std::runtime_error), never skip.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace console::e2e {

class TmuxSession {
 public:
  // Starts `program_path` (no arguments) at 80 x 25 with TERM=tmux-256color,
  // the variables of `env` added to the environment, in `cwd` ("" = the
  // current directory). The pane stays after the program ends, so its last
  // screen can still be read.
  explicit TmuxSession(const std::string& program_path,
                       const std::map<std::string, std::string>& env = {},
                       const std::string& cwd = "");
  // Kills the private server; a sanitizer report the program wrote (the
  // sanitizers' log_path is set to a directory of the session) fails the
  // running test.
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Types the characters of `literal` (UTF-8) as they are.
  void send_keys(std::string_view literal);
  // One named key: "Enter", "Escape", "BSpace", "Up", "F1", "C-c", ...
  void send_key(std::string_view tmux_key_name);
  // Types an answer (possibly empty) and Enter.
  void type_line(std::string_view answer);

  // Resizes the terminal to `cols` x `rows` (the program gets SIGWINCH).
  void resize(int cols, int rows);

  // Looks at the screen each time the program writes (and at least every
  // 50 ms) until `text` appears anywhere, or in 1-based row `row`; false on
  // timeout.
  bool wait_for(std::string_view text, int timeout_ms = 5000);
  bool wait_for_row(int row, std::string_view text, int timeout_ms = 5000);

  // Row 1..25 as UTF-8, always 80 characters (blanks where nothing stands).
  std::string row(int r);
  // The 25 rows, each ended by "\n".
  std::string screen_text();

  // Waits until the program (and whatever it started in its place) ended.
  bool wait_exit(int timeout_ms = 5000);
  // The exit status, when tmux collected it (it sometimes never does).
  std::optional<int> exit_status();

  // Colours of a cell in the text palette: foreground 0-15, background 0-7,
  // blink. Cells never written read as 7 on 0.
  struct CellColours {
    int fg;
    int bg;
    bool blink;
  };
  CellColours colours(int row, int col);

  // Terminal state, to check that a program restored it.
  bool alternate_screen();
  bool cursor_visible();
  // 1-based cursor position {row, col}.
  std::pair<int, int> cursor();

  const std::string& socket_name() const { return socket_; }

 private:
  std::string tmux(std::initializer_list<std::string_view> args, int* status = nullptr);
  std::string display(std::string_view format);
  // The control-mode client: started once, a command line in, its answer
  // out; read_control takes in what it sent within `timeout_ms` (false when
  // nothing came).
  void start_control();
  std::string control(const std::string& command);
  bool read_control(int timeout_ms);
  template <typename Pred>
  bool poll_until(int timeout_ms, Pred pred);

  std::string tmux_path_;
  std::string socket_;
  std::filesystem::path reports_dir_;
  pid_t control_pid_ = -1;
  int control_in_ = -1;
  int control_out_ = -1;
  std::string control_buf_;
  bool in_block_ = false;
  std::string block_;
  std::deque<std::string> answers_;
  bool ours_ = false;
  bool changed_ = false;  // a notification came: the screen may differ
};

// Full path of tmux on PATH; throws std::runtime_error when there is none.
std::string find_tmux();

// A fresh temporary directory for one test (data files, printer output),
// removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The whole file as bytes ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

}  // namespace console::e2e
