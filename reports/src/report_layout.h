// What the PDF and HTML writers of a report share: the fonts measured, the
// sizes, the page's geometry and how a table is cut into column groups and
// aligned on the decimal point.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "reports/pdf.h"  // kFooterSize, the footers of both kinds of pages
#include "reports/report.h"

namespace reports::layout {

// The faces, read from the files of fonts-dejavu-core (fontconfig
// elsewhere), loaded once for the run.
enum FontId { kSans = 0, kSansBold = 1, kMono = 2 };
struct Fonts {
  cairo_font_face_t* face[3] = {nullptr, nullptr, nullptr};
  cairo_scaled_font_t* unit[3] = {nullptr, nullptr, nullptr};  // at size 1, for measuring
  bool ok() const { return unit[0] != nullptr && unit[1] != nullptr && unit[2] != nullptr; }
};
const Fonts& fonts();
// The reason when a face is missing, in kz's words.
inline constexpr const char* kMissingFont =
    "falta la letra DejaVu Sans o DejaVu Sans Mono (fonts-dejavu-core)";

// The advance of `text` in `font` at `size` points.
double text_width(FontId font, double size, std::string_view text);

// `text` in `font` at `size` points with its baseline starting at (x, y).
void show_text(cairo_t* cr, FontId font, double size, double x, double y, const std::string& text);

// Sizes in points.
inline constexpr double kBodySize = 9.0;
inline constexpr double kTableSize = 8.0;
inline constexpr double kSmallestTableSize = 6.5;
inline constexpr double kCaptionSize = 9.0;
inline constexpr double kTitleSize = 16.0;
inline constexpr double kHeading1Size = 13.0;
inline constexpr double kHeading2Size = 10.5;
inline constexpr double kCellPad = 4.0;  // each side of a cell

// The text stands 2 mm inside the 15 mm margin, so no glyph's box
// (which reaches above the ascent of its letters) touches it.
inline constexpr double kInset = 17.0 * 72.0 / 25.4;

// A number cell cut at its decimal point: `whole` up to the point, `frac`
// the point and what follows (empty when the number has no point). A cell
// that does not start with a number is not numeric.
struct DecimalParts {
  bool numeric = false;
  std::string_view whole, frac;
};
DecimalParts decimal_parts(std::string_view cell);

// A table laid out for a width: the font size, each column's width, the
// decimal columns' widths of the whole part and the fraction, the lines
// of each heading, and the column groups (each a list of column indices,
// the first column repeated at the head of every group after the first).
struct TableLayout {
  double size = kTableSize;
  std::vector<double> width;        // with padding
  std::vector<double> whole_width;  // decimal columns: widest whole part
  std::vector<double> frac_width;   // decimal columns: widest fraction
  std::vector<std::vector<std::string>> heading_lines;
  std::vector<std::vector<std::size_t>> groups;
  Align align(std::size_t column) const { return aligns[column]; }
  std::vector<Align> aligns;
  std::size_t columns = 0;
};
TableLayout lay_out_table(const ReportTable& table, double available);

// The heading words wrapped to `width` at `size` (bold).
std::vector<std::string> wrap(FontId font, double size, std::string_view text, double width);

// The footer's lines of a page: "página N de M" and the version; the
// input file's name and SHA-256.
std::string page_label(int page, int pages);
std::string version_label(const ReportDocument& doc);
std::string input_label(const ReportDocument& doc);

// The title block's labels in order, with the document's fields.
struct TitleField {
  const char* label;
  const std::string* value;
};
std::vector<TitleField> title_fields(const ReportDocument& doc);

}  // namespace reports::layout
