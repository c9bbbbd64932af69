// PDF writer: cairo's PDF surface, the DejaVu Sans Mono faces loaded from
// their files by FreeType, so the font embedded is always the same one.
#include "reports/pdf.h"

#include <ft2build.h>

#include FT_FREETYPE_H
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>

#include "cairo_support.h"
#include "reports/utf8.h"

namespace reports {

namespace {

// Draws interpreted printer pages into an in-memory PDF, followed by any caller-drawn figure
// pages, with a numbered footer on each. Font files are found first, then opened by FreeType and
// kept in one set of faces shared by the whole run; each render derives its own sized fonts from
// them. Glyph positions come from the page model, and a single transform per page shrinks the
// printer's sheet into the paper's margins. Cairo hands the PDF over in pieces, so the output
// string is complete only once the surface has been finished.
constexpr const char* kFamily = "DejaVu Sans Mono";
constexpr const char* kDebianDir = "/usr/share/fonts/truetype/dejavu/";

std::string find_with_fontconfig(bool bold) {
  if (!FcInit()) return {};
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions must run before the match: FcFontMatch expects a pattern already filled in
  // by the configuration and the defaults.
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* got = FcFontMatch(nullptr, want, &result);
  std::string file;
  if (got != nullptr) {
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    int weight = 0;
    // Fontconfig offers a substitute when the family is missing: only the
    // family itself, in the weight asked for, will do.
    if (FcPatternGetString(got, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)) == kFamily &&
        FcPatternGetInteger(got, FC_WEIGHT, 0, &weight) == FcResultMatch &&
        (weight >= FC_WEIGHT_BOLD) == bold &&
        FcPatternGetString(got, FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<char*>(path);
    // The matched path belongs to this pattern, so it has to be copied into the string before the
    // pattern is released.
    FcPatternDestroy(got);
  }
  FcPatternDestroy(want);
  return file;
}

// The faces, loaded once for the run.
struct Faces {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  // Stays 0 when the regular face could not be loaded, which the renderer treats as a missing
  // font.
  double advance = 0.0;  // advance of a character at size 1
};

}  // namespace

cairo_font_face_t* font_face_from_file(const std::string& file) {
  // Shared by every face and kept for the run, because an open FT_Face depends on its library.
  static FT_Library library = nullptr;
  if (file.empty()) return nullptr;
  if (library == nullptr && FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face ft = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &ft) != 0) return nullptr;
  // Cairo does not take ownership of the FT_Face. On success it is left open, since the cairo face
  // goes on reading it; on failure the cairo face is dropped first and the FT_Face after it.
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, 0);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(ft);
    return nullptr;
  }
  return face;
}

namespace {

const Faces& faces() {
  // Initialised on first use, and the outcome is kept even when it is a failure: a font installed
  // later is not noticed until the next run.
  static const Faces loaded = [] {
    Faces f;
    f.regular = font_face_from_file(monospace_font_file(false));
    f.bold = font_face_from_file(monospace_font_file(true));
    if (f.regular != nullptr) {
      cairo_matrix_t unit, ctm;
      cairo_matrix_init_scale(&unit, 1.0, 1.0);
      cairo_matrix_init_identity(&ctm);
      cairo_font_options_t* options = cairo_font_options_create();
      // With metric hinting the advance would be rounded to whole units, useless at size 1, where
      // the true value is a fraction.
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
      cairo_scaled_font_t* sf = cairo_scaled_font_create(f.regular, &unit, &ctm, options);
      cairo_text_extents_t ext;
      cairo_scaled_font_text_extents(sf, "M", &ext);
      f.advance = ext.x_advance;
      cairo_scaled_font_destroy(sf);
      cairo_font_options_destroy(options);
    }
    return f;
  }();
  return loaded;
}

std::string local_time(std::time_t t, const char* format) {
  std::tm local{};
  localtime_r(&t, &local);
  // Holds the longest format used here: a date and time such as 2027-01-04T13:05:00 takes 19
  // characters plus the terminator.
  char buf[32];
  std::strftime(buf, sizeof buf, format, &local);
  return buf;
}

// The footer's date: day, month, year and time, in local time.
std::string footer_date(std::time_t t) { return local_time(t, "%d/%m/%Y %H:%M"); }

// The eight fonts of a document: regular or bold, times normal, double,
// condensed or double condensed width.
class FontSet {
 public:
  FontSet(const Faces& f, double size) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_matrix_t ctm;
    cairo_matrix_init_identity(&ctm);
    for (int i = 0; i < 8; ++i) {
      // The index is a set of bits: 1 bold, 2 double width, 4 condensed. The lookup by style must
      // build it the same way; emphasized double width is 1 + 2 = 3.
      const bool bold = (i & 1) != 0;
      const bool wide = (i & 2) != 0;
      const bool condensed = (i & 4) != 0;
      // Only the horizontal size changes, so all variants keep the same height. Double condensed
      // gives 2 x 10/17, about 1.18 times the normal width.
      double xscale = (wide ? 2.0 : 1.0) * (condensed ? kCondensedCharWidth / kCharWidth : 1.0);
      cairo_matrix_t m;
      cairo_matrix_init_scale(&m, size * xscale, size);
      // Without a bold face, emphasized text falls back to the regular one instead of failing the
      // document.
      fonts_[static_cast<std::size_t>(i)] =
          cairo_scaled_font_create(bold && f.bold ? f.bold : f.regular, &m, &ctm, options);
    }
    cairo_font_options_destroy(options);
  }
  ~FontSet() {
    for (cairo_scaled_font_t* sf : fonts_) cairo_scaled_font_destroy(sf);
  }
  // The destructor releases the fonts, so a copy would release them twice.
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;
  cairo_scaled_font_t* of(const Style& s) const {
    return fonts_[static_cast<std::size_t>((s.emphasized ? 1 : 0) | (s.double_width ? 2 : 0) |
                                           (s.condensed ? 4 : 0))];
  }

 private:
  std::array<cairo_scaled_font_t*, 8> fonts_{};
};

// One run of characters of one style: their glyphs, placed where the page
// model put each character.
void draw_run(cairo_t* cr, cairo_scaled_font_t* font, const std::vector<Glyph>& glyphs,
              std::size_t from, std::size_t to, double left, double baseline) {
  std::u32string text;
  for (std::size_t i = from; i < to; ++i) text.push_back(glyphs[i].ch);
  const std::string utf8 = to_utf8(text);
  cairo_glyph_t* out = nullptr;
  int count = 0;
  // With a null glyph pointer cairo allocates the array itself, which is why it is freed with
  // cairo_glyph_free below.
  if (cairo_scaled_font_text_to_glyphs(font, left + glyphs[from].x, baseline, utf8.data(),
                                       static_cast<int>(utf8.size()), &out, &count, nullptr,
                                       nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
    return;
  // With one glyph per character, each x is replaced by the page model's, so advances cannot drift
  // and overprinting after a CR lands where it was printed. If the counts differ the pairing is
  // unknown, and cairo's own spacing from the run's first character stands.
  if (static_cast<std::size_t>(count) == to - from) {
    for (int k = 0; k < count; ++k) out[k].x = left + glyphs[from + static_cast<std::size_t>(k)].x;
  }
  cairo_set_scaled_font(cr, font);
  cairo_show_glyphs(cr, out, count);
  cairo_glyph_free(out);
}

}  // namespace

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string pdf_date(std::time_t t) { return local_time(t, "%Y-%m-%dT%H:%M:%S"); }

// The Debian path first: it is where fonts-dejavu-core puts the font, and
// reading the file needs no font configuration; fontconfig finds it
// anywhere else.
std::string monospace_font_file(bool bold) {
  const std::string file =
      std::string(kDebianDir) + (bold ? "DejaVuSansMono-Bold.ttf" : "DejaVuSansMono.ttf");
  // Tests readability, not just existence, so an unreadable file also goes on to fontconfig.
  // Regular and bold are looked up independently.
  if (::access(file.c_str(), R_OK) == 0) return file;
  return find_with_fontconfig(bold);
}

PrintedPlace printed_place(Paper paper) {
  const PaperSize p = paper_size(paper);
  const double width = p.width - 2 * kPrintedMargin;
  const double height = p.height - 2 * kPrintedMargin - kFooterSize * 2.0;
  PrintedPlace place;
  // The tighter direction decides. On letter the height does: 681.6 / 792 gives about 0.861
  // against 0.895 for the width. On A4 the width does: 498.9 / 576 gives about 0.866 against
  // 0.924.
  place.scale = std::min(width / kPrintWidth, height / kPrintHeight);
  // Centred across the paper: on letter about 58 points each side, on A4 exactly the margin.
  place.left = (p.width - kPrintWidth * place.scale) / 2;
  place.top = kPrintedMargin;
  return place;
}

std::optional<std::string> render_pdf(const std::vector<Page>& pages, const PdfInfo& info,
                                      std::string& out) {
  // Checked before the output is cleared, so a missing font leaves the caller's string untouched.
  const Faces& f = faces();
  if (f.regular == nullptr || f.advance <= 0.0)
    return std::string("FALTA LA LETRA DEJAVU SANS MONO (fonts-dejavu-core)");
  out.clear();
  const PaperSize paper = paper_size(info.paper);
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append_to_string, &out, paper.width, paper.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, info.creator.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE,
                                 pdf_date(info.created).c_str());
  cairo_t* cr = cairo_create(surface);
  {
    // The font size that gives 10 characters per inch on the printer's page.
    const double size = kCharWidth / f.advance;
    FontSet fonts(f, size);
    cairo_font_extents_t ext;
    cairo_scaled_font_extents(fonts.of(Style{}), &ext);
    const PrintedPlace place = printed_place(info.paper);
    // The baseline centres the font's height in the line.
    const double baseline = (kLineHeight - (ext.ascent + ext.descent)) / 2 + ext.ascent;
    // Figures count too, so the total in the footer covers both loops, which share one running
    // number.
    const int count = static_cast<int>(pages.size() + info.figures.size());
    int number = 0;
    auto footer = [&](int page) {
      // Below the printed area, inside the margin and aligned with the
      // print: the program, the date and the page, in the paper's points.
      cairo_identity_matrix(cr);
      cairo_set_font_face(cr, f.regular);
      cairo_set_font_size(cr, kFooterSize);
      const double y = paper.height - kPrintedMargin - kFooterSize * 0.3;
      const std::string left = info.creator + "  " + footer_date(info.created);
      cairo_move_to(cr, place.left, y);
      cairo_show_text(cr, left.c_str());
      const std::string right = "página " + std::to_string(page) + " de " + std::to_string(count);
      cairo_text_extents_t te;
      cairo_text_extents(cr, right.c_str(), &te);
      // The print is centred, so the left offset also serves as the right one; subtracting the
      // advance makes the text end there.
      cairo_move_to(cr, paper.width - place.left - te.x_advance, y);
      cairo_show_text(cr, right.c_str());
    };
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Page& page : pages) {
      // The printer's 8 x 11 inches scaled to fit inside the margins.
      cairo_save(cr);
      cairo_translate(cr, place.left, place.top);
      cairo_scale(cr, place.scale, place.scale);
      for (std::size_t l = 0; l < page.lines.size(); ++l) {
        const std::vector<Glyph>& g = page.lines[l].glyphs;
        const double y = static_cast<double>(l) * kLineHeight + baseline;
        std::size_t from = 0;
        // Runs one step past the last glyph to flush the final run. For styles A A B it draws 0-1
        // at i = 2 and glyph 2 at i = 3; an empty line skips the loop.
        for (std::size_t i = 1; i <= g.size(); ++i) {
          if (i == g.size() || !(g[i].style == g[from].style)) {
            if (i > from) draw_run(cr, fonts.of(g[from].style), g, from, i, 0.0, y);
            from = i;
          }
        }
      }
      cairo_restore(cr);
      footer(++number);
      cairo_show_page(cr);
    }
    for (const Figure& figure : info.figures) {
      // Saving and restoring keeps a figure's colour, transform or clip from reaching the footer
      // and later pages.
      cairo_save(cr);
      figure(cr, paper.width, paper.height);
      cairo_restore(cr);
      footer(++number);
      cairo_show_page(cr);
    }
  }
  cairo_destroy(cr);
  // Finishing writes the remaining bytes through the callback, so the string must still be alive
  // here and the status is read only afterwards. On failure the string may hold a partial PDF.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    return "NO SE PUDO HACER EL PDF: " + std::string(cairo_status_to_string(status));
  return std::nullopt;
}

}  // namespace reports
