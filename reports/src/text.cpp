/*
 * Turns interpreted pages into UTF-8 text, one output line per page line, with nothing to mark
 * where a page ends.
 */
#include "reports/text.h"

#include "reports/utf8.h"

namespace reports {

std::string render_text(const std::vector<Page>& pages) {
  std::string out;
  for (const Page& page : pages) {
    for (const PageLine& line : page.lines) {
      std::u32string text;
      for (const Glyph& g : line.glyphs) {
        const std::size_t width = g.style.double_width ? 2 : 1;
        const auto at = static_cast<std::size_t>(g.column);
        // Gaps before a glyph's column become blanks; a glyph printed later over the same column
        // replaces the earlier one.
        if (text.size() < at + width) text.resize(at + width, U' ');
        text[at] = g.ch;
        if (width == 2) text[at + 1] = U' ';
      }
      while (!text.empty() && text.back() == U' ') text.pop_back();
      out += to_utf8(text);
      out += '\n';
    }
  }
  return out;
}

}  // namespace reports
