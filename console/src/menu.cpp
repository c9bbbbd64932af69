/*
 * Derives the keys a menu accepts from the highlighted parts of its items, throwing
 * std::logic_error when a part does not start, after spaces, with A to Z or when two share a
 * letter.
 */
#include "console/menu.h"

#include <cctype>
#include <stdexcept>

namespace console {

char menu_letter(std::string_view highlighted) {
  const std::size_t at = highlighted.find_first_not_of(' ');
  if (at == std::string_view::npos || highlighted[at] < 'A' || highlighted[at] > 'Z') {
    throw std::logic_error("menu item \"" + std::string(highlighted) + "\" has no key letter");
  }
  return highlighted[at];
}

std::string menu_keys(std::span<const std::string_view> highlighted) {
  std::string upper;
  for (std::string_view part : highlighted) {
    const char letter = menu_letter(part);
    if (upper.find(letter) != std::string::npos) {
      throw std::logic_error(std::string("two menu items with the key ") + letter);
    }
    upper += letter;
  }
  // Capitals come first, then the small letters in the same order: "A" and " B" give "ABab".
  std::string keys = upper;
  for (char c : upper) keys += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return keys;
}

}  // namespace console
