// The data-file reader and writer. Every system call's errno is taken right
// after the call that failed, before anything else can change it.
#include "data/data_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "data/bounded_file.h"
#include "data/numbers.h"

namespace data {

namespace {

// The kind of a name that is not a regular file, as a reason.
std::string kind_reason(mode_t mode) {
  if (S_ISDIR(mode)) return reason_of(EISDIR);
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "ES UN DISPOSITIVO";
  if (S_ISFIFO(mode)) return "ES UNA TUBERIA (FIFO)";
  if (S_ISSOCK(mode)) return "ES UN SOCKET";
  return "NO ES UN ARCHIVO COMUN";
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// ---------------------------------------------------------------- reader

DataReader::DataReader(std::string display_name, const std::string& path)
    : name_(std::move(display_name)) {
  try {
    text_ = read_whole_file(path, kMaxDataFileBytes);
  } catch (const ReadFailure& failure) {
    const std::string reason = failure.kind == ReadFailure::Kind::kTooLarge
                                   ? "ES DEMASIADO GRANDE PARA SER UN ARCHIVO DE DATOS (MAS DE " +
                                         megabytes(kMaxDataFileBytes) + ")"
                                   : reason_of(failure);
    Fatal f("No se puede abrir el archivo de datos \"" + shown_token(name_, 100) + "\": " + reason +
            ". Revise el nombre y vuelva a iniciar el programa.");
    f.kind = Fatal::Kind::kCannotOpen;
    f.file = shown_token(name_, 100);
    f.err = failure.err;
    f.reason = reason;
    throw f;
  }
}

DataReader DataReader::from_text(std::string display_name, std::string text) {
  DataReader reader;
  reader.name_ = std::move(display_name);
  reader.text_ = std::move(text);
  return reader;
}

// Line ends: LF, CR LF (counted once) and CR alone.
bool DataReader::skip_to_token() {
  // Decided: a comma at the start of a field (right after another comma or
  // at the start of a line, blanks aside) stands after an empty value,
  // which is refused like any other value that is not a number, so the
  // values after it cannot slip silently into the wrong places.
  bool field_start = pos_ == 0;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == ',') {
      if (field_start) {
        last_line_ = line_;
        refuse("falta un valor antes de una coma");
      }
      field_start = true;
    } else if (c == '\n' || (c == '\r' && (pos_ + 1 == text_.size() || text_[pos_ + 1] != '\n'))) {
      field_start = true;
      ++line_;
    } else if (!is_blank(c) && c != '\r') {
      break;
    }
    ++pos_;
  }
  return pos_ < text_.size() && text_[pos_] != '\x1a';
}

float DataReader::read() {
  if (!skip_to_token()) {
    // The last line that holds anything: a line end after the last number
    // does not start a line of its own.
    int last = line_;
    if (last > 1 && (pos_ == 0 || text_[pos_ - 1] == '\n' || text_[pos_ - 1] == '\r')) --last;
    Fatal f("El archivo de datos \"" + shown_token(name_, 100) +
            "\" termina antes de tiempo en la línea " + std::to_string(last) +
            ": faltan los números que anuncian sus cuentas. Revise el archivo.");
    f.kind = Fatal::Kind::kEndsEarly;
    f.file = shown_token(name_, 100);
    f.line = last;
    throw f;
  }
  const std::size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\r' && text_[pos_] != '\n' &&
         text_[pos_] != '\x1a')
    ++pos_;
  last_token_ = text_.substr(start, pos_ - start);
  last_line_ = line_;
  last_token_cut_ = pos_ == text_.size() && !is_blank(last_token_.back());
  std::optional<float> value = parse_number(last_token_);
  if (!value) {
    std::string token = last_token_;
    while (!token.empty() && is_blank(token.back())) token.pop_back();
    refuse("\"" + shown_token(token) + "\" no es un número", token);
  }
  return *value;
}

// Decided: every file the programs write ends its last line with a line
// end, and so does every older file (CR LF, often a byte 26 after it). A
// last value with neither after it is where a copy or a save was cut off,
// and a cut number reads as a plausible smaller one ("0.12" as "0"), so it
// is refused rather than guessed at.
void DataReader::expect_end() {
  if (last_token_cut_) {
    refuse("el último valor (\"" + shown_token(last_token_) +
               "\") no tiene fin de línea detrás: el archivo parece cortado",
           last_token_);
  }
  bool stray_comma = false;
  try {
    if (!skip_to_token()) return;
  } catch (const Fatal&) {
    // An empty field after the last value: a comma too many.
    stray_comma = true;
  }
  last_line_ = line_;
  if (stray_comma) refuse("hay una coma de más después del último valor que anuncian sus cuentas");
  std::size_t end = pos_;
  while (end < text_.size() && text_[end] != ',' && text_[end] != '\r' && text_[end] != '\n' &&
         text_[end] != '\x1a')
    ++end;
  std::string token = text_.substr(pos_, end - pos_);
  while (!token.empty() && is_blank(token.back())) token.pop_back();
  refuse("hay valores de más después del último que anuncian sus cuentas (\"" + shown_token(token) +
             "\")",
         token);
}

void DataReader::refuse(std::string_view what, std::string_view token) const {
  Fatal f("Archivo de datos \"" + shown_token(name_, 100) + "\", línea " +
          std::to_string(last_line_) + ": " + std::string(what) +
          ". Corrija el archivo y vuelva a iniciar el programa.");
  f.kind = Fatal::Kind::kBadValue;
  f.file = shown_token(name_, 100);
  f.line = last_line_;
  f.token = shown_token(token);
  f.detail = std::string(what);
  throw f;
}

// ---------------------------------------------------------------- writer

void DataWriter::write_values(std::initializer_list<float> values) {
  write_values(std::span<const float>(values.begin(), values.size()));
}

void DataWriter::write_values(std::span<const float> values) {
  bool first = true;
  for (float v : values) {
    if (!first) text_ += ',';
    if (!std::isfinite(v)) has_non_finite_ = true;
    text_ += shortest_number(v);
    first = false;
  }
  // Decided: LF line ends, the convention of the systems the suite runs on;
  // the reader takes CR LF and CR as well, so older files still read.
  text_ += '\n';
}

namespace {

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows `path` through symlinks to the name that is finally written:
// the first name that is not a symlink (it may not exist yet). Sets `st`
// and `exists` for it; returns a reason on failure.
std::optional<std::string> follow_links(std::string& path, struct stat& st, bool& exists) {
  for (int hops = 0;; ++hops) {
    if (::lstat(path.c_str(), &st) != 0) {
      const int err = errno;
      if (err != ENOENT) return reason_of(err);
      exists = false;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return std::nullopt;
    }
    // The limit the system itself applies to a chain of links.
    if (hops == 40) return reason_of(ELOOP);
    std::vector<char> buf(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return reason_of(errno);
    if (static_cast<std::size_t>(n) >= buf.size()) return reason_of(ENAMETOOLONG);
    std::string link(buf.data(), static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : directory_of(path) + "/" + link;
  }
}

}  // namespace

std::optional<std::string> DataWriter::commit(const std::string& path) const {
  if (path.empty()) return std::string("FALTA EL NOMBRE DEL ARCHIVO");
  if (has_non_finite_) return std::string("UN VALOR NO ES UN NUMERO");
  std::string target = path;
  struct stat st {};
  bool exists = false;
  if (std::optional<std::string> reason = follow_links(target, st, exists)) return reason;
  // Decided: a new file gets mode 0644 (owner writes, everybody reads), as
  // every data file of the suite always had; a file replaced keeps its mode.
  mode_t mode = 0644;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return kind_reason(st.st_mode);
    // The mode bits decide even for a user whom the system would let write.
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
      return std::string("ES DE SOLO LECTURA");
    mode = st.st_mode & 0777;
  }
  const std::string dir = directory_of(target);
  std::string tmpl = dir + "/.kz-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    const int err = errno;
    return reason_of(err == ENOENT ? ENOTDIR : err);
  }
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(name.data());
    return reason_of(err);
  };
  std::size_t done = 0;
  while (done < text_.size()) {
    const ssize_t n = ::write(fd, text_.data() + done, text_.size() - done);
    if (n < 0) {
      const int err = errno;
      if (err == EINTR) continue;
      return fail(err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(name.data());
    return reason_of(err);
  }
  if (::rename(name.data(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(name.data());
    return reason_of(err);
  }
  return std::nullopt;
}

}  // namespace data
