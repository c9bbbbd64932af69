// Printer bytes to PDF or UTF-8 text, in one call: what the pdf: and txt:
// printer settings do with each printout, and what `kz informe` does with
// a printer file of many.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "reports/page.h"

namespace reports {

enum class Form { kPdf, kText };

struct ConvertInfo {
  std::string program{};    // "bastelio"; shown upper-case in the title
  std::time_t created = 0;  // the PDF's creation date
  Paper paper = Paper::kLetter;
  std::string creator{};  // the PDF's creator; empty: `program`
};

// The PDF title: the program and the study, "BASTELIO - VALOR DE LA
// RELACION X/R" (either alone when the other is unknown).
std::string document_title(std::string_view program, const std::vector<Page>& pages);

// One printout. Returns nullopt with the result in `out`, or the reason.
std::optional<std::string> convert_printout(std::string_view printout, Form form,
                                            const ConvertInfo& info, std::string& out);

// A printer file of printouts, each starting a new page.
std::optional<std::string> convert_printer_file(std::string_view file, Form form,
                                                const ConvertInfo& info, std::string& out);

}  // namespace reports
