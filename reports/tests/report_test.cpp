// A study report as a client gets it, checked from outside: in PDF through
// the poppler tools (title block, "página N de M", every glyph inside the
// 15 mm margins on letter and A4, tables continued with their headings,
// numbers on their decimal points, the fonts embedded, the figures), in
// HTML through an HTML parser and one print in headless Chromium.
#include "reports/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "kz/pdf_check.h"
#include "kz/test_support.h"

namespace reports {
namespace {

namespace fs = std::filesystem;
using kz::test::command_output;

constexpr double kMm15 = 15.0 * 72.0 / 25.4;

// A report of every kind of block: the title block, a summary, inputs, a
// table of 150 rows (three pages), a table too wide for the paper, a bar
// chart and warnings.
ReportDocument sample() {
  ReportDocument d;
  d.title = "Informe de estudio: cortocircuito trifásico";
  d.title_block = {"Subestación Norte 230/23 kV",
                   "Compañía de Luz",
                   "Valle Alto",
                   "Cortocircuito trifásico",
                   "A. Pérez",
                   "B",
                   "2027-01-04"};
  d.version = "9.8.7";
  d.input_name = "red.dat";
  d.input_sha256 = sha256_hex("abc");
  d.creator = "kz trifasica";
  d.created = 1798000000;
  d.blocks.push_back(ReportHeading{"Resumen", 1});
  d.blocks.push_back(ReportParagraph{"La corriente de falla mayor es 10.01 kA, en la barra 1."});
  d.blocks.push_back(ReportPageBreak{});
  d.blocks.push_back(ReportHeading{"Cortocircuito trifásico", 1});
  d.blocks.push_back(ReportTable{"Datos",
                                 {"Magnitud", "Valor", "Unidad"},
                                 {Align::kLeft, Align::kDecimal, Align::kLeft},
                                 {{"Potencia base", "100", "MVA"}, {"Factor c", "1.1", ""}}});
  ReportTable buses{
      "Corriente por barra", {"Barra", "Corriente [kA]", "Ángulo [°]"}, {Align::kLeft}, {}};
  std::vector<std::string> labels;
  std::vector<double> values;
  for (int i = 1; i <= 150; ++i) {
    // The three numbers of the decimal check stand in the first rows.
    const char* fixed[] = {"1.5", "22.25", "-333.125"};
    char kA[32];
    std::snprintf(kA, sizeof kA, "%.4f", 10.0 / i);
    buses.rows.push_back({"Barra " + std::to_string(i), kA, i <= 3 ? fixed[i - 1] : "-80.0"});
    if (i <= 24) {
      labels.push_back(std::to_string(i));
      values.push_back(10.0 / i);
    }
  }
  d.blocks.push_back(buses);
  ReportTable wide{"Tensiones", {"Falla"}, {Align::kLeft}, {}};
  for (int k = 1; k <= 16; ++k)
    wide.headings.push_back("Tensión en barra " + std::to_string(k) + " [p.u.]");
  for (int i = 1; i <= 3; ++i) {
    std::vector<std::string> row{"F" + std::to_string(i)};
    for (int k = 1; k <= 16; ++k) row.push_back("0.99" + std::to_string(k));
    wide.rows.push_back(row);
  }
  d.blocks.push_back(wide);
  d.blocks.push_back(bar_chart("Figura 1. Corriente de falla por barra", labels, values,
                               "Corriente inicial [kA]"));
  d.blocks.push_back(ReportWarnings{{"la barra 7 queda aislada"}});
  return d;
}

class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("kz-report-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path dir_;
};

TEST(Sha256, KnownVectors) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(Report, PdfPagesOnBothPapers) {
  const ReportDocument doc = sample();
  for (const Paper paper : {Paper::kLetter, Paper::kA4}) {
    SCOPED_TRACE(paper == Paper::kA4 ? "A4" : "carta");
    std::string pdf;
    ASSERT_FALSE(render_report_pdf(doc, paper, pdf));
    const std::string path = write("r.pdf", pdf);
    const kz::test::PdfPages pages = kz::test::pdf_words(path);
    ASSERT_GE(pages.count, 4);
    EXPECT_NEAR(pages.width, paper == Paper::kA4 ? 595.28 : 612.0, 0.5);
    EXPECT_EQ(kz::test::words_outside(pages, kMm15), std::vector<std::string>{});
    // The title block on the first page; every page's footer.
    const std::string first = kz::test::page_text(pages, 1);
    for (const char* s : {"Proyecto Subestación Norte 230/23 kV", "Cliente Compañía de Luz",
                          "Sitio Valle Alto", "Ingeniero A. Pérez", "Revisión B",
                          "Fecha 2027-01-04", "Estudio Cortocircuito trifásico"})
      EXPECT_NE(first.find(s), std::string::npos) << s << "\n" << first;
    for (int p = 1; p <= pages.count; ++p) {
      const std::string text = kz::test::page_text(pages, p);
      EXPECT_NE(text.find("página " + std::to_string(p) + " de " + std::to_string(pages.count)),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("kz 9.8.7"), std::string::npos);
      EXPECT_NE(text.find("red.dat SHA-256: " + sha256_hex("abc")), std::string::npos) << text;
    }
    // The table of 150 rows goes on with its headings repeated: every
    // page of the table (its caption or its continuation) has them.
    int captioned = 0, continued = 0;
    for (int p = 1; p <= pages.count; ++p) {
      const std::string text = kz::test::page_text(pages, p);
      if (text.find("Corriente por barra") == std::string::npos) continue;
      ++captioned;
      continued += text.find("Corriente por barra (continuación)") != std::string::npos;
      for (const char* heading : {"Barra", "Corriente", "[kA]", "Ángulo", "[°]"})
        EXPECT_NE(text.find(heading), std::string::npos) << p << ": " << heading;
    }
    EXPECT_GE(captioned, 3);
    EXPECT_EQ(continued, captioned - 1);
    // The wide table in column groups, each with the first column.
    const std::string all = command_output("pdftotext '" + path + "' -");
    EXPECT_NE(all.find("Tensiones (1 de "), std::string::npos);
    EXPECT_NE(all.find("Tensiones (2 de "), std::string::npos);
    // Numbers on their points: 1.5, 22.25 and -333.125 end a digit apart
    // (the digits of DejaVu Sans are all as wide).
    std::map<std::string, double> right;
    for (const auto& w : pages.words) {
      if (w.page == 2 && (w.text == "1.5" || w.text == "22.25" || w.text == "-333.125"))
        right[w.text] = w.x_max;
    }
    ASSERT_EQ(right.size(), 3u);
    const double digit = 8.0 * 0.6362;  // the advance of a digit at 8 points
    EXPECT_NEAR(right["22.25"] - right["1.5"], digit, 0.3);
    EXPECT_NEAR(right["-333.125"] - right["22.25"], digit, 0.3);
    // The bar chart's labels drawn inside the figure.
    EXPECT_NE(all.find("Corriente inicial [kA]"), std::string::npos);
  }
  // Both faces embedded, and the monospace one of the footer.
  std::string pdf;
  ASSERT_FALSE(render_report_pdf(doc, Paper::kLetter, pdf));
  const std::string fonts = command_output("pdffonts '" + write("f.pdf", pdf) + "'");
  for (const char* face : {"DejaVuSans ", "DejaVuSans-Bold", "DejaVuSansMono"})
    EXPECT_NE(fonts.find(face), std::string::npos) << face << "\n" << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;
}

// The HTML: no error from a strict HTML parser, the figure as inline SVG,
// nothing from outside, no script; printed by Chromium, every glyph inside
// the margins and the page labels in place, so nothing overflows the page.
TEST_F(Report, HtmlParsesAndPrintsInsideThePage) {
  std::string html;
  ASSERT_FALSE(render_report_html(sample(), Paper::kLetter, html));
  const std::string path = write("r.html", html);
  EXPECT_EQ(command_output("/usr/bin/python3 -c \"import html5lib,sys; "
                           "html5lib.HTMLParser(strict=True).parse(open(sys.argv[1],'rb')); "
                           "print('ok')\" '" +
                           path + "' 2>&1"),
            "ok\n");
  const std::regex svg("<svg[^>]*class=\"figura\"");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(html.begin(), html.end(), svg), std::sregex_iterator()),
      1);
  // Nothing from outside: every reference is to the document itself.
  const std::regex outside(R"re(<script|<link|<img|<iframe|src=|href="[^#]|url\([^#])re");
  std::smatch m;
  EXPECT_FALSE(std::regex_search(html, m, outside)) << m.str();

  if (command_output("command -v chromium").empty()) GTEST_SKIP() << "chromium is not installed";
  const fs::path profile = dir_ / "perfil";
  const std::string pdf = (dir_ / "impreso.pdf").string();
  const std::string command =
      "chromium --headless --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync " +
      std::string(::geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" +
      profile.string() + "' --no-pdf-header-footer --print-to-pdf='" + pdf + "' 'file://" + path +
      "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const kz::test::PdfPages pages = kz::test::pdf_words(pdf);
  ASSERT_GE(pages.count, 3);
  EXPECT_NEAR(pages.width, 612.0, 0.5);
  EXPECT_EQ(kz::test::words_outside(pages, kMm15), std::vector<std::string>{});
  for (int p = 1; p <= pages.count; ++p) {
    EXPECT_NE(kz::test::page_text(pages, p).find("página " + std::to_string(p) + " de " +
                                                 std::to_string(pages.count)),
              std::string::npos);
  }
}

}  // namespace
}  // namespace reports
