// tmux driven through its command line: keys and set-up go through one
// tmux client run per call with fork/exec (no shell, so no quoting), its
// output read from a pipe. The screen is read through one client in control
// mode (`tmux -C`) kept for the whole session: its commands are lines on a
// pipe, and the %output notifications it sends when the program writes tell
// a wait when to look at the screen again, so polling starts no process.
// Quirks of tmux 3.3 handled here: options are set in the same command as
// the session is created, before it exists, except window-size (which
// crashes it then); remain-on-exit keeps the last screen, with an empty
// exit message so nothing scrolls it; pane_dead_status is not always filled
// in, so the end of the program is also checked on its process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "console/e2e.h"

extern char** environ;

namespace console::e2e {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr std::string_view kSession = "kz";

// Bytes of the UTF-8 character that starts with `lead`.
std::size_t utf8_length(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

// UTF-8 code points of a line (one per terminal cell for the suite's texts).
std::vector<std::string> cells_of(std::string_view line) {
  std::vector<std::string> cells;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t n = utf8_length(line[i]);
    cells.emplace_back(line.substr(i, n));
    i += n;
  }
  return cells;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

int from_ansi(int ansi) {
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[ansi & 7];
}

std::string unique_socket() {
  static std::atomic<int> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return "kz-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
         std::to_string(now % 1000000007);
}

struct Ran {
  int status = 0;
  std::string out;
};

// The environment without TMUX, so a test run from inside tmux still starts
// its own server.
std::vector<char*> environment() {
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0) {
      envp.push_back(*e);
    }
  }
  envp.push_back(nullptr);
  return envp;
}

std::vector<char*> c_args(std::vector<std::string>& argv) {
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  return cargv;
}

// Runs argv[0] with the arguments, its stdout (and stderr, when asked) read
// back.
Ran run(std::vector<std::string> argv, bool with_stderr) {
  std::vector<char*> cargv = c_args(argv);
  std::vector<char*> envp = environment();
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    if (with_stderr) {
      ::dup2(pipefd[1], 2);
    } else if (const int devnull = ::open("/dev/null", O_WRONLY); devnull >= 0) {
      ::dup2(devnull, 2);
    }
    ::execve(cargv[0], cargv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  Ran ran;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ran.out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipefd[0]);
  while (::waitpid(pid, &ran.status, 0) < 0 && errno == EINTR) {
  }
  return ran;
}

// A word of a tmux command line, quoted (the control client's commands are
// parsed as tmux command lines).
std::string quoted(std::string_view word) {
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

}  // namespace

std::string find_tmux() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error(
      "tmux not found on PATH: the end-to-end tests need it (apt-get install tmux)");
}

TmuxSession::TmuxSession(const std::string& program_path,
                         const std::map<std::string, std::string>& env, const std::string& cwd)
    : tmux_path_(find_tmux()), socket_(unique_socket()) {
  std::vector<std::string> args = {"start-server",
                                   ";",
                                   "set",
                                   "-g",
                                   "default-terminal",
                                   "tmux-256color",
                                   ";",
                                   "set",
                                   "-g",
                                   "status",
                                   "off",
                                   ";",
                                   "set",
                                   "-g",
                                   "remain-on-exit",
                                   "on",
                                   ";",
                                   "set",
                                   "-g",
                                   "remain-on-exit-format",
                                   "",
                                   ";",
                                   "new-session",
                                   "-d",
                                   "-s",
                                   std::string(kSession),
                                   "-x",
                                   "80",
                                   "-y",
                                   "25"};
  if (!cwd.empty()) {
    args.push_back("-c");
    args.push_back(cwd);
  }
  // Two or more words: tmux runs them directly, without a shell. env adds
  // the variables and then becomes the program (same process).
  args.push_back("--");
  args.push_back("env");
  // A sanitizer build's reports go to files of this session (the program's
  // stderr ends on the pane, unread); the destructor fails the test on any.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kz-e2e-reports-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp: " + tmpl);
  reports_dir_ = tmpl;
  std::map<std::string, std::string> all = env;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (all.contains(name)) continue;
    const char* inherited = std::getenv(name);
    std::string value = inherited && *inherited ? std::string(inherited) + ":" : std::string();
    all[name] = value + "log_path=" + (reports_dir_ / "report").string();
  }
  for (const auto& [name, value] : all) args.push_back(name + "=" + value);
  args.push_back(program_path);

  std::vector<std::string> argv = {tmux_path_, "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  const Ran ran = run(std::move(argv), true);
  if (!WIFEXITED(ran.status) || WEXITSTATUS(ran.status) != 0) {
    throw std::runtime_error("tmux could not start " + program_path + ": " + ran.out);
  }
  start_control();
}

void TmuxSession::start_control() {
  int to_client[2];
  int from_client[2];
  if (::pipe2(to_client, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(from_client, O_CLOEXEC) != 0) {
    ::close(to_client[0]);
    ::close(to_client[1]);
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> argv = {tmux_path_,           "-L", socket_,          "-f",
                                   "/dev/null",          "-C", "attach-session", "-t",
                                   std::string(kSession)};
  std::vector<char*> cargv = c_args(argv);
  std::vector<char*> envp = environment();
  control_pid_ = ::fork();
  if (control_pid_ < 0) throw std::runtime_error("fork failed");
  if (control_pid_ == 0) {
    ::dup2(to_client[0], 0);
    ::dup2(from_client[1], 1);
    if (const int devnull = ::open("/dev/null", O_WRONLY); devnull >= 0) ::dup2(devnull, 2);
    ::execve(cargv[0], cargv.data(), envp.data());
    ::_exit(127);
  }
  ::close(to_client[0]);
  ::close(from_client[1]);
  control_in_ = to_client[1];
  control_out_ = from_client[0];
  // A dead client must not kill the tests with SIGPIPE: the write fails.
  ::signal(SIGPIPE, SIG_IGN);
}

TmuxSession::~TmuxSession() {
  // kill-server leaves the socket file behind; remove it so test runs do
  // not pile files up in tmux's directory.
  std::string socket_path;
  try {
    socket_path = display("#{socket_path}");
  } catch (const std::exception&) {
  }
  // The control client goes first: closing its pipes ends it even when it
  // is stuck writing notifications nobody reads any more, which would hold
  // the server up.
  if (control_in_ >= 0) ::close(control_in_);
  if (control_out_ >= 0) ::close(control_out_);
  tmux({"kill-server"});
  if (control_pid_ > 0) {
    for (int i = 0; i < 200 && ::waitpid(control_pid_, nullptr, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (i == 100) ::kill(control_pid_, SIGKILL);
    }
  }
  if (!socket_path.empty()) {
    std::error_code ec;
    std::filesystem::remove(socket_path, ec);
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(reports_dir_, ec)) {
    const std::string report = read_file(entry.path());
    if (!report.empty()) ADD_FAILURE() << "sanitizer report from the program:\n" << report;
  }
  std::filesystem::remove_all(reports_dir_, ec);
}

bool TmuxSession::read_control(int timeout_ms) {
  pollfd p{control_out_, POLLIN, 0};
  const int n = ::poll(&p, 1, timeout_ms);
  if (n <= 0) return false;
  char buf[16384];
  const ssize_t got = ::read(control_out_, buf, sizeof buf);
  if (got <= 0) throw std::runtime_error("the tmux control client ended");
  control_buf_.append(buf, static_cast<std::size_t>(got));
  // Whole lines: a block of a command's answer between %begin and %end (or
  // %error), or a notification, which means the pane may have changed.
  for (std::size_t nl; (nl = control_buf_.find('\n')) != std::string::npos;) {
    std::string line = control_buf_.substr(0, nl);
    control_buf_.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "%begin time number flags": flags 1 marks the answer to a command
    // this client sent (the attach's own block has 0). Answers come in the
    // order the commands were sent.
    if (in_block_) {
      if (line.starts_with("%end ") || line.starts_with("%error ")) {
        in_block_ = false;
        if (ours_) answers_.push_back(std::move(block_));
        block_.clear();
      } else {
        block_ += line;
        block_ += '\n';
      }
    } else if (line.starts_with("%begin ")) {
      in_block_ = true;
      ours_ = line.ends_with(" 1");
    } else {
      changed_ = true;
    }
  }
  return true;
}

std::string TmuxSession::control(const std::string& command) {
  const std::string line = command + "\n";
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(control_in_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the tmux control client does not take commands");
    done += static_cast<std::size_t>(n);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (answers_.empty()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("no answer from the tmux control client to: " + command);
    }
    read_control(100);
  }
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

template <typename Pred>
bool TmuxSession::poll_until(int timeout_ms, Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    changed_ = false;
    if (pred()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Until the program writes (or 50 ms pass, for changes tmux does not
    // announce, such as the end of a process).
    const auto wait_until = std::min(deadline, now + std::chrono::milliseconds(50));
    while (!changed_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            wait_until - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      read_control(static_cast<int>(left));
    }
  }
}

std::string TmuxSession::tmux(std::initializer_list<std::string_view> args, int* status) {
  std::vector<std::string> argv = {tmux_path_, "-L", socket_, "-f", "/dev/null"};
  for (std::string_view a : args) argv.emplace_back(a);
  const Ran ran = run(std::move(argv), false);
  if (status) *status = ran.status;
  return ran.out;
}

std::string TmuxSession::display(std::string_view format) {
  std::string out =
      control("display-message -p -t " + std::string(kSession) + " " + quoted(format));
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void TmuxSession::send_keys(std::string_view literal) {
  if (literal.empty()) return;
  tmux({"send-keys", "-t", kSession, "-l", "--", literal});
}

void TmuxSession::type_line(std::string_view answer) {
  if (!answer.empty()) send_keys(answer);
  send_key("Enter");
}

void TmuxSession::send_key(std::string_view tmux_key_name) {
  tmux({"send-keys", "-t", kSession, tmux_key_name});
}

void TmuxSession::resize(int cols, int rows) {
  // window-size may only be set once the session exists (tmux 3.3 crashes
  // otherwise); "manual" keeps tmux from sizing the window to a client.
  tmux({"set", "-g", "window-size", "manual"});
  tmux({"resize-window", "-t", kSession, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::screen_text() {
  const std::vector<std::string> lines =
      split_lines(control("capture-pane -p -N -t " + std::string(kSession)));
  std::string text;
  for (int r = 0; r < kRows; ++r) {
    std::vector<std::string> cells = r < static_cast<int>(lines.size())
                                         ? cells_of(lines[static_cast<std::size_t>(r)])
                                         : std::vector<std::string>{};
    cells.resize(kCols, " ");
    for (const std::string& c : cells) text += c;
    text += '\n';
  }
  return text;
}

std::string TmuxSession::row(int r) {
  if (r < 1 || r > kRows) return std::string(kCols, ' ');
  const std::vector<std::string> lines = split_lines(screen_text());
  return lines[static_cast<std::size_t>(r - 1)];
}

bool TmuxSession::wait_for(std::string_view text, int timeout_ms) {
  return poll_until(timeout_ms, [&] { return screen_text().find(text) != std::string::npos; });
}

bool TmuxSession::wait_for_row(int r, std::string_view text, int timeout_ms) {
  return poll_until(timeout_ms, [&] { return row(r).find(text) != std::string::npos; });
}

bool TmuxSession::wait_exit(int timeout_ms) {
  return poll_until(timeout_ms, [&] {
    std::stringstream ss(display("#{pane_dead} #{pane_pid}"));
    std::string dead;
    long pid = 0;
    ss >> dead >> pid;
    if (dead == "1") return true;
    if (pid <= 0) return true;  // no pane any more
    // A process tmux has not collected yet is a zombie: it has ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
  });
}

std::optional<int> TmuxSession::exit_status() {
  const std::string s = display("#{pane_dead_status}");
  if (s.empty()) return std::nullopt;
  return std::atoi(s.c_str());
}

TmuxSession::CellColours TmuxSession::colours(int r, int c) {
  const std::string text = control("capture-pane -p -e -N -t " + std::string(kSession));
  CellColours state{7, 0, false};
  int line = 1;
  int col = 1;
  for (std::size_t i = 0; i < text.size();) {
    const char ch = text[i];
    if (ch == '\n') {
      if (line == r) return {7, 0, false};  // past what the row holds
      ++line;
      col = 1;
      ++i;
      continue;
    }
    if (ch == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E)) ++j;
      if (j < text.size() && text[j] == 'm') {
        std::vector<std::string> params;
        std::stringstream ps(text.substr(i + 2, j - i - 2));
        std::string p;
        while (std::getline(ps, p, ';')) params.push_back(p);
        if (params.empty()) params.push_back("0");
        for (std::size_t k = 0; k < params.size(); ++k) {
          // Colon sub-parameters ("5:3" is overline in tmux's report) are
          // other attributes, never blink.
          if (params[k].find(':') != std::string::npos) continue;
          const int v = params[k].empty() ? 0 : std::atoi(params[k].c_str());
          if (v == 0)
            state = {7, 0, false};
          else if (v == 5 || v == 6)
            state.blink = true;
          else if (v == 25)
            state.blink = false;
          else if (v >= 30 && v <= 37)
            state.fg = from_ansi(v - 30);
          else if (v == 39)
            state.fg = 7;
          else if (v >= 90 && v <= 97)
            state.fg = 8 + from_ansi(v - 90);
          else if (v >= 40 && v <= 47)
            state.bg = from_ansi(v - 40);
          else if (v == 49)
            state.bg = 0;
          else if (v >= 100 && v <= 107)
            state.bg = from_ansi(v - 100);
          else if ((v == 38 || v == 48) && k + 2 < params.size() && params[k + 1] == "5") {
            const int n = std::atoi(params[k + 2].c_str());
            if (v == 38 && n < 16) state.fg = n < 8 ? from_ansi(n) : 8 + from_ansi(n - 8);
            if (v == 48 && n < 16) state.bg = from_ansi(n);
            k += 2;
          }
        }
      }
      i = j + 1;
      continue;
    }
    if (line == r && col == c) return state;
    ++col;
    i += utf8_length(ch);
  }
  return {7, 0, false};
}

bool TmuxSession::alternate_screen() { return display("#{alternate_on}") == "1"; }

bool TmuxSession::cursor_visible() { return display("#{cursor_flag}") == "1"; }

std::pair<int, int> TmuxSession::cursor() {
  std::stringstream ss(display("#{cursor_y} #{cursor_x}"));
  int y = 0;
  int x = 0;
  ss >> y >> x;
  return {y + 1, x + 1};
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kz-e2e-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp: " + tmpl);
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace console::e2e
