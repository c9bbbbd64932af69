// The built kz binary against output targets a careless or hostile user
// gives: each refused with its reason and every file left as it was, each
// run under its own time limit; and a signal during the writing, which
// removes the temporaries and ends the run by that signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kz_support.h"

namespace kz::test {
namespace {

const std::string kKz = std::string(KZ_BIN_DIR) + "/kz";
const std::string kRed = std::string(KZ_SOURCE_DIR) + "/kz/tests/data/red15.dat";

// Runs `command` under the shell from `dir`, killed after 30 s; returns
// the exit code (124 for a run that took longer, -1 for one that died).
int shell(const TempDir& dir, const std::string& command) {
  const std::string line = "cd '" + dir.path().string() + "' && " + command;
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool has_temporary(const TempDir& dir) {
  for (const std::string& name : dir.names()) {
    if (name.starts_with(".kz-salida-")) return true;
  }
  return false;
}

TEST(KzWriteTargets, HostileTargetsAreRefusedAndLeaveEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::string prepare;              // shell commands run first in the directory
    std::string args;                 // after "kz"
    std::string message;              // part of the message on standard error
    std::vector<const char*> absent;  // names the run must not make
  };
  const std::string dev_full = ::access("/dev/full", W_OK) == 0 ? "/dev/full" : "";
  std::vector<Case> cases = {
      {"the input itself",
       "",
       "malla d.json -o d.json",
       "no se puede escribir \"d.json\": es el mismo archivo que la entrada \"d.json\"",
       {}},
      {"a hard link to the input",
       "ln d.json h.json",
       "malla d.json --formato json -o h.json",
       "es el mismo archivo que la entrada \"d.json\"",
       {}},
      {"a symbolic link to the input",
       "ln -s d.json l.json",
       "malla d.json -o ./l.json",
       "es el mismo archivo que la entrada",
       {}},
      {"the input of a fault study",
       "cp '" + kRed + "' red.dat",
       "trifasica red.dat -o red.dat",
       "es el mismo archivo que la entrada \"red.dat\"",
       {}},
      {"the input of the complex method",
       "cp '" + kRed + "' red.dat",
       "trifasica red.dat --metodo complejo --todas -o red.dat",
       "es el mismo archivo",
       {}},
      {"the picture onto the input",
       "cp d.json d.svg",
       "malla d.svg --grafica d.svg",
       "--grafica: no se puede escribir \"d.svg\": es el mismo archivo",
       {}},
      {"the output onto the picture",
       "",
       "malla d.json --grafica p.svg -o p.svg",
       "no se puede escribir \"p.svg\": es también la salida \"p.svg\"",
       {"p.svg"}},
      {"a read-only file",
       "echo viejo > ro.txt && chmod 444 ro.txt",
       "malla d.json -o ro.txt",
       "no se puede escribir \"ro.txt\": es de solo lectura",
       {}},
      {"a link that leads nowhere",
       "ln -s nada.txt colgante.txt",
       "malla d.json -o colgante.txt",
       "es un enlace simbólico a un archivo que no existe",
       {"nada.txt"}},
      {"a directory among the tables",
       "mkdir -p out/resultados.csv",
       "malla d.json --formato csv -o out/",
       "\"out/resultados.csv\": es un directorio",
       {"out/diseno.csv"}},
      {"a FIFO nobody reads, with a picture",
       "mkfifo f",
       "malla d.json --grafica p.svg -o f",
       "no se puede escribir \"f\": nadie lo lee",
       {"p.svg"}},
      {"a directory that does not exist",
       "",
       "malla d.json -o falta/x.txt",
       "no existe el directorio",
       {"falta"}},
      {"a name with an escape sequence",
       "",
       "malla d.json -o \"$(printf 'falta\\033]0;x/y')\"",
       "\"falta\\x1B]0;x/y\": no existe el directorio",
       {}},
  };
  if (!dev_full.empty()) {
    // One cause, one reason: a full disk reads the same for every file.
    cases.push_back({"a full disk",
                     "",
                     "malla d.json -o /dev/full",
                     "no se puede escribir \"/dev/full\": disco lleno",
                     {}});
    cases.push_back({"a full disk for the picture",
                     "ln -s /dev/full full.svg",
                     "malla d.json --grafica full.svg -o x.txt",
                     "--grafica: no se puede escribir \"full.svg\": disco lleno",
                     {"x.txt"}});
    cases.push_back({"a full disk, written piece by piece",
                     "",
                     "trifasica red15.dat --metodo complejo --todas -o /dev/full",
                     "no se puede escribir \"/dev/full\": disco lleno",
                     {}});
    cases.push_back({"a full standard output",
                     "",
                     "malla d.json > /dev/full",
                     "no se puede escribir la salida estándar: disco lleno",
                     {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(shell(dir, kKz + " malla --plantilla > d.json && cp '" + kRed + "' red15.dat"), 0);
    if (!c.prepare.empty()) {
      ASSERT_EQ(shell(dir, c.prepare), 0);
    }
    const std::vector<std::string> before = dir.names();
    std::vector<std::string> contents;
    // The regular files' contents (a FIFO is never read: it would block).
    const auto regular = [&](const std::string& name) {
      return std::filesystem::is_regular_file(dir.path() / name);
    };
    for (const std::string& name : before) contents.push_back(regular(name) ? dir.read(name) : "");
    EXPECT_EQ(shell(dir, "timeout 30 " + kKz + " " + c.args + " 2> err"), 2);
    const std::string err = dir.read("err");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find('\033'), std::string::npos) << err;
    std::filesystem::remove(dir.path() / "err");
    EXPECT_EQ(dir.names(), before);
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (regular(before[i])) {
        EXPECT_EQ(dir.read(before[i]), contents[i]) << before[i];
      }
    }
    for (const char* name : c.absent) {
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / name)))
          << name;
    }
  }
}

// A run blocked in writing its output to a FIFO whose pipe is full, with
// its picture staged beside it: each signal removes the temporary and ends
// the run by that signal, and nothing is renamed into place.
TEST(KzWriteTargets, ASignalDuringTheWritingRemovesTheTemporaries) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    ASSERT_EQ(shell(dir, kKz + " malla --plantilla > d.json"), 0);
    const std::string fifo = dir.file("f");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    ::fcntl(filler, F_SETPIPE_SZ, 4096);
    const std::string block(4096, 'x');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(dir.path().c_str()) != 0) ::_exit(120);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);
      ::execl(kKz.c_str(), "kz", "malla", "d.json", "--grafica", "p.svg", "-o", "f", nullptr);
      ::_exit(121);
    }
    // Time limits, not timings: the run is waited for, never raced.
    using std::chrono::steady_clock;
    const auto limit = steady_clock::now() + std::chrono::seconds(30);
    while (!has_temporary(dir) && steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(has_temporary(dir));
    ::kill(pid, sig);
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the run did not end";
    }
    ::close(filler);
    ::close(reader);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.json", "f"}));
  }
}

}  // namespace
}  // namespace kz::test
