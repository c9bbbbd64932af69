// The readers of network inputs. The suite's data files go through the data
// library's reader (the same numbers and messages as the programs), without
// the programs' size limit; the CSV element list and the case files have
// readers of their own. Every refusal names the file and the line.
#include "network/readers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "data/bounded_file.h"
#include "data/data_file.h"
#include "data/failure.h"
#include "data/numbers.h"
#include "data/text.h"

namespace network {

namespace {

// Throws InputError and never returns, which is why callers can go on to use a value right after
// the check that guards it, without an else branch.
[[noreturn]] void refuse(const std::string& file, int line, const std::string& what) {
  throw InputError{"Archivo de datos \"" + data::shown_token(file, 100) + "\", línea " +
                   std::to_string(line) + ": " + what + "."};
}

std::string shown(std::string_view token) { return "\"" + data::shown_token(token, 30) + "\""; }

// The result is a view into the caller's text, so it lives no longer than that text. "\r" counts
// as blank, so files with CRLF line ends read the same as those with LF.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A finite number in the C locale's form; a leading "+" is allowed.
std::optional<double> parse_double(std::string_view s) {
  // std::from_chars takes a leading "-" but not a "+", hence the removal; a lone "+" leaves
  // nothing and gives nullopt.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must use up the whole token: "1.5x" stops at "x" and is rejected, and so is a value
  // out of range for double, such as 1e999.
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// A whole number that fits a bus number.
std::optional<int> whole_number(double v) {
  // The limit 2e9 lies below the largest 32-bit int, 2147483647, so the cast below cannot
  // overflow. 12.0 gives 12; 12.5, NaN and infinity give nullopt.
  if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 2e9) return std::nullopt;
  return static_cast<int>(v);
}

// --------------------------------------------------------- suite data files

// A count or bus number of a suite file: a whole number from `low` to `high`.
int read_whole(data::DataReader& r, int low, int high, const char* what) {
  const float v = r.read();
  const auto w = whole_number(v);
  // A value that is not whole leaves w empty, so it gets the same message as one outside the
  // range.
  if (!w || *w < low || *w > high) {
    r.refuse(std::string("se esperaba ") + what + " (un número entero de " + std::to_string(low) +
             " a " + std::to_string(high) + "), se leyó " + data::plain_number_bare(v));
  }
  return *w;
}

// One network of a suite file: its counts, then its elements, with every
// bus number from 0 to its bus count.
void read_suite_network(data::DataReader& r, Network& net, bool zero, int& bus_count_out,
                        int buses_given = 0) {
  constexpr int kMaxCount = 100'000'000;
  const int bus_count = read_whole(r, 0, kMaxCount, "la cantidad de buses");
  const int element_count = read_whole(r, 0, kMaxCount, "la cantidad de elementos");
  // What a file claims is bounded by what it holds: n elements touch at
  // most 2n buses, so more buses than 2n + 1 leave some without any
  // element (an island the study refuses anyway), and 12 bytes claiming
  // 10^8 buses must not make the study allocate for them. The zero
  // sequence may keep the positive network's count with fewer elements.
  const long long touched = 2LL * element_count + 1;
  if (bus_count > touched && bus_count > buses_given) {
    r.refuse("la cantidad de buses (" + std::to_string(bus_count) + ") pasa de lo que " +
             std::to_string(element_count) +
             (element_count == 1 ? " elemento puede" : " elementos pueden") + " unir (" +
             std::to_string(touched) + "): los demás buses quedarían aislados");
  }
  bus_count_out = bus_count;
  for (int e = 0; e < element_count; ++e) {
    Element el;
    el.index = static_cast<int>(net.elements.size()) + 1;
    el.from = read_whole(r, 0, bus_count, "el bus de origen del elemento");
    el.line = r.line();
    el.to = read_whole(r, 0, bus_count, "el bus de destino del elemento");
    const double res = r.read();
    const double rea = r.read();
    el.has_positive = !zero;
    el.has_zero = zero;
    (zero ? el.z0 : el.z1) = Complex{res, rea};
    net.elements.push_back(el);
  }
}

// Bus numbers 1..n are the internal indices 0..n-1; 0 is the reference.
void number_buses(Network& net, int bus_count) {
  // add_bus hands out indices in the order of the calls, so in a network still without buses bus b
  // gets b - 1. That is the same shift the loop below applies to the element ends: bus 3 becomes
  // index 2, and 0 becomes -1, which has to be the index of the reference.
  for (int b = 1; b <= bus_count; ++b) net.add_bus(b);
  for (Element& e : net.elements) {
    e.from -= 1;
    e.to -= 1;
  }
}

// ------------------------------------------------------------- case files

// The tables of a case file as rows of numbers, each with its first line.
struct Table {
  // Tells a table that was found but has no rows, such as "mpc.gen = [];", from one that the file
  // lacks.
  bool present = false;
  int line = 0;
  std::vector<double> values;
  std::vector<std::size_t> row_start;  // one past the end is values.size()
  std::vector<int> row_line;
  std::size_t rows() const { return row_start.size(); }
  // A row ends where the next one starts, and the last one where the values end. With 5 values and
  // row_start {0, 3}, row 0 has 3 columns and row 1 has 2. Rows may differ in length, so
  // check_columns has to look at each.
  std::size_t columns(std::size_t r) const {
    return (r + 1 < row_start.size() ? row_start[r + 1] : values.size()) - row_start[r];
  }
  // Both indices count from 0 and neither is checked; check_columns must have passed for the table
  // before a column is read.
  double at(std::size_t r, std::size_t c) const { return values[row_start[r] + c]; }
};

// What scan_case gathers from the text before any meaning is checked. version_line stays 0 when
// the file has no version field, and base_mva holds a value only if it was positive, since
// scan_case refuses the others.
struct CaseText {
  std::string version;
  int version_line = 0;
  std::optional<double> base_mva;
  int base_line = 0;
  Table bus, gen, branch;
};

// Removes a "%" comment that does not stand inside a quoted text.
std::string_view strip_comment(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A doubled quote inside a text flips the state twice and so leaves it unchanged. In 'a 50% b'
    // % note, the first "%" is kept and the cut falls at the second.
    if (line[i] == '\'') quoted = !quoted;
    if (line[i] == '%' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Goes through the text line by line in one of three states: inside a cell array being skipped,
// outside any matrix looking for an "mpc." field, or inside a matrix collecting numbers. Lines
// outside a matrix that do not start with "mpc.", such as the function header, are passed over.
CaseText scan_case(const std::string& file, std::string_view text) {
  CaseText c;
  Table* table = nullptr;  // the matrix being read
  Table ignored;           // a matrix the study does not use (gencost, ...)
  bool skipping_cell = false;
  bool row_open = false;
  int line_no = 0;
  std::size_t pos = 0;
  auto end_row = [&] {
    if (row_open) row_open = false;
  };
  // The test is <= so that a last line without a line end is read too; the breaks on eol ==
  // text.size() are what end the loop. A text that ends in a line end gives one more, empty line.
  while (pos <= text.size()) {
    const std::size_t eol = std::min(text.find('\n', pos), text.size());
    std::string_view line = strip_comment(text.substr(pos, eol - pos));
    ++line_no;
    pos = eol + 1;
    // Cell arrays hold texts that the number scanner would refuse, so their lines are dropped up
    // to the one that has the closing brace.
    if (skipping_cell) {
      if (line.find('}') != std::string_view::npos) skipping_cell = false;
      if (eol == text.size()) break;
      continue;
    }
    if (!table) {
      const std::string_view t = trim(line);
      // rfind with position 0 can match only at the start, so this is a prefix test.
      if (t.rfind("mpc.", 0) == 0) {
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos)
          refuse(file, line_no, "se esperaba \"=\" tras el nombre del campo");
        const std::string_view name = trim(t.substr(4, eq - 4));
        std::string_view value = trim(t.substr(eq + 1));
        // For "mpc.bus = [1 2;" this also removes the ";" that ends the row. Nothing is lost,
        // because the line end closes the row as well.
        if (!value.empty() && value.back() == ';') value = trim(value.substr(0, value.size() - 1));
        if (name == "version") {
          c.version = std::string(value);
          c.version.erase(std::remove(c.version.begin(), c.version.end(), '\''), c.version.end());
          c.version_line = line_no;
        } else if (name == "baseMVA") {
          c.base_mva = parse_double(value);
          c.base_line = line_no;
          // Written as !(x > 0) so that NaN is refused along with zero and negative values.
          if (!c.base_mva || !(*c.base_mva > 0)) {
            refuse(
                file, line_no,
                "se esperaba mpc.baseMVA, la potencia base en MVA (un número positivo), se leyó " +
                    shown(value));
          }
        } else if (!value.empty() && value.front() == '[') {
          Table* target = name == "bus"      ? &c.bus
                          : name == "gen"    ? &c.gen
                          : name == "branch" ? &c.branch
                                             : nullptr;
          // Emptied for each new matrix, so the rows of unused tables do not pile up. Their
          // contents still pass through the number scanner, so a bad token in one of them is
          // refused too.
          ignored = Table{};
          table = target ? target : &ignored;
          table->present = true;
          table->line = line_no;
          // The rest of the line after "[" is scanned as matrix content below, so a table may
          // start, or even open and close, on the line of its name.
          line = value.substr(1);
          row_open = false;
        } else if (!value.empty() && value.front() == '{') {
          // A cell array that closes on its own line must not start the skipping, or the fields
          // after it would be lost up to the next brace.
          if (value.find('}') == std::string_view::npos) skipping_cell = true;
        }
      }
      if (!table) {
        if (eol == text.size()) break;
        continue;
      }
    }
    // Inside a matrix: numbers separated by blanks or commas, rows ended by
    // ";" or the line end, the matrix by "]".
    std::size_t i = 0;
    while (i < line.size()) {
      const char ch = line[i];
      if (ch == ' ' || ch == '\t' || ch == ',' || ch == '\r') {
        ++i;
      } else if (ch == ';') {
        end_row();
        ++i;
      } else if (ch == ']') {
        end_row();
        // Back to looking for fields; whatever follows "]" on this line is not read.
        table = nullptr;
        break;
      } else if (ch == '.' && line.substr(i, 3) == "...") {
        break;  // continuation: the row goes on on the next line
      } else {
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ',' &&
               line[j] != ';' && line[j] != ']' && line[j] != '\r') {
          ++j;
        }
        const std::string_view token = line.substr(i, j - i);
        double v = 0;
        // Infinity is accepted in any column here, because limits that the study does not use may
        // be unlimited. case_value refuses it in the columns that are read.
        if (token == "Inf" || token == "inf") {
          v = std::numeric_limits<double>::infinity();
        } else if (token == "-Inf" || token == "-inf") {
          v = -std::numeric_limits<double>::infinity();
        } else if (auto d = parse_double(token)) {
          v = *d;
        } else {
          refuse(file, line_no, "se esperaba un número en la tabla, se leyó " + shown(token));
        }
        // A row starts at its first number, not at a separator, so blank lines and a ";" at a line
        // end make no empty rows. A row continued over several lines keeps the line of its first
        // number for messages.
        if (!row_open) {
          table->row_start.push_back(table->values.size());
          table->row_line.push_back(line_no);
          row_open = true;
        }
        table->values.push_back(v);
        i = j;
      }
    }
    // The line end closes a row unless the line ends in "...". After a ";" the row is already
    // closed and this does nothing.
    if (table && !(line.size() >= 3 && trim(line).ends_with("..."))) end_row();
    if (eol == text.size()) break;
  }
  // A table still open here means that the text ran out before its "]"; the message also gives the
  // line where the table began, which may be far above.
  if (table)
    refuse(file, line_no,
           "la tabla que empieza en la línea " + std::to_string(table->line) +
               " no se cierra con \"]\"");
  return c;
}

// A finite value of a case table at (row, column), 1-based column as the
// format's documentation counts them.
double case_value(const std::string& file, const Table& t, const char* table, std::size_t row,
                  std::size_t col, const char* what) {
  const double v = t.at(row, col - 1);
  if (!std::isfinite(v)) {
    refuse(file, t.row_line[row],
           std::string("se esperaba un número finito en la columna ") + std::to_string(col) +
               " de mpc." + table + " (" + what + ")");
  }
  return v;
}

// Tests every row, not just the first, because Table allows rows of different lengths. It has to
// run before case_value, which reads a column without checking that the row has it.
void check_columns(const std::string& file, const Table& t, const char* table, std::size_t need,
                   const char* columns) {
  for (std::size_t r = 0; r < t.rows(); ++r) {
    if (t.columns(r) < need) {
      refuse(file, t.row_line[r],
             std::string("se esperaban al menos ") + std::to_string(need) +
                 " columnas en la fila de mpc." + table + " (" + columns + "), hay " +
                 std::to_string(t.columns(r)));
    }
  }
}

}  // namespace

std::string read_text_file(const std::string& display_name, const std::string& path) {
  try {
    return data::read_whole_file(path, data::kMaxNetworkFileBytes);
  } catch (const data::ReadFailure& failure) {
    throw InputError{"No se puede leer el archivo \"" + data::shown_token(display_name, 100) +
                     "\": " + data::reason_of(failure) + "."};
  }
}

Network parse_three_phase_file(const std::string& display_name, std::string text) {
  Network net;
  net.name = display_name;
  try {
    data::DataReader r = data::DataReader::from_text(display_name, std::move(text));
    int bus_count = 0;
    read_suite_network(r, net, false, bus_count);
    r.expect_end();
    number_buses(net, bus_count);
  } catch (const data::Fatal& f) {
    throw InputError{f.message, f};
  }
  return net;
}

namespace {

// Decided: a sequence file lists the positive- and the zero-sequence
// elements apart, but they are the same lines and transformers of the
// network. Each zero-sequence element joins the first positive-sequence
// element with the same two ends (in file order) that has no zero sequence
// yet, so that its phase currents combine all three sequences; a
// zero-sequence element with no such twin stays an element of its own.
// An element's index counts through the whole file: a joined pair keeps the
// positive-sequence element's, a zero-sequence element alone has its own
// (the positive elements' count plus its place among the zero ones).
void pair_sequence_elements(Network& net, std::size_t positive_elements) {
  // Starts with the positive-sequence elements, so they keep their order and come before any
  // zero-sequence element left alone. For positive 1-2, 1-2, 2-3 and zero 1-2, 1-2, 1-3, the first
  // two zero elements join the two parallel lines one each, and 1-3 is appended as a fourth
  // element.
  std::vector<Element> merged(
      net.elements.begin(), net.elements.begin() + static_cast<std::ptrdiff_t>(positive_elements));
  for (std::size_t z = positive_elements; z < net.elements.size(); ++z) {
    const Element& zero = net.elements[z];
    auto twin = std::find_if(merged.begin(), merged.end(), [&](const Element& e) {
      // Requiring !has_zero is what gives parallel circuits one zero-sequence impedance each
      // instead of overwriting the first. An appended zero-sequence element has no positive
      // sequence, so it never becomes a twin.
      return e.has_positive && !e.has_zero && e.from == zero.from && e.to == zero.to;
    });
    if (twin == merged.end()) {
      merged.push_back(zero);
    } else {
      twin->has_zero = true;
      twin->z0 = zero.z0;
    }
  }
  // Replaced only after the loop, which holds references into net.elements.
  net.elements = std::move(merged);
}

}  // namespace

Network parse_sequence_file(const std::string& display_name, std::string text) {
  Network net;
  net.name = display_name;
  net.has_zero_sequence = true;
  try {
    data::DataReader r = data::DataReader::from_text(display_name, std::move(text));
    int positive = 0;
    int zero = 0;
    read_suite_network(r, net, false, positive);
    const std::size_t positive_elements = net.elements.size();
    read_suite_network(r, net, true, zero, positive);
    r.expect_end();
    pair_sequence_elements(net, positive_elements);
    // Decided: the study's buses are 1 to the larger count; a bus that one
    // network lacks has no path in it and is reported as such.
    number_buses(net, std::max(positive, zero));
  } catch (const data::Fatal& f) {
    throw InputError{f.message, f};
  }
  return net;
}

namespace {

// The separator of a CSV list, from its header row: of ",", ";" and a tab,
// the one that splits it into the most fields (a list saved by a
// spreadsheet in a locale that writes decimal commas uses ";"); a header
// of one field is comma-separated.
char detect_separator(std::string_view header) {
  char best = ',';
  std::size_t most = 0;
  for (const char sep : {',', ';', '\t'}) {
    bool quoted = false;
    std::size_t count = 0;
    for (const char ch : header) {
      if (ch == '"') quoted = !quoted;
      if (ch == sep && !quoted) ++count;
    }
    if (count > most) {
      most = count;
      best = sep;
    }
  }
  return best;
}

// Splits one line into its fields: blanks around a field are dropped; a
// field in double quotes may hold the separator, and "" inside it stands
// for one quote. False when a quote is not closed on the line.
bool split_fields(std::string_view line, char sep, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && line[i] != sep && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      const std::size_t next = line.find(sep, i);
      i = next == std::string_view::npos ? line.size() : next;
      field = std::string(trim(field));
    } else {
      const std::size_t next = line.find(sep, i);
      const std::size_t end = next == std::string_view::npos ? line.size() : next;
      field = std::string(trim(line.substr(i, end - i)));
      i = end;
    }
    fields.push_back(std::move(field));
    if (i >= line.size()) return true;
    ++i;  // the separator
  }
}

// A number of a CSV list. Where the separator is not a comma, a decimal
// comma is taken as well as a point (a spreadsheet in a Spanish locale
// writes 0,05); a number with both, or with a thousands mark, is refused.
std::optional<double> csv_number(std::string_view field, char sep) {
  if (sep == ',' || field.find(',') == std::string_view::npos) return parse_double(field);
  if (field.find('.') != std::string_view::npos) return std::nullopt;
  std::string point(field);
  std::replace(point.begin(), point.end(), ',', '.');
  return parse_double(point);
}

// True when `s` is well-formed UTF-8 (lead bytes and their continuations).
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t more = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
    } else if (c >= 0x80) {
      return false;
    }
    if (s.size() - i <= more) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

// A name or an id of a CSV list as UTF-8. Decided: a field that is not
// UTF-8 comes from a spreadsheet that saved the list in its Windows code
// page (1252, the usual one for Spanish: "Línea" as 4C ED 6E 65 61), and
// is read as such; the five bytes that page leaves unassigned stand for
// themselves in Latin-1. Nullopt when it holds a control character, which
// no name needs and which would reach a terminal with the text output.
std::optional<std::string> csv_name(std::string_view field) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  if (valid_utf8(field)) {
    out = std::string(field);
  } else {
    for (const char ch : field) {
      const auto c = static_cast<unsigned char>(ch);
      const char32_t u = c < 0x80 ? c : c < 0xA0 ? kHigh[c - 0x80] : c;
      if (u < 0x80) {
        out += static_cast<char>(u);
      } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
      }
    }
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    // The C1 controls, U+0080 to U+009F, are C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0)
      return std::nullopt;
  }
  return out;
}

}  // namespace

Network parse_element_csv(const std::string& display_name, std::string_view text) {
  Network net;
  net.name = display_name;
  const std::string& file = display_name;
  // A byte-order mark (a spreadsheet's "CSV UTF-8") is not part of the text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  enum Column { kDesde, kHasta, kR, kX, kR0, kX0, kNombre, kId, kColumns };
  static constexpr const char* kNames[kColumns] = {"desde", "hasta", "r",      "x",
                                                   "r0",    "x0",    "nombre", "id"};
  std::vector<int> column_of;  // field index -> Column
  int header_line = 0;
  char sep = ',';
  std::vector<std::pair<int, int>> ends;  // bus numbers of each element
  int line_no = 0;
  std::size_t pos = 0;
  std::vector<std::string> fields;
  int seen[kColumns] = {};
  while (pos < text.size()) {
    const std::size_t eol = std::min(text.find('\n', pos), text.size());
    // The line is not trimmed: with tabs between fields a leading tab
    // stands before an empty first field (split_fields trims each field).
    std::string_view line = text.substr(pos, eol - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = eol + 1;
    ++line_no;
    if (trim(line).empty()) continue;
    if (!header_line) sep = detect_separator(line);
    if (!split_fields(line, sep, fields))
      refuse(file, line_no, "unas comillas no se cierran en la línea");
    if (!header_line) {
      header_line = line_no;
      for (const std::string& f : fields) {
        std::string name(f);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        int col = -1;
        for (int c = 0; c < kColumns; ++c) {
          if (name == kNames[c]) col = c;
        }
        if (col < 0 || seen[col]++) {
          refuse(file, line_no,
                 "se esperaba la fila de títulos desde,hasta,r,x (y r0,x0 para la "
                 "secuencia cero; nombre e id si los elementos los tienen); la columna " +
                     shown(f) + (col < 0 ? " no es ninguna de ellas" : " está repetida"));
        }
        column_of.push_back(col);
      }
      for (int c = kDesde; c <= kX; ++c) {
        if (!seen[c])
          refuse(file, line_no,
                 std::string("falta la columna ") + kNames[c] +
                     " en la fila de títulos (desde,hasta,r,x)");
      }
      if (seen[kR0] != seen[kX0])
        refuse(file, line_no,
               "las columnas r0 y x0 van juntas: falta una de ellas en la fila de títulos");
      net.has_zero_sequence = seen[kR0] != 0;
      continue;
    }
    // Empty fields past the header's (a spreadsheet's formatted but empty
    // cells) are nothing.
    while (fields.size() > column_of.size() && fields.back().empty()) fields.pop_back();
    if (fields.size() > column_of.size()) {
      refuse(file, line_no,
             "se esperaban " + std::to_string(column_of.size()) +
                 " valores como en la fila de títulos, hay " + std::to_string(fields.size()));
    }
    std::string_view value[kColumns];
    for (std::size_t i = 0; i < fields.size(); ++i) value[column_of[i]] = fields[i];
    auto bus = [&](Column c) {
      const auto v = csv_number(value[c], sep);
      const auto w = v ? whole_number(*v) : std::nullopt;
      if (!w || *w < 0) {
        refuse(file, line_no,
               std::string("se esperaba en la columna ") + kNames[c] +
                   " un número de bus entero, 0 o mayor (0 es la referencia), se leyó " +
                   shown(value[c]));
      }
      return *w;
    };
    auto number = [&](Column c) {
      const auto v = csv_number(value[c], sep);
      if (!v || !std::isfinite(*v)) {
        refuse(file, line_no,
               std::string("se esperaba en la columna ") + kNames[c] +
                   " un número en por unidad, se leyó " + shown(value[c]));
      }
      return *v;
    };
    Element e;
    e.line = line_no;
    e.index = static_cast<int>(net.elements.size()) + 1;
    const int from = bus(kDesde);
    const int to = bus(kHasta);
    e.z1 = {number(kR), number(kX)};
    if (net.has_zero_sequence && (!value[kR0].empty() || !value[kX0].empty())) {
      if (value[kR0].empty() || value[kX0].empty()) {
        refuse(file, line_no,
               "r0 y x0 van juntos: se esperaban los dos o ninguno (vacíos si el elemento no está "
               "en la secuencia cero)");
      }
      e.has_zero = true;
      e.z0 = {number(kR0), number(kX0)};
    }
    net.elements.push_back(e);
    for (const Column c : {kNombre, kId}) {
      if (!seen[c]) continue;
      auto shown = csv_name(value[c]);
      if (!shown) {
        refuse(file, line_no,
               std::string("la columna ") + kNames[c] +
                   " tiene un carácter de control; se esperaba un texto de una línea");
      }
      (c == kNombre ? net.element_names : net.element_ids).push_back(std::move(*shown));
    }
    ends.emplace_back(from, to);
  }
  if (!header_line)
    refuse(file, std::max(line_no, 1), "se esperaba la fila de títulos desde,hasta,r,x");
  // Decided: the buses are the numbers the elements use, in increasing order.
  std::vector<int> numbers;
  numbers.reserve(ends.size() * 2);
  for (const auto& [a, b] : ends) {
    if (a != 0) numbers.push_back(a);
    if (b != 0) numbers.push_back(b);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (int b : numbers) net.add_bus(b);
  for (std::size_t i = 0; i < ends.size(); ++i) {
    net.elements[i].from = *net.index_of(ends[i].first);
    net.elements[i].to = *net.index_of(ends[i].second);
  }
  return net;
}

// Columns (1-based) of the case format version 2.
// bus:    1 BUS_I, 2 BUS_TYPE (4 isolated), 10 BASE_KV
// gen:    1 GEN_BUS, 7 MBASE, 8 GEN_STATUS
// branch: 1 F_BUS, 2 T_BUS, 3 BR_R, 4 BR_X, 9 TAP (0: 1), 10 SHIFT (deg), 11 BR_STATUS
Network parse_matpower_case(const std::string& display_name, std::string_view text,
                            const CaseOptions& options) {
  const std::string& file = display_name;
  const CaseText c = scan_case(file, text);
  if (c.version != "2") {
    refuse(file, std::max(c.version_line, 1),
           c.version_line ? "se esperaba mpc.version = '2' (formato de caso versión 2), se leyó " +
                                shown(c.version)
                          : "se esperaba mpc.version = '2' (formato de caso versión 2) y no está");
  }
  if (!c.base_mva) refuse(file, 1, "falta mpc.baseMVA, la potencia base en MVA");
  for (const auto& [t, name] :
       {std::pair{&c.bus, "bus"}, std::pair{&c.gen, "gen"}, std::pair{&c.branch, "branch"}}) {
    if (!t->present) refuse(file, 1, std::string("falta la tabla mpc.") + name);
  }
  check_columns(file, c.bus, "bus", 13, "bus_i type Pd Qd Gs Bs area Vm Va baseKV zone Vmax Vmin");
  check_columns(file, c.gen, "gen", 10, "bus Pg Qg Qmax Qmin Vg mBase status Pmax Pmin");
  check_columns(file, c.branch, "branch", 11,
                "fbus tbus r x b rateA rateB rateC ratio angle status");

  Network net;
  net.name = display_name;
  net.base_mva = *c.base_mva;
  // Isolated buses (type 4) are out of service, and so is everything
  // connected to them, as the case format prescribes.
  std::unordered_map<int, bool> isolated;
  for (std::size_t r = 0; r < c.bus.rows(); ++r) {
    const auto number = whole_number(case_value(file, c.bus, "bus", r, 1, "bus_i"));
    if (!number || *number <= 0) {
      refuse(file, c.bus.row_line[r],
             "se esperaba en la columna 1 de mpc.bus un número de bus entero y positivo");
    }
    const double type = case_value(file, c.bus, "bus", r, 2, "type");
    const double kv = case_value(file, c.bus, "bus", r, 10, "baseKV");
    if (kv < 0)
      refuse(file, c.bus.row_line[r],
             "se esperaba en la columna 10 de mpc.bus una tensión base en kV, 0 o mayor");
    if (isolated.count(*number)) {
      refuse(file, c.bus.row_line[r],
             "el bus " + std::to_string(*number) + " ya está en la tabla mpc.bus");
    }
    isolated[*number] = type == 4;
    if (type != 4) net.add_bus(*number, kv);
  }
  auto bus_index = [&](const Table& t, const char* table, std::size_t r,
                       std::size_t col) -> std::optional<int> {
    const auto number = whole_number(case_value(file, t, table, r, col, "bus"));
    const auto it = number ? isolated.find(*number) : isolated.end();
    if (it == isolated.end()) {
      refuse(file, t.row_line[r],
             std::string("se esperaba en la columna ") + std::to_string(col) + " de mpc." + table +
                 " un bus de la tabla mpc.bus");
    }
    if (it->second) return std::nullopt;
    return net.index_of(*number);
  };
  for (std::size_t r = 0; r < c.gen.rows(); ++r) {
    const auto bus = bus_index(c.gen, "gen", r, 1);
    if (!bus || !(case_value(file, c.gen, "gen", r, 8, "status") > 0)) continue;
    double mbase = case_value(file, c.gen, "gen", r, 7, "mBase");
    if (!(mbase > 0)) mbase = net.base_mva;
    // X''d on the generator's base, to the system base: x * baseMVA / mBase.
    net.sources.push_back(Source{*bus, Complex{0.0, options.xd_pu * net.base_mva / mbase}});
  }
  net.elements.reserve(c.branch.rows());
  for (std::size_t r = 0; r < c.branch.rows(); ++r) {
    const auto from = bus_index(c.branch, "branch", r, 1);
    const auto to = bus_index(c.branch, "branch", r, 2);
    if (!from || !to || !(case_value(file, c.branch, "branch", r, 11, "status") > 0)) continue;
    Element e;
    e.from = *from;
    e.to = *to;
    e.line = c.branch.row_line[r];
    e.index = static_cast<int>(r) + 1;
    e.z1 = {case_value(file, c.branch, "branch", r, 3, "r"),
            case_value(file, c.branch, "branch", r, 4, "x")};
    const double ratio = case_value(file, c.branch, "branch", r, 9, "ratio");
    e.tap_ratio = ratio == 0 ? 1.0 : ratio;
    e.shift_deg = case_value(file, c.branch, "branch", r, 10, "angle");
    net.elements.push_back(e);
  }
  return net;
}

// Only "m" and "csv", in either case, decide the kind by themselves. Other extensions, or none,
// leave it to the caller, because the name does not tell the two suite formats apart.
InputKind input_kind(const std::string& path, InputKind suite_kind) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a directory: "casos.m/red" has no extension and gives
  // suite_kind.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return suite_kind;
  std::string ext = path.substr(dot + 1);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == "m") return InputKind::kCase;
  if (ext == "csv") return InputKind::kCsv;
  return suite_kind;
}

namespace {

// What a study of a network file needs at most, per byte of the file: the
// tables as numbers, the network, its admittance matrix, the factors and
// the per-bus results took 5.6 bytes per byte of a case file of 200 000
// buses, and about 10 on the public cases of many columns.
constexpr std::size_t kMemoryPerFileByte = 10;

// The memory this machine can give now (MemAvailable), nullopt when the
// system does not say.
std::optional<std::size_t> available_memory() {
  try {
    const std::string info = data::read_whole_file("/proc/meminfo", std::size_t{1} << 16);
    const std::size_t at = info.find("MemAvailable:");
    if (at != std::string::npos) {
      std::size_t i = at + 13;
      while (i < info.size() && info[i] == ' ') ++i;
      std::size_t kb = 0;
      const auto [end, ec] = std::from_chars(info.data() + i, info.data() + info.size(), kb);
      if (ec == std::errc{} && end != info.data() + i) return kb * 1024;
    }
  } catch (const data::ReadFailure&) {
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long page = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0)
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page);
  return std::nullopt;
}

std::string mb(std::size_t bytes) {
  return data::grouped_thousands((bytes + (std::size_t{1} << 19)) >> 20) + " MB";
}

}  // namespace

void check_memory_for(const std::string& display_name, std::size_t file_bytes,
                      std::optional<std::size_t> available) {
  // Decided: a file whose study would need more than the machine has free
  // is refused before anything is built, rather than left to exhaust the
  // memory (and the other programs running beside it) hours later.
  const std::size_t need = file_bytes * kMemoryPerFileByte;
  if (!available || need <= *available) return;
  throw MemoryShortage{"\"" + data::shown_token(display_name, 100) + "\" (" + mb(file_bytes) +
                       ") necesita unos " + mb(need) +
                       " de memoria para el estudio, y esta máquina tiene " + mb(*available) +
                       " libres: use una máquina con más memoria o una red menor"};
}

Network read_network(const std::string& path, InputKind kind, const CaseOptions& options) {
  std::string text = read_text_file(path, path);
  check_memory_for(path, text.size(), available_memory());
  switch (kind) {
    case InputKind::kThreePhase: return parse_three_phase_file(path, std::move(text));
    case InputKind::kSequences: return parse_sequence_file(path, std::move(text));
    case InputKind::kCsv: return parse_element_csv(path, text);
    case InputKind::kCase: break;
  }
  return parse_matpower_case(path, text, options);
}

}  // namespace network
