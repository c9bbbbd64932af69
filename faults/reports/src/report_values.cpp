/*
 * Turns a Value into a printable item by testing defined() first, so number() is read only when it
 * holds one and the caller's text is passed on otherwise.
 */
#include "faults/report_values.h"

namespace faults {

reports::Number plain_value(const Value& value, std::string_view undefined_text) {
  return value.defined() ? reports::plain(value.number())
                         : reports::plain_or(0.0f, false, std::string(undefined_text));
}

reports::Number field_value(std::string_view format, const Value& value,
                            std::string_view undefined_text) {
  return value.defined()
             ? reports::field(std::string(format), value.number())
             : reports::field_or(std::string(format), 0.0f, false, std::string(undefined_text));
}

reports::Cell cell_value(const Value& value, std::string_view undefined_text) {
  if (value.defined()) return value.number();
  return std::string(undefined_text);
}

std::string understated_ratio_note(std::string_view ratio) {
  return "NOTA: ELEMENTOS CON R = 0 NO ENTRAN EN GBUS; " + std::string(ratio) +
         " QUEDA POR DEBAJO DEL REAL";
}

reports::Line understated_ratio_note_line(std::string_view ratio) {
  // With "X/R" the note has 74 characters and starts at (80 - 74) / 2 + 1 = 4; with "X0/R0" it has
  // 76 and starts at 3. The size test keeps the unsigned subtraction from wrapping.
  const std::string note = understated_ratio_note(ratio);
  // The note is ASCII, one column a byte.
  const int column = note.size() < 80 ? static_cast<int>(80 - note.size()) / 2 + 1 : 1;
  return reports::text_at(column, note);
}

}  // namespace faults
