// The PDF of a report: the blocks laid out into pages first (so the footer
// knows the number of pages), then each page drawn through cairo's PDF
// surface with its header and footer.
#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "cairo_support.h"
#include "report_layout.h"
#include "reports/pdf.h"
#include "reports/utf8.h"

namespace reports {

namespace {

using namespace layout;

// One thing drawn on a page.
struct Op {
  enum Kind { kText, kRule, kShade, kFigure } kind = kText;
  FontId font = kSans;
  double size = kBodySize;
  double x = 0, y = 0, w = 0, h = 0;  // text: x, baseline y; rule: from x,y width w; shade: box
  std::string text;
  // Set for kFigure only, and not owned: it points into the caller's document, which has to stay
  // alive until the page is drawn.
  const ReportFigure* figure = nullptr;
};

struct LaidPage {
  std::vector<Op> ops;
};

// Places the blocks with one cursor, y_, that runs down from top_ to bottom_. text(), rule() and
// shade() append to the last page without moving it; the block methods reserve height with need(),
// draw, then advance it. run() moves the pages out, so an object serves one run.
class Layout {
 public:
  Layout(const ReportDocument& doc, PaperSize paper) : doc_(doc), paper_(paper) {
    left_ = kInset;
    right_ = paper.width - kInset;
    // The header: one line and a rule; the footer: two lines and a rule.
    top_ = kInset + kFooterSize * 1.6 + 6.0;
    bottom_ = paper.height - kInset - kFooterSize * 3.2 - 6.0;
    // Comes after top_ is set, since it starts y_ there, and gives pages_.back() a page before the
    // first operation.
    new_page();
  }

  std::vector<LaidPage> run() {
    title_block();
    // The block's type picks the block() overload. It is passed by reference because a figure's
    // address is kept in its operation.
    for (const ReportBlock& b : doc_.blocks) std::visit([this](const auto& x) { block(x); }, b);
    return std::move(pages_);
  }

 private:
  double width() const { return right_ - left_; }
  double room() const { return bottom_ - y_; }
  bool page_empty() const { return y_ <= top_ + 1e-6; }

  void new_page() {
    pages_.emplace_back();
    y_ = top_;
  }
  // Starts a page when h does not fit below the cursor. On a page still empty it does nothing: a
  // new one would offer no more room and leave a blank page behind.
  void need(double h) {
    if (h > room() && !page_empty()) new_page();
  }
  void text(FontId f, double size, double x, double baseline, std::string s) {
    Op op;
    op.kind = Op::kText;
    op.font = f;
    op.size = size;
    op.x = x;
    op.y = baseline;
    op.text = std::move(s);
    pages_.back().ops.push_back(std::move(op));
  }
  void rule(double x, double y, double w, double thickness = 0.5) {
    Op op;
    op.kind = Op::kRule;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = thickness;
    pages_.back().ops.push_back(std::move(op));
  }
  void shade(double x, double y, double w, double h) {
    Op op;
    op.kind = Op::kShade;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    pages_.back().ops.push_back(std::move(op));
  }

  // Wrapped lines of one font, each on its own line, kept on one page
  // where they fit.
  void lines(FontId f, double size, std::string_view s, double gap_after) {
    const double lh = size * 1.35;
    for (const std::string& line : wrap(f, size, s, width())) {
      // Asked line by line, so a long paragraph can go on over a page boundary instead of moving
      // whole.
      need(lh);
      text(f, size, left_, y_ + size, line);
      y_ += lh;
    }
    y_ += gap_after;
  }

  // Sets the fields on a two-column grid measured from one fixed top, so its height has to be
  // reserved whole before y_ is read.
  void title_block() {
    lines(kSansBold, kTitleSize, doc_.title, 6.0);
    const auto fields = title_fields(doc_);
    const double size = kBodySize, lh = size * 1.7;
    const double label_w = text_width(kSansBold, size, "Revisión") + 3 * kCellPad;
    const double half = width() / 2;
    // Rounds up: seven fields take (7 + 1) / 2 = 4 rows.
    const std::size_t rows = (fields.size() + 1) / 2;
    need(static_cast<double>(rows) * lh + 12);
    const double top = y_;
    rule(left_, top, width(), 0.8);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Two label-value pairs a line, in the order of the fields.
      const double x = left_ + (i % 2 == 0 ? 0.0 : half);
      const double base = top + static_cast<double>(i / 2) * lh + lh * 0.68;
      text(kSansBold, size, x + kCellPad, base, fields[i].label);
      // The last of an odd number of fields has no neighbour, so its value may use the full width:
      // with seven, that is i = 6.
      const bool alone = i + 1 == fields.size() && i % 2 == 0;
      const double value_w = (alone ? width() : half) - label_w - 2 * kCellPad;
      std::string value = *fields[i].value;
      // A value longer than its box is cut at a word with "…": the title
      // block is one glance; the full text stands in the header file.
      while (!value.empty() && text_width(kSans, size, value) > value_w) {
        // Each pass drops the last word, or half the value where there is no space to cut at, so
        // the loop ends. A space at index 0 counts as none, because cutting there would leave an
        // empty text.
        const std::size_t cut = value.find_last_of(' ');
        value = cut == std::string::npos || cut == 0 ? value.substr(0, value.size() / 2)
                                                     : value.substr(0, cut);
        if (text_width(kSans, size, value + "…") <= value_w) {
          value += "…";
          break;
        }
      }
      text(kSans, size, x + label_w, base, value);
    }
    for (std::size_t r = 1; r < rows; ++r)
      rule(left_, top + static_cast<double>(r) * lh, width(), 0.3);
    rule(left_, top + static_cast<double>(rows) * lh, width(), 0.8);
    y_ = top + static_cast<double>(rows) * lh + 12;
  }

  void block(const ReportHeading& h) {
    const double size = h.level <= 1 ? kHeading1Size : kHeading2Size;
    // A heading never ends a page: it keeps room for three lines below.
    need(size * 1.6 + kBodySize * 4.5);
    y_ += h.level <= 1 ? 4.0 : 2.0;
    lines(kSansBold, size, h.text, 0.0);
    if (h.level <= 1) rule(left_, y_ - 1.0, width(), 0.6);
    y_ += 4.0;
  }
  void block(const ReportParagraph& p) { lines(kSans, kBodySize, p.text, 4.0); }
  void block(const ReportWarnings& w) {
    for (const std::string& line : w.lines) lines(kSans, kBodySize, "• " + line, 1.0);
    y_ += 3.0;
  }
  void block(const ReportPreformatted& p) {
    // Starts at 1 so that a block with no lines, or only empty ones, does not divide by zero
    // below.
    std::size_t longest = 1;
    for (const std::string& line : p.lines) longest = std::max(longest, to_u32(line).size());
    const double advance = text_width(kMono, 1.0, "0");
    // Fits the longest line to the width, at 8 points at most. With an advance of 0.6 and a width
    // of 504, 120 characters give 504 / (0.6 * 120) = 7 points.
    const double size = std::min(8.0, width() / (advance * static_cast<double>(longest)));
    const double lh = size * 1.25;
    for (const std::string& line : p.lines) {
      need(lh);
      if (!line.empty()) text(kMono, size, left_, y_ + size, line);
      y_ += lh;
    }
    y_ += 4.0;
  }
  void block(const ReportPageBreak&) {
    // Consecutive breaks, or one just after a page has begun, leave no blank page.
    if (!page_empty()) new_page();
  }

  void block(const ReportFigure& f) {
    const double cap = kCaptionSize * 1.35 * 2;
    double h = width() * f.aspect;
    const double page_room = bottom_ - top_ - cap;
    h = std::min(h, page_room);
    need(h + cap);
    // The width follows the limited height, to keep the aspect: 500 wide at aspect 2 asks for 1000
    // high; cut to 600, the figure is 300 wide. The lower bound avoids dividing by zero.
    double w = std::min(width(), h / std::max(f.aspect, 1e-6));
    Op op;
    op.kind = Op::kFigure;
    op.figure = &f;
    op.x = left_ + (width() - w) / 2;
    op.y = y_;
    op.w = w;
    op.h = h;
    pages_.back().ops.push_back(op);
    y_ += h + 4.0;
    if (!f.caption.empty()) lines(kSans, kCaptionSize, f.caption, 6.0);
  }

  // Prints the table once per column group, with all its rows each time. Within a group, each turn
  // of the outer loop is one page's part: caption, heading row, the rows that fit, closing rule.
  void block(const ReportTable& table) {
    const TableLayout t = lay_out_table(table, width());
    const double lh = t.size * 1.45;
    std::size_t max_heading_lines = 1;
    for (const auto& l : t.heading_lines) max_heading_lines = std::max(max_heading_lines, l.size());
    const double head_h = static_cast<double>(max_heading_lines) * lh + 2.0;
    for (std::size_t g = 0; g < t.groups.size(); ++g) {
      const std::vector<std::size_t>& cols = t.groups[g];
      double table_w = 0.0;
      for (std::size_t c : cols) table_w += t.width[c];
      std::string caption = table.caption;
      if (t.groups.size() > 1)
        caption += " (" + std::to_string(g + 1) + " de " + std::to_string(t.groups.size()) + ")";
      bool continued = false;
      std::size_t r = 0;
      // The test stands at the end so that a table without rows still shows its caption and
      // headings.
      do {
        const double cap_h = caption.empty() ? 0.0 : kCaptionSize * 1.5;
        // Keeps up to three rows with the headings: 0 or 1 row reserves one, 2 reserve two, 150
        // reserve three.
        need(cap_h + head_h + lh * std::min<double>(3.0, std::max<double>(1.0, table.rows.size())));
        if (!caption.empty()) {
          text(kSansBold, kCaptionSize, left_, y_ + kCaptionSize,
               continued ? caption + " (continuación)" : caption);
          y_ += cap_h;
        }
        heading_row(t, table, cols, table_w, lh, head_h, max_heading_lines);
        while (r < table.rows.size() && lh <= room()) {
          // Parity of the table's row number, not of the place on the page, so the stripes go on
          // across pages. The shade comes first, to lie under the text.
          if (r % 2 == 1) shade(left_, y_, table_w, lh);
          body_row(t, table.rows[r], cols, lh);
          y_ += lh;
          ++r;
        }
        rule(left_, y_, table_w, 0.6);
        continued = true;
        // Only with rows left, so a table that ends at the foot of a page brings no blank one.
        if (r < table.rows.size()) new_page();
      } while (r < table.rows.size());
      y_ += 8.0;
    }
  }

  void heading_row(const TableLayout& t, const ReportTable& table,
                   const std::vector<std::size_t>& cols, double table_w, double lh, double head_h,
                   std::size_t max_lines) {
    (void)table;
    shade(left_, y_, table_w, head_h);
    rule(left_, y_, table_w, 0.6);
    double x = left_;
    for (std::size_t c : cols) {
      const auto& hl = t.heading_lines[c];
      // Headings stand at the bottom of the heading row, aligned as the cells.
      const std::size_t skip = max_lines - hl.size();
      // max_lines is at least hl.size(), so skip does not wrap. A heading of one line in a row of
      // three has skip 2 and stands on the third.
      for (std::size_t k = 0; k < hl.size(); ++k) {
        const double base = y_ + static_cast<double>(skip + k) * lh + t.size * 1.05 + 1.0;
        const double tw = text_width(kSansBold, t.size, hl[k]);
        const double tx =
            t.align(c) == Align::kLeft ? x + kCellPad : x + t.width[c] - kCellPad - tw;
        text(kSansBold, t.size, tx, base, hl[k]);
      }
      x += t.width[c];
    }
    y_ += head_h;
    rule(left_, y_, table_w, 0.4);
  }

  void body_row(const TableLayout& t, const std::vector<std::string>& row,
                const std::vector<std::size_t>& cols, double lh) {
    double x = left_;
    const double base = y_ + t.size * 1.05;
    (void)lh;
    for (std::size_t c : cols) {
      // Missing and empty cells draw nothing, but x still advances below, so the other columns
      // keep their places.
      if (c < row.size() && !row[c].empty()) {
        const std::string& s = row[c];
        const double right = x + t.width[c] - kCellPad;
        if (t.align(c) == Align::kLeft) {
          text(kSans, t.size, x + kCellPad, base, s);
        } else if (t.align(c) == Align::kDecimal && decimal_parts(s).numeric) {
          // The point of every number at one place: the fractions' widest
          // to its right.
          const DecimalParts p = decimal_parts(s);
          // The whole part ends at the same x in each row of the column. With -333.125 as the
          // widest fraction, 1.5 ends two digits further left.
          const double point = right - t.frac_width[c];
          text(kSans, t.size, point - text_width(kSans, t.size, p.whole), base, s);
        } else {
          text(kSans, t.size, right - text_width(kSans, t.size, s), base, s);
        }
      }
      x += t.width[c];
    }
  }

  const ReportDocument& doc_;
  PaperSize paper_;
  double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, y_ = 0;
  std::vector<LaidPage> pages_;
};

// Draws straight to cairo, once the number of pages is known. Its heights have to agree with
// Layout: the header rule stands 1.6 fs below the inset, with top_ 6 points under it; the footer
// rule stands 2.9 fs above the lower inset, with bottom_ at 3.2 fs plus 6 points.
void header_footer(cairo_t* cr, const ReportDocument& doc, PaperSize paper, int page, int pages) {
  const double left = kInset, right = paper.width - kInset;
  const double fs = kFooterSize;
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  // Header: the project (or the document's title) left, the study right.
  const std::string head_left =
      doc.title_block.project.empty() ? doc.title : doc.title_block.project;
  const double base = kInset + fs;
  show_text(cr, kSans, fs, left, base, head_left);
  if (!doc.title_block.study.empty() && doc.title_block.study != head_left) {
    show_text(cr, kSans, fs, right - text_width(kSans, fs, doc.title_block.study), base,
              doc.title_block.study);
  }
  cairo_set_line_width(cr, 0.4);
  cairo_move_to(cr, left, base + fs * 0.6);
  cairo_line_to(cr, right, base + fs * 0.6);
  cairo_stroke(cr);
  // Footer: the input file and its SHA-256; the page and the version.
  const double last = paper.height - kInset - fs * 0.3;
  const double first = last - fs * 1.4;
  cairo_move_to(cr, left, first - fs * 1.2);
  cairo_line_to(cr, right, first - fs * 1.2);
  cairo_stroke(cr);
  const std::string label = page_label(page, pages);
  show_text(cr, kSans, fs, right - text_width(kSans, fs, label), first, label);
  show_text(cr, kSans, fs, left, first, version_label(doc));
  const std::string input = input_label(doc);
  if (!input.empty()) {
    // The hash in the monospace face, at the size that keeps it inside.
    double size = fs * 0.95;
    const double w = text_width(kMono, size, input);
    // Text width grows in proportion to the size, so a label 600 points wide in a space of 500 is
    // set at 5/6 of it.
    if (w > right - left) size *= (right - left) / w;
    show_text(cr, kMono, size, left, last, input);
  }
}

}  // namespace

// Returns nothing on success and a message otherwise. out is left untouched when the fonts are
// missing, but after a cairo failure it may hold part of a PDF.
std::optional<std::string> render_report_pdf(const ReportDocument& doc, Paper paper,
                                             std::string& out) {
  if (!fonts().ok()) return std::string(kMissingFont);
  const PaperSize size = paper_size(paper);
  std::vector<LaidPage> pages = Layout(doc, size).run();
  out.clear();
  // The surface writes into out through the callback until it is finished, so out has to stay in
  // place until then.
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append_to_string, &out, size.width, size.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, doc.title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, doc.creator.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                 pdf_date(doc.created).c_str());
  cairo_t* cr = cairo_create(surface);
  const int count = static_cast<int>(pages.size());
  for (int p = 0; p < count; ++p) {
    for (const Op& op : pages[static_cast<std::size_t>(p)].ops) {
      switch (op.kind) {
        case Op::kText:
          cairo_set_source_rgb(cr, 0, 0, 0);
          show_text(cr, op.font, op.size, op.x, op.y, op.text);
          break;
        case Op::kRule:
          cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
          cairo_set_line_width(cr, op.h);
          cairo_move_to(cr, op.x, op.y);
          cairo_line_to(cr, op.x + op.w, op.y);
          cairo_stroke(cr);
          break;
        case Op::kShade:
          cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
          cairo_rectangle(cr, op.x, op.y, op.w, op.h);
          cairo_fill(cr);
          break;
        case Op::kFigure:
          // The clip keeps the figure's drawing inside its box; save and restore undo the clip,
          // and other cairo state that draw() changes, before the next operation.
          cairo_save(cr);
          cairo_rectangle(cr, op.x, op.y, op.w, op.h);
          cairo_clip(cr);
          cairo_new_path(cr);
          op.figure->draw(cr, op.x, op.y, op.w, op.h);
          cairo_restore(cr);
          break;
      }
    }
    header_footer(cr, doc, size, p + 1, count);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF, so the status is read after it, to include errors from
  // that last part, and before the surface is released.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    return "no se pudo hacer el PDF: " + std::string(cairo_status_to_string(status));
  return std::nullopt;
}

}  // namespace reports
