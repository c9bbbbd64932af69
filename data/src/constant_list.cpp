// The built-in constant list: comma-separated numbers, parsed once.
#include "data/constant_list.h"

#include <optional>
#include <string>

#include "data/failure.h"
#include "data/numbers.h"

namespace data {

// Splits the text at its commas and parses the pieces once into a vector, from which next() hands
// out the values in order until none remain.
ConstantList::ConstantList(std::string_view values) {
  std::size_t start = 0;
  // The <= lets an empty last piece through: for "1," start reaches 2, the size, and the empty
  // item throws.
  while (start <= values.size()) {
    std::size_t comma = values.find(',', start);
    std::string_view item = values.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    std::optional<float> v = parse_number(item);
    if (!v) throw Fatal{"Lista de constantes del programa dañada: \"" + std::string(item) + "\""};
    values_.push_back(*v);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

float ConstantList::next() {
  if (pos_ >= values_.size()) throw Fatal{"Lista de constantes del programa agotada"};
  return values_[pos_++];
}

}  // namespace data
