/*
 * Converts text between UTF-8 and code points, one character at a time. Decoding never fails: a
 * byte that can't be read becomes '?' and the rest of the text is still converted.
 */
#include "reports/utf8.h"

namespace reports {

std::u32string to_u32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes the lead byte announces; -1 stays for a byte that can't
    // begin a character.
    int extra = -1;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    }
    bool ok = extra >= 0;
    for (int k = 1; ok && k <= extra; ++k) {
      const std::size_t at = i + static_cast<std::size_t>(k);
      if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
      }
    }
    if (!ok) {
      out.push_back(U'?');
      // Moves on by one byte only, so a character after a broken sequence survives: 0xC3 followed
      // by A gives "?A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The lead byte carries the length and the top bits, each later byte six more: Ñ, 0xD1, gives 0xC0
// | 3 and 0x80 | 0x11, that is 0xC3 0x91.
std::string to_utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += to_utf8(c);
  return out;
}

}  // namespace reports
