/*
 * Measures text and lays out tables, and supplies the label texts that go with a report's pages.
 * The three faces are loaded on the first call of fonts() and measured at size 1, so a width at
 * another size is one multiplication. lay_out_table builds on that: it measures each cell through
 * decimal_parts and text_width, picks a font size, wraps the headings and cuts the columns into
 * groups. Callers check fonts().ok() before they measure or draw. The last function turns bytes
 * into a SHA-256 in hex.
 */
#include "report_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "reports/pdf.h"

namespace reports {

namespace {

// The file of one DejaVu face: the Debian path first (fonts-dejavu-core),
// fontconfig otherwise, and only the family itself will do.
std::string face_file(const char* file_name, const char* family, int weight) {
  const std::string debian = std::string("/usr/share/fonts/truetype/dejavu/") + file_name;
  if (::access(debian.c_str(), R_OK) == 0) return debian;
  if (!FcInit()) return {};
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(want, FC_WEIGHT, weight);
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result = FcResultNoMatch;
  FcPattern* got = FcFontMatch(nullptr, want, &result);
  std::string file;
  FcChar8* found = nullptr;
  FcChar8* path = nullptr;
  // FcFontMatch returns the nearest font it has, even from another family, so the family's name is
  // compared before its file is accepted.
  if (got != nullptr && FcPatternGetString(got, FC_FAMILY, 0, &found) == FcResultMatch &&
      std::string(reinterpret_cast<char*>(found)) == family &&
      FcPatternGetString(got, FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<char*>(path);
  if (got != nullptr) FcPatternDestroy(got);
  FcPatternDestroy(want);
  return file;
}

}  // namespace

namespace layout {

const Fonts& fonts() {
  // A local static is set up once, even when threads arrive together, and the faces then stay
  // loaded until the program ends.
  static const Fonts loaded = [] {
    Fonts f;
    // The order must follow FontId, whose values index face and unit.
    const std::string files[3] = {
        face_file("DejaVuSans.ttf", "DejaVu Sans", FC_WEIGHT_REGULAR),
        face_file("DejaVuSans-Bold.ttf", "DejaVu Sans", FC_WEIGHT_BOLD),
        monospace_font_file(false),
    };
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting off, advances grow in proportion to the size. Measuring at size 1 and
    // multiplying depends on that.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_matrix_t unit, ctm;
    cairo_matrix_init_scale(&unit, 1.0, 1.0);
    cairo_matrix_init_identity(&ctm);
    for (int i = 0; i < 3; ++i) {
      f.face[i] = font_face_from_file(files[i]);
      // A face that did not load leaves its unit null, which is what ok() reports.
      if (f.face[i] != nullptr)
        f.unit[i] = cairo_scaled_font_create(f.face[i], &unit, &ctm, options);
    }
    cairo_font_options_destroy(options);
    return f;
  }();
  return loaded;
}

double text_width(FontId font, double size, std::string_view text) {
  if (text.empty()) return 0.0;
  cairo_text_extents_t ext;
  // Cairo needs a terminated string, and a string_view need not end in a zero byte.
  const std::string s(text);
  cairo_scaled_font_text_extents(fonts().unit[font], s.c_str(), &ext);
  return ext.x_advance * size;
}

// The face and size stay set on cr afterwards. The colour is whatever source the caller has set.
void show_text(cairo_t* cr, FontId font, double size, double x, double y, const std::string& text) {
  cairo_set_font_face(cr, fonts().face[font]);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

DecimalParts decimal_parts(std::string_view cell) {
  DecimalParts p;
  // "-12.50 kA" splits into "-12" and ".50 kA", ".5" into an empty whole and ".5", and "12 A" into
  // "12" and " A". A point counts only with a digit after it. Both parts are views into the cell,
  // so they are valid no longer than its text.
  std::size_t i = 0;
  if (i < cell.size() && (cell[i] == '-' || cell[i] == '+')) ++i;
  const std::size_t digits_from = i;
  while (i < cell.size() && std::isdigit(static_cast<unsigned char>(cell[i]))) ++i;
  const bool has_whole = i > digits_from;
  if (i < cell.size() && cell[i] == '.' && i + 1 < cell.size() &&
      std::isdigit(static_cast<unsigned char>(cell[i + 1]))) {
    p.numeric = true;
    p.whole = cell.substr(0, i);
    p.frac = cell.substr(i);
    return p;
  }
  // A lone sign, an empty cell or plain words have no digit here and stay non-numeric.
  if (!has_whole) return p;
  p.numeric = true;
  p.whole = cell.substr(0, i);
  p.frac = cell.substr(i);  // an exponent or a unit after a whole number
  return p;
}

std::vector<std::string> wrap(FontId font, double size, std::string_view text, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    // Only blanks were left, so there is no further word.
    if (end == i) break;
    const std::string_view word = text.substr(i, end - i);
    const std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
    // A word wider than the column still gets a line of its own, uncut. Runs of blanks shrink to
    // one, since the words are joined again with a single blank.
    if (!line.empty() && text_width(font, size, joined) > width) {
      lines.push_back(line);
      line = std::string(word);
    } else {
      line = joined;
    }
    i = end;
  }
  // Empty text gives one empty line, so the result has at least one entry.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

namespace {

// The widest word of a heading: the column is never narrower.
double widest_word(double size, std::string_view text) {
  double widest = 0.0;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    widest = std::max(widest, text_width(kSansBold, size, text.substr(i, end - i)));
    i = end + 1;
  }
  return widest;
}

}  // namespace

// Decided: a table is set at 8 points; when it is wider than the page it is
// set smaller, down to 6.5 points, and when still too wide its columns are
// cut into groups that each fit, the first column (the row's name) at the
// head of every group, so no cell is ever cut or shrunk past reading.
TableLayout lay_out_table(const ReportTable& table, double available) {
  TableLayout t;
  t.columns = table.headings.size();
  // Rows may be longer than the headings, so the widest of them sets the column count.
  for (const auto& row : table.rows) t.columns = std::max(t.columns, row.size());
  const std::size_t n = t.columns;
  // A column with no alignment given is decimal.
  t.aligns.assign(n, Align::kDecimal);
  for (std::size_t c = 0; c < n && c < table.align.size(); ++c) t.aligns[c] = table.align[c];
  // Natural widths at size 1 (every width scales with the size).
  std::vector<double> cell(n, 0.0), whole(n, 0.0), frac(n, 0.0), head(n, 0.0);
  for (const auto& row : table.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string& s = row[c];
      if (t.aligns[c] == Align::kDecimal) {
        const DecimalParts p = decimal_parts(s);
        if (p.numeric) {
          // The two parts are measured apart because the points line up: "123.4" over "1.2345"
          // needs room for "123" and ".2345" together, more than either cell alone.
          whole[c] = std::max(whole[c], text_width(kSans, 1.0, p.whole));
          frac[c] = std::max(frac[c], text_width(kSans, 1.0, p.frac));
          continue;
        }
      }
      cell[c] = std::max(cell[c], text_width(kSans, 1.0, s));
    }
  }
  for (std::size_t c = 0; c < n; ++c) {
    const std::string h = c < table.headings.size() ? table.headings[c] : std::string();
    head[c] = widest_word(1.0, h);
  }
  // A heading wraps at its blanks to its column's width; only its widest
  // word widens the column.
  auto natural = [&](std::size_t c, double size) {
    // The padding stays the same at each font size; only the text scales.
    return std::max({cell[c], whole[c] + frac[c], head[c]}) * size + 2 * kCellPad;
  };
  auto total = [&](double size) {
    double sum = 0.0;
    for (std::size_t c = 0; c < n; ++c) sum += natural(c, size);
    return sum;
  };
  t.size = kTableSize;
  if (total(t.size) > available) {
    // A table 500 points wide at size 8, with 400 available, is set at 6.4, raised to the smallest
    // size of 6.5. What is still too wide is left to the grouping below.
    t.size = std::max(kSmallestTableSize, t.size * available / std::max(total(t.size), 1e-9));
  }
  t.width.resize(n);
  t.whole_width.resize(n);
  t.frac_width.resize(n);
  t.heading_lines.resize(n);
  for (std::size_t c = 0; c < n; ++c) {
    t.width[c] = std::min(natural(c, t.size), available);
    t.whole_width[c] = whole[c] * t.size;
    t.frac_width[c] = frac[c] * t.size;
    const std::string h = c < table.headings.size() ? table.headings[c] : std::string();
    // The 0.01 keeps rounding from breaking a heading line that just fits.
    t.heading_lines[c] = wrap(kSansBold, t.size, h, t.width[c] - 2 * kCellPad + 0.01);
  }
  // Column groups.
  std::vector<std::size_t> group;
  double used = 0.0;
  for (std::size_t c = 0; c < n; ++c) {
    // With 400 available, a first column of 100 and three of 150, columns 0 to 2 fill the first
    // group exactly and column 3 opens a second one, {0, 3}. The 1e-6 lets an exact fit stay
    // together.
    if (!group.empty() && used + t.width[c] > available + 1e-6 &&
        !(group.size() == 1 && group[0] == 0 && !t.groups.empty())) {
      t.groups.push_back(group);
      // The new group starts with the name column, and the column that did not fit is added right
      // below, so each later group brings at least one new column.
      group = {0};
      used = t.width[0];
      if (c == 0) continue;
    }
    group.push_back(c);
    used += t.width[c];
  }
  // A table without columns ends with no groups at all.
  if (!group.empty()) t.groups.push_back(group);
  return t;
}

std::string page_label(int page, int pages) {
  return "página " + std::to_string(page) + " de " + std::to_string(pages);
}

std::string version_label(const ReportDocument& doc) {
  return doc.version.empty() ? std::string("kz") : "kz " + doc.version;
}

std::string input_label(const ReportDocument& doc) {
  // The hash is shown only together with a file name.
  if (doc.input_name.empty()) return {};
  std::string s = "Archivo: " + doc.input_name;
  if (!doc.input_sha256.empty()) s += "   SHA-256: " + doc.input_sha256;
  return s;
}

// The values are pointers into doc, so the document must outlive the returned list.
std::vector<TitleField> title_fields(const ReportDocument& doc) {
  const TitleBlock& b = doc.title_block;
  // Two to a line; the study, the longest, alone on the last.
  return {{"Proyecto", &b.project},   {"Cliente", &b.client},    {"Sitio", &b.site},
          {"Ingeniero", &b.engineer}, {"Revisión", &b.revision}, {"Fecha", &b.date},
          {"Estudio", &b.study}};
}

}  // namespace layout

std::string sha256_hex(std::string_view bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * SHA256_DIGEST_SIZE);
  for (const std::uint8_t d : digest) {
    // High half first, so the byte 0xAF becomes "af", and the result is 64 lowercase digits.
    out.push_back(hex[d >> 4]);
    out.push_back(hex[d & 15]);
  }
  return out;
}

}  // namespace reports
