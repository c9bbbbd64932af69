// Key decoding for the terminal backend: a pure function from the bytes a
// terminal sends to the keys the console model knows, plus the two keys the
// backend handles itself (Ctrl-C and Ctrl-L). No I/O here, so every byte
// sequence can be tested directly.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace console::terminal {

// What one decoded input means.
struct InputEvent {
  enum class Kind { kKey, kInterrupt, kRedraw };
  Kind kind = Kind::kKey;
  Key key{};  // kKey only
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

struct Decoded {
  std::vector<InputEvent> events;
  // Bytes used; the rest is the start of a sequence still being received
  // (keep it and decode again with the bytes that follow).
  std::size_t consumed = 0;
};

// Decodes `bytes`:
//   UTF-8 characters            -> Key::character
//   CR or LF                    -> Key::enter
//   DEL (0x7F) or BS (0x08)     -> Key::backspace
//   Ctrl-C (0x03)               -> kInterrupt
//   Ctrl-L (0x0C)               -> kRedraw
//   an escape sequence (CSI, SS3, Alt-x), any other control byte, an
//   invalid UTF-8 byte          -> one Key::other per sequence
// An incomplete tail (an ESC or a partial sequence or character) is left
// unconsumed while `idle_ms` (time since the last byte arrived) is below
// `escape_timeout_ms`; once the timeout has passed it is taken as it stands:
// a lone ESC, or a cut sequence, is one Key::other.
Decoded decode_keys(std::string_view bytes, int idle_ms, int escape_timeout_ms);

}  // namespace console::terminal
