// The built kz binary, once per study: a run that writes its file, and the
// exit code and message of a bad one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "data/version.h"
#include "kz_support.h"

namespace kz::test {
namespace {

// Runs `command` under the shell from `dir`; returns the exit code.
int shell(const TempDir& dir, const std::string& command) {
  const std::string line = "cd '" + dir.path().string() + "' && " + command;
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kKz = std::string(KZ_BIN_DIR) + "/kz";

TEST(KzBinary, EveryStudyRunsFromTheShell) {
  struct Case {
    const char* study;
    std::string prepare;  // writes the input file "in"
    const char* key;      // a key of the JSON output
  };
  const std::string data = std::string(KZ_SOURCE_DIR) + "/kz/tests/data/";
  const Case cases[] = {
      {"trifasica", "cp '" + data + "red15.dat' in", "faults"},
      {"monofasica", "cp '" + data + "sec10.dat' in", "faults"},
      {"malla", kKz + " malla --plantilla > in", "safe"},
      {"apartarrayos", kKz + " apartarrayos --plantilla > in", "data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.study);
    TempDir dir;
    ASSERT_EQ(shell(dir, c.prepare), 0);
    const std::string todas = std::string(c.key) == "faults" ? " --todas" : "";
    ASSERT_EQ(
        shell(dir, kKz + " " + c.study + " in" + todas + " --formato json -o out.json 2> err"), 0)
        << dir.read("err");
    const nlohmann::json out = nlohmann::json::parse(dir.read("out.json"));
    EXPECT_EQ(out["study"], c.study);
    EXPECT_TRUE(out.contains(c.key));
    EXPECT_EQ(shell(dir, kKz + " " + c.study + " falta.json > out 2> err"), 2);
    EXPECT_NE(dir.read("err").find("falta.json"), std::string::npos) << dir.read("err");
    EXPECT_EQ(dir.read("out"), "");
  }
}

// The help and informe are kz-completo's: kz hands them over with the same
// arguments and exit code.
TEST(KzBinary, HelpAndOtherWordsGoToTheCompleteProgram) {
  TempDir dir;
  EXPECT_EQ(shell(dir, kKz + " --ayuda > out 2> err"), 0) << dir.read("err");
  EXPECT_NE(dir.read("out").find("informe"), std::string::npos) << dir.read("out");
  EXPECT_NE(dir.read("out").find("Uso: kz"), std::string::npos) << dir.read("out");
  EXPECT_EQ(shell(dir, kKz + " informe falta.prn > out 2> err"), 2);
  EXPECT_NE(dir.read("err").find("falta.prn"), std::string::npos) << dir.read("err");
  // A report and its options are kz-completo's too.
  EXPECT_EQ(shell(dir, kKz + " malla --plantilla > in && " + kKz +
                           " malla in --informe r.txt --proyecto P > out 2> err"),
            0)
      << dir.read("err");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "r.txt"));
  EXPECT_EQ(shell(dir, kKz + " nada > out 2> err"), 2);
  EXPECT_NE(dir.read("err").find("\"nada\" no es un comando"), std::string::npos);
}

// kz and every interactive program answer --version (and -V) with the
// suite's one version, from a pipe, without a terminal.
TEST(KzBinary, EveryProgramShowsTheSuitesVersion) {
  TempDir dir;
  for (const char* program : {"kz", "rezirir", "bastelio", "quervano", "vadozed", "rozedo"}) {
    for (const char* flag : {"--version", "-V"}) {
      SCOPED_TRACE(std::string(program) + " " + flag);
      const std::string bin = std::string(KZ_BIN_DIR) + "/" + program;
      ASSERT_EQ(shell(dir, "'" + bin + "' " + flag + " < /dev/null > out 2> err"), 0)
          << dir.read("err");
      EXPECT_EQ(dir.read("out"), data::version_line(program) + "\n");
      EXPECT_EQ(dir.read("err"), "");
    }
  }
  EXPECT_NE(data::version_line("kz").find(std::string(data::suite_version())), std::string::npos);
}

// A kz copied alone, without kz-completo beside it: its help lists the
// studies it runs and says where kz-completo should be; informe says so
// and fails; the studies run as before.
TEST(KzBinary, ACopiedKzAloneKeepsItsHelp) {
  TempDir dir;
  ASSERT_EQ(shell(dir, "cp '" + kKz + "' kz"), 0);
  const std::string complete = dir.path().string() + "/kz-completo";
  EXPECT_EQ(shell(dir, "./kz --ayuda > out 2> err"), 0) << dir.read("err");
  EXPECT_NE(dir.read("out").find("Uso: kz"), std::string::npos) << dir.read("out");
  EXPECT_NE(dir.read("out").find("trifasica"), std::string::npos) << dir.read("out");
  EXPECT_NE(dir.read("err").find("kz-completo, que debe estar junto a kz: \"" + complete + "\""),
            std::string::npos)
      << dir.read("err");
  EXPECT_EQ(shell(dir, "./kz informe x.prn > out 2> err"), 2);
  EXPECT_NE(dir.read("err").find(complete), std::string::npos) << dir.read("err");
  EXPECT_EQ(dir.read("out"), "");
  EXPECT_EQ(shell(dir, "./kz --version > out 2> err"), 0);
  EXPECT_EQ(dir.read("out"), data::version_line("kz") + "\n");
  EXPECT_EQ(shell(dir, "./kz malla --plantilla > in && ./kz malla in > out 2> err"), 0)
      << dir.read("err");
  // A report or a picture is drawn by kz-completo alone: the run fails,
  // says where it should be and writes nothing.
  for (const char* drawing :
       {"--informe r.pdf", "--informe=r.html", "--grafica p.svg", "--proyecto P"}) {
    SCOPED_TRACE(drawing);
    EXPECT_EQ(shell(dir, std::string("./kz malla in ") + drawing + " > out 2> err"), 2);
    EXPECT_NE(dir.read("err").find(complete), std::string::npos) << dir.read("err");
    EXPECT_EQ(dir.read("out"), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.html"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "p.svg"));
  }
}

}  // namespace
}  // namespace kz::test
