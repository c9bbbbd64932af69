// Test support for the console's screens: dumps of a frame and key roads,
// the scripted keys that lead a program to a screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "kz/test_support.h"

namespace kz::test {

// A frame as golden files hold it: the 25 text lines, then the attribute
// lines (see console::Screen::text_dump and attr_dump).
std::string screen_dump(const console::Screen& screen);

// The keys of a scripted run, built in the order they are typed:
//   KeyRoad().keys("TA").line("red.dat").keys("SSSS")
// Roads join with `then`, so a road to one screen extends into the next.
class KeyRoad {
 public:
  KeyRoad() = default;
  // Each UTF-8 character one key; "\r" or "\n" Enter, "\b" Backspace,
  // "\x1b" a key with no character (as console::keys_from).
  explicit KeyRoad(std::string_view chars) { keys(chars); }

  KeyRoad& keys(std::string_view chars);
  // A typed answer: `text`, then Enter.
  KeyRoad& line(std::string_view text);
  KeyRoad& enter(int times = 1);
  KeyRoad& backspace(int times = 1);
  // Arrows, function keys: keys with no character.
  KeyRoad& other(int times = 1);
  KeyRoad& then(const KeyRoad& more);

  const std::vector<console::Key>& get() const { return keys_; }
  operator const std::vector<console::Key>&() const { return keys_; }
  std::size_t size() const { return keys_.size(); }

 private:
  std::vector<console::Key> keys_;
};

}  // namespace kz::test
