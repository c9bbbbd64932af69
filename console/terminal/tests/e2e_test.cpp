// The built main menu in a real terminal (tmux, 80 x 25): its screen and
// colours, keys, the start of another program in its place (with the keys
// typed ahead of it), the report of a missing one, Ctrl-C, and the
// terminal left as it was found.
#include "console/e2e.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using console::e2e::TmuxSession;

const std::string kBin = KZ_BIN_DIR;

// A private suite directory: the real main menu, and whatever stand-ins a
// test puts beside it.
class SuiteDir {
 public:
  SuiteDir() {
    dir_ = fs::temp_directory_path() /
           ("kz-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(count_++));
    fs::create_directories(dir_);
    fs::create_symlink(kBin + "/rezirir", dir_ / "rezirir");
  }
  ~SuiteDir() { fs::remove_all(dir_); }
  std::string path() const { return dir_.string(); }
  std::string script(const std::string& name, const std::string& body) const {
    const fs::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body;
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
  // Runs the main menu (its process id in menu.pid), then reports its exit
  // status and the terminal mode it left, and waits.
  std::string wrapper() const {
    return script("run-menu",
                  "sh -c 'echo $$ > \"$1\"; exec \"$0\"' \"" + path() + "/rezirir\" \"" + path() +
                      "/menu.pid\"\n"
                      "echo \"FIN STATUS=$? $(stty -a | tr ' ;' '\\n\\n' | "
                      "grep -x -e icanon -e -icanon -e echo -e -echo | tr '\\n' ' ')\"\n"
                      "exec sleep 60\n");
  }

 private:
  static inline int count_ = 0;
  fs::path dir_;
};

TEST(EndToEnd, MenuScreenKeysAndTheProgramStartedInItsPlace) {
  SuiteDir suite;
  // The fault program's stand-in shows how it was started and the terminal
  // mode it inherited, then waits for a line.
  suite.script("bastelio",
               "echo \"BASTELIO ARGS=$# $(stty -a | tr ' ;' '\\n\\n' | "
               "grep -x -e icanon -e -icanon | tr '\\n' ' ')\"\nread line\n");
  TmuxSession s(suite.path() + "/rezirir", {{"KZ_HOME", suite.path()}, {"KZ_SOUND", "0"}});
  ASSERT_TRUE(s.wait_for_row(5, "MENU PRINCIPAL")) << s.screen_text();
  EXPECT_EQ(s.row(13).substr(9, 29), "FALLAS TRIFASICA Y MONOFASICA");
  EXPECT_TRUE(s.alternate_screen());

  struct Cell {
    int row, col, fg, bg;
    bool blink;
  };
  for (const Cell& c :
       {Cell{5, 34, 14, 1, false}, Cell{7, 10, 3, 1, false}, Cell{13, 10, 4, 7, true},
        Cell{13, 11, 0, 7, false}, Cell{1, 1, 14, 1, false}, Cell{25, 80, 14, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    const auto got = s.colours(c.row, c.col);
    EXPECT_EQ(got.fg, c.fg);
    EXPECT_EQ(got.bg, c.bg);
    EXPECT_EQ(got.blink, c.blink);
  }

  // A key of no item, and a key with no character: the error answer.
  s.send_key("Up");
  s.send_keys("x");
  ASSERT_TRUE(s.wait_for_row(24, "HA COMETIDO UN ERROR, VUELVA A INTENTARLO")) << s.screen_text();
  EXPECT_EQ(s.row(24).find("HA COMETIDO"), 18u);
  const auto err = s.colours(24, 19);
  EXPECT_EQ(err.fg, 15);
  EXPECT_TRUE(err.blink);

  s.send_keys("f");
  ASSERT_TRUE(s.wait_for("BASTELIO ARGS=0 icanon")) << s.screen_text();
  // The started program got the screen without the shell showing between.
  EXPECT_TRUE(s.alternate_screen());
}

TEST(EndToEnd, SmallWindowShowsANoticeAndTakesNoKeys) {
  SuiteDir suite;
  suite.script("bastelio", "echo BASTELIO\nread line\n");
  TmuxSession s(suite.path() + "/rezirir", {{"KZ_HOME", suite.path()}, {"KZ_SOUND", "0"}});
  ASSERT_TRUE(s.wait_for_row(5, "MENU PRINCIPAL")) << s.screen_text();
  s.resize(60, 20);
  ASSERT_TRUE(s.wait_for("VENTANA DEMASIADO PEQUEÑA")) << s.screen_text();
  EXPECT_TRUE(s.wait_for("AHORA: 60 x 20")) << s.screen_text();
  s.send_keys("F");  // not seen by the menu: nobody can see the question
  s.resize(90, 27);
  // Centred: one row down, five columns right (title at row 3, column 24).
  ASSERT_TRUE(s.wait_for_row(4,
                             "     "
                             "                       DISEÑO ELECTRICO"))
      << s.screen_text();
  s.send_keys("x");
  ASSERT_TRUE(s.wait_for_row(25, "HA COMETIDO UN ERROR")) << s.screen_text();
  EXPECT_EQ(s.screen_text().find("BASTELIO"), std::string::npos);
}

TEST(EndToEnd, MissingProgramIsReportedAfterTheTerminalIsRestored) {
  SuiteDir suite;
  TmuxSession s(suite.wrapper(), {{"KZ_HOME", suite.path()}});
  ASSERT_TRUE(s.wait_for_row(5, "MENU PRINCIPAL")) << s.screen_text();
  s.send_keys("M");
  ASSERT_TRUE(s.wait_for("FIN STATUS=")) << s.screen_text();
  const std::string screen = s.screen_text();
  EXPECT_NE(screen.find("No se encontró el programa C:\\KZ\\VADOZED.EXE"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("FIN STATUS=1 icanon echo"), std::string::npos) << screen;
  EXPECT_FALSE(s.alternate_screen());
  EXPECT_TRUE(s.cursor_visible());
}

TEST(EndToEnd, LeavingAndCtrlCRestoreTheTerminal) {
  struct Road {
    const char* key;
    const char* status;
    bool last_screen_kept;
  };
  for (const Road& road : {Road{"s", "FIN STATUS=0 icanon echo", true},
                           Road{"C-c", "FIN STATUS=130 icanon echo", false}}) {
    SCOPED_TRACE(road.key);
    SuiteDir suite;
    TmuxSession s(suite.wrapper(), {{"KZ_HOME", suite.path()}});
    ASSERT_TRUE(s.wait_for_row(5, "MENU PRINCIPAL")) << s.screen_text();
    s.send_key(road.key);
    ASSERT_TRUE(s.wait_for(road.status)) << s.screen_text();
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_TRUE(s.cursor_visible());
    // Leaving with "S" keeps the menu on the normal screen, in its colours.
    const bool kept = s.screen_text().find("MENU PRINCIPAL") != std::string::npos;
    EXPECT_EQ(kept, road.last_screen_kept) << s.screen_text();
  }
}

TEST(EndToEnd, FaultProgramStartsFromTheMenuWithTheKeysTypedAhead) {
  if (::access((kBin + "/bastelio").c_str(), X_OK) != 0) {
    GTEST_SKIP() << "bastelio is not built yet";
  }
  // "F" alone shows the fault menu; the "T" sent with it is the fault
  // program's first key.
  struct Road {
    const char* keys;
    int row;
    const char* shows;
  };
  for (const Road& road : {Road{"F", 5, "CALCULO DE FALLAS"},
                           Road{"FT", 3, "CALCULO DE CORRIENTES DE FALLA TRIFASICA"}}) {
    SCOPED_TRACE(road.keys);
    // KZ_HOME empty: the programs are looked for beside the running one.
    TmuxSession s(kBin + "/rezirir", {{"KZ_HOME", ""}, {"KZ_SOUND", "0"}});
    ASSERT_TRUE(s.wait_for_row(5, "MENU PRINCIPAL")) << s.screen_text();
    s.send_keys(road.keys);
    ASSERT_TRUE(s.wait_for_row(road.row, road.shows)) << s.screen_text();
  }
}

TEST(EndToEnd, AProgramStartedInPlaceThatEndsBeforeItsFirstFrameRestoresTheTerminal) {
  // The menu stands in for the fault program too; the "S" sent with the
  // "F" ends that second menu before it has drawn anything (the "x" after
  // it still waiting, so no frame is drawn on the way out either).
  SuiteDir suite;
  fs::create_symlink(kBin + "/rezirir", fs::path(suite.path()) / "bastelio");
  TmuxSession s(suite.wrapper(), {{"KZ_HOME", suite.path()}, {"KZ_SOUND", "0"}});
  ASSERT_TRUE(s.wait_for_row(5, "MENU PRINCIPAL")) << s.screen_text();
  // Stopped while the two keys arrive, the menu finds both waiting.
  pid_t menu = 0;
  std::ifstream(fs::path(suite.path()) / "menu.pid") >> menu;
  ASSERT_GT(menu, 0);
  ASSERT_EQ(::kill(menu, SIGSTOP), 0);
  auto stopped = [menu] {
    std::ifstream stat("/proc/" + std::to_string(menu) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state == "T";
  };
  for (int i = 0; i < 500 && !stopped(); ++i) ::usleep(2000);
  ASSERT_TRUE(stopped());
  s.send_keys("FSx");
  ::usleep(200000);  // tmux writes them to the terminal meanwhile
  ASSERT_EQ(::kill(menu, SIGCONT), 0);
  ASSERT_TRUE(s.wait_for("FIN STATUS=0 icanon echo")) << s.screen_text();
  EXPECT_FALSE(s.alternate_screen());
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_NE(s.screen_text().find("MENU PRINCIPAL"), std::string::npos) << s.screen_text();
}

TEST(NotATerminal, SaysSoAndExitsNonZero) {
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(err[1], 2);
    ::execl((kBin + "/rezirir").c_str(), "rezirir", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  std::string message;
  char buf[512];
  ssize_t n;
  while ((n = ::read(err[0], buf, sizeof buf)) > 0)
    message.append(buf, static_cast<std::size_t>(n));
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(message.find("necesita una terminal"), std::string::npos) << message;
  EXPECT_EQ(message.find('\x1b'), std::string::npos) << "no escape sequence was written";
}

TEST(EndToEnd, ASanitizerReportOfTheProgramFailsTheTest) {
  // A stand-in that writes a report where a sanitizer's log_path sends it.
  SuiteDir suite;
  const std::string program =
      suite.script("informe",
                   "p=\"${ASAN_OPTIONS##*log_path=}\"\n"
                   "echo 'ERROR: AddressSanitizer: heap-use-after-free' > \"$p.123\"\n"
                   "echo listo\nexec sleep 60\n");
  EXPECT_NONFATAL_FAILURE(
      {
        TmuxSession t(program);
        EXPECT_TRUE(t.wait_for("listo"));
      },
      "heap-use-after-free");
}

}  // namespace
