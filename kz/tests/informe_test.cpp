// kz informe: a printer file of several printouts to PDF and to text, the
// form chosen by the name given to -o, and the files it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/version.h"
#include "kz/pdf_check.h"
#include "kz/test_support.h"
#include "kz_support.h"
#include "reports/report.h"

namespace kz::test {
namespace {

// Reads a file of the source tree byte for byte, given its path relative to KZ_SOURCE_DIR. A file
// that cannot be opened gives an empty string and no error, so a wrong path shows only in the
// expectations of the caller.
std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Joins printouts into one printer file and converts it three ways: to PDF, to a text file and to
// the standard output. The PDF is judged through pdfinfo, the two text forms against each other.
TEST(Informe, PrinterFileToPdfAndText) {
  TempDir dir;
  const std::string xr = source_file("faults/three_phase/tests/golden/xr.prn.golden");
  const std::string arrester = source_file("arrester/tests/golden/report.prn.golden");
  // Three printouts end to end, which is where the three pages expected of the PDF come from. The
  // X/R printout stands first, and its heading is the title looked for in the PDF.
  const std::string prn = dir.write("impresora.prn", xr + arrester + xr);

  KzResult r = run_kz({"informe", prn, "-o", dir.file("informe.pdf")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string info = kz::test::command_output("pdfinfo '" + dir.file("informe.pdf") + "'");
  // The run of blanks is pdfinfo's own column alignment, so the searched strings must keep it
  // exactly.
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           VALOR DE LA RELACION X/R"), std::string::npos) << info;

  r = run_kz({"informe", prn, "-o", dir.file("informe.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string text = dir.read("informe.txt");
  // The text form must hold no carriage return, whatever line ends the printer file used.
  EXPECT_EQ(text.find("\r"), std::string::npos);
  EXPECT_NE(text.find("* * * * *   S E L E C C I O N"), std::string::npos) << text;
  // Without -o the text goes to the standard output.
  r = run_kz({"informe", prn});
  ASSERT_EQ(r.code, 0) << r.err;
  // Both routes must give the same bytes, so the text written with -o serves as the expected value
  // here.
  EXPECT_EQ(r.out, text);
}

TEST(Informe, RefusesWhatItCannotReadOrWrite) {
  TempDir dir;
  const std::string prn = dir.write("impresora.prn", "A\r\n");
  const std::string fifo = dir.file("fifo");
  // Opening a FIFO for reading normally blocks until a writer comes. run_kz works inside this
  // process with no time limit, so a reader that simply opened this one would hang the whole test
  // program.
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
  // names() is sorted, so the order is fixed. The list holds just the two entries made above,
  // which shows that the refused informe.doc was not created.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"fifo", "impresora.prn"}));
}

}  // namespace
}  // namespace kz::test

namespace kz::test {
namespace {

// --informe of every study and method: the title block from the header
// file with an option over it, the pages inside the 15 mm margins, the
// footer (page, version, input and its SHA-256), and the fault studies'
// bar chart of the current per bus.
TEST(StudyReport, EveryStudyAndMethod) {
  TempDir dir;
  // The file sets three fields and the runs below add --proyecto. The first page must then show
  // the option's project, while the client and the revision still come from the file.
  const std::string header = dir.write(
      "encabezado.json", R"({"proyecto": "Proyecto del archivo", "cliente": "Compañía de Luz",
                             "revision": "C"})");
  const std::string ex = std::string(KZ_SOURCE_DIR) + "/examples/";
  // `input` repeats the path found in `args` so that the expected file name and hash can be worked
  // out from it. `chart` is true for the two --todas runs and for cortocircuito, and false for the
  // grids, the arresters and the run of a single bus.
  const struct {
    std::vector<std::string> args;
    std::string input;
    const char* study;
    bool chart;
  } cases[] = {
      {{"malla", ex + "malla/malla.json"},
       ex + "malla/malla.json",
       "Malla de tierra (método legado)",
       false},
      {{"malla", ex + "malla-2013/diseno.json", "--metodo", "2013"},
       ex + "malla-2013/diseno.json",
       "Malla de tierra (IEEE Std 80-2013)",
       false},
      {{"apartarrayos", ex + "apartarrayos/apartarrayos.json"},
       ex + "apartarrayos/apartarrayos.json",
       "Selección de apartarrayos (método legado)",
       false},
      {{"trifasica", ex + "red-15-buses/red15.dat", "--todas"},
       ex + "red-15-buses/red15.dat",
       "Cortocircuito trifásico (método legado)",
       true},
      {{"monofasica", ex + "secuencias/secuencias.dat", "--barra", "2", "--kva", "100000", "--kv",
        "115"},
       ex + "secuencias/secuencias.dat",
       "Cortocircuito monofásico (método legado)",
       false},
      {{"trifasica", ex + "caso9/case9.m", "--metodo", "complejo", "--todas"},
       ex + "caso9/case9.m",
       "Cortocircuito trifásico (método complejo)",
       true},
      {{"cortocircuito", ex + "cortocircuito/red.json"},
       ex + "cortocircuito/red.json",
       "Corrientes de cortocircuito (IEC 60909-0:2016)",
       true},
  };
  // PDF lengths are in points of 1/72 inch, so 15 mm is 15 × 72 / 25.4 = 42.52 points.
  const double mm15 = 15.0 * 72.0 / 25.4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.study);
    // A copy, because the table is const and the report options are appended to it. The PDF and
    // text names are the same in each round, so a later run writes over the files of the one
    // before.
    std::vector<std::string> args = c.args;
    const std::string pdf = dir.file("informe.pdf");
    args.insert(args.end(), {"--informe", pdf, "--encabezado", header, "--proyecto",
                             "SE Norte 230 kV", "-o", dir.file("salida.txt")});
    const KzResult r = run_kz(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const PdfPages pages = pdf_words(pdf);
    ASSERT_GE(pages.count, 1);
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // words that stray into the margin.
    EXPECT_EQ(words_outside(pages, mm15), std::vector<std::string>{});
    const std::string first = page_text(pages, 1);
    for (const std::string& s :
         {std::string("Proyecto SE Norte 230 kV"), std::string("Cliente Compañía de Luz"),
          std::string("Revisión C"), "Estudio " + std::string(c.study)})
      EXPECT_NE(first.find(s), std::string::npos) << s << "\n" << first;
    // source_file puts KZ_SOURCE_DIR in front of its argument, so that prefix and the slash after
    // it are cut off here.
    const std::string input = source_file(c.input.substr(std::string(KZ_SOURCE_DIR).size() + 1));
    const std::string name = c.input.substr(c.input.rfind('/') + 1);
    std::string all;
    for (int p = 1; p <= pages.count; ++p) {
      const std::string text = page_text(pages, p);
      all += text + "\n";
      EXPECT_NE(text.find("página " + std::to_string(p) + " de " + std::to_string(pages.count)),
                std::string::npos);
      // The hash is computed afresh from the bytes of the input, so the footer has to identify the
      // very file that was studied. It is checked page by page, unlike the version and the chart,
      // which may stand anywhere in the report.
      EXPECT_NE(text.find("Archivo: " + name + " SHA-256: " + reports::sha256_hex(input)),
                std::string::npos)
          << text;
    }
    EXPECT_NE(all.find("kz " + std::string(data::suite_version())), std::string::npos);
    // Comparing two booleans checks both directions: the chart title must be there when `chart` is
    // true and absent when it is false.
    EXPECT_EQ(all.find("Corriente de falla por barra") != std::string::npos, c.chart) << all;
  }
  // The HTML of one: a strict parser finds no error.
  const std::string html = dir.file("informe.html");
  ASSERT_EQ(run_kz({"apartarrayos", ex + "apartarrayos/apartarrayos.json", "--informe", html}).code,
            0);
  // In strict mode html5lib raises an exception at the first parse error, so "ok" is printed only
  // after a full parse. With 2>&1 a Python traceback lands in the compared text and shows in the
  // failure.
  EXPECT_EQ(command_output("/usr/bin/python3 -c \"import html5lib,sys; "
                           "html5lib.HTMLParser(strict=True).parse(open(sys.argv[1],'rb')); "
                           "print('ok')\" '" +
                           html + "' 2>&1"),
            "ok\n");
  // A header file that is no header is refused before anything is written.
  const std::string bad = dir.write("malo.json", R"({"proyecto": "A", "color": "rojo"})");
  const KzResult r = run_kz({"apartarrayos", ex + "apartarrayos/apartarrayos.json", "--informe",
                             dir.file("x.pdf"), "--encabezado", bad});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("\"color\" no es un campo del encabezado"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.pdf")));
}

}  // namespace
}  // namespace kz::test
