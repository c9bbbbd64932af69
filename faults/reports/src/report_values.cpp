#include "faults/report_values.h"

namespace faults {

reports::Number plain_value(const Value& value, std::string_view undefined_text) {
  return value.defined() ? reports::plain(value.number())
                         : reports::plain_or(0.0f, false, std::string(undefined_text));
}

reports::Number field_value(std::string_view format, const Value& value,
                            std::string_view undefined_text) {
  return value.defined() ? reports::field(std::string(format), value.number())
                         : reports::field_or(std::string(format), 0.0f, false,
                                             std::string(undefined_text));
}

reports::Cell cell_value(const Value& value, std::string_view undefined_text) {
  if (value.defined()) return value.number();
  return std::string(undefined_text);
}

}  // namespace faults
