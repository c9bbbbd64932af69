// Reading design files: nlohmann-json's event parser hands each number's own
// text, which the screens' number reader takes to single precision; the
// flat object of fields is then checked against the study's field list.
#include "kz/design_file.h"

#include <algorithm>
#include <set>
#include <variant>

#include "data/bounded_file.h"
#include "data/numbers.h"
#include "data/text.h"
#include "kz/cli.h"

namespace kz {

namespace {

// A top-level value of the object as the parser met it.
struct Value {
  enum class Kind { kNull, kBool, kNumber, kBadNumber, kText, kComposite } kind = Kind::kNull;
  float number = 0;
  std::string text;  // kText: the text; kBadNumber: the number as written
};

// Collects the members of a top-level object; anything nested is one
// composite value of its member.
class FlatObject : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<std::pair<std::string, Value>> members;
  bool top_is_object = false;
  std::optional<std::size_t> error_at;  // byte offset of a syntax error
  std::string error_token;

  bool null() override { return put({}); }
  bool boolean(bool) override { return put({Value::Kind::kBool, 0, {}}); }
  bool number_integer(number_integer_t v) override { return exact(std::to_string(v)); }
  bool number_unsigned(number_unsigned_t v) override { return exact(std::to_string(v)); }
  bool number_float(number_float_t, const string_t& s) override { return exact(s); }
  bool string(string_t& s) override { return put({Value::Kind::kText, 0, s}); }
  bool binary(binary_t&) override { return put({Value::Kind::kComposite, 0, {}}); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) top_is_object = true;
    put({Value::Kind::kComposite, 0, {}});  // a member's value: an object
    ++depth_;
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ == 1) key_ = k;
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    put({Value::Kind::kComposite, 0, {}});  // a member's value: an array
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::json::exception& ex) override {
    error_at = position;
    error_token = last_token;
    // 406: a number beyond double range ("1e309"), which is valid JSON.
    number_overflow = ex.id == 406;
    if (depth_ == 1) error_key = key_;
    return false;
  }
  bool number_overflow = false;
  std::string error_key;  // the member whose value was met last

 private:
  int depth_ = 0;
  std::string key_;

  // A number as the screens read a typed one; one beyond single precision
  // is kept as written for the message.
  bool exact(const std::string& s) {
    if (const auto v = data::parse_number(s)) return put({Value::Kind::kNumber, *v, {}});
    return put({Value::Kind::kBadNumber, 0, s});
  }
  bool put(Value v) {
    if (depth_ == 1) members.emplace_back(key_, std::move(v));
    return true;
  }
};

// A name or a value of the file, quoted as a message echoes it: escaped
// and cut, so that no escape sequence or megabyte-long key reaches the
// terminal.
std::string quoted(const std::string& name) { return "\"" + data::shown_text(name, 60) + "\""; }

// Line and column (from 1) of the character before byte `offset`.
std::pair<int, int> line_column(const std::string& text, std::size_t offset) {
  int line = 1, col = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 0;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++col;
    }
  }
  return {line, col < 1 ? 1 : col};
}

}  // namespace

// A C0 control, DEL or a C1 control (U+0080 to U+009F, "\xC2\x80" to
// "\xC2\x9F" in UTF-8).
bool has_control_character(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::string expected_type(const FieldSpec& field) {
  if (field.kind == FieldSpec::Kind::kText) return "texto";
  return field.unit.empty() ? "número" : "número en " + field.unit;
}

namespace {

// The problem of a text that is not JSON, or holds a number no double can
// hold, as a message line; nullopt for a sound JSON text.
std::optional<std::string> syntax_problem(const std::string& text, const FlatObject& flat) {
  if (!flat.error_at) return std::nullopt;
  const auto [line, col] = line_column(text, *flat.error_at);
  const std::string where = "línea " + std::to_string(line) + ", columna " + std::to_string(col);
  if (flat.number_overflow) {
    // The number's own line and column: where its text starts.
    const std::size_t start =
        *flat.error_at >= flat.error_token.size() ? *flat.error_at - flat.error_token.size() : 0;
    const auto [number_line, number_col] = line_column(text, start + 1);
    const std::string at =
        "línea " + std::to_string(number_line) + ", columna " + std::to_string(number_col);
    return (flat.error_key.empty() ? std::string("un número")
                                   : quoted(data::shown_token(flat.error_key, 40))) +
           " = " + data::shown_token(flat.error_token, 40) + " (" + at +
           "): está fuera del alcance de los números (más de 1.8e308 en valor absoluto)";
  }
  return "no es JSON válido: " + where +
         (flat.error_token.empty() ? "" : ", cerca de «" + flat.error_token + "»");
}

}  // namespace

std::optional<std::string> json_syntax_problem(const std::string& text) {
  FlatObject flat;
  nlohmann::json::sax_parse(text, &flat);
  return syntax_problem(text, flat);
}

DesignRead read_design(const std::string& text, const std::vector<FieldSpec>& fields) {
  DesignRead out;
  FlatObject flat;
  nlohmann::json::sax_parse(text, &flat);
  if (auto problem = syntax_problem(text, flat)) {
    out.problems.push_back(*problem);
    return out;
  }
  if (!flat.top_is_object) {
    out.problems.push_back("no es un objeto JSON { \"NOMBRE\": valor, ... }");
    return out;
  }

  out.object = true;
  std::map<std::string, const Value*> given;
  std::set<std::string> known;
  for (const FieldSpec& f : fields) known.insert(f.name);
  std::vector<std::string> unknown;
  for (const auto& [name, value] : flat.members) {
    if (!known.count(name)) {
      unknown.push_back("campo desconocido " + quoted(name));
      continue;
    }
    if (given.count(name)) {
      out.problems.push_back(quoted(name) + " aparece más de una vez");
      continue;
    }
    given[name] = &value;
  }

  for (const FieldSpec& f : fields) {
    const std::string what =
        " (" + expected_type(f) + (f.meaning.empty() ? "" : ": " + f.meaning) + ")";
    const auto it = given.find(f.name);
    if (it == given.end() || it->second->kind == Value::Kind::kNull) {
      if (f.required) out.problems.push_back("falta " + quoted(f.name) + what);
      continue;
    }
    const Value& v = *it->second;
    out.given.insert(f.name);
    if (f.kind == FieldSpec::Kind::kText) {
      if (v.kind == Value::Kind::kText && has_control_character(v.text)) {
        // The text is written as it stands in the text output, where a
        // control character would act on the terminal (clear it, move the
        // cursor) or break the table's lines; the screens take only
        // printable characters.
        out.problems.push_back(quoted(f.name) +
                               " tiene caracteres de control (solo texto imprimible)" + what);
      } else if (v.kind == Value::Kind::kText) {
        out.values.texts[f.name] = v.text;
      } else {
        out.problems.push_back(quoted(f.name) + " debe ser un texto entre comillas" + what);
      }
      continue;
    }
    if (v.kind == Value::Kind::kBadNumber) {
      out.problems.push_back(quoted(f.name) + ": " + v.text + " no cabe en precisión sencilla" +
                             what);
      continue;
    }
    if (v.kind != Value::Kind::kNumber) {
      out.problems.push_back(quoted(f.name) + " debe ser un número, no " +
                             (v.kind == Value::Kind::kText        ? "un texto"
                              : v.kind == Value::Kind::kComposite ? "una lista o un objeto"
                                                                  : "un valor lógico") +
                             what);
      continue;
    }
    if (f.check) {
      if (auto reason = f.check(v.number, out.values)) {
        out.problems.push_back(quoted(f.name) + " = " + data::plain_number_bare(v.number) + ": " +
                               *reason + what);
        continue;
      }
    }
    out.values.numbers[f.name] = v.number;
  }
  out.problems.insert(out.problems.end(), unknown.begin(), unknown.end());
  return out;
}

std::string fields_help(const std::vector<FieldSpec>& fields) {
  std::size_t width = 0;
  for (const FieldSpec& f : fields) width = std::max(width, f.name.size());
  std::string out = "Campos del archivo de diseño (* puede omitirse o ser null):\n";
  for (const FieldSpec& f : fields) {
    out += "  " + f.name + (f.required ? " " : "*") + std::string(width - f.name.size() + 1, ' ') +
           expected_type(f) + (f.meaning.empty() ? "" : ": " + f.meaning) + "\n";
  }
  return out;
}

std::string read_text_file(const std::string& path) {
  try {
    return data::read_whole_file(path, data::kMaxDesignFileBytes);
  } catch (const data::ReadFailure& failure) {
    throw Failure(kExitBadInput, "no se puede leer el archivo de diseño \"" +
                                     data::shown_token(path, 100) +
                                     "\": " + data::sentence_reason(failure));
  }
}

void fail_on_problems(const std::string& path, const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  // Decided: a file with thousands of problems (a file of unknown fields)
  // lists the first kMaxProblemsShown and counts the rest, so that the
  // message stays readable on a terminal.
  constexpr std::size_t kMaxProblemsShown = 20;
  std::string message = "el archivo de diseño " + quoted_name(path) + " no sirve (" +
                        data::grouped_thousands(problems.size()) +
                        (problems.size() == 1 ? " error):" : " errores):");
  const std::size_t shown = std::min(problems.size(), kMaxProblemsShown);
  for (std::size_t i = 0; i < shown; ++i) message += "\n  - " + problems[i];
  if (shown < problems.size())
    message += "\n  - y " + data::grouped_thousands(problems.size() - shown) + " más";
  throw Failure(kExitBadInput, message);
}

std::string template_text(const std::vector<std::pair<std::string, Json>>& fields) {
  Json obj = Json::object();
  for (const auto& [name, value] : fields) obj[name] = value;
  return json_text(obj, 2) + "\n";
}

}  // namespace kz
