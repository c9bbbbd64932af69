// Design files of kz: a JSON object holding a study record's fields under
// their names. Numbers are read from their own text straight to single
// precision, as a value typed at a screen is read, so the study sees the
// same float. Every problem of a file is collected, so that one message can
// list them all.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kz/output.h"

namespace kz {

// The values of a design file that were given (null counts as left out).
struct DesignValues {
  std::map<std::string, float> numbers;
  std::map<std::string, std::string> texts;
  bool has(const std::string& name) const {
    return numbers.count(name) > 0 || texts.count(name) > 0;
  }
};

// One field of a design file.
struct FieldSpec {
  enum class Kind { kNumber, kText };
  std::string name;
  Kind kind = Kind::kNumber;
  std::string unit;     // "m", "A", "Ω·m"; empty for a pure number
  std::string meaning;  // Spanish, as the messages and the help name it
  // False: the field may be left out (or be null) and takes the default the
  // study gives it.
  bool required = true;
  // A number's limits, seeing the fields taken before it: nullopt when it
  // is taken, otherwise the Spanish reason ("debe ser mayor que 0").
  std::function<std::optional<std::string>(float, const DesignValues&)> check;
};

// Whether `text` holds a C0 control, DEL or a C1 control: text that would
// act on a terminal or break a table's lines.
bool has_control_character(const std::string& text);

// "número en m", "número", "texto": the expected type and unit, for messages.
std::string expected_type(const FieldSpec& field);

struct DesignRead {
  bool object = false;                // the file is a JSON object
  std::set<std::string> given;        // known fields present and not null, taken or not
  DesignValues values;                // the fields taken
  std::vector<std::string> problems;  // one Spanish line each
};

// Reads `text` as a design object of `fields`: a file that is not JSON or
// not an object is one problem; otherwise every unknown, repeated, missing,
// mistyped, out-of-range or refused field is one problem each, in the
// order of `fields` (unknown ones last).
DesignRead read_design(const std::string& text, const std::vector<FieldSpec>& fields);

// The problem of a text that is not JSON (with its line and column), or
// that holds a number beyond double range (naming its field), as a message
// line; nullopt when the text is sound JSON.
std::optional<std::string> json_syntax_problem(const std::string& text);

// The help's list of the fields: name, expected type and meaning, and
// whether it may be left out.
std::string fields_help(const std::vector<FieldSpec>& fields);

// Reads the file at `path` (a missing or unreadable file is a Failure with
// exit code 2).
std::string read_text_file(const std::string& path);

// Throws Failure (exit code 2) listing the problems, one per line (the
// first twenty, then how many more), under a sentence naming the file and
// their count; nothing when there are none.
void fail_on_problems(const std::string& path, const std::vector<std::string>& problems);

// A template design file: the given fields in the order given, numbers in
// their shortest form, optional fields without a value as null.
std::string template_text(const std::vector<std::pair<std::string, Json>>& fields);

}  // namespace kz
