// The one reader of whole files: every file the suite reads (data files,
// design files, network and case files, CSV lists, printer files) comes in
// through here, bounded by a size that fits its kind, and never waits on
// whatever the name turns out to be.
#pragma once

#include <cstddef>
#include <string>

namespace data {

// The largest file of each kind that is read.
// A data file of the programs: the largest network they accept is a few
// kilobytes of text.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{4} << 20;
// A design file of kz (a flat object of a few dozen fields, a few hundred
// bytes): 1 MB leaves room for any comment a user writes beside the fields
// and bounds the work a file of many fields can cause.
inline constexpr std::size_t kMaxDesignFileBytes = std::size_t{1} << 20;
// A network of the complex method (its data file, CSV list or case file):
// a case of a million buses is well below.
inline constexpr std::size_t kMaxNetworkFileBytes = std::size_t{1} << 30;
// A printer file: years of printouts.
inline constexpr std::size_t kMaxPrinterFileBytes = std::size_t{256} << 20;

// Why a file was not read: kept as data, so that each face (the screens'
// upper-case reports, kz's sentences) words it its own way.
struct ReadFailure {
  enum class Kind {
    kSystem,     // a system call failed: `err` (missing, no permission, ...)
    kDirectory,  // the name is a directory
    kDevice,     // a character or block device (/dev/zero, a terminal)
    kFifo,       // a FIFO (named pipe)
    kSocket,     // a socket
    kOther,      // anything else that is not a regular file
    kTooLarge,   // larger than `limit` bytes
  };
  Kind kind = Kind::kSystem;
  int err = 0;
  std::size_t limit = 0;
};

// The file `path` whole, at most `max_bytes` bytes; throws ReadFailure.
// Only a regular file is read: the name is looked at before it is opened,
// so that a device is never opened at all; the open does not block (a FIFO
// put in its place meanwhile cannot hold the reader), and what was opened
// is checked again. The bound holds even for a file that grows while read.
std::string read_whole_file(const std::string& path, std::size_t max_bytes);

// The standard input to its end, at most `max_bytes` bytes (it may be a
// pipe: this waits for its writer, as a filter does); throws ReadFailure.
std::string read_standard_input(std::size_t max_bytes);

// The reason in the screens' words (upper case, no accents): "NO EXISTE",
// "ES UN DIRECTORIO", "ES UNA TUBERIA (FIFO)", "ES DEMASIADO GRANDE (MAS
// DE 4 MB)", ...
std::string reason_of(const ReadFailure& failure);

// The reason in the words of a sentence (lower case, with accents): "no
// existe", "es una tubería (FIFO)", "es demasiado grande (más de 1 MB)".
std::string sentence_reason(const ReadFailure& failure);

// "4 MB", "1024 MB", "256 MB": a bound as the messages give it.
std::string megabytes(std::size_t bytes);

}  // namespace data
