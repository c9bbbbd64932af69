/*
 * Builds the key sequence of a scripted run by appending to one vector; each builder method
 * returns the same road, so chained calls add keys in typing order. A repeat count of zero or less
 * adds nothing.
 */
#include "kz/screen_support.h"

#include "console/scripted.h"

namespace kz::test {

std::string screen_dump(const console::Screen& screen) {
  return screen.text_dump() + screen.attr_dump();
}

KeyRoad& KeyRoad::keys(std::string_view chars) {
  for (const console::Key& k : console::keys_from(chars)) keys_.push_back(k);
  return *this;
}

KeyRoad& KeyRoad::line(std::string_view text) {
  keys(text);
  return enter();
}

KeyRoad& KeyRoad::enter(int times) {
  for (int i = 0; i < times; ++i) keys_.push_back(console::Key::enter());
  return *this;
}

KeyRoad& KeyRoad::backspace(int times) {
  for (int i = 0; i < times; ++i) keys_.push_back(console::Key::backspace());
  return *this;
}

KeyRoad& KeyRoad::other(int times) {
  for (int i = 0; i < times; ++i) keys_.push_back(console::Key::other());
  return *this;
}

// Copies the keys, so `more` stays usable for other roads.
KeyRoad& KeyRoad::then(const KeyRoad& more) {
  keys_.insert(keys_.end(), more.keys_.begin(), more.keys_.end());
  return *this;
}

}  // namespace kz::test
