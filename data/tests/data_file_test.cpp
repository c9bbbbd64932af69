// The data-file reader and writer on real files in a temporary directory:
// the forms a file may take, and the hostile names and contents a user can
// give, each with the outcome and the message it must give. The outcomes
// and messages are kept in golden files, one line per case.
#include "data/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "kz/test_support.h"

namespace data {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = DATA_GOLDEN_DIR;

// A temporary directory per test, and a time limit: a read or write that
// blocks (on a FIFO, a device) ends the test process by SIGALRM.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kz-data-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and
    // dir_ is taken only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // The default action of SIGALRM ends the process; a handler or an ignored signal left from
    // before would defeat the time limit.
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(20);
  }
  void TearDown() override {
    ::alarm(0);
    // With an error_code the removal reports failure there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& contents) const {
    std::ofstream(path(name), std::ios::binary) << contents;
  }
  std::string get(const std::string& name) const { return kz::test::file_contents(path(name)); }
  // Follows symlinks, so the mode is that of the file a link leads to. The mask drops the file
  // type and keeps the permission bits, giving text such as 0600.
  std::string mode_of(const std::string& name) const {
    struct stat st {};
    if (::stat(path(name).c_str(), &st) != 0) return "missing";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04o", st.st_mode & 07777);
    return buf;
  }
  // Only the names the tests made, so a leftover temporary shows.
  std::string listing() const {
    std::vector<std::string> names;
    // The iteration order is unspecified, so the names are sorted to keep the golden report
    // stable. Entries inside subdirectories are not visited.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
  }
  fs::path dir_;
};

// Reads `count` numbers and expects the end; "read a b c" or the report.
std::string read_outcome(const std::string& display, const std::string& file, int count) {
  // A stale errno from an earlier call must not show in any report.
  errno = EBUSY;
  // The numbers gathered so far are dropped when a read or the end check throws, so a refused file
  // shows only its message.
  try {
    DataReader in(display, file);
    std::ostringstream got;
    got << "read";
    for (int i = 0; i < count; ++i) got << ' ' << in.read();
    in.expect_end();
    return got.str();
  } catch (const Fatal& f) {
    return "refused: " + f.message;
  }
}

TEST_F(DataFileTest, HostileNamesAndContents) {
  // Holds six numbers, 2, 1, 0, 1, 0.1 and 0.2, which is the count every row below is read with. A
  // row with fewer, or with something left after the sixth, tests the early end or the end check.
  const std::string good = "2,1\n0\n1\n0.1\n0.2\n";
  // Nobody opens the other end, so a plain blocking open for reading would wait here until the
  // alarm.
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
  fs::create_directory(path("dir"));
  // The two links name each other, so resolving either one never reaches a file.
  fs::create_symlink("loop2", path("loop1"));
  fs::create_symlink("loop1", path("loop2"));
  put("good.dat", good);
  fs::create_symlink("good.dat", path("link.dat"));
  {
    // The inner scope closes the stream, so its buffered bytes are in the file before the resize
    // below.
    std::ofstream big(path("big.dat"), std::ios::binary);
    big << good;
  }
  // Extends the file with zero bytes to one byte past the limit, the smallest size that is too
  // large, without writing them all here.
  fs::resize_file(path("big.dat"), kMaxDataFileBytes + 1);

  struct Row {
    const char* what;
    std::string name;      // under the test directory unless absolute
    std::string contents;  // written to the name first when not empty
  };
  // The shift gives 1048576 letters in one token, so a message that quoted it whole would show in
  // the golden file.
  const std::string megabyte_token = "2,1\n" + std::string(1 << 20, 'A') + "\n";
  // Empty contents mean the name was prepared above or is not meant to exist. The row with a NUL
  // passes its length, 10, because a string built from the bare literal would end at that byte.
  const Row rows[] = {
      {"regular file", "good.dat", ""},
      {"symlink to a regular file", "link.dat", ""},
      {"directory", "dir", ""},
      {"FIFO without a writer", "fifo", ""},
      {"endless device", "/dev/zero", ""},
      {"symlink loop", "loop1", ""},
      {"missing", "missing.dat", ""},
      {"missing directory", "nodir/d.dat", ""},
      {"through a regular file", "good.dat/d.dat", ""},
      {"larger than the bound", "big.dat", ""},
      {"CR alone, bad value on line 3", "cr.dat", "2,1\r0\rbad\r1\r0.2\r"},
      {"CR alone, good", "cr2.dat", "2,1\r0\r1\r0.1\r0.2\r"},
      {"CR LF, byte 26, then anything", "dos.dat", "2,1\r\n0\r\n1\r\n0.1\r\n0.2\r\n\x1a junk"},
      {"last number cut", "cut.dat", "2,1\n0\n1\n0.1\n0.12"},
      {"values beyond the counts", "more.dat", good + "\n9,8\n"},
      {"a comma too many", "comma.dat", "2,1\n0\n1\n0.1\n0.2,,\n"},
      {"escape sequences in a token", "esc.dat", "2,1\n\x1b[2J\x1b]0;title\x07\n"},
      {"NUL in a token", "nul.dat", std::string("2,1\n0\n1\0x\n", 10)},
      {"one-megabyte token", "mega.dat", megabyte_token},
      {"a C1 control in a token", "utf8.dat", "2,1\n0\ncero\xc2\x9b\n"},
  };
  std::string report;
  for (const Row& r : rows) {
    if (!r.contents.empty()) put(r.name, r.contents);
    // Only the opened path carries the temporary directory. The reader is told the row's own name
    // for its messages, since the directory's random part would change the golden text on every
    // run.
    const std::string file = r.name[0] == '/' ? r.name : path(r.name);
    report += std::string(r.what) + " -> " + read_outcome(r.name, file, 6) + "\n";
  }
  EXPECT_TRUE(kz::test::matches_golden(kGolden / "hostile_reads.golden", report));
}

// Writes `values` over the name; "written" or the reason, with what the
// name is afterwards.
TEST_F(DataFileTest, HostileWriteTargets) {
  // One writer, filled once, is committed to each row's target in turn, so the rows also exercise
  // repeated commits of the same object, including commits that follow a refused one.
  DataWriter w;
  w.write_values({2, 1});
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
  fs::create_directory(path("dir"));
  fs::create_directory(path("sub"));
  put("private.dat", "OLD\n");
  // A mode narrower than new files usually get makes a lost mode visible in the report after the
  // write.
  fs::permissions(path("private.dat"), fs::perms(0600));
  put("readonly.dat", "OLD\n");
  fs::permissions(path("readonly.dat"), fs::perms(0444));
  put("target.dat", "OLD\n");
  fs::create_symlink("target.dat", path("link.dat"));
  // The target does not exist yet. The row checks the target's name rather than the link's, so the
  // report tells whether a file appeared there.
  fs::create_symlink("nowhere.dat", path("dangling.dat"));
  put("sub/real.dat", "OLD\n");
  // A relative target is resolved from the link's own directory, so this leads to sub/real.dat and
  // not to a real.dat one level up.
  fs::create_symlink("real.dat", path("sub/rel.dat"));
  fs::create_symlink("loop2", path("loop1"));
  fs::create_symlink("loop1", path("loop2"));

  struct Row {
    const char* what;
    std::string name;
    std::string check;  // the name whose contents and mode are shown after
  };
  const Row rows[] = {
      {"new name", "new.dat", "new.dat"},
      {"regular file 0600", "private.dat", "private.dat"},
      {"read-only file", "readonly.dat", "readonly.dat"},
      {"FIFO", "fifo", ""},
      {"device", "/dev/null", ""},
      {"directory", "dir", ""},
      {"symlink to a file", "link.dat", "target.dat"},
      {"dangling symlink", "dangling.dat", "nowhere.dat"},
      {"relative symlink in a subdirectory", "sub/rel.dat", "sub/real.dat"},
      {"symlink loop", "loop1", ""},
      {"missing directory", "nodir/new.dat", ""},
      {"empty name", "", ""},
  };
  std::string report;
  for (const Row& r : rows) {
    // The empty name must reach commit as it is; joined to the directory it would name the
    // directory itself and test another case.
    const std::string file = r.name.empty() || r.name[0] == '/' ? r.name : path(r.name);
    // Set again for each row, because the previous commit or the file checks after it may have
    // changed errno.
    errno = EBUSY;
    std::optional<std::string> error = w.commit(file);
    report += std::string(r.what) + " -> " + (error ? "refused: " + *error : "written");
    if (!r.check.empty()) {
      std::string contents = get(r.check);
      // Drops the final newline so that it does not split the quoted contents from the mode; inner
      // newlines stay.
      if (!contents.empty() && contents.back() == '\n') contents.pop_back();
      report += "; " + r.check + " holds \"" + contents + "\", mode " + mode_of(r.check);
    }
    report += "\n";
  }
  // lstat looks at the name itself. stat would follow link.dat to its target and could not tell a
  // kept link from a regular file put in its place.
  struct stat st {};
  ASSERT_EQ(::lstat(path("link.dat").c_str(), &st), 0);
  report += std::string("link.dat is still a symlink: ") + (S_ISLNK(st.st_mode) ? "yes" : "no");
  ASSERT_EQ(::lstat(path("fifo").c_str(), &st), 0);
  report += std::string("; fifo is still a FIFO: ") + (S_ISFIFO(st.st_mode) ? "yes" : "no");
  // Taken while the directory still exists and after all rows, so one list covers what any of the
  // commits left behind, hidden names included.
  report += "\nleft in the directory: " + listing() + "\n";
  EXPECT_TRUE(kz::test::matches_golden(kGolden / "hostile_writes.golden", report));
}

// The finite 1 comes before the infinity, so a writer that put out values as it went would already
// have touched the file. The same writer is committed twice: an existing file must keep its
// contents, and a new name must not come into being.
TEST_F(DataFileTest, AValueThatIsNotFiniteIsNeverWritten) {
  put("net.dat", "OLD\n");
  DataWriter w;
  w.write_values({1.0f, std::numeric_limits<float>::infinity()});
  EXPECT_EQ(w.commit(path("net.dat")), std::optional<std::string>("UN VALOR NO ES UN NUMERO"));
  EXPECT_EQ(get("net.dat"), "OLD\n");
  EXPECT_EQ(w.commit(path("new.dat")), std::optional<std::string>("UN VALOR NO ES UN NUMERO"));
  EXPECT_FALSE(fs::exists(path("new.dat")));
}

TEST(ShownToken, EscapesAndCuts) {
  struct Row {
    std::string raw;
    const char* shown;
  };
  // The default limit shows in the pair of nines: 20 pass whole and the 21st becomes an ellipsis.
  // The two bytes of ñ are escaped one by one, since only ASCII passes here. The NUL row gives its
  // length, 3, to keep the bytes after the NUL.
  const Row rows[] = {
      {"0.1x", "0.1x"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[2J", "\\x1B[2J"},
      {"ñ", "\\xC3\\xB1"},
      {std::string(20, '9'), "99999999999999999999"},
      {std::string(21, '9'), "99999999999999999999…"},
      {"", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(shown_token(r.raw), r.shown);
}

TEST(ShortenMiddle, KeepsTheStartAndTheLargerEnd) {
  struct Row {
    const char* text;
    std::size_t max;
    const char* shortened;
  };
  // With a limit of 20, 19 characters are kept: 9 from the start, "/home/usu", and 10 from the
  // end, "on/red.dat". The accented row would cut at other places if bytes were counted. A limit
  // of 1 leaves room for the ellipsis alone, and 0 for nothing.
  const Row rows[] = {
      {"red.dat", 7, "red.dat"},
      {"/home/usuario/estudios/subestacion/red.dat", 20, "/home/usu…on/red.dat"},
      {"diseño/año/señal.dat", 9, "dise….dat"},
      {"abcdef", 1, "…"},
      {"abcdef", 0, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(shorten_middle(r.text, r.max), r.shortened) << r.text;
}

TEST(FromText, ReadsLikeAFile) {
  DataReader in = DataReader::from_text("mem", "1, 2\r3\n");
  EXPECT_EQ(in.read(), 1.0f);
  EXPECT_EQ(in.read(), 2.0f);
  EXPECT_EQ(in.read(), 3.0f);
  EXPECT_EQ(in.line(), 2);
  EXPECT_NO_THROW(in.expect_end());
  EXPECT_THROW(in.read(), Fatal);
}

}  // namespace
}  // namespace data

namespace data {
namespace {

// A failure carries its parts as data beside the screens' sentence: the
// kind, the file, the line, the value refused and the errno.
TEST(DataFailures, CarryTheirPartsAsData) {
  // Returns the failure by value, because the caught object ends with its handler.
  auto failure_of = [](const std::string& text) {
    try {
      DataReader r = DataReader::from_text("red.dat", text);
      for (int i = 0; i < 3; ++i) r.read();
      r.expect_end();
    } catch (const Fatal& f) {
      return f;
    }
    // Reached when nothing was thrown; the checks on kind, line and token then fail instead of the
    // test passing unnoticed.
    return Fatal("no failure");
  };
  const Fatal bad = failure_of("1,2\nx,4\n");
  EXPECT_EQ(bad.kind, Fatal::Kind::kBadValue);
  EXPECT_EQ(bad.file, "red.dat");
  EXPECT_EQ(bad.line, 2);
  EXPECT_EQ(bad.token, "x");
  EXPECT_EQ(bad.detail, "\"x\" no es un número");
  EXPECT_EQ(bad.message,
            "Archivo de datos \"red.dat\", línea 2: \"x\" no es un número. Corrija el archivo y "
            "vuelva a iniciar el programa.");
  const Fatal early = failure_of("1,2\n");
  EXPECT_EQ(early.kind, Fatal::Kind::kEndsEarly);
  EXPECT_EQ(early.line, 1);
  try {
    DataReader r("falta.dat", "/nonexistent-dir/falta.dat");
    FAIL() << "read a file that does not exist";
  } catch (const Fatal& f) {
    // The failure names the file as the caller displays it, not the path that was opened, and
    // keeps the raw errno beside the Spanish reason.
    EXPECT_EQ(f.kind, Fatal::Kind::kCannotOpen);
    EXPECT_EQ(f.file, "falta.dat");
    EXPECT_EQ(f.err, ENOENT);
    EXPECT_EQ(f.reason, "NO EXISTE");
  }
}

}  // namespace
}  // namespace data
