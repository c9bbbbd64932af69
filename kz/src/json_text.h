// The pieces of kz's JSON text, shared by the document-tree layout
// (json_text) and the model's direct writer (model_json.cpp): numbers from
// their own std::to_chars digits, strings as nlohmann escapes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kz/output.h"

namespace kz::detail {

// The room a number's JSON text takes at most.
inline constexpr std::size_t kJsonNumberRoom = 32;

// A double's shortest digits laid out as nlohmann's dump lays out its own:
// plain from 1e-5 up to 1e15 with at least one decimal ("100000.0",
// "0.0001"), otherwise d.ddde+XX with two exponent digits at least
// ("1e-07"); "-0.0" for minus zero; null for a value that is not a number.
// Written at `at`, which has kJsonNumberRoom bytes; returns the text's end.
char* put_json_double(char* at, double value);
void append_json_double(std::string& out, double value);

// A float as json_number(value) comes out of json_text: the float's
// shortest digits in the layout of put_json_double (the double read back
// from them has those same shortest digits: checked over every finite
// float); null for a value that is not a number.
char* put_json_float(char* at, float value);
void append_json_float(std::string& out, float value);

// A JSON string: printable ASCII as it is, anything else escaped as
// nlohmann escapes it, bytes that are not UTF-8 as U+FFFD.
void append_json_string(std::string& out, std::string_view text);

// `value` laid out at `depth` levels (indent < 0: on one line).
void append_json(std::string& out, const Json& value, int indent, int depth);

}  // namespace kz::detail
