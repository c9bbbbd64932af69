// Texts that come from outside (a token of a data file, a file name) made
// fit for a report or a message line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace data {

// A token or a name as a report shows it: bytes outside printable ASCII as
// \xNN (so no escape sequence or NUL reaches the terminal), cut after
// `max_chars` characters with "…".
std::string shown_token(std::string_view raw, std::size_t max_chars = 20);

// Any text from outside (a field name, a value, a file name) as a message
// or a report echoes it: printable UTF-8 kept, every other byte (controls,
// DEL, the C1 controls, bytes that are not UTF-8) as \xNN, so no escape
// sequence reaches the terminal, and cut after `max_chars` characters with
// "…".
std::string shown_text(std::string_view raw, std::size_t max_chars = 60);

// A count with its thousands apart by a space, as Spanish writes them:
// "1 234 567".
std::string grouped_thousands(std::size_t n);

// `utf8` in at most `max_chars` characters: whole when it fits, otherwise
// its start and its end with "…" between them, the end (a path's file
// name) given the larger half.
std::string shorten_middle(std::string_view utf8, std::size_t max_chars);

}  // namespace data
