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

// `utf8` in at most `max_chars` characters: whole when it fits, otherwise
// its start and its end with "…" between them, the end (a path's file
// name) given the larger half.
std::string shorten_middle(std::string_view utf8, std::size_t max_chars);

}  // namespace data
