// UTF-8 to and from code points, for the texts of screens and printouts.
#pragma once

#include <string>
#include <string_view>

namespace reports {

// A byte that does not start a valid sequence gives '?' and the decoding
// goes on with the next byte.
std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);
std::string to_utf8(char32_t ch);

}  // namespace reports
