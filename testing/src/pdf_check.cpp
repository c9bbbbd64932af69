#include "kz/pdf_check.h"

#include <regex>

#include "kz/test_support.h"

namespace kz::test {

namespace {

std::string unescaped(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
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
    if (g[1].matched) {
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
    if (w.x_min < margin || w.y_min < margin || w.x_max > pages.width - margin ||
        w.y_max > pages.height - margin)
      out.push_back("page " + std::to_string(w.page) + ": " + w.text);
  }
  return out;
}

std::string page_text(const PdfPages& pages, int page) {
  std::string out;
  for (const PdfWord& w : pages.words) {
    if (w.page != page) continue;
    if (!out.empty()) out += ' ';
    out += w.text;
  }
  return out;
}

}  // namespace kz::test
