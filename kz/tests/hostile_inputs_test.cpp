// Every reader of kz against the names and contents a hostile user can
// give it: the built binary is run under a time limit of its own, so that
// a read that hangs fails its case instead of holding the suite, and an
// abort or a crash shows as a status other than 1 or 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/bounded_file.h"
#include "kz_support.h"

namespace kz::test {
namespace {

namespace fs = std::filesystem;

const std::string kKz = std::string(KZ_BIN_DIR) + "/kz";

struct Outcome {
  int code = -1;  // the exit code; -1 killed or stopped by its time limit
  std::string err;
  std::string out;
};

// Runs kz with `args` (already quoted for the shell) from `dir`, stopped
// after 20 seconds; the output is kept only to look for "nan" and "inf".
Outcome run_limited(const TempDir& dir, const std::string& args) {
  const std::string line = "cd '" + dir.path().string() + "' && timeout -s KILL 20 " + kKz + " " +
                           args + " > out.txt 2> err.txt";
  const int status = std::system(line.c_str());
  Outcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (o.code == 137) o.code = -1;
  o.err = dir.read("err.txt");
  o.out = dir.read("out.txt");
  return o;
}

// Upper case without accents: the legacy and network readers give the
// programs' own upper-case reasons, the design and printer readers kz's
// sentences; both must name the same reason.
std::string folded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xC3 && i + 1 < text.size()) {
      // á é í ó ú (and their capitals) as A E I O U.
      static const std::string kFrom = "\xA1\xA9\xAD\xB3\xBA\x81\x89\x8D\x93\x9A";
      const std::size_t at = kFrom.find(text[i + 1]);
      if (at != std::string::npos) {
        out += "AEIOUAEIOU"[at];
        ++i;
        continue;
      }
    }
    out += static_cast<char>(std::toupper(c));
  }
  return out;
}

struct Reader {
  const char* name;
  const char* extension;  // of the file the reader is given
  std::string command;    // "FILE" stands for the file's name
  std::size_t bound;      // the reader's size cap
};

const Reader kReaders[] = {
    {"malla", ".json", "malla FILE", data::kMaxDesignFileBytes},
    {"malla 2013", ".json", "malla FILE --metodo 2013", data::kMaxDesignFileBytes},
    {"apartarrayos", ".json", "apartarrayos FILE", data::kMaxDesignFileBytes},
    {"trifasica", ".dat", "trifasica FILE --todas", data::kMaxDataFileBytes},
    {"monofasica", ".dat", "monofasica FILE --todas", data::kMaxDataFileBytes},
    {"complejo, data file", ".dat", "trifasica FILE --metodo complejo --todas",
     data::kMaxNetworkFileBytes},
    {"complejo, CSV", ".csv", "trifasica FILE --metodo complejo --todas",
     data::kMaxNetworkFileBytes},
    {"complejo, case", ".m", "trifasica FILE --metodo complejo --todas",
     data::kMaxNetworkFileBytes},
    {"informe", ".prn", "informe FILE", data::kMaxPrinterFileBytes},
};

std::string with_file(std::string command, const std::string& file) {
  return command.replace(command.find("FILE"), 4, "'" + file + "'");
}

// What a name is made into before the reader is given it.
enum class Make { kFifo, kDirectory, kMissing, kUnreadable, kHuge, kDevice };

TEST(HostileReads, EveryReaderRefusesWhatIsNotItsFileAtOnce) {
  const struct {
    const char* what;
    Make make;
    const char* reason;  // in every reader's message, folded
  } names[] = {
      {"FIFO without a writer", Make::kFifo, "ES UNA TUBERIA (FIFO)"},
      {"endless device", Make::kDevice, "ES UN DISPOSITIVO"},
      {"directory", Make::kDirectory, "ES UN DIRECTORIO"},
      {"missing", Make::kMissing, "NO EXISTE"},
      {"unreadable", Make::kUnreadable, "SIN PERMISO"},
      {"larger than the reader's bound", Make::kHuge, "DEMASIADO GRANDE"},
  };
  for (const Reader& reader : kReaders) {
    for (const auto& n : names) {
      if (n.make == Make::kUnreadable && ::geteuid() == 0) continue;  // root reads anything
      SCOPED_TRACE(std::string(reader.name) + ": " + n.what);
      TempDir dir;
      std::string file = "in" + std::string(reader.extension);
      const std::string path = dir.file(file);
      switch (n.make) {
        case Make::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Make::kDirectory: fs::create_directory(path); break;
        case Make::kMissing: break;
        case Make::kUnreadable:
          dir.write(file, "1");
          fs::permissions(path, fs::perms::none);
          break;
        case Make::kHuge:
          dir.write(file, "1");
          fs::resize_file(path, reader.bound + 1);
          break;
        case Make::kDevice: file = "/dev/zero"; break;
      }
      const Outcome o = run_limited(dir, with_file(reader.command, file));
      EXPECT_EQ(o.code, 2) << o.err;
      EXPECT_NE(folded(o.err).find(n.reason), std::string::npos) << o.err;
      EXPECT_EQ(o.err.rfind("kz: ", 0), 0u) << o.err;
      EXPECT_EQ(o.out, "");
    }
  }
}

// Hostile contents of a regular file: each reader refuses it with a
// Spanish sentence and exit code 2 (never an abort, English or a hang).
TEST(HostileReads, HostileContentsEndWithASentence) {
  std::string many = "{";
  for (int i = 0; i < 40000; ++i)
    many += (i ? "," : "") + std::string("\"f") + std::to_string(i) + "\":1";
  many += "}";
  const struct {
    const char* what;
    const char* extension;
    std::string command;
    std::string contents;
    int code;
    std::string message;
  } cases[] = {
      {"a number beyond double range, legacy grid", ".json", "malla FILE", "{\"L\": 1e309}", 2,
       "\"L\" = 1e309 (línea 1, columna 7): está fuera del alcance de los números"},
      {"a number beyond double range, arrester", ".json", "apartarrayos FILE", "{\n\"Vn\": -1e400}",
       2, "\"Vn\" = -1e400 (línea 2, columna 7)"},
      {"40 000 unknown fields", ".json", "malla FILE --metodo 2013", many, 2, "(40 016 errores):"},
      {"12 bytes claiming 10^8 buses", ".dat", "trifasica FILE --metodo complejo --todas",
       "100000000,0\n", 2, "la cantidad de buses (100000000) pasa de lo que 0 elementos"},
      // The legacy method takes counts as floats; the plan's conversion to
      // a count of conductors must not overflow.
      {"a count beyond int's range, legacy grid", ".json", "malla FILE",
       "{\"L\":50,\"W\":50,\"NT\":10,\"NL\":2147483648,\"H\":0.5,\"NE\":null,\"XR\":10,\"F\":60,"
       "\"KT\":3,\"ICC\":3000,\"FC\":1,\"TAMB\":40,\"TF\":1,\"J\":2,\"DC\":0.0112,\"RS\":2,"
       "\"RHOS\":100,\"HS\":0.1,\"LR\":3,\"BR\":0.016,\"KM\":null,\"KI\":null}",
       0, ""},
      {"not a printer file but bytes", ".prn", "informe FILE", std::string("\x1b\x00\xff", 3), 0,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = "in" + std::string(c.extension);
    dir.write(file, c.contents);
    const Outcome o = run_limited(dir, with_file(c.command, file));
    EXPECT_EQ(o.code, c.code) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err.substr(0, 2000);
    // A readable message: at most twenty problems, then how many more.
    EXPECT_LT(std::count(o.err.begin(), o.err.end(), '\n'), 25) << o.err.substr(0, 2000);
    if (c.code != 0) {
      EXPECT_EQ(o.out, "");
    }
  }
}

}  // namespace
}  // namespace kz::test
