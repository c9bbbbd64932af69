/*
 * Makes text fit for a message: one function escapes bytes outside printable ASCII and cuts long
 * input, the other drops the middle of UTF-8 text without splitting a character.
 */
#include "data/text.h"

#include <cstdio>
#include <vector>

namespace data {

std::string shown_token(std::string_view raw, std::size_t max_chars) {
  std::string out;
  std::size_t shown = 0;
  for (unsigned char c : raw) {
    // Tested before the byte is added, so input of exactly max_chars bytes gets no ellipsis; an
    // escape such as \x1B counts as one.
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

std::string shorten_middle(std::string_view utf8, std::size_t max_chars) {
  // Character starts: every byte that is not a UTF-8 continuation byte.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
  if (starts.size() <= max_chars) return std::string(utf8);
  if (max_chars == 0) return {};
  const std::size_t keep = max_chars - 1;
  const std::size_t front = keep / 2;
  // An odd remainder favours the end: max_chars 20 keeps 19 characters, 9 in front and 10 behind.
  const std::size_t back = keep - front;
  const std::size_t front_end = front < starts.size() ? starts[front] : utf8.size();
  const std::size_t back_start = back == 0 ? utf8.size() : starts[starts.size() - back];
  return std::string(utf8.substr(0, front_end)) + "…" + std::string(utf8.substr(back_start));
}

}  // namespace data
