// Checks of a PDF from outside, through the poppler tools: the words of
// each page with their boxes (pdftotext -bbox), for margins, page labels
// and where things were drawn.
#pragma once

#include <string>
#include <vector>

namespace kz::test {

struct PdfWord {
  int page = 0;  // 1-based
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
};

struct PdfPages {
  double width = 0, height = 0;  // of the first page, in points
  int count = 0;
  std::vector<PdfWord> words;
};

// Every word of `pdf` with its box (pdftotext -bbox).
PdfPages pdf_words(const std::string& pdf);

// The words whose box is not inside `margin` points of every edge of its
// page, as "page N: word" lines; empty when every glyph is inside.
std::vector<std::string> words_outside(const PdfPages& pages, double margin);

// The text of page `page` (words joined by blanks, in reading order).
std::string page_text(const PdfPages& pages, int page);

}  // namespace kz::test
