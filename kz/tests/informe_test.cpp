// kz informe: a printer file of several printouts to PDF and to text, the
// form chosen by the name given to -o, and the files it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "kz/test_support.h"
#include "kz_support.h"

namespace kz::test {
namespace {

std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(Informe, PrinterFileToPdfAndText) {
  TempDir dir;
  const std::string xr = source_file("faults/three_phase/tests/golden/xr.prn.golden");
  const std::string arrester = source_file("arrester/tests/golden/report.prn.golden");
  const std::string prn = dir.write("impresora.prn", xr + arrester + xr);

  KzResult r = run_kz({"informe", prn, "-o", dir.file("informe.pdf")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string info = kz::test::command_output("pdfinfo '" + dir.file("informe.pdf") + "'");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           VALOR DE LA RELACION X/R"), std::string::npos) << info;

  r = run_kz({"informe", prn, "-o", dir.file("informe.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string text = dir.read("informe.txt");
  EXPECT_EQ(text.find("\r"), std::string::npos);
  EXPECT_NE(text.find("* * * * *   S E L E C C I O N"), std::string::npos) << text;
  // Without -o the text goes to the standard output.
  r = run_kz({"informe", prn});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, text);
}

TEST(Informe, RefusesWhatItCannotReadOrWrite) {
  TempDir dir;
  const std::string prn = dir.write("impresora.prn", "A\r\n");
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"informe", dir.file("nada.prn")}, "\"" + dir.file("nada.prn") + "\": no existe"},
      {{"informe", fifo}, "\"" + fifo + "\": es una tubería (FIFO), no un archivo"},
      {{"informe", "/dev/zero"}, "\"/dev/zero\": es un dispositivo, no un archivo"},
      {{"informe", dir.path().string()}, "es un directorio"},
      {{"informe", prn, "-o", dir.file("informe.doc")}, "un archivo .pdf o .txt"},
  };
  for (const auto& c : cases) {
    const KzResult r = run_kz(c.args);
    EXPECT_EQ(r.code, kExitBadInput) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"fifo", "impresora.prn"}));
}

}  // namespace
}  // namespace kz::test
