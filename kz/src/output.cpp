// The output layer: numbers in the three formats, aligned text tables, RFC
// 4180 CSV, and the whole-or-nothing writing of a report's files.
#include "kz/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <system_error>

#include "data/numbers.h"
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

namespace {

// A double's shortest digits (std::to_chars) laid out as nlohmann's dump
// lays out its own: plain from 1e-5 up to 1e15 with at least one decimal
// ("100000.0", "0.0001"), otherwise d.ddde+XX with two exponent digits at
// least ("1e-07"); a value that is not a number is null.
void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_at = sci.find('e');
  std::string digits;
  for (const char ch : sci.substr(0, e_at)) {
    if (ch != '.') digits += ch;
  }
  int exponent = 0;
  const std::string_view exp_text = sci.substr(e_at + 1);
  std::from_chars(exp_text.data() + (exp_text.front() == '+'), exp_text.data() + exp_text.size(),
                  exponent);
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the decimal point falls
  if (k <= n && n <= 15) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 15) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n));
  } else if (-4 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    const int e = n - 1;
    out += e < 0 ? "e-" : "e+";
    const int magnitude = e < 0 ? -e : e;
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  }
}

void append_json_string(std::string& out, const std::string& text) {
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
  out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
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

}  // namespace

std::string json_text(const Json& value, int indent) {
  std::string out;
  append_json(out, value, indent, 0);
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

std::string lowered(std::string_view message) {
  // Every word of the screens' messages that carries an accent.
  static constexpr std::pair<std::string_view, std::string_view> kAccented[] = {
      {"mas", "más"}, {"opcion", "opción"}, {"condicion", "condición"}};
  std::string out;
  std::string word;
  auto end_word = [&] {
    for (const auto& [plain, accented] : kAccented) {
      if (word == plain) word = accented;
    }
    out += word;
    word.clear();
  };
  for (const char ch : message) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalpha(c)) {
      word += static_cast<char>(std::tolower(c));
    } else {
      end_word();
      out += ch;
    }
  }
  end_word();
  return out;
}

std::optional<std::string> lowered_message(const std::optional<std::string>& message) {
  if (!message) return std::nullopt;
  return lowered(*message);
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

std::string text_table(const std::vector<std::string>& headings,
                       const std::vector<std::vector<std::string>>& rows, std::string_view align) {
  if (align.empty()) align = "l";
  std::vector<std::size_t> widths(headings.size(), 0);
  for (std::size_t c = 0; c < headings.size(); ++c) widths[c] = width_of(headings[c]);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
      widths[c] = std::max(widths[c], width_of(row[c]));
    }
  }
  // Each line is written into `out` in place, its trailing blanks cut.
  std::string out;
  const std::string none;
  auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < widths.size(); ++c) {
      if (c > 0) out += "  ";
      const std::string& text = c < cells.size() ? cells[c] : none;
      const std::size_t w = width_of(text);
      const std::size_t fill = w < widths[c] ? widths[c] - w : 0;
      const bool right = c >= align.size() || align[c] != 'l';
      if (right) out.append(fill, ' ');
      out += text;
      if (!right) out.append(fill, ' ');
    }
    // The line before ends with a line end, so the cut stops there.
    out.erase(out.find_last_not_of(' ') + 1);
    out += '\n';
  };
  line(headings);
  for (const auto& row : rows) line(row);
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
[[noreturn]] void cannot_write(const std::string& path, int err, const std::string& option = {}) {
  throw Failure(kExitBadInput, (option.empty() ? "" : option + ": ") + "no se puede escribir \"" +
                                   path + "\": " + system_reason(err));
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

// Files written to temporaries beside their targets, renamed into place
// only once every one of them is complete. A name that is a symbolic link
// stands for the file it leads to: that file is replaced and the link
// stays; a file replaced keeps its mode. A name that already is something
// other than a file (a device such as /dev/null, a FIFO, a terminal) cannot
// be replaced by renaming: it takes the output as a stream, after the
// files, and is never turned into a file.
class Staging {
 public:
  ~Staging() {
    for (const auto& f : files_) ::unlink(f.temp.c_str());
  }

  // `option` names the option that asked for the file in its messages
  // ("--grafica"); empty for the output itself.
  void add(const fs::path& name, const std::string& contents, const std::string& option = {}) {
    try {
      const std::optional<Target> target = resolve(name);
      if (!target) {
        streams_.push_back({name, contents, nullptr, option});
        return;
      }
      const int fd = temporary(name, *target, option);
      if (const int err = write_all(fd, contents)) {
        ::close(fd);
        cannot_write(name.string(), err);
      }
      finish(name, *target, fd);
    } catch (const Failure& f) {
      if (option.empty()) throw;
      throw Failure(f.code(), option + ": " + f.what());
    }
  }

  // The same for contents that `write` produces piece by piece.
  void add_streamed(const fs::path& name, const std::function<void(std::ostream&)>& write) {
    const std::optional<Target> target = resolve(name);
    if (!target) {
      streams_.push_back({name, std::string(), write, {}});
      return;
    }
    const int fd = temporary(name, *target);
    {
      std::ofstream out(files_.back().temp, std::ios::binary | std::ios::trunc);
      write(out);
      out.flush();
      if (!out) {
        ::close(fd);
        cannot_write(name.string(), EIO);
      }
    }
    finish(name, *target, fd);
  }

  void commit() {
    for (auto& f : files_) {
      if (::rename(f.temp.c_str(), f.target.c_str()) != 0) {
        cannot_write(f.name.string(), errno, f.option);
      }
      f.temp.clear();
    }
    files_.clear();
    for (const auto& s : streams_) write_stream(s);
    streams_.clear();
  }

 private:
  struct Target {
    fs::path path;  // the file replaced: the name, or where its links lead
    mode_t mode = 0644;
  };
  struct File {
    std::string temp;
    fs::path target;
    fs::path name;       // as given, for the messages
    std::string option;  // the option that asked for it, for the messages
  };
  struct Stream {
    fs::path name;
    std::string contents;
    std::function<void(std::ostream&)> write;  // or the contents when empty
    std::string option;
  };

  static void write_stream(const Stream& s) {
    // Non-blocking only for the open, so that a FIFO nobody reads is
    // refused (ENXIO) instead of hanging.
    const int fd = ::open(s.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) cannot_write(s.name.string(), errno, s.option);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    int err = 0;
    if (s.write) {
      __gnu_cxx::stdio_filebuf<char> buf(fd, std::ios::out | std::ios::binary);
      std::ostream out(&buf);
      errno = 0;
      s.write(out);
      out.flush();
      if (!out) err = errno != 0 ? errno : EIO;
    } else {
      err = write_all(fd, s.contents);
      if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    }
    if (err != 0) cannot_write(s.name.string(), err, s.option);
  }

  // Where the output for `name` goes: a file to replace (nullopt: a name
  // that is no file, which takes the output as a stream).
  static std::optional<Target> resolve(const fs::path& name) {
    // A new file gets the mode the user's umask gives, as any program's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    Target target{name, static_cast<mode_t>(0666 & ~mask)};
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) return std::nullopt;
      std::error_code ec;
      const fs::path real = fs::canonical(name, ec);
      if (!ec) target.path = real;
      target.mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
      cannot_write(name.string(), errno);
    }
    return target;
  }

  // A new temporary file beside the target, recorded for commit().
  int temporary(const fs::path& name, const Target& target, const std::string& option = {}) {
    const fs::path dir =
        target.path.parent_path().empty() ? fs::path(".") : target.path.parent_path();
    std::string tmpl = (dir / ".kz-salida-XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) cannot_write(name.string(), errno);
    files_.push_back({tmpl, target.path, name, option});
    return fd;
  }

  static void finish(const fs::path& name, const Target& target, int fd) {
    if (::fchmod(fd, target.mode) != 0 || ::fsync(fd) != 0) {
      const int err = errno;
      ::close(fd);
      cannot_write(name.string(), err);
    }
    if (::close(fd) != 0) cannot_write(name.string(), errno);
  }

  std::vector<File> files_;
  std::vector<Stream> streams_;
};

}  // namespace

void write_report(const Report& report, Format format, const std::optional<std::string>& path,
                  std::ostream& out) {
  // The report's own files first; they are renamed into place with the
  // output, and not at all when any part of it fails.
  if (format == Format::kHtml && !report.html && !report.verbatim) {
    throw Failure(kExitBadInput, "--formato html: kz " + report.study +
                                     " no escribe HTML con estas opciones; use texto, json o csv");
  }
  Staging staging;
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
