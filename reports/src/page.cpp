// The interpreter of the printer stream and the cutting of printer files
// into printouts.
#include "reports/page.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "reports/document.h"
#include "reports/printer.h"
#include "reports/utf8.h"

namespace reports {

namespace {

constexpr unsigned char kEsc = 27;

class Interpreter {
 public:
  Interpreter() { new_page(); }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == kEsc) {
        if (i + 1 >= bytes.size()) break;
        escape(static_cast<unsigned char>(bytes[++i]));
      } else {
        byte(b);
      }
    }
  }

  std::vector<Page> take() {
    // A page that received nothing is no page (the stream ended right
    // after a form feed or at the end of a full page).
    if (!pages_.empty() && pages_.back().lines.size() == 1 &&
        pages_.back().lines.back().glyphs.empty() && pages_.size() > 1)
      pages_.pop_back();
    return std::move(pages_);
  }

 private:
  void escape(unsigned char b) {
    switch (b) {
      case 'E': style_.emphasized = true; break;
      case 'F': style_.emphasized = false; break;
      case 14: style_.double_width = true; break;
      case 15: style_.condensed = true; break;
      default: break;  // other ESC sequences of two bytes: dropped
    }
  }

  void byte(unsigned char b) {
    switch (b) {
      case '\r': carriage_return(); return;
      case '\n': line_feed(); return;
      case 12: new_page(); return;
      case 14: style_.double_width = true; return;
      case 20: style_.double_width = false; return;
      case 15: style_.condensed = true; return;
      case 18: style_.condensed = false; return;
      default: break;
    }
    const char32_t ch = from_cp437(b);
    if (ch == 0) return;  // other control bytes print nothing
    put(ch);
  }

  double width() const {
    const double w = style_.condensed ? kCondensedCharWidth : kCharWidth;
    return style_.double_width ? 2 * w : w;
  }

  void put(char32_t ch) {
    const double w = width();
    // The printer prints a full line and goes on at the start of the next.
    if (x_ + w > kPrintWidth + 1e-6 && x_ > 0) {
      next_line();
      carriage_return();
    }
    line().glyphs.push_back(Glyph{ch, x_, column_, style_});
    x_ += w;
    column_ += style_.double_width ? 2 : 1;
  }

  PageLine& line() { return pages_.back().lines.back(); }

  void carriage_return() {
    x_ = 0;
    column_ = 0;
  }

  void next_line() {
    if (pages_.back().lines.size() >= static_cast<std::size_t>(kPageLines)) {
      new_page();
    } else {
      pages_.back().lines.emplace_back();
    }
  }

  // Decided: LF also brings the carriage back, as every line the suite
  // prints ends in CR LF and a file written by another tool with LF alone
  // means the same. Double width ends with its line.
  void line_feed() {
    next_line();
    carriage_return();
    style_.double_width = false;
  }

  void new_page() {
    pages_.emplace_back();
    pages_.back().lines.emplace_back();
    carriage_return();
    style_.double_width = false;
  }

  std::vector<Page> pages_;
  Style style_{};
  double x_ = 0;
  int column_ = 0;
};

// The last line of a page that a line feed left empty and nothing printed
// on is where the paper stands, not a printed line.
void drop_resting_line(std::vector<Page>& pages) {
  for (Page& p : pages) {
    if (p.lines.size() > 1 && p.lines.back().glyphs.empty()) p.lines.pop_back();
  }
}

bool starts_with(std::string_view s, std::size_t at, std::string_view what) {
  return s.size() >= at + what.size() && s.substr(at, what.size()) == what;
}

// The bytes of the first two header lines, as the header block prints them.
std::string header_start() {
  Document d;
  d.add(HeaderBlock{0, false});
  const std::string all = render_printer(d);
  const std::size_t second_end = all.find("\r\n", all.find("\r\n") + 2);
  return all.substr(0, second_end + 2);
}

bool at_line_start(std::string_view s, std::size_t at) { return at == 0 || s[at - 1] == '\n'; }

}  // namespace

std::vector<Page> interpret(std::string_view printout) {
  Interpreter in;
  in.feed(printout);
  std::vector<Page> pages = in.take();
  drop_resting_line(pages);
  return pages;
}

std::vector<std::string_view> split_printouts(std::string_view file) {
  static const std::string header = header_start();
  const std::string start_codes = std::string(printer_bytes(PrinterCode::kDoubleWidthLine)) +
                                  std::string(printer_bytes(PrinterCode::kEmphasizedOn));
  std::vector<std::size_t> starts{0};
  for (std::size_t at = 0; at < file.size(); ++at) {
    std::size_t start = std::string::npos;
    if (starts_with(file, at, start_codes)) {
      start = at;
    } else if (at_line_start(file, at) && starts_with(file, at, header)) {
      start = at;
      for (int k = 0; k < 3 && start >= 2 && file.substr(start - 2, 2) == "\r\n" &&
                      at_line_start(file, start - 2);
           ++k)
        start -= 2;
    }
    if (start == std::string::npos) continue;
    if (start > starts.back()) starts.push_back(start);
  }
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : file.size();
    if (end > starts[i]) out.push_back(file.substr(starts[i], end - starts[i]));
  }
  return out;
}

std::vector<Page> interpret_file(std::string_view file) {
  std::vector<Page> pages;
  for (std::string_view printout : split_printouts(file)) {
    std::vector<Page> more = interpret(printout);
    pages.insert(pages.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
  }
  return pages;
}

std::string study_title(const std::vector<Page>& pages) {
  for (const Page& page : pages) {
    for (const PageLine& line : page.lines) {
      std::u32string text;
      for (const Glyph& g : line.glyphs) text.push_back(g.ch);
      const std::string utf8 = to_utf8(text);
      const std::size_t a = utf8.find_first_not_of(" *");
      if (a == std::string::npos) continue;
      const std::size_t b = utf8.find_last_not_of(" *");
      // Runs of blanks inside (the column moves of a headings line) become
      // one.
      std::string title;
      for (char c : utf8.substr(a, b - a + 1)) {
        if (c != ' ' || title.back() != ' ') title.push_back(c);
      }
      if (std::find(std::begin(kHeaderLines), std::end(kHeaderLines), title) !=
          std::end(kHeaderLines))
        continue;
      return title;
    }
  }
  return {};
}

PaperSize paper_size(Paper paper) {
  if (paper == Paper::kA4) return {210.0 / 25.4 * kPointsPerInch, 297.0 / 25.4 * kPointsPerInch};
  return {8.5 * kPointsPerInch, 11.0 * kPointsPerInch};
}

Paper paper_from_name(std::string_view name) {
  std::string lower;
  for (char c : name)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return lower == "a4" ? Paper::kA4 : Paper::kLetter;
}

Paper paper_from_environment() {
  const char* value = std::getenv("KZ_PAPEL");
  return paper_from_name(value ? value : "");
}

}  // namespace reports
