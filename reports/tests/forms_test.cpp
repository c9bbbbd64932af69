// PDF and text forms of one printout of each program's worked example (the
// programs' golden printouts): the text form and what pdftotext reads from
// the PDF against golden files, the font embedded, emphasized text in the
// bold face and the double-width title twice as wide.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "kz/pdf_check.h"
#include "kz/test_support.h"
#include "reports/convert.h"
#include "reports/pdf.h"

namespace reports {
namespace {

namespace fs = std::filesystem;

std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The output of a shell command (the poppler tools).
std::string run(const std::string& command) { return kz::test::command_output(command); }

struct Program {
  const char* name;
  const char* printout;    // the program's golden printout
  bool emphasized;         // its start codes put the whole report in bold
  const char* title_word;  // a word of the title line
};

const Program kPrograms[] = {
    {"bastelio", "faults/three_phase/tests/golden/xr.prn.golden", false, "VALMORENTA"},
    {"quervano", "faults/single_line/tests/golden/x0_r0.prn.golden", false, "VALMORENTA"},
    {"vadozed", "grid/tests/golden/report_unsafe.prn.golden", true, "CALCULO"},
    {"rozedo", "arrester/tests/golden/report.prn.golden", true, "SELECCION"},
};

class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    // The footer's date is local time: the goldens are in UTC.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    dir_ = fs::path(::testing::TempDir()) / ("kz-forms-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Forms, EachProgramsPrintoutAsTextAndPdf) {
  const fs::path golden = REPORTS_GOLDEN_DIR;
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    const std::string bytes = source_file(p.printout);
    const ConvertInfo info{p.name, 1798000000, Paper::kLetter};

    std::string text;
    ASSERT_FALSE(convert_printout(bytes, Form::kText, info, text));
    EXPECT_TRUE(kz::test::matches_golden(golden / (std::string(p.name) + ".txt.golden"), text));

    std::string pdf;
    ASSERT_FALSE(convert_printout(bytes, Form::kPdf, info, pdf));
    const fs::path file = dir_ / (std::string(p.name) + ".pdf");
    std::ofstream(file, std::ios::binary) << pdf;
    EXPECT_TRUE(kz::test::matches_golden(golden / (std::string(p.name) + ".pdftext.golden"),
                                         run("pdftotext -layout '" + file.string() + "' -")));

    // Every font embedded, DejaVu Sans Mono; the bold face for emphasis.
    const std::string fonts = run("pdffonts '" + file.string() + "'");
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << "a font not embedded:\n" << fonts;
    EXPECT_EQ(fonts.find("DejaVuSansMono-Bold") != std::string::npos, p.emphasized) << fonts;

    // The title and creation date.
    const std::string meta = run("pdfinfo '" + file.string() + "'");
    EXPECT_NE(meta.find(document_title(p.name, interpret(bytes))), std::string::npos) << meta;
    EXPECT_NE(meta.find("CreationDate:"), std::string::npos) << meta;

    // Width per character of the title word: 14.4 points when double
    // width (the start codes), 7.2 at 10 characters per inch, both scaled
    // as the page is to fit inside the margins.
    const std::string boxes = run("pdftotext -bbox '" + file.string() + "' -");
    const std::regex word("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>" +
                          std::string(p.title_word) + "<");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(boxes, m, word)) << boxes.substr(0, 2000);
    const double per_char =
        (std::stod(m[2]) - std::stod(m[1])) / static_cast<double>(std::string(p.title_word).size());
    EXPECT_NEAR(per_char, (p.emphasized ? 14.4 : 7.2) * printed_place(Paper::kLetter).scale, 0.05);
  }
}

TEST_F(Forms, ThreePrintoutsGiveAPageEachInsideTheMarginsOfBothPapers) {
  // The grid's printout fills its 66 lines: its last line and its widest
  // stand nearest the edges.
  const std::string file = source_file("faults/three_phase/tests/golden/xr.prn.golden") +
                           source_file("arrester/tests/golden/report.prn.golden") +
                           source_file("grid/tests/golden/report_unsafe.prn.golden");
  std::string pdf;
  for (const Paper paper : {Paper::kLetter, Paper::kA4}) {
    ASSERT_FALSE(convert_printer_file(file, Form::kPdf,
                                      ConvertInfo{"", 1798000000, paper, "kz informe"}, pdf));
    const std::string path = (dir_ / "margins.pdf").string();
    std::ofstream(path, std::ios::binary) << pdf;
    const kz::test::PdfPages pages = kz::test::pdf_words(path);
    ASSERT_EQ(pages.count, 4);
    const double mm15 = 15.0 * 72.0 / 25.4;
    EXPECT_EQ(kz::test::words_outside(pages, mm15), std::vector<std::string>{});
    // The footer: the program, the date, the page.
    EXPECT_NE(kz::test::page_text(pages, 2).find("kz informe 23/12/2026 04:26 página 2 de 4"),
              std::string::npos)
        << kz::test::page_text(pages, 2);
  }
  ASSERT_FALSE(convert_printer_file(file, Form::kPdf, ConvertInfo{"", 0, Paper::kA4}, pdf));
  const fs::path path = dir_ / "three.pdf";
  std::ofstream(path, std::ios::binary) << pdf;
  const std::string meta = run("pdfinfo '" + path.string() + "'");
  EXPECT_NE(meta.find("Pages:           4"), std::string::npos) << meta;
  EXPECT_NE(meta.find("(A4)"), std::string::npos) << meta;
  // An empty printer file: one empty page.
  ASSERT_FALSE(convert_printer_file("", Form::kPdf, ConvertInfo{}, pdf));
  std::ofstream(dir_ / "empty.pdf", std::ios::binary) << pdf;
  EXPECT_NE(run("pdfinfo '" + (dir_ / "empty.pdf").string() + "'").find("Pages:           1"),
            std::string::npos);
  // Each page begins with its printout's first printed line.
  for (int page = 1; page <= 2; ++page) {
    const std::string text = run("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                 std::to_string(page) + " '" + path.string() + "' -");
    const std::size_t first = text.find_first_not_of(" \n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.substr(first, 5), page == 2 ? "*****" : "VALMO") << page;
  }
}

}  // namespace
}  // namespace reports
