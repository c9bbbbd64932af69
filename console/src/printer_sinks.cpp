// Where finished printouts go: appended to a file or device, piped to a
// command, or written as PDF or text files into a directory. None of them
// may hang the program: a device or FIFO is opened without blocking and
// written within a bounded time, and a command that takes longer than that
// is stopped. The PDF writer is not linked into the programs: each PDF is
// made by the suite's `kz-completo informe`, run as a printer command.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "console/console.h"
#include "console/numbers.h"
#include "console/suite.h"
#include "data/failure.h"
#include "data/text.h"
#include "reports/convert.h"
#include "reports/page.h"
#include "reports/text.h"

namespace console {

namespace {

using data::reason_of;
using Clock = std::chrono::steady_clock;

// SIGPIPE ignored while a printout is handed over: a reader that goes away
// must give a failure to report, not end the program.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &old_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// Writes all of `bytes` to the non-blocking `fd` before `deadline`. While
// the descriptor is full, `stop` is asked now and then whether to give up
// (the reader is gone). Returns 0, an errno value, or ETIMEDOUT.
int write_before(int fd, std::string_view bytes, Clock::time_point deadline,
                 const std::function<bool()>& stop = {}) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return errno;
    if (stop && stop()) return EPIPE;
    const int left = remaining_ms(deadline);
    if (left == 0) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, std::min(left, 20));
  }
  return 0;
}

std::string in_parens(const std::string& what) { return " (" + what + ")"; }

class FilePrinterSink : public PrinterSink {
 public:
  FilePrinterSink(std::string path, double seconds) : path_(std::move(path)), seconds_(seconds) {}
  std::optional<std::string> deliver(const std::string& bytes) override {
    // Non-blocking: a FIFO that nobody reads is refused at once (ENXIO)
    // instead of waiting for a reader for good.
    const int fd =
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      const int err = errno;
      const std::string reason = err == ENXIO ? "NADIE LEE LA TUBERIA" : reason_of(err);
      return "IMPRESORA NO DISPONIBLE: " + reason + in_parens(path_);
    }
    SigpipeIgnored sigpipe;
    const int err = write_before(fd, bytes, Clock::now() + to_duration(seconds_));
    const bool closed = ::close(fd) == 0;
    if (err == ETIMEDOUT) return "LA IMPRESORA NO RESPONDIO A TIEMPO" + in_parens(path_);
    if (err == EPIPE) return "LA IMPRESORA DEJO DE LEER EL INFORME" + in_parens(path_);
    if (err != 0) return "LA IMPRESION FALLO: " + reason_of(err) + in_parens(path_);
    if (!closed) return "LA IMPRESION FALLO: " + reason_of(errno) + in_parens(path_);
    return std::nullopt;
  }

  // Within 0 and the maximum, so the conversion never overflows.
  static Clock::duration to_duration(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    seconds = std::min(seconds, kPrinterTimeLimitMax);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }

 private:
  std::string path_;
  double seconds_;
};

class PipePrinterSink : public PrinterSink {
 public:
  // `label` names the printer in the messages; empty: the command.
  PipePrinterSink(std::string command, double seconds, std::string label = {})
      : command_(std::move(command)),
        seconds_(seconds),
        label_(label.empty() ? command_ : std::move(label)) {}

  std::optional<std::string> deliver(const std::string& bytes) override {
    const std::string where = in_parens(label_);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "NO SE PUDO INICIAR LA IMPRESORA" + where;
    // The command's own output would land on the program's screen: it goes
    // to /dev/null. It runs in a process group of its own so that, when its
    // time is up, it is stopped with whatever it started.
    const std::string shell = "{ " + command_ + "\n} >/dev/null 2>&1";
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      return "NO SE PUDO INICIAR LA IMPRESORA" + where;
    }
    if (pid == 0) {
      ::setpgid(0, 0);
      ::signal(SIGPIPE, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::dup2(fds[0], 0);
      ::execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(pid, pid);
    // The read end stays open here too: once the command has ended, what
    // is left unread in the pipe tells whether it read the printout.
    const int reader = fds[0];
    const int writer = fds[1];
    ::fcntl(writer, F_SETFL, ::fcntl(writer, F_GETFL) | O_NONBLOCK);
    const Clock::time_point deadline = Clock::now() + FilePrinterSink::to_duration(seconds_);

    int status = 0;
    bool ended = false;
    auto reap = [&] {
      if (ended) return true;
      const pid_t got = ::waitpid(pid, &status, WNOHANG);
      if (got == pid) ended = true;
      // Reaped elsewhere: ended, with no status to trust.
      if (got < 0 && errno == ECHILD) {
        ended = true;
        status = -1;
      }
      return ended;
    };
    int err = 0;
    {
      SigpipeIgnored sigpipe;
      err = write_before(writer, bytes, deadline, reap);
    }
    ::close(writer);
    while (!ended && err != ETIMEDOUT) {
      if (reap()) break;
      if (remaining_ms(deadline) == 0) {
        err = ETIMEDOUT;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int unread = 0;
    if (::ioctl(reader, FIONREAD, &unread) != 0) unread = 0;
    ::close(reader);
    if (!ended) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return "LA IMPRESORA NO TERMINO A TIEMPO" + where;
    }
    const bool success = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!success || (err != 0 && err != EPIPE))
      return "LA IMPRESORA NO ACEPTO LA IMPRESION" + where;
    // Decided: a command that ends well but leaves any of the printout
    // unread has not printed it.
    if (err == EPIPE || unread > 0) return "LA IMPRESORA NO LEYO EL INFORME" + where;
    return std::nullopt;
  }

 private:
  std::string command_;
  double seconds_;
  std::string label_;
};

// `text` quoted for /bin/sh.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The PDF of one printout into the file `path`, made by kz-completo
// reading the printout from its standard input, within `seconds`.
std::optional<std::string> write_pdf(const std::string& bytes, const std::string& path,
                                     const std::string& program, double seconds) {
  const std::string maker = suite_program_file("kz-completo");
  struct stat st {};
  if (::stat(maker.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(maker.c_str(), X_OK) != 0)
    return "IMPRESORA NO DISPONIBLE: FALTA KZ-COMPLETO, QUE HACE LOS PDF" + in_parens(maker);
  const std::string command = "exec " + shell_quoted(maker) + " informe - --programa " +
                              shell_quoted(program) + " -o " + shell_quoted(path);
  return PipePrinterSink(command, seconds, path).deliver(bytes);
}

// Each printout as its own PDF or text file in `dir`:
// PROGRAM-YYYYMMDD-HHMMSS-NN.pdf, NN counting up within the second, so the
// names sort in the order of printing and no file is ever written over.
class DirectoryPrinterSink : public PrinterSink {
 public:
  DirectoryPrinterSink(std::string dir, reports::Form form, std::string program, double seconds)
      : dir_(std::move(dir)), form_(form), program_(std::move(program)), seconds_(seconds) {}

  std::optional<std::string> deliver(const std::string& bytes) override {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(dir_, ec) && !fs::is_directory(dir_, ec))
      return "IMPRESORA NO DISPONIBLE: NO ES UN DIRECTORIO" + in_parens(dir_);
    fs::create_directories(dir_, ec);
    if (ec) return "IMPRESORA NO DISPONIBLE: " + reason_of(ec.value()) + in_parens(dir_);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const char* ext = form_ == reports::Form::kPdf ? ".pdf" : ".txt";
    for (int n = 1; n <= 9999; ++n) {
      char seq[8];
      std::snprintf(seq, sizeof seq, "%02d", n);
      const std::string path =
          (fs::path(dir_) / (program_ + "-" + stamp + "-" + seq + ext)).string();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return "LA IMPRESION FALLO: " + reason_of(errno) + in_parens(path);
      if (form_ == reports::Form::kPdf) {
        // The name is taken; kz-completo puts the PDF in its place.
        ::close(fd);
        std::optional<std::string> error = write_pdf(bytes, path, program_, seconds_);
        if (error) ::unlink(path.c_str());
        return error;
      }
      const std::string out = reports::render_text(reports::interpret(bytes));
      int err = write_before(fd, out, Clock::now() + std::chrono::seconds(60));
      if (::close(fd) != 0 && err == 0) err = errno;
      if (err != 0) {
        // A file cut short is no printout: it goes.
        ::unlink(path.c_str());
        return "LA IMPRESION FALLO: " + reason_of(err) + in_parens(path);
      }
      return std::nullopt;
    }
    return "LA IMPRESION FALLO: DEMASIADAS IMPRESIONES EN UN SEGUNDO" + in_parens(dir_);
  }

 private:
  std::string dir_;
  reports::Form form_;
  std::string program_;
  double seconds_;
};

}  // namespace

double printer_time_limit() {
  const char* value = std::getenv("KZ_PRINTER_TIEMPO");
  if (value == nullptr) return kPrinterTimeLimit;
  const std::optional<float> seconds = parse_number(value);
  if (!seconds || !(*seconds > 0.0f)) return kPrinterTimeLimit;
  return std::min(static_cast<double>(*seconds), kPrinterTimeLimitMax);
}

std::optional<std::string> printer_time_limit_note() {
  const char* value = std::getenv("KZ_PRINTER_TIEMPO");
  if (value == nullptr) return std::nullopt;
  const std::optional<float> seconds = parse_number(value);
  const std::string shown = "KZ_PRINTER_TIEMPO=\"" + data::shown_text(value, 40) + "\"";
  if (!seconds || !(*seconds > 0.0f)) {
    return shown + " no es un número de segundos mayor que 0; se esperan " +
           std::to_string(static_cast<int>(kPrinterTimeLimit)) + " s";
  }
  if (static_cast<double>(*seconds) > kPrinterTimeLimitMax) {
    return shown + " pasa del máximo; se esperan " +
           std::to_string(static_cast<int>(kPrinterTimeLimitMax)) + " s";
  }
  return std::nullopt;
}

std::unique_ptr<PrinterSink> file_printer_sink(std::string path, double seconds) {
  return std::make_unique<FilePrinterSink>(std::move(path), seconds);
}

std::unique_ptr<PrinterSink> pipe_printer_sink(std::string command, double seconds) {
  return std::make_unique<PipePrinterSink>(std::move(command), seconds);
}

std::unique_ptr<PrinterSink> directory_printer_sink(std::string dir, reports::Form form,
                                                    std::string program, double seconds) {
  return std::make_unique<DirectoryPrinterSink>(std::move(dir), form, std::move(program), seconds);
}

std::unique_ptr<PrinterSink> printer_sink_from_environment(std::string program) {
  if (program.empty()) program = program_invocation_short_name;
  const char* setting = std::getenv("KZ_PRINTER");
  const std::string value = setting ? setting : "";
  const double seconds = printer_time_limit();
  if (value.empty()) return file_printer_sink("impresora.prn", seconds);
  if (value[0] == '|') return pipe_printer_sink(value.substr(1), seconds);
  // Decided: "pdf:" or "txt:" with no directory means the working
  // directory.
  const std::string dir = value.size() > 4 ? value.substr(4) : std::string(".");
  if (value.starts_with("pdf:"))
    return directory_printer_sink(dir, reports::Form::kPdf, program, seconds);
  if (value.starts_with("txt:"))
    return directory_printer_sink(dir, reports::Form::kText, program, seconds);
  return file_printer_sink(value, seconds);
}

}  // namespace console
