// Program paths of the suite mapped to installed programs.
#include "console/terminal/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace console::terminal {
namespace {

TEST(ProgramName, OnlySuitePathsAreAccepted) {
  struct Row {
    const char* path;
    std::optional<std::string> name;
  };
  const Row rows[] = {
      {"C:\\KZ\\QUERVANO.EXE", "quervano"},
      {"c:\\kz\\Bastelio.exe", "bastelio"},
      {"C:\\KZ\\A1.EXE", "a1"},
      {"C:\\KZ\\.EXE", std::nullopt},
      {"C:\\KZ\\..\\X.EXE", std::nullopt},
      {"C:\\KZ\\A/B.EXE", std::nullopt},
      {"C:\\KZ\\A B.EXE", std::nullopt},
      {"C:\\KZ\\SUB\\X.EXE", std::nullopt},
      {"D:\\KZ\\X.EXE", std::nullopt},
      {"C:/KZ/X.EXE", std::nullopt},
      {"C:\\KZ\\X.COM", std::nullopt},
      {"C:\\KZ\\X", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(program_name(r.path), r.name);
  }
}

TEST(SuiteDirectory, HomeSettingThenProgramDirectory) {
  EXPECT_EQ(suite_directory("/opt/kz", "/usr/bin/rezirir"), "/opt/kz");
  EXPECT_EQ(suite_directory("", "/usr/local/bin/rezirir"), "/usr/local/bin");
  // A program in the root must give "/", not the empty text left before its last slash.
  EXPECT_EQ(suite_directory("", "/rezirir"), "/");
}

TEST(FindProgram, FindsExecutablesAndNamesWhatWasLookedFor) {
  // The process id keeps runs at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kz-launch-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file is there for chmod.
  std::ofstream(dir / "bastelio") << "#!/bin/sh\n";
  ::chmod((dir / "bastelio").c_str(), 0755);
  std::ofstream(dir / "vadozed") << "not executable\n";
  // Directories normally carry execute permission too, so that permission alone does not make a
  // program.
  std::filesystem::create_directories(dir / "rozedo");

  const Launch ok = find_program("C:\\KZ\\BASTELIO.EXE", dir.string(), "/elsewhere/rezirir");
  EXPECT_EQ(ok.file, (dir / "bastelio").string());
  // With no home setting the lookup falls back to this path's directory; the file rezirir itself
  // is not created.
  const Launch from_exe = find_program("C:\\KZ\\BASTELIO.EXE", "", (dir / "rezirir").string());
  EXPECT_EQ(from_exe.file, (dir / "bastelio").string());

  // One name is absent, one lacks execute permission and one is a directory.
  for (const char* path : {"C:\\KZ\\QUERVANO.EXE", "C:\\KZ\\VADOZED.EXE", "C:\\KZ\\ROZEDO.EXE"}) {
    SCOPED_TRACE(path);
    const Launch missing = find_program(path, dir.string(), "");
    EXPECT_TRUE(missing.file.empty());
    EXPECT_NE(missing.error.find(path), std::string::npos);
    EXPECT_NE(missing.error.find(dir.string()), std::string::npos);
  }
  // A bastelio exists in the directory, so this refusal comes from the path's form.
  const Launch refused = find_program("C:\\KZ\\..\\BASTELIO.EXE", dir.string(), "");
  EXPECT_TRUE(refused.file.empty());
  EXPECT_NE(refused.error.find("no es un programa del sistema"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace console::terminal
