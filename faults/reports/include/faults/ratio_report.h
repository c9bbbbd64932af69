// The X/R (X0/R0) ratios of both fault programs, on paper here and on the
// screen in faults/ratio_screen.h, written once: a title, then for each bus
// its label and its ratio, and the note when the ratios are understated.
// Places, labels and the way a ratio is written are each program's layout.
#pragma once

#include <string_view>
#include <vector>

#include "faults/value.h"
#include "reports/document.h"

namespace faults {

struct RatioLayout {
  std::string_view ratio;  // "X/R" or "X0/R0", in the title and the note
  // Screen: the title at row 3 from this column; each bus's label at
  // column 33, its ratio on the next line from column 36.
  int screen_title_col;
  std::string_view screen_label;
  // Paper: the header block, empty lines after it, the title from its
  // column and one empty line; each bus's label at column 34, its ratio on
  // the next line from print_value_col, then an empty line.
  reports::HeaderBlock header;
  int empty_after_header;
  int print_title_col;
  std::string_view print_label;
  int print_value_col;
  // How a ratio is written (its text when it has no value included).
  reports::Number (*value)(const Value& ratio);
};

// The title text: "VALOR DE LA RELACION " and the ratio.
std::string ratio_title(const RatioLayout& layout);

// The printout of `ratios` (bus k at [k - 1]); the note under them when
// `understated`.
reports::Document ratio_report(const RatioLayout& layout, const std::vector<Value>& ratios,
                               bool understated);

}  // namespace faults
