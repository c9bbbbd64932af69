// Key decoding from the bytes terminals send.
#include "console/terminal/keys.h"

#include <gtest/gtest.h>

namespace console::terminal {
namespace {

using Kind = InputEvent::Kind;

InputEvent k(Key key) { return {Kind::kKey, key}; }
// Expected for input that is consumed but gives neither a character nor one of the named keys:
// arrows, function keys, Alt-x, Ctrl-A, and also malformed UTF-8. These all compare equal, so a
// row proves how many keys came out, not which sequence made them.
const InputEvent kOther = k(Key::other());

struct Row {
  const char* what;
  std::string bytes;
  // Quiet time, measured against the limit of 50 that the loop passes. The limit is inclusive: a
  // lone ESC waits at 10 and becomes a key at exactly 50.
  int idle_ms;
  std::vector<InputEvent> events;
  // Bytes the caller may drop. An unfinished tail is not counted: "a\x1b[1;" consumes 1, and the
  // four bytes of the cut sequence stay for the next call.
  std::size_t consumed;
};

TEST(DecodeKeys, BytesToKeys) {
  // In the invalid UTF-8 row the literal is split before the a, because \xc3a would be read as one
  // longer hex escape.
  const Row rows[] = {
      {"ascii letters",
       "aZ5",
       0,
       {k(Key::character('a')), k(Key::character('Z')), k(Key::character('5'))},
       3},
      {"utf-8 two and three bytes",
       "\xc3\xb1\xe2\x82\xac",
       0,
       {k(Key::character(U'ñ')), k(Key::character(U'€'))},
       5},
      {"CR and LF are Enter", "\r\n", 0, {k(Key::enter()), k(Key::enter())}, 2},
      {"DEL and BS are Backspace", "\x7f\x08", 0, {k(Key::backspace()), k(Key::backspace())}, 2},
      {"Ctrl-C interrupts, Ctrl-L redraws",
       "\x03\x0c",
       0,
       {InputEvent{Kind::kInterrupt, {}}, InputEvent{Kind::kRedraw, {}}},
       2},
      {"other control bytes", "\x01\x09\x1a", 0, {kOther, kOther, kOther}, 3},
      {"arrow keys, one key each", "\x1b[A\x1b[D", 0, {kOther, kOther}, 6},
      {"function key with parameters then a letter",
       "\x1b[15~x",
       0,
       {kOther, k(Key::character('x'))},
       6},
      {"modified arrow", "\x1b[1;5C", 0, {kOther}, 6},
      {"SS3 F1", "\x1bOP", 0, {kOther}, 3},
      {"Linux console F1", "\x1b[[A", 0, {kOther}, 4},
      {"Alt-x is one key", "\x1bxy", 0, {kOther, k(Key::character('y'))}, 3},
      {"ESC ESC: the first is Escape", "\x1b\x1b[B", 0, {kOther, kOther}, 4},
      {"lone ESC waits for the timeout", "\x1b", 10, {}, 0},
      {"lone ESC after the timeout", "\x1b", 50, {kOther}, 1},
      {"cut CSI waits", "a\x1b[1;", 0, {k(Key::character('a'))}, 1},
      {"cut CSI after the timeout is one key", "\x1b[1;", 50, {kOther}, 4},
      {"half a UTF-8 character waits", "\xc3", 0, {}, 0},
      {"invalid UTF-8 bytes are keys with no character",
       "\xff\xc3"
       "a",
       0,
       {kOther, kOther, k(Key::character('a'))},
       3},
      {"overlong encoding refused", "\xe0\x80\xaf", 0, {kOther}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Decoded d = decode_keys(row.bytes, row.idle_ms, 50);
    EXPECT_EQ(d.events, row.events);
    EXPECT_EQ(d.consumed, row.consumed);
  }
}

TEST(DecodeKeys, SequenceSplitAcrossReadsIsOneKey) {
  // The bytes of one arrow key arriving in two reads.
  std::string pending = "\x1b[";
  Decoded first = decode_keys(pending, 0, 50);
  EXPECT_TRUE(first.events.empty());
  // The count must be 0 here. Were ESC and [ dropped, the next call would see "Bq" and give two
  // letters.
  pending.erase(0, first.consumed);
  pending += "Bq";
  const Decoded second = decode_keys(pending, 0, 50);
  EXPECT_EQ(second.events, (std::vector<InputEvent>{kOther, k(Key::character('q'))}));
}

}  // namespace
}  // namespace console::terminal
