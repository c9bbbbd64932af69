// Byte-to-key decoding: UTF-8, the few control bytes with a meaning, and
// escape sequences of xterm-like terminals collapsed into one key each.
#include "console/terminal/keys.h"

namespace console::terminal {
namespace {

enum class Scan { kComplete, kIncomplete };

struct Step {
  Scan scan = Scan::kComplete;
  std::size_t length = 1;
  InputEvent event{};
};

InputEvent key_event(Key k) { return InputEvent{InputEvent::Kind::kKey, k}; }

// Length of the UTF-8 sequence a lead byte announces, 0 for a byte that
// cannot start one.
std::size_t utf8_length(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// One UTF-8 character at the start of `s` (s non-empty).
Step scan_utf8(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const std::size_t n = utf8_length(lead);
  if (n == 0) return {Scan::kComplete, 1, key_event(Key::other())};
  char32_t ch = n == 1 ? lead : lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= s.size()) return {Scan::kIncomplete, i, {}};
    const auto b = static_cast<unsigned char>(s[i]);
    // A byte that does not continue the character ends it as invalid; the
    // byte itself is decoded afresh.
    if ((b & 0xC0) != 0x80) return {Scan::kComplete, i, key_event(Key::other())};
    ch = (ch << 6) | (b & 0x3F);
  }
  const bool overlong = (n == 3 && ch < 0x800) || (n == 4 && ch < 0x10000);
  const bool invalid = overlong || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF ||
                       (ch >= 0x80 && ch < 0xA0);  // C1 controls
  return {Scan::kComplete, n, key_event(invalid ? Key::other() : Key::character(ch))};
}

// An escape sequence at the start of `s` (s[0] is ESC).
Step scan_escape(std::string_view s) {
  const Step other{Scan::kComplete, 0, key_event(Key::other())};
  if (s.size() < 2) return {Scan::kIncomplete, 1, {}};
  const auto second = static_cast<unsigned char>(s[1]);
  if (second == '[') {
    // CSI: parameter and intermediate bytes 0x20-0x3F, one final byte
    // 0x40-0x7E. The Linux console's function keys add one more '['.
    std::size_t i = 2;
    if (i < s.size() && s[i] == '[') {
      if (i + 1 >= s.size()) return {Scan::kIncomplete, i + 1, {}};
      Step step = other;
      step.length = i + 2;
      return step;
    }
    for (; i < s.size(); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b >= 0x40 && b <= 0x7E) {
        Step step = other;
        step.length = i + 1;
        return step;
      }
      // A byte that belongs to no CSI ends the sequence before it.
      if (b < 0x20 || b > 0x3F) {
        Step step = other;
        step.length = i;
        return step;
      }
    }
    return {Scan::kIncomplete, s.size(), {}};
  }
  if (second == 'O') {
    // SS3: one final byte (F1-F4, keypad keys in application mode).
    if (s.size() < 3) return {Scan::kIncomplete, 2, {}};
    Step step = other;
    step.length = 3;
    return step;
  }
  if (second == 0x1B) {
    // ESC ESC: the first one is a lone Escape key.
    Step step = other;
    step.length = 1;
    return step;
  }
  // Alt-x: ESC followed by one character (UTF-8 or a control byte).
  const Step inner = scan_utf8(s.substr(1));
  if (inner.scan == Scan::kIncomplete) return {Scan::kIncomplete, s.size(), {}};
  Step step = other;
  step.length = 1 + inner.length;
  return step;
}

Step scan_one(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  switch (b) {
    case 0x03: return {Scan::kComplete, 1, InputEvent{InputEvent::Kind::kInterrupt, {}}};
    case 0x0C: return {Scan::kComplete, 1, InputEvent{InputEvent::Kind::kRedraw, {}}};
    case '\r':
    case '\n': return {Scan::kComplete, 1, key_event(Key::enter())};
    case 0x7F:
    case 0x08: return {Scan::kComplete, 1, key_event(Key::backspace())};
    case 0x1B: return scan_escape(s);
    default: break;
  }
  if (b < 0x20) return {Scan::kComplete, 1, key_event(Key::other())};
  return scan_utf8(s);
}

}  // namespace

Decoded decode_keys(std::string_view bytes, int idle_ms, int escape_timeout_ms) {
  Decoded out;
  const bool timed_out = idle_ms >= escape_timeout_ms;
  while (out.consumed < bytes.size()) {
    const std::string_view rest = bytes.substr(out.consumed);
    const Step step = scan_one(rest);
    if (step.scan == Scan::kIncomplete) {
      if (!timed_out) break;
      // Decided: a cut sequence, once the timeout has passed, is one key
      // with no character (a lone ESC is the Escape key), because whatever
      // was meant it must never select a menu item.
      out.events.push_back(key_event(Key::other()));
      out.consumed = bytes.size();
      break;
    }
    out.events.push_back(step.event);
    out.consumed += step.length;
  }
  return out;
}

}  // namespace console::terminal
