// The HTML of a report: one self-contained file (inline style, figures as
// inline SVG drawn by the same cairo code as the PDF's, no script, nothing
// from outside), and a print style that gives the PDF's pages: the same
// paper and margins, headers and footers in the page's margin boxes with
// "página N de M", table headings repeated on every page.
#include <cairo-svg.h>

#include <algorithm>
#include <cstdio>

#include "cairo_support.h"
#include "report_layout.h"
#include "reports/pdf.h"
#include "reports/utf8.h"

namespace reports {

namespace {

using namespace layout;

std::string escaped(std::string_view s) { return html_escaped(s); }

// A CSS string: quotes and backslashes escaped, line ends as blanks.
std::string css_string(std::string_view s) {
  // Used for text inside the style element, where HTML entities are not decoded and html_escaped
  // would show its entities literally.
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n' || c == '\r') {
      out.push_back(' ');
    } else if (c == '<') {
      // The blank after 3C ends the CSS escape. Without it a following hex digit, as in "<a",
      // would be read as part of the code.
      out += "\\3C ";  // never "</style>" inside the style
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// The figure as an SVG element, drawn at the size it takes on the PDF's
// page; the XML declaration is dropped (an svg element inside HTML has none).
std::string svg_of(const ReportFigure& f, double width, std::optional<std::string>& error) {
  // aspect is height over width, so a figure with aspect 0.5 drawn 400 points wide is 200 high.
  const double height = width * f.aspect;
  std::string svg;
  cairo_surface_t* surface =
      cairo_svg_surface_create_for_stream(append_to_string, &svg, width, height);
  cairo_t* cr = cairo_create(surface);
  // Clipped to its own box, so a draw function cannot paint outside the figure's area.
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  cairo_new_path(cr);
  f.draw(cr, 0, 0, width, height);
  cairo_destroy(cr);
  // Finishing makes cairo write the rest of the SVG through append_to_string. The string is
  // complete only after this, and the status then covers the writing too.
  cairo_surface_finish(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    error = "no se pudo dibujar la figura: " +
            std::string(cairo_status_to_string(cairo_surface_status(surface)));
  cairo_surface_destroy(surface);
  const std::size_t at = svg.find("<svg");
  // Without an svg element the result is empty, and the caller still writes the figure element and
  // its caption.
  if (at == std::string::npos) return {};
  svg.erase(0, at);
  // Scaled to the column's width by the style, kept in proportion.
  const std::size_t close = svg.find('>');
  // The first '>' closes the opening svg tag, so the attributes land inside that tag. The class is
  // what the style's "svg.figura" rule matches.
  svg.insert(close, " class=\"figura\" role=\"img\"");
  while (!svg.empty() && (svg.back() == '\n' || svg.back() == ' ')) svg.pop_back();
  return svg;
}

// Pads a decimal column's number on the right with figure spaces (the
// width of a digit) and a punctuation space (the width of the point), so
// that right-aligned numbers stand on their points.
std::string decimal_cell(std::string_view s, std::size_t frac_chars) {
  // With frac_chars 3, as for ".25", the cell "1.5" gets one figure space, and "7" gets a
  // punctuation space and two figure spaces. A cell that is not a number gets no padding.
  const DecimalParts p = decimal_parts(s);
  std::string out = escaped(s);
  if (!p.numeric) return out;
  // Counted in characters, not bytes, as the table block counts frac; the two must agree for the
  // points to line up.
  const std::size_t have = to_u32(p.frac).size();
  if (have >= frac_chars) return out;
  std::size_t missing = frac_chars - have;
  // No fraction means no point either, so the first pad has the width of a point and the rest that
  // of digits.
  if (have == 0 && missing > 0) {
    out += "\u2008";
    --missing;
  }
  for (std::size_t i = 0; i < missing; ++i) out += "\u2007";
  return out;
}

// Appends the document to the caller's string in reading order, with one block() overload per kind
// of block. It keeps references to the document and the output, so both must outlive it. Two
// pieces of state pass between blocks: a page break waiting for the next element, and the error of
// a figure that failed.
class Writer {
 public:
  Writer(const ReportDocument& doc, Paper paper, std::string& out)
      : doc_(doc), paper_(paper), size_(paper_size(paper)), out_(out) {}

  // Clears whatever the caller's string held. A figure's error does not stop the writing: the HTML
  // is finished first and the error returned at the end, so a caller must look at the result and
  // not at whether the output is empty.
  std::optional<std::string> run() {
    out_.clear();
    head();
    out_ += "<body>\n<main>\n";
    title_block();
    // std::visit picks the overload by the block's type, so a new kind of block needs its own
    // block() here.
    for (const ReportBlock& b : doc_.blocks) std::visit([this](const auto& x) { block(x); }, b);
    out_ += "</main>\n";
    // The footer on the screen (printed pages carry it in their margins).
    out_ += "<footer class=\"pantalla\"><p>" + escaped(version_label(doc_));
    if (!input_label(doc_).empty()) out_ += "<br><code>" + escaped(input_label(doc_)) + "</code>";
    out_ += "</p></footer>\n</body>\n</html>\n";
    return error_;
  }

 private:
  // The text column in points: the paper less kInset on both sides. Tables, figures and the
  // screen's max-width all take it from here.
  double width() const { return size_.width - 2 * kInset; }

  void head() {
    const bool a4 = paper_ == Paper::kA4;
    // The running header shows the project, or the report's title when no project is given.
    const std::string header_left =
        doc_.title_block.project.empty() ? doc_.title : doc_.title_block.project;
    char mm[64];
    // Points to millimetres: 72 points are 25.4 mm.
    std::snprintf(mm, sizeof mm, "%.1fmm", width() * 25.4 / 72.0);
    out_ += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
            escaped(doc_.title) + "</title>\n<style>\n";
    // The 17mm side margins are the same length as kInset, so the printed column is as wide as
    // width(), for which the tables were cut. Change one and the other must follow.
    out_ += "@page { size: " + std::string(a4 ? "A4" : "letter") +
            "; margin: 24mm 17mm 26mm 17mm;\n"
            "  @top-left { content: " +
            css_string(header_left) +
            "; vertical-align: bottom; font: 7pt 'DejaVu Sans', sans-serif; }\n"
            "  @top-right { content: " +
            css_string(doc_.title_block.study) +
            "; vertical-align: bottom; font: 7pt 'DejaVu Sans', sans-serif; }\n"
            "  @bottom-left { content: " +
            css_string(version_label(doc_) + "  " + input_label(doc_)) +
            "; vertical-align: top; font: 5.5pt 'DejaVu Sans Mono', monospace; }\n"
            "  @bottom-right { content: \"página \" counter(page) \" de \" counter(pages);"
            " vertical-align: top; font: 7pt 'DejaVu Sans', sans-serif; }\n}\n";
    // On the screen max-width holds the text to the printed column; the print rule at the end
    // lifts it, because the page margins already do that. The table-header-group display is what
    // repeats a table's headings on each printed page.
    out_ +=
        "body { font: 9pt/1.35 'DejaVu Sans', sans-serif; color: #000; margin: 0 auto; "
        "max-width: " +
        std::string(mm) +
        "; padding: 0 4mm; }\n"
        "h1 { font-size: 16pt; margin: 0 0 6pt; }\n"
        "h2 { font-size: 13pt; border-bottom: 0.6pt solid #444; margin: 14pt 0 6pt; "
        "break-after: avoid; }\n"
        "h3 { font-size: 10.5pt; margin: 10pt 0 4pt; break-after: avoid; }\n"
        "table { border-collapse: collapse; margin: 0 0 10pt; font-size: 8pt; }\n"
        "caption { text-align: left; font-weight: bold; font-size: 9pt; padding: 0 0 3pt; }\n"
        "thead { display: table-header-group; }\n"
        "th { background: #eee; border-top: 0.6pt solid #444; border-bottom: 0.4pt solid #444; "
        "vertical-align: bottom; }\n"
        "th, td { padding: 1pt 4pt; white-space: nowrap; }\n"
        "th { white-space: normal; }\n"
        "tbody tr:nth-child(even) td { background: #eee; }\n"
        "tbody tr:last-child td { border-bottom: 0.6pt solid #444; }\n"
        "tr { break-inside: avoid; }\n"
        ".l { text-align: left; } .r, .d { text-align: right; }\n"
        "table.bloque { width: 100%; border-top: 0.8pt solid #444; border-bottom: 0.8pt solid "
        "#444; }\n"
        "table.bloque th { background: none; border: none; text-align: left; width: 12%; }\n"
        "table.bloque td { white-space: normal; width: 38%; border-bottom: 0.3pt solid #aaa; }\n"
        "figure { margin: 6pt 0 10pt; break-inside: avoid; }\n"
        "svg.figura { width: 100%; height: auto; display: block; }\n"
        "figcaption { font-size: 9pt; }\n"
        "ul.avisos { padding-left: 14pt; }\n"
        "pre { font: 7pt/1.25 'DejaVu Sans Mono', monospace; margin: 0 0 8pt; }\n"
        "code { font-family: 'DejaVu Sans Mono', monospace; font-size: 7pt; word-break: "
        "break-all; }\n"
        "footer.pantalla { border-top: 0.4pt solid #444; margin-top: 14pt; font-size: 7pt; }\n"
        ".salto { break-before: page; }\n"
        "@media print { body { max-width: none; padding: 0; } footer.pantalla { display: none; } "
        "}\n";
    out_ += "</style>\n</head>\n";
  }

  void title_block() {
    out_ += "<h1>" + escaped(doc_.title) + "</h1>\n<table class=\"bloque\">\n<tbody>\n";
    const auto fields = title_fields(doc_);
    for (std::size_t i = 0; i < fields.size(); i += 2) {
      out_ += "<tr>";
      for (std::size_t k = i; k < i + 2 && k < fields.size(); ++k) {
        // A last field with no partner spans the three cells left of the row's four. With seven
        // fields that is k = 6.
        const bool alone = k + 1 == fields.size() && k % 2 == 0;
        out_ += "<th scope=\"row\">" + escaped(fields[k].label) + "</th><td" +
                (alone ? " colspan=\"3\"" : "") + ">" + escaped(*fields[k].value) + "</td>";
      }
      out_ += "</tr>\n";
    }
    out_ += "</tbody>\n</table>\n";
  }

  void block(const ReportHeading& h) {
    // h1 belongs to the report's title, so headings start at h2, and all levels past the first
    // share h3.
    const char* tag = h.level <= 1 ? "h2" : "h3";
    out_ += std::string("<") + tag + page_break() + ">" + escaped(h.text) + "</" + tag + ">\n";
  }
  // The class that starts a new printed page, once after a page break.
  std::string page_break() {
    if (!pending_break_) return {};
    // Asking clears the flag, so a block must call this exactly once, in its first tag.
    pending_break_ = false;
    return " class=\"salto\"";
  }
  void block(const ReportParagraph& p) {
    out_ += "<p" + page_break() + ">" + escaped(p.text) + "</p>\n";
  }
  void block(const ReportWarnings& w) {
    // The list already has a class, and page_break() returns a whole class attribute. A second one
    // on the same tag would be ignored, so the two are merged here and the flag cleared by hand.
    out_ += "<ul" + std::string(pending_break_ ? " class=\"avisos salto\"" : " class=\"avisos\"") +
            ">\n";
    pending_break_ = false;
    for (const std::string& line : w.lines) out_ += "<li>" + escaped(line) + "</li>\n";
    out_ += "</ul>\n";
  }
  // Writes nothing itself; the next element carries the break. Two breaks in a row therefore give
  // one, and a break at the end of the document gives none.
  void block(const ReportPageBreak&) { pending_break_ = true; }
  void block(const ReportPreformatted& p) {
    out_ += "<pre" + page_break() + ">";
    for (const std::string& line : p.lines) out_ += escaped(line) + "\n";
    out_ += "</pre>\n";
  }
  void block(const ReportFigure& f) {
    out_ += "<figure" + page_break() + ">\n";
    // svg_of sets error_ only on failure, so a later good figure does not erase an earlier error.
    out_ += svg_of(f, width(), error_);
    if (!f.caption.empty()) out_ += "\n<figcaption>" + escaped(f.caption) + "</figcaption>";
    out_ += "\n</figure>\n";
  }
  void block(const ReportTable& table) {
    // From the layout come the column groups, the alignments and the column count; the font size
    // is the style's.
    const TableLayout t = lay_out_table(table, width());
    // The longest fraction of each decimal column, in characters.
    std::vector<std::size_t> frac(t.columns, 0);
    for (const auto& row : table.rows) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        // c stays within frac because t.columns is at least the length of the longest row.
        if (t.align(c) != Align::kDecimal) continue;
        const DecimalParts p = decimal_parts(row[c]);
        if (p.numeric) frac[c] = std::max(frac[c], to_u32(p.frac).size());
      }
    }
    for (std::size_t g = 0; g < t.groups.size(); ++g) {
      const auto& cols = t.groups[g];
      // Only the first group can take a waiting break, as page_break() clears it; the other groups
      // follow on.
      out_ += "<table" + page_break() + ">\n";
      std::string caption = table.caption;
      if (t.groups.size() > 1)
        caption += " (" + std::to_string(g + 1) + " de " + std::to_string(t.groups.size()) + ")";
      if (!caption.empty()) out_ += "<caption>" + escaped(caption) + "</caption>\n";
      out_ += "<thead><tr>";
      for (std::size_t c : cols) {
        out_ += std::string("<th scope=\"col\" class=\"") + css_class(t.align(c)) + "\">" +
                escaped(c < table.headings.size() ? table.headings[c] : std::string()) + "</th>";
      }
      out_ += "</tr></thead>\n<tbody>\n";
      for (const auto& row : table.rows) {
        out_ += "<tr>";
        for (std::size_t c : cols) {
          // A row shorter than the table is filled up with empty cells, which keeps the columns in
          // place.
          const std::string_view cell = c < row.size() ? std::string_view(row[c]) : "";
          out_ += std::string("<td class=\"") + css_class(t.align(c)) + "\">" +
                  (t.align(c) == Align::kDecimal ? decimal_cell(cell, frac[c]) : escaped(cell)) +
                  "</td>";
        }
        out_ += "</tr>\n";
      }
      out_ += "</tbody>\n</table>\n";
    }
  }

  static const char* css_class(Align a) {
    // These letters are the .l, .r and .d rules of the style. Decimal columns are right-aligned
    // like .r; the padding from decimal_cell does the rest.
    return a == Align::kLeft ? "l" : a == Align::kRight ? "r" : "d";
  }

  const ReportDocument& doc_;
  Paper paper_;
  PaperSize size_;
  std::string& out_;
  std::optional<std::string> error_;
  bool pending_break_ = false;
};

}  // namespace

std::optional<std::string> render_report_html(const ReportDocument& doc, Paper paper,
                                              std::string& out) {
  // Checked before anything is measured, since the table layout needs the fonts. On this return
  // the caller's string is left untouched.
  if (!fonts().ok()) return std::string(kMissingFont);
  return Writer(doc, paper, out).run();
}

}  // namespace reports
