// Printout cost figures: the time to turn a 10-page printer file into PDF
// and into text (goal for the PDF: well under 100 ms). Run with
// `make bench`; the tests do not run it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "reports/convert.h"
#include "reports/document.h"
#include "reports/printer.h"

namespace {

using Clock = std::chrono::steady_clock;

// One printout of 10 pages: the start codes, then report lines of labels,
// values and units down 660 lines.
std::string ten_pages() {
  reports::Document doc;
  doc.add(reports::StartCodes{"***** CALCULO DE MALLA DE VADOZED *****"});
  doc.add(reports::code(reports::PrinterCode::kCondensedOff));
  for (int i = 1; doc.blocks.size() < 10 * 66 - 1; ++i) {
    doc.add(reports::ValueLine{1 + (i % 7) * 4,
                               "RESISTENCIA DE LA MALLA " + std::to_string(i) + ":",
                               reports::plain(126.9458f * static_cast<float>(i)), "[Ω]"});
  }
  return reports::render_printer(doc);
}

double best_ms(reports::Form form, const std::string& file, int runs, std::size_t* size) {
  double best = 1e9;
  const reports::ConvertInfo info{"vadozed", 0, reports::Paper::kLetter};
  for (int r = 0; r < runs; ++r) {
    std::string out;
    const Clock::time_point start = Clock::now();
    if (reports::convert_printer_file(file, form, info, out)) return -1;
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    *size = out.size();
  }
  return best;
}

}  // namespace

int main() {
  const std::string file = ten_pages();
  const std::size_t pages = reports::interpret_file(file).size();
  std::size_t size = 0;
  const double pdf = best_ms(reports::Form::kPdf, file, 20, &size);
  std::printf("printer file of %zu pages (%zu bytes) to PDF: %.1f ms (best of 20), %zu bytes\n",
              pages, file.size(), pdf, size);
  const double text = best_ms(reports::Form::kText, file, 20, &size);
  std::printf("the same to UTF-8 text: %.2f ms (best of 20), %zu bytes\n", text, size);
  return pdf < 0 || text < 0 ? 1 : 0;
}
