/*
 * Turns a PDF into words with boxes by running pdftotext and matching its XML output with a
 * regular expression, then answers questions about that list. pdf_words must run first: the other
 * two functions work only on the PdfPages it returns and never open the PDF.
 */
#include "kz/pdf_check.h"

#include <algorithm>
#include <regex>

#include "kz/test_support.h"

namespace kz::test {

namespace {

// "&amp;" is replaced last, so that "&amp;lt;" ends as the literal text "&lt;" and is not decoded
// twice.
std::string unescaped(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    // The search resumes after the character just put in, so a new "&" cannot start another match.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  }
  return s;
}

}  // namespace

PdfPages pdf_words(const std::string& pdf) {
  const std::string xml = command_output("pdftotext -bbox '" + pdf + "' -");
  PdfPages out;
  // Pages and words in document order.
  static const std::regex any(
      R"re(<page width="([0-9.]+)" height="([0-9.]+)">|)re"
      R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), any); it != std::sregex_iterator();
       ++it) {
    const std::smatch& g = *it;
    // Groups 1 and 2 belong to a page tag and 3 to 7 to a word, so group 1 tells which alternative
    // matched.
    if (g[1].matched) {
      // Counted before the page's words arrive, which gives them 1-based page numbers.
      ++out.count;
      if (out.count == 1) {
        out.width = std::stod(g[1]);
        out.height = std::stod(g[2]);
      }
      continue;
    }
    out.words.push_back(PdfWord{out.count, std::stod(g[3]), std::stod(g[4]), std::stod(g[5]),
                                std::stod(g[6]), unescaped(g[7])});
  }
  return out;
}

std::vector<std::string> words_outside(const PdfPages& pages, double margin) {
  std::vector<std::string> out;
  for (const PdfWord& w : pages.words) {
    // The comparisons are strict: a box that just touches the margin is inside.
    if (w.x_min < margin || w.y_min < margin || w.x_max > pages.width - margin ||
        w.y_max > pages.height - margin)
      out.push_back("page " + std::to_string(w.page) + ": " + w.text);
  }
  return out;
}

std::string page_text(const PdfPages& pages, int page) {
  std::vector<PdfWord> words;
  for (const PdfWord& w : pages.words) {
    if (w.page == page) words.push_back(w);
  }
  // Lines from the top (words whose bottoms stand within a point and a
  // half), each from the left.
  std::stable_sort(words.begin(), words.end(),
                   [](const PdfWord& a, const PdfWord& b) { return a.y_max < b.y_max; });
  // These pointers refer into `words`, which must not be sorted or resized from here on.
  std::vector<std::pair<int, const PdfWord*>> placed;
  int line = 0;
  double line_y = words.empty() ? 0.0 : words.front().y_max;
  for (const PdfWord& w : words) {
    // Measured from the line's first word, not the previous one: bottoms at 100, 101 and 102 give
    // two lines, as 102 is 2 points from 100.
    if (w.y_max - line_y > 1.5) {
      ++line;
      line_y = w.y_max;
    }
    placed.emplace_back(line, &w);
  }
  // Comparing line numbers keeps the ordering consistent; a tolerance inside the comparison would
  // not be transitive, which sorting requires.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->x_min < b.second->x_min;
  });
  std::string out;
  for (const auto& [l, w] : placed) {
    if (!out.empty()) out += ' ';
    out += w->text;
  }
  return out;
}

}  // namespace kz::test
