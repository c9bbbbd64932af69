// The bounded whole-file reader. Every system call's errno is taken right
// after the call that failed, before anything else can change it.
#include "data/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "data/failure.h"

namespace data {

namespace {

ReadFailure system_failure(int err) { return ReadFailure{ReadFailure::Kind::kSystem, err, 0}; }

// The kind of a name that is not a regular file.
ReadFailure kind_failure(mode_t mode) {
  using K = ReadFailure::Kind;
  if (S_ISDIR(mode)) return {K::kDirectory, 0, 0};
  if (S_ISCHR(mode) || S_ISBLK(mode)) return {K::kDevice, 0, 0};
  if (S_ISFIFO(mode)) return {K::kFifo, 0, 0};
  if (S_ISSOCK(mode)) return {K::kSocket, 0, 0};
  return {K::kOther, 0, 0};
}

ReadFailure too_large(std::size_t limit) {
  return ReadFailure{ReadFailure::Kind::kTooLarge, 0, limit};
}

// Reads `fd` to its end into `out`, refusing more than `max_bytes`; the fd
// is left open. A size known beforehand is reserved at once.
void read_to_end(int fd, std::size_t max_bytes, std::size_t expected, std::string& out) {
  if (expected > 0) out.reserve(expected);
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      const int err = errno;
      if (err == EINTR) continue;
      throw system_failure(err);
    }
    if (n == 0) return;
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) throw too_large(max_bytes);
    out.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string read_whole_file(const std::string& path, std::size_t max_bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw system_failure(errno);
  if (!S_ISREG(st.st_mode)) throw kind_failure(st.st_mode);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw system_failure(errno);
  try {
    if (::fstat(fd, &st) != 0) throw system_failure(errno);
    if (!S_ISREG(st.st_mode)) throw kind_failure(st.st_mode);
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) throw too_large(max_bytes);
    // A regular file: reads do not block anyway; the flag is cleared so
    // that a file on a slow file system is read as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string text;
    read_to_end(fd, max_bytes, static_cast<std::size_t>(st.st_size), text);
    ::close(fd);
    return text;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

std::string read_standard_input(std::size_t max_bytes) {
  std::string text;
  read_to_end(0, max_bytes, 0, text);
  return text;
}

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

std::string reason_of(const ReadFailure& failure) {
  using K = ReadFailure::Kind;
  switch (failure.kind) {
    case K::kSystem: return reason_of(failure.err);
    case K::kDirectory: return reason_of(EISDIR);
    case K::kDevice: return "ES UN DISPOSITIVO";
    case K::kFifo: return "ES UNA TUBERIA (FIFO)";
    case K::kSocket: return "ES UN SOCKET";
    case K::kOther: break;
    case K::kTooLarge: return "ES DEMASIADO GRANDE (MAS DE " + megabytes(failure.limit) + ")";
  }
  return "NO ES UN ARCHIVO COMUN";
}

std::string sentence_reason(const ReadFailure& failure) {
  using K = ReadFailure::Kind;
  switch (failure.kind) {
    case K::kSystem: {
      std::string reason = reason_of(failure.err);
      for (char& ch : reason) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return reason;
    }
    case K::kDirectory: return "es un directorio";
    case K::kDevice: return "es un dispositivo, no un archivo";
    case K::kFifo: return "es una tubería (FIFO), no un archivo";
    case K::kSocket: return "es un socket, no un archivo";
    case K::kOther: break;
    case K::kTooLarge: return "es demasiado grande (más de " + megabytes(failure.limit) + ")";
  }
  return "no es un archivo común";
}

}  // namespace data
