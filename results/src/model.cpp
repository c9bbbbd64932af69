// The result model's own helpers: the text forms of cells, the row source
// over rows already made, and the model's part list.
#include "results/model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "data/numbers.h"

namespace results {

// A pair counts as defined only when both of its numbers are finite. Integers, texts and booleans
// have no undefined value of their own, so 0, false and an empty text are defined.
bool Cell::defined() const {
  struct Visit {
    bool operator()(std::monostate) const { return false; }
    bool operator()(float v) const { return std::isfinite(v); }
    bool operator()(double v) const { return std::isfinite(v); }
    bool operator()(const Pair& p) const {
      return std::isfinite(p.first) && std::isfinite(p.second);
    }
    bool operator()(long long) const { return true; }
    bool operator()(const std::string&) const { return true; }
    bool operator()(bool) const { return true; }
  };
  return std::visit(Visit{}, value);
}

namespace {

// data::format_field's text without its leading blanks, appended in place
// (a table of contributions has thousands of them): the value's digits to
// the field's decimals, the sign only when they are not all zero, the "0"
// before the point dropped only when the field has no room for it, and
// what still does not fit after "%". Not finite: the field's own text.
void append_field(std::string& out, float value, const TextForm& form) {
  // The min guards a field that is all blanks: find_first_not_of then gives npos, and append
  // throws for a start past the end. With s.size() as the start it appends nothing.
  if (!std::isfinite(value)) {
    const std::string s = data::format_field(value, form.places, form.decimals);
    out.append(s, std::min(s.size(), s.find_first_not_of(' ')));
    return;
  }
  // The cap keeps the slow path inside its buffer: the largest float has 39 digits, and with the
  // point and 300 decimals that makes 340 of the 400 characters.
  const int frac = std::min(std::max(form.decimals, 0), 300);
  // The point counts in the width: 4 places and 5 decimals give 10. Negative decimals mean a field
  // without a point, whose width is the places alone.
  const std::size_t width =
      static_cast<std::size_t>(form.places + (form.decimals < 0 ? 0 : 1 + form.decimals));
  std::uint64_t scaled = 0;
  // 10^19 is the largest power of ten that fits in 64 bits, hence the limit on `frac`. When
  // scaled_decimal returns false, the to_chars path further down writes the number.
  if (frac <= 19 && data::scaled_decimal(std::fabs(value), frac, scaled)) {
    // The whole number's digits with the point before the last `frac`.
    std::uint64_t ten = 1;
    for (int i = 0; i < frac; ++i) ten *= 10;
    // With `scaled` 4516 and `frac` 2, `ten` is 100, the whole part 45 and the decimals 16.
    const std::uint64_t int_part = scaled / ten;
    std::uint64_t frac_part = scaled % ten;
    const bool minus = value < 0 && scaled != 0;
    // At most 41 characters are used: a sign, 20 digits of a 64-bit number, the point and 19
    // decimals.
    char text[48];
    std::size_t n = 0;
    if (minus) text[n++] = '-';
    const std::size_t int_at = n;
    n = static_cast<std::size_t>(std::to_chars(text + n, text + sizeof text, int_part).ptr - text);
    if (form.decimals >= 0) {
      text[n++] = '.';
      // Filled from the right so that leading zeros stay: a `frac_part` of 5 with three decimals
      // is written "005".
      for (int i = frac - 1; i >= 0; --i) {
        text[n + static_cast<std::size_t>(i)] = static_cast<char>('0' + frac_part % 10);
        frac_part /= 10;
      }
      n += static_cast<std::size_t>(frac);
    }
    // With 1 place and 2 decimals the width is 4: "0.25" fits as it is, "-0.25" becomes "-.25",
    // and "-10.25" becomes "%-10.25".
    if (n <= width) {
      out.append(text, n);
    } else if (int_part == 0 && form.decimals > 0 && n - 1 <= width) {
      out.append(text, int_at);  // the "0" before the point has no room
      out.append(text + int_at + 1, n - int_at - 1);
    } else {
      out += '%';
      out.append(text, n);
    }
    return;
  }
  char digits[400];
  const auto res =
      std::to_chars(digits, digits + sizeof digits, std::fabs(static_cast<double>(value)),
                    std::chars_format::fixed, frac);
  const std::string_view s(digits, static_cast<std::size_t>(res.ptr - digits));
  const std::size_t point = s.find('.');
  const std::string_view ip = s.substr(0, point);
  // The value is judged by its rounded digits, not by itself, so -0.001 at two decimals counts as
  // zero and loses its sign.
  const bool zero = ip == "0" && (point == std::string_view::npos ||
                                  s.find_first_not_of('0', point + 1) == std::string_view::npos);
  const bool minus = value < 0 && !zero;
  // `out` may already hold earlier cells of the row, so the width test and the edits below count
  // from here.
  const std::size_t start = out.size();
  if (minus) out += '-';
  out += ip;
  // to_chars writes no point for zero decimals, but the field keeps one: 12 becomes "12.", as on
  // the path above.
  if (form.decimals >= 0) {
    out += '.';
    if (point != std::string_view::npos) out += s.substr(point + 1);
  }
  const std::size_t size = out.size() - start;
  if (size <= width) return;
  if (ip == "0" && form.decimals > 0 && size - 1 <= width) {
    out.erase(start + (minus ? 1 : 0), 1);
    return;
  }
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '%');
}

template <typename T>
void append_number(std::string& out, T value, const TextForm& form) {
  if (!std::isfinite(value)) {
    out += form.undefined;
    return;
  }
  switch (form.style) {
    case TextForm::Style::kPlain:
      // The plain and field forms work in single precision, so a double is narrowed to float here;
      // the significant and fixed forms keep it whole.
      data::append_plain_number_bare(out, static_cast<float>(value));
      return;
    case TextForm::Style::kSignificant: {
      double v = static_cast<double>(value);
      if (v == 0) v = 0;  // no "-0"
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.7g", v);
      out += buf;
      return;
    }
    case TextForm::Style::kField: append_field(out, static_cast<float>(value), form); return;
    case TextForm::Style::kFixed: {
      // Anything under half of the last decimal is set to plain zero before printing, or printf
      // would keep the sign: -0.004 at two decimals would come out as "-0.00".
      if (std::fabs(static_cast<double>(value)) < 0.5 * std::pow(10.0, -form.decimals)) value = 0;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", form.decimals, static_cast<double>(value));
      out += buf;
      return;
    }
  }
}

}  // namespace

void append_number_text(std::string& out, double value, const TextForm& form) {
  append_number(out, value, form);
}
void append_number_text(std::string& out, float value, const TextForm& form) {
  append_number(out, value, form);
}

std::string number_text(double value, const TextForm& form) {
  std::string out;
  append_number(out, value, form);
  return out;
}
std::string number_text(float value, const TextForm& form) {
  std::string out;
  append_number(out, value, form);
  return out;
}

// The cell's own text is tested first, so it also replaces an undefined value, and it ignores
// `part`: both columns of a complex value would show it.
void append_cell_text(std::string& out, const Cell& cell, const TextForm& form, int part) {
  if (!cell.text.empty()) {
    out += cell.text;
    return;
  }
  struct Visit {
    std::string& out;
    const TextForm& form;
    int part;
    void operator()(std::monostate) const { out += form.undefined; }
    void operator()(long long v) const {
      char buf[24];
      out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    void operator()(float v) const { append_number(out, v, form); }
    void operator()(double v) const { append_number(out, v, form); }
    // Each half is tested for itself, so a pair with one number not finite still shows the other
    // beside form.undefined, although Cell::defined() is false for the whole. With one fixed
    // decimal, {1.5, 30} gives "1.5, 30.0".
    void operator()(const Pair& p) const {
      if (part == 1) return append_number(out, p.first, form);
      if (part == 2) return append_number(out, p.second, form);
      append_number(out, p.first, form);
      out += ", ";
      append_number(out, p.second, form);
    }
    void operator()(const std::string& v) const { out += v; }
    void operator()(bool v) const { out += v ? "true" : "false"; }
  };
  std::visit(Visit{out, form, part}, cell.value);
}

std::string cell_text(const Cell& cell, const TextForm& form, int part) {
  std::string out;
  append_cell_text(out, cell, form, part);
  return out;
}

RowSource rows_of(std::vector<Row> rows) {
  return rows_of(std::make_shared<const std::vector<Row>>(std::move(rows)));
}

// The position lives in the returned function. A copy of the source shares the rows but goes on
// from the same place by itself.
RowSource rows_of(std::shared_ptr<const std::vector<Row>> rows) {
  std::size_t next = 0;
  return [held = std::move(rows), next](Row& row) mutable {
    if (next >= held->size()) return false;
    row = (*held)[next++];
    return true;
  };
}

// Each call starts a new source at the first row, which is what lets a writer pull the table more
// than once.
std::function<RowSource()> held_rows(std::shared_ptr<const std::vector<Row>> rows) {
  return [held = std::move(rows)] { return rows_of(held); };
}

std::function<RowSource()> held_rows(std::vector<Row> rows) {
  return held_rows(std::make_shared<const std::vector<Row>>(std::move(rows)));
}

// An index past the last group gives a source that ends at once; the nested tables use that for a
// parent without rows.
RowSource rows_of(std::shared_ptr<const RowGroups> groups, std::size_t group) {
  std::size_t next = 0;
  return [held = std::move(groups), group, next](Row& row) mutable {
    if (group >= held->size() || next >= (*held)[group].second.size()) return false;
    row = (*held)[group].second[next++];
    return true;
  };
}

void nest_rows(Table& table, std::vector<std::pair<long long, std::vector<Row>>> groups) {
  nest_rows(table, std::make_shared<const RowGroups>(std::move(groups)));
}

void nest_rows(Table& table, std::shared_ptr<const RowGroups> held) {
  table.rows = [held] {
    std::size_t group = 0, next = 0;
    return RowSource([held, group, next](Row& row) mutable {
      // A loop rather than a single step, because groups may be empty: with sizes 2, 0 and 3, the
      // third pull goes from group 0 straight to group 2.
      while (group < held->size() && next >= (*held)[group].second.size()) {
        ++group;
        next = 0;
      }
      if (group >= held->size()) return false;
      row = (*held)[group].second[next++];
      return true;
    });
  };
  table.rows_in = [held](const Row& parent) {
    // Only a first cell holding a long long can match; a float or a text there finds no group,
    // even with the same number.
    const long long* key = parent.empty() ? nullptr : std::get_if<long long>(&parent.front().value);
    // The group is pulled where it is held: the parent's rows are many
    // and each one's group is not copied.
    std::size_t group = held->size();
    // The first group with the key wins, so a second one with the same key is reached through
    // `rows` alone. The search is linear and runs once for each parent row pulled.
    for (std::size_t g = 0; g < held->size(); ++g) {
      if (key && (*held)[g].first == *key) {
        group = g;
        break;
      }
    }
    return rows_of(held, group);
  };
}

RowSource rows_of(std::shared_ptr<const GeneratedGroups> groups, std::size_t group) {
  // The count is read before `groups` is moved into the function below; afterwards the pointer
  // would be empty.
  const std::size_t count = group < groups->groups.size() ? groups->groups[group].second : 0;
  std::size_t next = 0;
  return [held = std::move(groups), group, count, next](Row& row) mutable {
    if (next >= count) return false;
    // `row` still holds whatever the caller handed back, usually the previous row, so `make` has
    // to set every cell.
    held->make(group, next++, row);
    return true;
  };
}

void nest_rows(Table& table, std::shared_ptr<const GeneratedGroups> held) {
  table.rows = [held] {
    std::size_t group = 0, next = 0;
    return RowSource([held, group, next](Row& row) mutable {
      while (group < held->groups.size() && next >= held->groups[group].second) {
        ++group;
        next = 0;
      }
      if (group >= held->groups.size()) return false;
      held->make(group, next++, row);
      return true;
    });
  };
  // As with the rows already made: no match leaves `group` one past the end, and rows_of then
  // takes a count of 0.
  table.rows_in = [held](const Row& parent) {
    const long long* key = parent.empty() ? nullptr : std::get_if<long long>(&parent.front().value);
    std::size_t group = held->groups.size();
    for (std::size_t g = 0; g < held->groups.size(); ++g) {
      if (key && held->groups[g].first == *key) {
        group = g;
        break;
      }
    }
    return rows_of(held, group);
  };
}

std::function<RowSource()> generated_rows(std::size_t count,
                                          std::function<void(std::size_t i, Row& row)> make) {
  // Shared so that all sources of the table use one `make` and its captures instead of copying
  // them. It runs again on each new pull, so the same `i` must give the same row whenever a table
  // is pulled twice.
  auto held = std::make_shared<const std::function<void(std::size_t, Row&)>>(std::move(make));
  return [held, count] {
    std::size_t next = 0;
    return RowSource([held, count, next](Row& row) mutable {
      if (next >= count) return false;
      (*held)(next++, row);
      return true;
    });
  };
}

// A deque does not move its elements when it grows at the end, so views returned earlier stay
// good; in a vector, short strings would move and their views dangle. The views last as long as
// some copy of the model holds `kept`.
std::string_view Model::keep(std::string text) { return kept->emplace_back(std::move(text)); }

// The reference points into `parts`, so adding another part may invalidate it: finish with one
// body before adding the next. The part's section stays kAuto unless set afterwards.
Values& Model::add_values(Values v, Faces faces, std::string lead) {
  parts.push_back({std::move(v), faces, std::move(lead)});
  return std::get<Values>(parts.back().body);
}

Table& Model::add_table(Table t, Faces faces, std::string lead) {
  parts.push_back({std::move(t), faces, std::move(lead)});
  return std::get<Table>(parts.back().body);
}

Note& Model::add_note(Note n, Faces faces, std::string lead) {
  parts.push_back({std::move(n), faces, std::move(lead)});
  return std::get<Note>(parts.back().body);
}

// With duplicate names the first in part order is returned. The pointer, too, is good only until
// `parts` changes.
const Table* Model::table(std::string_view name) const {
  for (const Part& p : parts) {
    if (const auto* t = std::get_if<Table>(&p.body); t && t->name == name) return t;
  }
  return nullptr;
}

}  // namespace results
