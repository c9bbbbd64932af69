// libFuzzer target: the number parser and the number writers. A number that
// parses is finite, its shortest text reads back bit for bit, and no
// rendering of it shows "nan" or "inf".
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "data/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const std::optional<float> value = data::parse_number(text);
  if (!value) return 0;
  const float v = *value;
  if (!std::isfinite(v)) std::abort();
  const std::optional<float> back = data::parse_number(data::shortest_number(v));
  if (!back || std::memcmp(&*back, &v, sizeof v) != 0) std::abort();
  const float values[] = {v};
  for (const std::string& shown : {data::plain_number(v), data::format_using("####.#####", values),
                                   data::format_using("##", values)}) {
    if (shown.find("nan") != std::string::npos || shown.find("inf") != std::string::npos)
      std::abort();
  }
  return 0;
}
