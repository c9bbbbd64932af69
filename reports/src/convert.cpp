/*
 * Converts printer bytes by reading them into pages and handing these to the text or PDF writer.
 * The two public conversions differ only in how the pages are obtained: a single printout is read
 * whole, while a printer file is cut so that each printout starts a page. Both end in one shared
 * step that fills `out` or passes on the PDF writer's reason.
 */
#include "reports/convert.h"

#include <cctype>

#include "reports/pdf.h"
#include "reports/text.h"

namespace reports {

namespace {

std::optional<std::string> write_pages(const std::vector<Page>& pages, Form form,
                                       const ConvertInfo& info, std::string& out) {
  // The text form uses nothing from `info` and cannot report a reason.
  if (form == Form::kText) {
    out = render_text(pages);
    return std::nullopt;
  }
  PdfInfo pdf;
  pdf.title = document_title(info.program, pages);
  pdf.creator = info.creator.empty() ? info.program : info.creator;
  pdf.created = info.created;
  pdf.paper = info.paper;
  return render_pdf(pages, pdf, out);
}

}  // namespace

std::string document_title(std::string_view program, const std::vector<Page>& pages) {
  std::string title;
  for (char c : program)
    title.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  const std::string study = study_title(pages);
  // The dash needs both parts: "bastelio" without a study gives just "BASTELIO".
  if (!title.empty() && !study.empty()) title += " - ";
  return title + study;
}

std::optional<std::string> convert_printout(std::string_view printout, Form form,
                                            const ConvertInfo& info, std::string& out) {
  return write_pages(interpret(printout), form, info, out);
}

std::optional<std::string> convert_printer_file(std::string_view file, Form form,
                                                const ConvertInfo& info, std::string& out) {
  std::vector<Page> pages = interpret_file(file);
  // Decided: an empty printer file gives one empty page, because a PDF
  // needs a page and an empty result is still a result.
  if (pages.empty()) pages.emplace_back();
  return write_pages(pages, form, info, out);
}

}  // namespace reports
