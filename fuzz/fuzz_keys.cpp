// libFuzzer target: the terminal's key decoder. Whatever the bytes, it uses
// no more than it is given, keeps back only an unfinished tail while the
// escape timeout has not passed and takes everything once it has, and every
// character it gives is a valid one.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/terminal/keys.h"

namespace {

void check(const console::terminal::Decoded& d, std::size_t size) {
  if (d.consumed > size) std::abort();
  for (const console::terminal::InputEvent& e : d.events) {
    if (e.kind != console::terminal::InputEvent::Kind::kKey) continue;
    if (e.key.kind != console::Key::Kind::kChar) continue;
    const char32_t c = e.key.ch;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  constexpr int kTimeout = 50;
  // Still receiving: a tail may wait.
  check(console::terminal::decode_keys(input, 0, kTimeout), size);
  // Timed out: everything is taken.
  const console::terminal::Decoded all = console::terminal::decode_keys(input, kTimeout, kTimeout);
  check(all, size);
  if (all.consumed != size) std::abort();
  return 0;
}
