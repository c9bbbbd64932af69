// The output layer: numbers in the three formats, aligned text tables, RFC
// 4180 CSV, and the whole-or-nothing writing of a report's files.
#include "kz/output.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <system_error>

#include "data/numbers.h"
#include "data/text.h"
#include "json_text.h"
#include "kz/cli.h"
#include "system_reason.h"

namespace kz {

Json json_object(std::size_t keys) {
  Json object = Json::object();
  object.get_ref<Json::object_t&>().reserve(keys);
  return object;
}

// ---------------------------------------------------------------- numbers

namespace {

template <typename T>
std::string shortest_of(T value) {
  if (!std::isfinite(value)) return {};
  if (value == 0) value = 0;  // no "-0"
  const T magnitude = std::fabs(value);
  const bool plain = magnitude >= T(1e-5) && magnitude < T(1e15);
  char buf[64];  // 1e15 in plain notation with 17 digits fits
  const auto res = plain ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string shortest_text(float value) { return shortest_of(value); }
std::string shortest_text(double value) { return shortest_of(value); }

namespace {

std::string with_decimal(std::string text, char decimal) {
  if (decimal != '.') std::replace(text.begin(), text.end(), '.', decimal);
  return text;
}

}  // namespace

std::string shortest_text(float value, char decimal) {
  return with_decimal(shortest_of(value), decimal);
}
std::string shortest_text(double value, char decimal) {
  return with_decimal(shortest_of(value), decimal);
}

Json json_number(float value) {
  if (!data::is_finite(value)) return nullptr;
  // The float's shortest decimal read as a double: the JSON writer then
  // prints that same decimal, and a reader taking it to single precision
  // gets the float back.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double d = 0;
  std::from_chars(text, end, d);
  return Json(d);
}

namespace detail {

namespace {

char* put_text(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// A whole number other than zero below 10^15 in magnitude: its digits and
// ".0". They are its shortest digits: every whole number below 2^53 is a
// double of its own (and below 2^24 a float of its own), so no shorter
// text reads as it.
char* put_whole(char* at, long long whole) {
  at = std::to_chars(at, at + 20, whole).ptr;
  at[0] = '.';
  at[1] = '0';
  return at + 2;
}

// The text std::to_chars wrote in scientific notation ending at `end`:
// `digits` is its first digit (after any sign), `e` its 'e' and `exponent`
// the exponent. Outside 1e-5 <= |value| < 1e15 it stands as it is (two
// exponent digits at least, as nlohmann writes them); inside, its digits
// are written again in its place, plain.
char* respell(char* digits, const char* e, int exponent, char* end) {
  if (exponent < -4 || exponent > 14) return end;
  // d.ddd: the first digit, then those after the point (17 at most).
  char kept[24];
  kept[0] = digits[0];
  std::size_t k = 1;
  for (const char* s = digits + 2; s < e; ++s) kept[k++] = *s;
  char* t = digits;
  if (exponent < 0) {
    // 0.000ddd: -exponent - 1 zeros after the point.
    const auto zeros = static_cast<std::size_t>(-exponent - 1);
    t[0] = '0';
    t[1] = '.';
    std::memset(t + 2, '0', zeros);
    t += 2 + zeros;
    std::memcpy(t, kept, k);
    return t + k;
  }
  const auto n = static_cast<std::size_t>(exponent + 1);  // the digits before the point
  if (k <= n) {
    std::memcpy(t, kept, k);
    std::memset(t + k, '0', n - k);
    t += n;
    t[0] = '.';
    t[1] = '0';
    return t + 2;
  }
  std::memcpy(t, kept, n);
  t[n] = '.';
  std::memcpy(t + n + 1, kept + n, k - n);
  return t + k + 1;
}

}  // namespace

char* put_json_double(char* at, double value) {
  if (!std::isfinite(value)) return put_text(at, "null");
  if (std::fabs(value) < 1e15) {
    const auto whole = static_cast<long long>(value);
    if (static_cast<double>(whole) == value) {
      if (whole != 0) return put_whole(at, whole);
      return put_text(at, std::signbit(value) ? "-0.0" : "0.0");
    }
  }
  char* const end =
      std::to_chars(at, at + kJsonNumberRoom, value, std::chars_format::scientific).ptr;
  // d.ddde+XX or d.ddde+XXX: "1e+00" at least.
  const char* e = end[-4] == 'e' ? end - 4 : end - 5;
  int exponent = 0;
  for (const char* s = e + 2; s < end; ++s) exponent = 10 * exponent + (*s - '0');
  return respell(at + (*at == '-'), e, e[1] == '-' ? -exponent : exponent, end);
}

char* put_json_float(char* at, float value) {
  if (!std::isfinite(value)) return put_text(at, "null");
  // The float's shortest text, as json_number makes it; json_number reads
  // it back as a double, whose shortest digits are that text's own: a text
  // of at most 15 significant digits (the float's has 14 at most, fixed or
  // scientific) is the only one of its length or shorter that reads as
  // that double. Checked over every finite float, as is the layout below.
  constexpr float kWholeBelow = 16777216.0f;  // 2^24: every float above is whole
  const float magnitude = std::fabs(value);
  if (magnitude < kWholeBelow) {
    const auto whole = static_cast<long long>(value);
    if (static_cast<float>(whole) == value) {
      if (whole != 0) return put_whole(at, whole);
      return put_text(at, std::signbit(value) ? "-0.0" : "0.0");
    }
  }
  char* const end = std::to_chars(at, at + kJsonNumberRoom, value).ptr;
  // Scientific: d.ddde-XX, a float's exponent has two digits.
  if (end - at > 4 && end[-4] == 'e') {
    const int exponent = 10 * (end[-2] - '0') + (end[-1] - '0');
    return respell(at + (*at == '-'), end - 4, end[-3] == '-' ? -exponent : exponent, end);
  }
  // Fixed: std::to_chars takes it only where it is no longer than the
  // scientific text, which keeps it below 10^14 and with three zeros after
  // the point at most: with a point it is already laid out ("0.000123",
  // "417.5"); a whole number (2^24 and up, in its exact digits) takes ".0".
  if (magnitude < kWholeBelow) return end;
  end[0] = '.';
  end[1] = '0';
  return end + 2;
}

void append_json_double(std::string& out, double value) {
  char text[kJsonNumberRoom];
  out.append(text, put_json_double(text, value));
}

void append_json_float(std::string& out, float value) {
  char text[kJsonNumberRoom];
  out.append(text, put_json_float(text, value));
}

void append_json_string(std::string& out, std::string_view text) {
  // Printable ASCII other than the quote and the backslash stands in JSON
  // as it is, which is what nlohmann writes for it; the keys and most texts
  // are such, and going through nlohmann's serializer for each one was a
  // third of a JSON run. Anything else (escapes, UTF-8) is nlohmann's:
  // bytes that are not UTF-8 become U+FFFD rather than failing the run.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\';
  });
  if (plain) {
    out += '"';
    out += text;
    out += '"';
    return;
  }
  out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append_json(std::string& out, const Json& value, int indent, int depth) {
  const auto line = [&](int level) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent * level), ' ');
  };
  switch (value.type()) {
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        line(depth + 1);
        append_json_string(out, key);
        out += indent < 0 ? ":" : ": ";
        append_json(out, item, indent, depth + 1);
      }
      line(depth);
      out += '}';
      return;
    }
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) out += ',';
        first = false;
        line(depth + 1);
        append_json(out, item, indent, depth + 1);
      }
      line(depth);
      out += ']';
      return;
    }
    case Json::value_t::string:
      append_json_string(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::number_float: append_json_double(out, value.get<double>()); return;
    case Json::value_t::number_integer: out += std::to_string(value.get<long long>()); return;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<unsigned long long>());
      return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    default: out += "null"; return;
  }
}

}  // namespace detail

std::string json_text(const Json& value, int indent) {
  std::string out;
  detail::append_json(out, value, indent, 0);
  return out;
}

void put_number(Json& obj, const std::string& key, float value, std::string_view reason) {
  if (data::is_finite(value)) {
    obj[key] = json_number(value);
  } else {
    obj[key] = nullptr;
    obj[key + "_reason"] = std::string(reason);
  }
}

// ---------------------------------------------------------------- text

std::string lowered(std::string_view name) {
  std::string out(name);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string plain_text(float value) {
  if (!data::is_finite(value)) return std::string(kUndefinedText);
  return data::plain_number_bare(value);
}

std::string field_text(float value, int int_places, int decimals) {
  if (!data::is_finite(value)) return std::string(kUndefinedText);
  std::string s = data::format_field(value, int_places, decimals);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

namespace {

// Characters of a UTF-8 text: the bytes that do not continue a sequence.
std::size_t width_of(const std::string& utf8) {
  std::size_t n = 0;
  for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80;
  return n;
}

std::string padded(const std::string& text, std::size_t width, bool right) {
  const std::size_t w = width_of(text);
  const std::string fill(w < width ? width - w : 0, ' ');
  return right ? fill + text : text + fill;
}

}  // namespace

TextTable::TextTable(std::size_t columns, std::string_view align)
    : columns_(columns), align_(align.empty() ? "l" : align), widths_(columns, 0) {}

void TextTable::reset(std::size_t columns, std::string_view align) {
  columns_ = columns;
  align_.assign(align.empty() ? std::string_view("l") : align);
  widths_.assign(columns, 0);
  text_.clear();
  cells_.clear();
  rows_ = 0;
  in_row_ = 0;
}

void TextTable::next_row() {
  fill_row();
  ++rows_;
  in_row_ = 0;
}

void TextTable::fill_row() {
  if (rows_ == 0) return;
  // The missing cells are empty: no width of their own.
  for (; in_row_ < columns_; ++in_row_) cells_.push_back({text_.size(), 0});
}

void TextTable::add(std::string_view text) {
  const std::size_t start = text_.size();
  text_ += text;
  end_cell(start);
}

void TextTable::end_cell_apart(std::size_t start) {
  if (rows_ == 0) {
    const std::string kept = text_.substr(start);
    text_.resize(start);
    next_row();
    text_ += kept;
  }
  if (in_row_ >= columns_) {  // a cell beyond the columns is not shown
    text_.resize(start);
    return;
  }
  end_cell(start);
}

void TextTable::append_to(std::string& out) {
  fill_row();
  in_row_ = columns_;
  // Every line at its full width, written in place, then its trailing
  // blanks cut (never what stands before it).
  std::size_t line_width = columns_ > 0 ? 2 * (columns_ - 1) : 0;
  for (const std::size_t w : widths_) line_width += w;
  // A line's bytes: its width and the bytes that continue its characters.
  std::size_t line_bytes = line_width;
  for (std::size_t r = 0, c = 0, begin = 0; r < rows_; ++r) {
    std::size_t extra = 0;
    for (std::size_t i = 0; i < columns_; ++i, ++c) {
      extra += cells_[c].end - begin - cells_[c].width;
      begin = cells_[c].end;
    }
    line_bytes = std::max(line_bytes, line_width + extra);
  }
  // Short pieces (most cells) are copied 16 bytes at a time into slack
  // that the next piece or the final size covers: the source gets 16
  // blanks after its last cell, the output 16 bytes past its last line.
  constexpr std::size_t kPiece = 16;
  static constexpr char kBlanks[kPiece + 1] = "                ";
  const std::size_t text_size = text_.size();
  text_.append(kPiece, ' ');
  const char* const text = text_.data();
  std::size_t at = out.size();
  out.resize(at + rows_ * (line_bytes + 1) + kPiece);
  char* const base = out.data();
  const auto copy = [](char* to, const char* from, std::size_t n) {
    std::memcpy(to, from, n <= kPiece ? kPiece : n);
  };
  const auto blanks = [](char* to, std::size_t n) {
    if (n <= kPiece) {
      std::memcpy(to, kBlanks, kPiece);
    } else {
      std::memset(to, ' ', n);
    }
  };
  std::size_t start = 0, cell = 0;
  for (std::size_t r = 0; r < rows_; ++r) {
    const std::size_t line_start = at;
    for (std::size_t c = 0; c < columns_; ++c, ++cell) {
      if (c > 0) {
        base[at++] = ' ';
        base[at++] = ' ';
      }
      const std::size_t bytes = cells_[cell].end - start;
      const std::size_t fill = widths_[c] - cells_[cell].width;
      const bool right = c >= align_.size() || align_[c] != 'l';
      if (right) {
        blanks(base + at, fill);
        at += fill;
      }
      copy(base + at, text + start, bytes);
      at += bytes;
      if (!right) {
        blanks(base + at, fill);
        at += fill;
      }
      start = cells_[cell].end;
    }
    while (at > line_start && base[at - 1] == ' ') --at;
    base[at++] = '\n';
  }
  out.resize(at);
  text_.resize(text_size);
}

std::string text_table(const std::vector<std::string>& headings,
                       const std::vector<std::vector<std::string>>& rows, std::string_view align) {
  TextTable table(headings.size(), align);
  table.next_row();
  for (const std::string& h : headings) table.add(h);
  for (const auto& row : rows) {
    table.next_row();
    for (const std::string& cell : row) table.add(cell);
  }
  std::string out;
  table.append_to(out);
  return out;
}

std::string text_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::size_t width = 0;
  for (const auto& p : pairs) width = std::max(width, width_of(p.first));
  std::string out;
  for (const auto& [label, value] : pairs) out += padded(label, width, false) + "  " + value + "\n";
  return out;
}

std::string text_heading(std::string_view title, bool minor) {
  const std::string t(title);
  return t + "\n" + std::string(width_of(t), minor ? '-' : '=') + "\n";
}

// ---------------------------------------------------------------- CSV

namespace {

// A text that reads whole as a finite number ("-0.5", "+3e-07").
bool numeric_text(const std::string& text) {
  const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
  const char* end = text.data() + text.size();
  double v = 0;
  const auto res = std::from_chars(begin, end, v);
  return res.ec == std::errc{} && res.ptr == end && std::isfinite(v);
}

}  // namespace

std::string csv_field(const std::string& raw, const CsvDialect& dialect) {
  // A text cell that starts as a formula does ("=", "+", "-", "@": free text
  // of a design file) is written with a leading apostrophe, so that a
  // spreadsheet shows it as text and never runs it; a number written as
  // text ("-0.5") stays as it is.
  const bool formula = !raw.empty() && std::string_view("=+-@").find(raw[0]) != std::string::npos &&
                       !numeric_text(raw);
  const std::string text = formula ? "'" + raw : raw;
  const char special[] = {dialect.separator, '"', '\r', '\n', '\0'};
  if (text.find_first_of(special) == std::string::npos) return text;
  std::string quoted = "\"";
  for (char ch : text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

namespace {

std::string csv_cell(const Cell& cell, const CsvDialect& dialect) {
  struct Visit {
    const CsvDialect& dialect;
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(long long v) const { return std::to_string(v); }
    std::string operator()(float v) const {
      return data::is_finite(v) ? shortest_text(v, dialect.decimal) : std::string();
    }
    std::string operator()(const std::string& v) const { return csv_field(v, dialect); }
  };
  return std::visit(Visit{dialect}, cell);
}

}  // namespace

std::string csv_text(const Table& table, const CsvDialect& dialect) {
  std::string out(dialect.bom ? kUtf8Bom : "");
  for (std::size_t c = 0; c < table.header.size(); ++c) {
    if (c > 0) out += dialect.separator;
    out += csv_field(table.header[c], dialect);
  }
  out += "\r\n";
  for (const auto& row : table.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += dialect.separator;
      out += csv_cell(row[c], dialect);
    }
    out += "\r\n";
  }
  return out;
}

// ---------------------------------------------------------------- writing

namespace {

namespace fs = std::filesystem;

// The file name's extension of a JSON, text or HTML output in a directory.
const char* extension(Format format) {
  return format == Format::kJson ? ".json" : format == Format::kHtml ? ".html" : ".txt";
}

std::string rendered(const Report& report, Format format) {
  if (report.verbatim) return *report.verbatim;
  switch (format) {
    case Format::kJson: return json_text(report.json, 2) + "\n";
    case Format::kCsv:
      return report.tables.empty() ? std::string() : csv_text(report.tables[0], report.csv);
    case Format::kTexto:
    case Format::kHtml: break;
  }
  return report.text;
}

// `option`: the option that asked for the file ("--grafica"), named first.
[[noreturn]] void refuse(const std::string& path, const std::string& reason,
                         const std::string& option = {}) {
  throw Failure(kExitBadInput, (option.empty() ? "" : option + ": ") + "no se puede escribir " +
                                   quoted_name(path) + ": " + reason);
}

[[noreturn]] void cannot_write(const std::string& path, int err, const std::string& option = {}) {
  refuse(path, system_reason(err), option);
}

// Writes all of `contents` to an open descriptor; the errno of a failure,
// or 0.
int write_all(int fd, const std::string& contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes what `write` produces to an open descriptor (left open); the errno
// of a failure, or 0. A full disk says so, as a file written whole does.
int write_streamed(int fd, const std::function<void(std::ostream&)>& write) {
  __gnu_cxx::stdio_filebuf<char> buf(::dup(fd), std::ios::out | std::ios::binary);
  std::ostream out(&buf);
  errno = 0;
  write(out);
  out.flush();
  if (!out) return errno != 0 ? errno : EIO;
  return buf.close() == nullptr ? (errno != 0 ? errno : EIO) : 0;
}

// ------------------------------------------------ temporaries and signals

// The temporaries of the run, in a fixed table a signal handler can read:
// an interrupted run (Ctrl-C, a terminal closed, kill, a reader gone) removes
// them and then ends by its signal, so that its exit status tells the truth.
constexpr int kMaxTemporaries = 64;
char g_temporaries[kMaxTemporaries][PATH_MAX];
volatile std::sig_atomic_t g_temporary_used[kMaxTemporaries];
constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void remove_temporaries(int sig) {
  const int saved = errno;
  for (int i = 0; i < kMaxTemporaries; ++i) {
    if (g_temporary_used[i]) ::unlink(g_temporaries[i]);
  }
  errno = saved;
  // SA_RESETHAND has put the default action back, and SA_NODEFER lets this
  // second delivery end the process at once.
  ::raise(sig);
}

// Holds the handlers while a staging has temporaries; a signal the run was
// started with ignored (nohup) stays ignored.
class SignalGuard {
 public:
  SignalGuard() {
    for (std::size_t i = 0; i < std::size(kCleanedSignals); ++i) {
      struct sigaction act {};
      act.sa_handler = remove_temporaries;
      sigemptyset(&act.sa_mask);
      act.sa_flags = SA_RESETHAND | SA_NODEFER;
      installed_[i] = ::sigaction(kCleanedSignals[i], nullptr, &old_[i]) == 0 &&
                      old_[i].sa_handler != SIG_IGN &&
                      ::sigaction(kCleanedSignals[i], &act, nullptr) == 0;
    }
  }
  ~SignalGuard() {
    for (std::size_t i = 0; i < std::size(kCleanedSignals); ++i) {
      if (installed_[i]) ::sigaction(kCleanedSignals[i], &old_[i], nullptr);
    }
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  struct sigaction old_[std::size(kCleanedSignals)]{};
  bool installed_[std::size(kCleanedSignals)]{};
};

// A slot of the table for `path`, or -1 when every slot is taken.
int register_temporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kMaxTemporaries; ++i) {
    if (g_temporary_used[i]) continue;
    std::memcpy(g_temporaries[i], path.c_str(), path.size() + 1);
    g_temporary_used[i] = 1;  // only once the name is whole
    return i;
  }
  return -1;
}

// ------------------------------------------------------------ the targets

// The identity of a file, compared by device and inode so that a link or
// another spelling of the same name is caught.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

// Where the output for a name goes: a file to replace (`stream` false) or a
// name that is no file (a FIFO, a terminal, /dev/null) and takes the output
// as a stream.
struct Target {
  fs::path path;  // the file replaced: the name, or where its links lead
  mode_t mode = 0644;
  bool stream = false;
};

// Decided, as the programs do with their data files: a read-only file of
// the user is refused, never replaced; so are a directory, a block device
// and a link that leads nowhere, each with its reason. A file that is one
// of the run's inputs is refused too: the results would take its place.
Target resolve(const fs::path& name, const std::vector<std::pair<Identity, std::string>>& inputs,
               const std::string& option) {
  const std::string shown = name.string();
  // A new file gets the mode the user's umask gives, as any program's.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  Target target{name, static_cast<mode_t>(0666 & ~mask), false};
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    const int err = errno;
    struct stat link {};
    if (err == ENOENT && ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      refuse(shown, "es un enlace simbólico a un archivo que no existe", option);
    }
    if (err != ENOENT) cannot_write(shown, err, option);
    return target;
  }
  if (S_ISDIR(st.st_mode)) cannot_write(shown, EISDIR, option);
  if (S_ISBLK(st.st_mode)) refuse(shown, "es un dispositivo de bloques, no un archivo", option);
  if (!S_ISREG(st.st_mode)) {
    target.stream = true;
    return target;
  }
  for (const auto& [id, input] : inputs) {
    if (id == Identity{st.st_dev, st.st_ino}) {
      refuse(shown,
             "es el mismo archivo que la entrada " + quoted_name(input) +
                 " (los resultados la borrarían)",
             option);
    }
  }
  if ((st.st_mode & 0222) == 0 || ::access(name.c_str(), W_OK) != 0) {
    refuse(shown, "es de solo lectura", option);
  }
  std::error_code ec;
  const fs::path real = fs::canonical(name, ec);
  if (!ec) target.path = real;
  target.mode = st.st_mode & 07777;
  return target;
}

// Files written to temporaries beside their targets, renamed into place
// only once every one of them is complete. A name that is a symbolic link
// stands for the file it leads to: that file is replaced and the link
// stays; a file replaced keeps its mode. A name that already is something
// other than a file (a device such as /dev/null, a FIFO, a terminal) cannot
// be replaced by renaming: it takes the output as a stream, opened and
// written before the first file is renamed, so that a stream that fails
// leaves every file as it was.
class Staging {
 public:
  explicit Staging(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
      if (const auto id = identity_of(input)) inputs_.emplace_back(*id, input);
    }
  }
  ~Staging() {
    for (const auto& f : files_) forget(f);
    for (const auto& s : streams_) {
      if (s.fd >= 0) ::close(s.fd);
    }
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  // `option` names the option that asked for the file in its messages
  // ("--grafica"); empty for the output itself.
  void add(const fs::path& name, const std::string& contents, const std::string& option = {}) {
    const Target target = checked(name, option);
    if (target.stream) {
      streams_.push_back({name, contents, nullptr, option});
      return;
    }
    const int fd = temporary(name, target, option);
    if (const int err = write_all(fd, contents)) {
      ::close(fd);
      cannot_write(name.string(), err, option);
    }
    finish(name, target, fd, option);
  }

  // The same for contents that `write` produces piece by piece.
  void add_streamed(const fs::path& name, const std::function<void(std::ostream&)>& write) {
    const Target target = checked(name, {});
    if (target.stream) {
      streams_.push_back({name, std::string(), write, {}});
      return;
    }
    const int fd = temporary(name, target);
    if (const int err = write_streamed(fd, write)) {
      ::close(fd);
      cannot_write(name.string(), err);
    }
    finish(name, target, fd, {});
  }

  void commit() {
    // Every stream is opened, then written, before any file takes its place.
    for (auto& s : streams_) {
      // Non-blocking only for the open, so that a FIFO nobody reads is
      // refused (ENXIO) instead of hanging.
      s.fd = ::open(s.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (s.fd < 0) cannot_write(s.name.string(), errno, s.option);
      const int flags = ::fcntl(s.fd, F_GETFL);
      if (flags >= 0) ::fcntl(s.fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    for (auto& s : streams_) {
      int err = s.write ? write_streamed(s.fd, s.write) : write_all(s.fd, s.contents);
      if (::close(s.fd) != 0 && err == 0 && errno != EINTR) err = errno;
      s.fd = -1;
      if (err != 0) cannot_write(s.name.string(), err, s.option);
    }
    streams_.clear();
    for (auto& f : files_) {
      if (::rename(f.temp.c_str(), f.target.c_str()) != 0) {
        cannot_write(f.name.string(), errno, f.option);
      }
      if (f.slot >= 0) g_temporary_used[f.slot] = 0;
      f.temp.clear();
    }
    files_.clear();
  }

 private:
  struct File {
    std::string temp;
    fs::path target;
    fs::path name;       // as given, for the messages
    std::string option;  // the option that asked for it, for the messages
    int slot = -1;       // in the signal handler's table
  };
  struct Stream {
    fs::path name;
    std::string contents;
    std::function<void(std::ostream&)> write;  // or the contents when empty
    std::string option;
    int fd = -1;
  };

  static void forget(const File& f) {
    if (f.temp.empty()) return;
    ::unlink(f.temp.c_str());
    if (f.slot >= 0) g_temporary_used[f.slot] = 0;
  }

  // The target of `name`, refused when an earlier output of the run already
  // goes there (one would silently take the other's place).
  Target checked(const fs::path& name, const std::string& option) {
    Target target = resolve(name, inputs_, option);
    const fs::path where = fs::weakly_canonical(target.path);
    for (const auto& [other, other_name] : targets_) {
      if (other == where) {
        refuse(name.string(), "es también la salida " + quoted_name(other_name), option);
      }
    }
    targets_.emplace_back(where, name.string());
    return target;
  }

  // A new temporary file beside the target, recorded for commit() and for
  // the signal handler.
  int temporary(const fs::path& name, const Target& target, const std::string& option = {}) {
    if (!guard_) guard_.emplace();
    const fs::path dir =
        target.path.parent_path().empty() ? fs::path(".") : target.path.parent_path();
    std::string tmpl = (dir / ".kz-salida-XXXXXX").string();
    if (tmpl.size() >= PATH_MAX) cannot_write(name.string(), ENAMETOOLONG, option);
    // Blocked while the name is made and entered, so that no signal finds
    // a temporary outside the table.
    sigset_t block, old;
    sigemptyset(&block);
    for (const int sig : kCleanedSignals) sigaddset(&block, sig);
    ::pthread_sigmask(SIG_BLOCK, &block, &old);
    const int fd = ::mkstemp(tmpl.data());
    const int err = errno;
    int slot = -1;
    if (fd >= 0) {
      slot = register_temporary(tmpl);
      files_.push_back({tmpl, target.path, name, option, slot});
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (fd < 0) cannot_write(name.string(), err == ENOENT ? ENOTDIR : err, option);
    if (slot < 0) {
      ::close(fd);
      refuse(name.string(), "demasiados archivos a la vez", option);
    }
    return fd;
  }

  static void finish(const fs::path& name, const Target& target, int fd,
                     const std::string& option) {
    if (::fchmod(fd, target.mode) != 0 || ::fsync(fd) != 0) {
      const int err = errno;
      ::close(fd);
      cannot_write(name.string(), err, option);
    }
    if (::close(fd) != 0) cannot_write(name.string(), errno, option);
  }

  std::vector<std::pair<Identity, std::string>> inputs_;
  std::vector<std::pair<fs::path, std::string>> targets_;
  std::optional<SignalGuard> guard_;
  std::vector<File> files_;
  std::vector<Stream> streams_;
};

}  // namespace

std::string quoted_name(const std::string& name) {
  // A long path keeps its start and its file name.
  return "\"" + data::shorten_middle(data::shown_text(name, 4096), 120) + "\"";
}

void check_output(const std::string& path, const std::vector<std::string>& inputs) {
  if (path.empty() || path.back() == '/') return;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return;
  std::vector<std::pair<Identity, std::string>> ids;
  for (const std::string& input : inputs) {
    if (const auto id = identity_of(input)) ids.emplace_back(*id, input);
  }
  resolve(path, ids, {});
}

void write_report(const Report& report, Format format, const std::optional<std::string>& path,
                  std::ostream& out, const std::vector<std::string>& inputs) {
  // The report's own files first; they are renamed into place with the
  // output, and not at all when any part of it fails.
  if (format == Format::kHtml && !report.html && !report.verbatim) {
    throw Failure(kExitBadInput, "--formato html: kz " + report.study +
                                     " no escribe HTML con estas opciones; use texto, json o csv");
  }
  Staging staging(inputs);
  for (const ReportFile& f : report.files) staging.add(f.path, f.contents, f.option);
  if (!path) {
    // A standard output that cannot take the results (a full disk, a
    // closed pipe) is a failure, never a run that wrote everything.
    errno = 0;
    if (report.stream) {
      report.stream(out, format, "", report.csv);
    } else {
      out << rendered(report, format);
    }
    out.flush();
    if (!out) {
      const int err = errno;
      throw Failure(kExitBadInput,
                    err != 0 ? "no se puede escribir la salida estándar: " + system_reason(err)
                             : std::string("no se puede escribir la salida estándar"));
    }
    staging.commit();
    return;
  }
  std::error_code ec;
  const bool to_dir = path->back() == '/' || fs::is_directory(*path, ec);
  auto streamed = [&](const std::string& table) {
    return
        [&report, format, table](std::ostream& o) { report.stream(o, format, table, report.csv); };
  };
  if (!to_dir) {
    if (report.stream) {
      staging.add_streamed(*path, streamed(""));
    } else {
      staging.add(*path, rendered(report, format));
    }
    staging.commit();
    return;
  }
  // Decided: a directory that does not exist yet is made, so a batch run can
  // name one directory per study.
  const fs::path dir(*path);
  fs::create_directories(dir, ec);
  if (ec) cannot_write(*path, ec.value());
  if (report.stream) {
    if (format == Format::kCsv) {
      for (const std::string& t : report.stream_tables)
        staging.add_streamed(dir / (t + ".csv"), streamed(t));
    } else {
      staging.add_streamed(dir / (report.study + extension(format)), streamed(""));
    }
  } else if (report.verbatim) {
    staging.add(dir / (report.study + ".json"), *report.verbatim);
  } else if (format == Format::kCsv) {
    for (const Table& table : report.tables)
      staging.add(dir / (table.name + ".csv"), csv_text(table, report.csv));
  } else {
    const char* ext = extension(format);
    staging.add(dir / (report.study + ext), rendered(report, format));
  }
  staging.commit();
}

}  // namespace kz
