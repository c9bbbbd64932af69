// The PDF form of printed pages, through cairo's PDF surface: each page on
// the paper size asked for, the 8 x 11 inches of print scaled to fit inside
// the margins (printed_place), a footer below them, in
// DejaVu Sans Mono (embedded), each character at its printed place;
// emphasized text in the bold face, double-width characters twice as wide,
// condensed ones at 17 characters per inch.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reports/page.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace reports {

// A page drawn after the printed ones (a plan, a chart): called with the
// page's context and the paper's width and height in points.
using Figure = std::function<void(cairo_t* cr, double width, double height)>;

struct PdfInfo {
  std::string title{};      // "BASTELIO - VALOR DE LA RELACION X/R"
  std::string creator{};    // the program that printed it, named in the footer
  std::time_t created = 0;  // creation date, in local time in the file
  Paper paper = Paper::kLetter;
  std::vector<Figure> figures{};  // drawn pages after the printed pages
};

// Where the printer's page stands on the paper: the 8 x 11 inches of print
// scaled alike in both directions to fit inside a margin of 17 mm (every
// glyph at least 15 mm from each edge, on letter and on A4) with room below
// for the footer (the program, the date, "página N de M").
inline constexpr double kPrintedMargin = 17.0 * kPointsPerInch / 25.4;
inline constexpr double kFooterSize = 7.0;
struct PrintedPlace {
  double left = 0.0, top = 0.0;  // points from the paper's corner
  double scale = 1.0;            // printed points to paper points
};
PrintedPlace printed_place(Paper paper);

// Writes the PDF into `out`. Returns nullopt, or the reason it could not
// be made (the font is missing, cairo failed) in the screens' words.
std::optional<std::string> render_pdf(const std::vector<Page>& pages, const PdfInfo& info,
                                      std::string& out);

// A PDF's creation date in local time, "2027-01-04T13:05:00".
std::string pdf_date(std::time_t t);

// The font files used: at the Debian path of fonts-dejavu-core, else found
// through fontconfig. Empty when not found.
std::string monospace_font_file(bool bold);

// A font face read by FreeType straight from its file, so that a drawing
// uses the same font whatever fontconfig would pick; it lives for the run.
// Null when the file cannot be read.
cairo_font_face_t* font_face_from_file(const std::string& file);

}  // namespace reports
