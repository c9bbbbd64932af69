/*
 * Builds the printout from top to bottom as one document: header, title, a label line and a value
 * line for each ratio, then the note if asked for. Columns, label text and the function that
 * writes a ratio come from the layout; the order of the blocks is fixed here.
 */
#include "faults/ratio_report.h"

#include <string>

#include "faults/report_values.h"

namespace faults {

std::string ratio_title(const RatioLayout& layout) {
  return "VALOR DE LA RELACION " + std::string(layout.ratio);
}

reports::Document ratio_report(const RatioLayout& layout, const std::vector<Value>& ratios,
                               bool understated) {
  using reports::Column;
  reports::Document doc;
  doc.add(reports::HeaderBlock{layout.header.empty_before, layout.header.empty_after});
  if (layout.empty_after_header > 0) doc.add(reports::EmptyLines{layout.empty_after_header});
  doc.add(reports::text_at(layout.print_title_col, ratio_title(layout)))
      .add(reports::EmptyLines{1});
  // Raised before it is printed, so ratios[0] is labelled 1; an empty vector leaves no bus lines.
  int k = 0;
  for (const Value& ratio : ratios) {
    doc.add(reports::Line{{Column{34}, reports::Text{std::string(layout.print_label)},
                           reports::plain(static_cast<float>(++k))}});
    doc.add(reports::Line{{Column{layout.print_value_col}, layout.value(ratio)}});
    doc.add(reports::EmptyLines{1});
  }
  if (understated) doc.add(understated_ratio_note_line(layout.ratio));
  doc.add(reports::EmptyLines{2});
  return doc;
}

}  // namespace faults
