// A study report a client is handed: a title block, a summary, then per
// study its inputs, its method, its results, its warnings and its figures,
// laid out on pages with a header and a footer ("página N de M", the
// suite's version, the input file's name and SHA-256), in PDF (cairo,
// DejaVu Sans and DejaVu Sans Mono, embedded) or in one self-contained HTML
// file (inline style and SVG figures, print style giving the same pages).
//
// The report is data (ReportDocument): the command line fills it from a
// study's result; the two writers lay it out. Both take their column
// groups and decimal alignment from one layout of the tables, measured in
// the PDF's fonts, so a table too wide for the paper is split the same way
// in both.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "reports/page.h"

typedef struct _cairo cairo_t;

namespace reports {

// The title block: every field optional, left blank when not given.
struct TitleBlock {
  std::string project;   // --proyecto
  std::string client;    // --cliente
  std::string site;      // --sitio
  std::string study;     // the study's name ("Malla de tierra (IEEE Std 80-2013)")
  std::string engineer;  // --ingeniero
  std::string revision;  // --revision
  std::string date;      // --fecha
};

// A heading: level 1 opens a study or the summary, level 2 a section.
struct ReportHeading {
  std::string text;
  int level = 2;
};

// A paragraph of running text (wrapped to the width).
struct ReportParagraph {
  std::string text;
};

// How a column's cells stand: left, right, or on the decimal point (a
// cell that is not a number stands right).
enum class Align { kLeft, kRight, kDecimal };

// A table: headings carry their unit ("Corriente [kA]"). A table wider
// than the page is split into groups of columns, each repeating the first
// column; a table longer than the page goes on on the next with its
// headings repeated.
struct ReportTable {
  std::string caption;
  std::vector<std::string> headings;
  std::vector<Align> align;  // per column; missing ones: kDecimal
  std::vector<std::vector<std::string>> rows;
};

// A figure drawn with cairo inside the box it is given (x, y, width,
// height, in points); `aspect` is height over width. The same drawing goes
// into the PDF and, through cairo's SVG surface, into the HTML.
struct ReportFigure {
  std::string caption;
  double aspect = 0.6;
  std::function<void(cairo_t* cr, double x, double y, double w, double h)> draw;
};

// Lines set as they stand in the monospace face (a study's text report),
// never wrapped: the size is made small enough for the longest.
struct ReportPreformatted {
  std::vector<std::string> lines;
};

// Lines of warnings, each shown as an item.
struct ReportWarnings {
  std::vector<std::string> lines;
};

// A page break before what follows (a study after the summary).
struct ReportPageBreak {};

using ReportBlock = std::variant<ReportHeading, ReportParagraph, ReportTable, ReportFigure,
                                 ReportWarnings, ReportPageBreak, ReportPreformatted>;

struct ReportDocument {
  std::string title;  // the document's title (PDF metadata, HTML title, first heading)
  TitleBlock title_block;
  std::string version;       // the suite's version, in the footer
  std::string input_name;    // the input file's name, in the footer
  std::string input_sha256;  // its SHA-256 in hexadecimal, in the footer
  std::string creator;       // the PDF's creator ("kz malla")
  std::time_t created = 0;   // the PDF's creation date
  std::vector<ReportBlock> blocks;
};

// The margin every glyph stands inside, on every side, in points (15 mm).
inline constexpr double kReportMargin = 15.0 * 72.0 / 25.4;

// The PDF of `doc` on `paper` into `out`. Returns nullopt, or why it could
// not be made (a font is missing, cairo failed).
std::optional<std::string> render_report_pdf(const ReportDocument& doc, Paper paper,
                                             std::string& out);

// A text for HTML: "&", "<", ">" and the double quote as their entities.
std::string html_escaped(std::string_view text);

// The HTML of `doc` for `paper` into `out` (same reasons as the PDF's).
std::optional<std::string> render_report_html(const ReportDocument& doc, Paper paper,
                                              std::string& out);

// The SHA-256 of `bytes` in lower-case hexadecimal (nettle, the
// system's cryptography library, computes it).
std::string sha256_hex(std::string_view bytes);

// A bar chart of one value per label (a fault current per bus), with the
// value axis titled `axis`; non-finite values are left out.
ReportFigure bar_chart(std::string caption, std::vector<std::string> labels,
                       std::vector<double> values, std::string axis);

}  // namespace reports
