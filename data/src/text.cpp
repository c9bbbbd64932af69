/*
 * Makes bounded, printable text from bytes that may hold anything, and groups digits or shortens
 * long names. The two escaping functions write a refused byte as \xNN and differ in what passes:
 * one admits printable ASCII, the other also well-formed UTF-8. No state is kept between calls.
 */
#include "data/text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace data {

std::string shown_token(std::string_view raw, std::size_t max_chars) {
  std::string out;
  std::size_t shown = 0;
  for (unsigned char c : raw) {
    // The limit counts input bytes, so a four-character escape is one step. Testing it before
    // using a byte leaves input of exactly max_chars without an ellipsis.
    if (shown == max_chars) return out + "…";
    if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
    ++shown;
  }
  return out;
}

std::string shown_text(std::string_view raw, std::size_t max_chars) {
  std::string out;
  std::size_t shown = 0;
  std::size_t i = 0;
  while (i < raw.size()) {
    if (shown == max_chars) return out + "…";
    const auto c = static_cast<unsigned char>(raw[i]);
    // The length of a well-formed UTF-8 sequence starting at i, or 0.
    std::size_t len = 0;
    std::uint32_t code = 0;
    if (c >= 0x20 && c < 0x7f) {
      len = 1;
      code = c;
    } else if (c >= 0xC2 && c <= 0xF4) {
      const std::size_t want = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      code = c & (want == 2 ? 0x1F : want == 3 ? 0x0F : 0x07);
      std::size_t k = 1;
      for (; k < want && i + k < raw.size(); ++k) {
        const auto next = static_cast<unsigned char>(raw[i + k]);
        if ((next & 0xC0) != 0x80) break;
        code = (code << 6) | (next & 0x3F);
      }
      // The least value for each length refuses overlong forms: E0 80 80 decodes to 0, below
      // 0x800.
      const std::uint32_t least = want == 2 ? 0x80 : want == 3 ? 0x800 : 0x10000;
      const bool sound = k == want && code >= least && code <= 0x10FFFF &&
                         !(code >= 0xD800 && code <= 0xDFFF) && !(code >= 0x80 && code < 0xA0);
      if (sound) len = want;
    }
    if (len == 0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      // Only the first byte is escaped, so a good character starting at the next byte is still
      // found.
      ++i;
    } else {
      out.append(raw.substr(i, len));
      i += len;
    }
    ++shown;
  }
  return out;
}

std::string grouped_thousands(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // 1234567 has seven digits, so spaces fall where six and three remain: 1 234 567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

std::string shorten_middle(std::string_view utf8, std::size_t max_chars) {
  // Character starts: every byte that is not a UTF-8 continuation byte.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
  if (starts.size() <= max_chars) return std::string(utf8);
  if (max_chars == 0) return {};
  // One character goes to the ellipsis: a limit of 8 keeps 7, three at the start and four at the
  // end.
  const std::size_t keep = max_chars - 1;
  const std::size_t front = keep / 2;
  const std::size_t back = keep - front;
  const std::size_t front_end = front < starts.size() ? starts[front] : utf8.size();
  const std::size_t back_start = back == 0 ? utf8.size() : starts[starts.size() - back];
  return std::string(utf8.substr(0, front_end)) + "…" + std::string(utf8.substr(back_start));
}

}  // namespace data
