// Result values of the fault studies as printed items: the number when it
// is defined, the text the report chooses in its place when it is not. The
// one way every fault screen and printout writes a faults::Value.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "faults/value.h"
#include "reports/document.h"

namespace faults {

// A plain number, or `undefined_text` as it stands.
reports::Number plain_value(const Value& value, std::string_view undefined_text);
// A formatted field, or `undefined_text` as it stands.
reports::Number field_value(std::string_view format, const Value& value,
                            std::string_view undefined_text);
// A table cell: the number in its column's format, or `undefined_text`.
reports::Cell cell_value(const Value& value, std::string_view undefined_text);

// The note under the X/R (X0/R0) values of a network with an element of
// R = 0 and X != 0 (faults::has_element_without_resistance): such an element
// takes no part in GBUS, so the ratios come out below the real ones. `ratio`
// is "X/R" or "X0/R0"; the note is centred on the 80 columns, on screen and
// on paper alike.
std::string understated_ratio_note(std::string_view ratio);
reports::Line understated_ratio_note_line(std::string_view ratio);

// A line of items, each placed into the line as it is made (the line ends).
template <typename... Items>
reports::Line line_of(Items&&... items) {
  reports::Line line;
  line.items.reserve(sizeof...(Items));
  (line.items.emplace_back(std::forward<Items>(items)), ...);
  return line;
}

}  // namespace faults
