// Printer targets as a hostile setting would give them: a FIFO nobody
// reads, a reader that never takes the bytes, commands that never end or
// never read, directories that cannot be made; each with its message and a
// time limit of its own. And the PDF and text directories, the failure
// message fitted to its row, and a failed printout that loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "console/screen_routines.h"
#include "console/scripted.h"
#include "kz/test_support.h"
#include "reports/page.h"
#include "reports/text.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A file that cannot be opened reads as an empty string here, so a missing file shows up as a
// failed comparison in the caller, not as an error of its own. Binary mode keeps the bytes as they
// were written.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The order a directory iterator gives is unspecified; sorting lets callers use an index as the
// place in name order. A directory that does not exist throws, so a call also demands that it was
// made.
std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PrinterTargets, HostileTargetsFailInTime) {
  ScriptedRun run;
  const fs::path dir = run.dir();
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string full_fifo = (dir / "full").string();
  ASSERT_EQ(::mkfifo(full_fifo.c_str(), 0600), 0);
  // A reader that holds the FIFO open and never reads from it.
  const int idle_reader = ::open(full_fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the read end open with no writer yet; a plain open would wait here. The
  // descriptor stays open until after the loop, since without it this FIFO too would have no
  // reader and its case would be refused at once.
  ASSERT_GE(idle_reader, 0);
  const std::string out = (dir / "out.prn").string();
  // Far more than a pipe holds by default on Linux (64 KB), so a writer cannot finish unless
  // somebody reads. The one-byte "X" fits in the buffer and is written even if nobody takes it.
  const std::string big(300000, 'x');

  struct Case {
    const char* what;
    std::unique_ptr<PrinterSink> sink;
    std::string bytes;
    // Empty means the delivery must succeed.
    std::optional<std::string> message;
    // The bound on the whole deliver call as measured here, looser than the limit given to the
    // sink: 0.3 s there against 3 s here leaves room for stopping the command.
    double limit;  // seconds
  };
  // The last two cases depend on their order: cat first writes the 300000 bytes to `out`, then the
  // file sink appends "END". Swapped, the shell's > would empty the file and drop "END". The cases
  // before them fix which message wins: "exit 3" leaves the long printout unread too, but is
  // reported by its status, while "true" ends with status 0 and still fails because "X" was not
  // read.
  Case cases[] = {
      {"a FIFO with no reader is refused at once", file_printer_sink(fifo, 5), "X",
       "IMPRESORA NO DISPONIBLE: NADIE LEE LA TUBERIA (" + fifo + ")", 1.0},
      {"a reader that never reads: stopped when the time is up", file_printer_sink(full_fifo, 0.3),
       big, "LA IMPRESORA NO RESPONDIO A TIEMPO (" + full_fifo + ")", 3.0},
      {"a command that never ends is stopped", pipe_printer_sink("sleep 30", 0.3), "X",
       "LA IMPRESORA NO TERMINO A TIEMPO (sleep 30)", 3.0},
      {"a command that never ends nor reads a long printout", pipe_printer_sink("sleep 30", 0.3),
       big, "LA IMPRESORA NO TERMINO A TIEMPO (sleep 30)", 3.0},
      {"a command that ends well without reading", pipe_printer_sink("true", 5), "X",
       "LA IMPRESORA NO LEYO EL INFORME (true)", 3.0},
      {"a command that reads part of it", pipe_printer_sink("head -c 1 >/dev/null", 5), big,
       "LA IMPRESORA NO LEYO EL INFORME (head -c 1 >/dev/null)", 3.0},
      {"a command that fails", pipe_printer_sink("exit 3", 5), big,
       "LA IMPRESORA NO ACEPTO LA IMPRESION (exit 3)", 3.0},
      {"a command that reads it all", pipe_printer_sink("cat > '" + out + "'", 5), big,
       std::nullopt, 3.0},
      {"a file appended to", file_printer_sink(out, 5), "END", std::nullopt, 1.0},
  };
  for (Case& c : cases) {
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(c.sink->deliver(c.bytes), c.message) << c.what;
    EXPECT_LT(seconds_since(start), c.limit) << c.what;
  }
  ::close(idle_reader);
  EXPECT_EQ(contents(out), big + "END");
}

// Unset and empty are different: both give 30 s, but only the empty value earns a note. Zero,
// negative and unreadable values fall back to 30, while values above the maximum are cut to 300.
// 300 itself is accepted without a note, and 301 becomes 300 with one. The escape byte must appear
// in the note as the visible text \x1B, not as a raw control byte.
TEST(PrinterTargets, TimeLimitSetting) {
  const struct {
    const char* value;
    double seconds;
    const char* note;  // part of the note, or nullptr for none
  } cases[] = {{nullptr, 30, nullptr},
               {"5", 5, nullptr},
               {"0.5", 0.5, nullptr},
               {"300", 300, nullptr},
               {"0", 30, "no es un número de segundos mayor que 0; se esperan 30 s"},
               {"-2", 30, "no es un número"},
               {"abc", 30, "KZ_PRINTER_TIEMPO=\"abc\" no es un número"},
               {"", 30, "no es un número"},
               {"\x1b]0;x", 30, "KZ_PRINTER_TIEMPO=\"\\x1B]0;x\""},
               {"301", 300, "pasa del máximo; se esperan 300 s"},
               {"1e10", 300, "pasa del máximo"},
               {"1e30", 300, "pasa del máximo"}};
  for (const auto& c : cases) {
    if (c.value) {
      ::setenv("KZ_PRINTER_TIEMPO", c.value, 1);
    } else {
      ::unsetenv("KZ_PRINTER_TIEMPO");
    }
    // The setting has to be read anew on each call: a value kept from the first case, 30, would
    // fail at "5".
    EXPECT_DOUBLE_EQ(printer_time_limit(), c.seconds) << (c.value ? c.value : "unset");
    const std::optional<std::string> note = printer_time_limit_note();
    EXPECT_EQ(note.has_value(), c.note != nullptr) << (c.value ? c.value : "unset");
    if (note && c.note) {
      EXPECT_NE(note->find(c.note), std::string::npos) << *note;
    }
  }
  ::unsetenv("KZ_PRINTER_TIEMPO");
}

TEST(PrinterTargets, PdfAndTextDirectories) {
  ScriptedRun run;
  const fs::path pdf_dir = run.dir() / "informes" / "pdf";
  const fs::path txt_dir = run.dir() / "txt";
  // The PDFs are made by the built kz-completo.
  ::setenv("KZ_HOME", KZ_BIN_DIR, 1);
  ::setenv("KZ_PRINTER", ("pdf:" + pdf_dir.string()).c_str(), 1);
  // Each sink must keep the target it was built with: KZ_PRINTER is changed for the second sink
  // and unset before either delivers. KZ_HOME stays set until the deliveries are done.
  auto pdf = printer_sink_from_environment("bastelio");
  ::setenv("KZ_PRINTER", ("txt:" + txt_dir.string()).c_str(), 1);
  auto txt = printer_sink_from_environment("rozedo");
  ::unsetenv("KZ_PRINTER");

  // The literal is split after \x1b because E is a hexadecimal digit and would otherwise be taken
  // into the escape. In the text file the first line comes out letter-spaced, the second control
  // sequence leaves no trace, byte A5 becomes Ñ in UTF-8, and CR LF becomes LF.
  const std::string first =
      "\x0e\x1b"
      "EPRIMERO\r\n\r\nDISE\xa5O\r\n";
  const std::string second = "SEGUNDO\r\n";
  for (PrinterSink* sink : {pdf.get(), txt.get()}) {
    EXPECT_EQ(sink->deliver(first), std::nullopt);
    EXPECT_EQ(sink->deliver(second), std::nullopt);
  }
  const std::vector<fs::path> pdfs = files_in(pdf_dir);
  const std::vector<fs::path> txts = files_in(txt_dir);
  // These stop the test on a wrong count, because txts is indexed below.
  ASSERT_EQ(pdfs.size(), 2u);
  ASSERT_EQ(txts.size(), 2u);
  const std::regex pdf_name(R"(bastelio-\d{8}-\d{6}-\d{2}\.pdf)");
  const std::regex txt_name(R"(rozedo-\d{8}-\d{6}-\d{2}\.txt)");
  ::unsetenv("KZ_HOME");
  for (const fs::path& p : pdfs) {
    EXPECT_TRUE(std::regex_match(p.filename().string(), pdf_name)) << p;
    EXPECT_EQ(contents(p).substr(0, 5), "%PDF-") << p;
    // Titled by the program that printed it.
    const std::string info = kz::test::command_output("pdfinfo '" + p.string() + "'");
    EXPECT_NE(info.find("Title:           BASTELIO"), std::string::npos) << info;
  }
  for (const fs::path& p : txts)
    EXPECT_TRUE(std::regex_match(p.filename().string(), txt_name)) << p;
  // Sorted by name, they stand in the order they were printed.
  EXPECT_EQ(contents(txts[0]), "P R I M E R O\n\nDISEÑO\n");
  EXPECT_EQ(contents(txts[1]), "SEGUNDO\n");
}

// The PDF maker missing, stuck or failing: a printer failure with its
// message, in the time limit, and no file left behind.
TEST(PrinterTargets, APdfMakerThatFailsLeavesNoFile) {
  ScriptedRun run;
  const fs::path home = run.dir() / "suite";
  const fs::path out = run.dir() / "informes";
  fs::create_directories(home);
  const std::string maker = (home / "kz-completo").string();
  const struct {
    // Both scripts read all their input first, so the failure comes from the time limit or the
    // exit status and not from an unread printout.
    const char* script;  // kz-completo's body; nullptr: none there
    std::string message;
  } cases[] = {
      {nullptr, "IMPRESORA NO DISPONIBLE: FALTA KZ-COMPLETO, QUE HACE LOS PDF (" + maker + ")"},
      {"cat >/dev/null; sleep 30", "LA IMPRESORA NO TERMINO A TIEMPO ("},
      {"cat >/dev/null; exit 2", "LA IMPRESORA NO ACEPTO LA IMPRESION ("},
  };
  ::setenv("KZ_HOME", home.string().c_str(), 1);
  for (const auto& c : cases) {
    // Removing a file that is not there is no error, so the first case passes through here as
    // well, and no case inherits the script of the one before.
    fs::remove(maker);
    if (c.script) {
      // The temporary stream closes at the end of this statement, so the script is complete and no
      // longer open for writing when it is run; Linux refuses to execute a file that is still open
      // for writing.
      std::ofstream(maker) << "#!/bin/sh\n" << c.script << "\n";
      fs::permissions(maker, fs::perms::owner_all);
    }
    const Clock::time_point start = Clock::now();
    const std::optional<std::string> error =
        directory_printer_sink(out.string(), reports::Form::kPdf, "vadozed", 1.0)->deliver("X\r\n");
    ASSERT_TRUE(error.has_value()) << c.message;
    // Only the start is compared: two of the expected messages stop at the opening parenthesis,
    // leaving the text inside it open.
    EXPECT_EQ(error->substr(0, c.message.size()), c.message);
    EXPECT_LT(seconds_since(start), 5.0) << c.message;
    // files_in throws on a missing directory, and nothing here creates `out`. The sink must
    // therefore have made it even when the maker is missing.
    EXPECT_TRUE(files_in(out).empty()) << c.message;
  }
  ::unsetenv("KZ_HOME");
}

TEST(PrinterTargets, DirectoriesThatCannotBeMade) {
  ScriptedRun run;
  const fs::path file = run.dir() / "plain";
  std::ofstream(file) << "x";
  const std::string below = (file / "informes").string();
  // A path below a plain file can never be created, whatever the user's permissions, so this also
  // holds when run as root. Building the sink reports nothing; the failure comes from deliver.
  EXPECT_EQ(directory_printer_sink(below, reports::Form::kPdf, "vadozed")->deliver("X\r\n"),
            "IMPRESORA NO DISPONIBLE: NO EXISTE EL DIRECTORIO (" + below + ")");
  EXPECT_EQ(directory_printer_sink(file.string(), reports::Form::kText, "vadozed")->deliver("X"),
            "IMPRESORA NO DISPONIBLE: NO ES UN DIRECTORIO (" + file.string() + ")");
}

// A program's printout fails (the directory cannot be made): the message
// stands at the error place, and the keys typed after it are the next
// answer, nothing lost.
TEST(PrinterTargets, AFailedPrintoutLosesNothing) {
  ScriptedRun run;
  std::ofstream(run.dir() / "plain") << "x";
  const std::string below = (run.dir() / "plain" / "informes").string();
  auto sink = directory_printer_sink(below, reports::Form::kPdf, "vadozed");
  // Only a plain pointer is handed over; `sink` keeps ownership and must live until run.run
  // returns.
  run.print_through(sink.get());
  float answer = 0;
  // Starts as true so that the false expected below can only come from finish_printout.
  bool printed = true;
  const RunResult r = run.run(
      [&](Console& c) {
        c.printer().println("INFORME");
        printed = finish_printout(c, {17, 10});
        c.locate(14, 25);
        answer = c.input_number("1)REPETIR   2)FIN   3)IMPRESION");
      },
      "2\r");
  EXPECT_FALSE(printed);
  EXPECT_FLOAT_EQ(answer, 2.0f);
  EXPECT_TRUE(r.printouts.empty());
  const std::string shown = r.screen.text_at(17, 10, 71);
  // The temporary directory's path varies in length and may be shortened in the middle to fit the
  // 71 columns from column 10. Only the fixed first 40 characters and the end of the path are
  // checked.
  EXPECT_EQ(shown.substr(0, 40), "IMPRESORA NO DISPONIBLE: NO EXISTE EL DI");
  EXPECT_NE(shown.find("/informes)"), std::string::npos) << shown;
}

// The start takes 38 of the 62 characters, leaving 24 for the path and its closing parenthesis.
// "/home/in…/impresora.prn)" fills exactly 24: 8 characters of the beginning, the ellipsis, the 14
// of the file name with its slash, and the parenthesis. A message without a path is cut at the
// end, with no ellipsis.
TEST(PrinterTargets, FailureMessageFitsItsRow) {
  const std::string start = "IMPRESORA NO DISPONIBLE: SIN PERMISO (";
  const struct {
    const char* what;
    std::string message;
    std::size_t room;
    std::string shown;
  } cases[] = {
      {"a message that fits stays", start + "/dev/lp0)", 62, start + "/dev/lp0)"},
      {"the middle of a long path goes",
       start + "/home/ingeniero/proyectos/subestacion/informes/impresora.prn)", 62,
       start + "/home/in…/impresora.prn)"},
      {"a file name too long loses its middle too",
       start + "/tmp/un-nombre-de-archivo-muy-largo-para-la-fila.prn)", 62,
       start + "/tmp/un-nom…la-fila.prn)"},
      {"a message with no path is cut", std::string(70, 'A'), 62, std::string(62, 'A')},
  };
  for (const auto& c : cases) {
    const std::string fitted = fit_printer_message(c.message, c.room);
    EXPECT_EQ(fitted, c.shown) << c.what;
    // Room is counted in characters, not bytes: the ellipsis takes three bytes in UTF-8, so a
    // shortened message of 62 characters has a size() of 64.
    EXPECT_LE(to_u32(fitted).size(), c.room) << c.what;
  }
}

}  // namespace
}  // namespace console
