// Data files: the reader of numbers separated by commas or line ends, and
// the writer that replaces a file only once its new contents are complete.
// No console in here: a failure to read throws Fatal with the report, a
// failure to write comes back as a short reason for the screen.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/bounded_file.h"
#include "data/failure.h"
#include "data/text.h"

namespace data {

// Channel 1: a data file read as numbers separated by commas or line ends
// (LF, CR LF or CR alone), blanks around numbers allowed, a byte 26 ending
// the file.
class DataReader {
 public:
  // Reads `path` whole through the bounded reader (read_whole_file).
  // A name that cannot be opened, is not a regular file or is larger than
  // kMaxDataFileBytes throws Fatal naming it by `display_name`.
  DataReader(std::string display_name, const std::string& path);
  // A reader over text already in memory (tests, fuzzing, other sources).
  static DataReader from_text(std::string display_name, std::string text);

  // Next number. Not a number, or no number left, throws Fatal naming the
  // file, the line and what was found.
  float read();
  // Called after the last value the file's counts announce: the file must
  // end there (blanks, line ends and byte 26 only). A value beyond the
  // counts, or a last value that the file's end cuts (no line end after
  // it), throws Fatal naming the line.
  void expect_end();
  // The 1-based line of the number read last.
  int line() const { return last_line_; }
  // Ends the program with a report on the value read last:
  // "<file>, línea <n>: <what>".
  // `token`: the value refused, when there is one.
  [[noreturn]] void refuse(std::string_view what, std::string_view token = {}) const;
  const std::string& name() const { return name_; }

 private:
  DataReader() = default;
  // Skips separators up to the next token; false when the data ends first.
  bool skip_to_token();

  std::string name_;
  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int last_line_ = 0;
  // The last token ended at the very end of the data, right after a digit
  // or point: the file may have been cut inside it.
  bool last_token_cut_ = false;
  std::string last_token_;
};

// Channel 2: lines of comma-separated numbers, each written in the shortest
// form that reads back to the same float.
class DataWriter {
 public:
  void write_values(std::initializer_list<float> values);
  void write_values(std::span<const float> values);
  const std::string& contents() const { return text_; }
  // Writes the file; nullopt on success, otherwise a short upper-case
  // reason for the screen. The contents go to a temporary file in the
  // target's directory that replaces the target only once complete, and
  // only where that is safe: a new name or a regular file (whose mode is
  // kept); a symlink is followed and its target replaced. A directory, a
  // device, a FIFO, a socket or a read-only file is refused and left as it
  // is, as is every file when a value is not a finite number.
  std::optional<std::string> commit(const std::string& path) const;

 private:
  std::string text_;
  bool has_non_finite_ = false;
};

}  // namespace data
