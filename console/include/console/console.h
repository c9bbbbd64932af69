// The console component every program uses: screen output on the virtual
// screen, keyboard (one key, line input), the line printer, data files,
// sound, and the start of another program. A Backend renders the screen and
// supplies keys (a real terminal, or a script in tests); program code never
// sees which.
//
// How a program run ends: Console::start_program, Console::end and
// Console::fail throw the outcome types below; the program's main (or the
// scripted test harness) catches them once. Nothing else throws through
// program code. (The terminal backend starts another program in place,
// from Backend::start_in_place, without the throw: nothing of this one is
// left to undo.)
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "data/constant_list.h"
#include "data/data_file.h"
#include "data/failure.h"
#include "reports/convert.h"
#include "reports/document.h"
#include "reports/printer.h"

namespace console {

// ---------------------------------------------------------------- outcomes

// "Start program": this program ends and `path` ("C:\KZ\QUERVANO.EXE") is
// started.
struct StartProgram {
  std::string path;
};
// "End": stop, screen unchanged.
struct EndProgram {};
// An end on a result that is a failure (a network without solution): the
// screen stays as it stands, as with EndProgram, but the run's exit status
// is 1 and `message` is given to the user once the terminal is restored.
struct FailedEnd {
  std::string message;
};
// A failing console operation (unreadable data file, ...): the program ends
// with this report. The message says what, where and what to do.
using data::Fatal;

// ---------------------------------------------------------------- keys

struct Key {
  enum class Kind { kChar, kEnter, kBackspace, kOther };
  Kind kind = Kind::kOther;
  char32_t ch = 0;  // the character, for kChar only

  static Key character(char32_t c) { return {Kind::kChar, c}; }
  static Key enter() { return {Kind::kEnter, 0}; }
  static Key backspace() { return {Kind::kBackspace, 0}; }
  // Arrows, function keys, any escape sequence: a key with no character,
  // which never matches an accepted-keys string.
  static Key other() { return {Kind::kOther, 0}; }
  friend bool operator==(const Key&, const Key&) = default;
};

// ---------------------------------------------------------------- sound

struct SoundEvent {
  enum class Kind { kTone, kBeep };
  Kind kind = Kind::kBeep;
  int hz = 0;     // kTone only
  int ticks = 0;  // kTone only, 1/18.2 s each
  friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};

// ---------------------------------------------------------------- output

// What screen and printer share: text, plain numbers, formatted numbers,
// line ends, column moves. Columns are 1-based.
class Output {
 public:
  virtual ~Output() = default;

  void print(std::string_view utf8_text);  // stays on the line
  void print(float value);                 // plain number, stays on the line
  void println(std::string_view utf8_text = {});
  void println(float value);
  void end_line();
  // Column move: to column n, or to column n of the next line when the
  // position already stands past n.
  void tab(int n);
  void blanks(int n);
  // Formatted print (see format_using), staying on the line.
  void print_using(std::string_view format, std::initializer_list<float> values);
  void print_using(std::string_view format, std::span<const float> values);
  void println_using(std::string_view format, std::initializer_list<float> values);

  // A printer operation at this place: its bytes on paper; nothing on the
  // screen.
  void code(reports::PrinterCode code) { put_code(code); }

  virtual int column() const = 0;

 protected:
  virtual void put_text(std::u32string_view text) = 0;
  virtual void put_line_end() = 0;
  virtual void put_code(reports::PrinterCode) {}
};

// ---------------------------------------------------------------- printer

// Where a finished printout goes. deliver() gets the raw bytes of one whole
// printout (code page 437 text, control bytes as given, CR LF line ends) and
// returns an error message, or nullopt when the printout is done.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual std::optional<std::string> deliver(const std::string& bytes) = 0;
};

// KZ_PRINTER unset: append to "impresora.prn" in the working directory;
// "|command": pipe each printout to the command; "pdf:DIR" or "txt:DIR":
// each printout as its own PDF or UTF-8 text file in DIR (made when
// missing), named PROGRAM-YYYYMMDD-HHMMSS-NN.pdf (or .txt) so that names
// sort in the order of printing and none is written over, on the paper of
// KZ_PAPEL ("carta" or "a4"); otherwise append to that file or device.
// `program` names the files; empty: the running program's name.
std::unique_ptr<PrinterSink> printer_sink_from_environment(std::string program = {});

// The time a printer target has to take a printout: KZ_PRINTER_TIEMPO
// seconds, kPrinterTimeLimit when unset. Decided: a value that is not a
// number above 0 gives the default, so a typing slip never means waiting
// for good or failing every printout; a value above kPrinterTimeLimitMax
// (five minutes: a printout that takes longer has failed) gives that
// maximum.
inline constexpr double kPrinterTimeLimit = 30.0;
inline constexpr double kPrinterTimeLimitMax = 300.0;
double printer_time_limit();

// The sentence that says KZ_PRINTER_TIEMPO's value was not taken as it
// stands, and which time is taken instead; nullopt when it was (or is
// unset). The programs write it on standard error at their start.
std::optional<std::string> printer_time_limit_note();

// A file or device, opened without blocking (a FIFO that nobody reads is
// refused at once) and written within `seconds`.
std::unique_ptr<PrinterSink> file_printer_sink(std::string path,
                                               double seconds = kPrinterTimeLimit);
// A command run by /bin/sh with the printout on its standard input; it has
// `seconds` to read it and end, after which it is stopped (with whatever it
// started) and the failure reported. A command that ends with status 0 but
// leaves any of the printout unread has not printed it: "LA IMPRESORA NO
// LEYO EL INFORME".
std::unique_ptr<PrinterSink> pipe_printer_sink(std::string command,
                                               double seconds = kPrinterTimeLimit);
// Each printout as its own PDF or text file in `dir`. The text is written
// here; each PDF is made by the suite's kz-completo (`kz-completo informe -
// --programa PROGRAM -o FILE`, found through console/suite.h), run as a
// printer command with `seconds` to finish; a missing kz-completo is a
// printer failure.
std::unique_ptr<PrinterSink> directory_printer_sink(std::string dir, reports::Form form,
                                                    std::string program,
                                                    double seconds = kPrinterTimeLimit);

// The printer as the programs drive it: the print items of Output collected
// into the current printout with their own column position; no cursor, no
// colours. finish() hands the printout to the sink.
class Printer : public Output {
 public:
  explicit Printer(PrinterSink& sink) : sink_(&sink) {}
  int column() const override { return column_; }
  // Hands the collected bytes to the sink and starts a new printout.
  // Returns the sink's error message, or nullopt on success.
  std::optional<std::string> finish();
  const std::string& pending() const { return bytes_; }
  // Appends bytes already rendered for the printer (reports::render_printer)
  // to the current printout; the column goes on from where they end. A
  // program prints a whole report this way:
  //   con.printer().put_rendered(reports::render_printer(doc));
  //   console::finish_printout(con, place);
  // (console::print_document in screen_routines.h does both).
  void put_rendered(std::string_view bytes);

 protected:
  void put_text(std::u32string_view text) override;
  void put_line_end() override;
  void put_code(reports::PrinterCode code) override;

 private:
  PrinterSink* sink_;
  std::string bytes_;
  int column_ = 1;
  bool after_escape_ = false;
};

// Code page 437 byte of a character (the program texts use ASCII, "¿", "Ñ",
// "°", "Ω", "µ", "²" and accented letters); '?' for any other.
using reports::to_cp437;

// ---------------------------------------------------------------- files

// Channels 1 and 2, the data-file reader and writer of the data library.
using data::DataReader;
using data::DataWriter;

// ---------------------------------------------------------------- backend

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen as it stands (called before every wait for a key).
  virtual void present(const Screen& screen) = 0;
  // Waits for one key. A scripted backend whose keys have run out throws
  // KeysRanOut (tests only).
  virtual Key read_key() = 0;
  // Waits for the key that ends a paging pause (Console::page_long_output).
  // A scripted backend may answer it itself (tests that compare numbers
  // across long screens, not the pauses).
  virtual Key read_pause_key() { return read_key(); }
  virtual void sound(const SoundEvent& event) = 0;
  virtual PrinterSink& printer_sink() = 0;
  // Directory that relative data-file names are taken from ("" = cwd).
  virtual std::string files_dir() const { return {}; }
  // Starts the suite program `path` ("C:\KZ\QUERVANO.EXE") in this
  // program's place, where the backend can; it then never returns (a start
  // that fails throws Fatal with the reason). A backend that returns leaves
  // it to Console::start_program: the screen presented, StartProgram thrown.
  virtual void start_in_place(std::string_view path) { (void)path; }
};

// ---------------------------------------------------------------- console

// Check applied to a typed number: nullopt accepts it, otherwise the short
// Spanish message shown in place before the number is asked again.
using NumberCheck = std::function<std::optional<std::string>(float)>;

class Console : public Output {
 public:
  explicit Console(Backend& backend);

  // Screen.
  void clear();
  void color(int fg, int bg);
  void locate(int row, int col);
  int row() const { return screen_.cursor_row(); }
  int column() const override { return screen_.cursor_col(); }
  const Screen& screen() const { return screen_; }

  // One key, no echo.
  Key key();

  // Line input: prompt, then "? ", echo in the colours in force, Backspace
  // edits, Enter ends the answer and the line. Typed text is kept inside the
  // row. An empty answer gives 0. A number that parse_number refuses, or that
  // `check` refuses, sounds the error tone, shows a short message in place of
  // the answer and is asked again at the same place.
  float input_number(std::string_view prompt = {}, const NumberCheck& check = {});
  // The same for a text; empty gives "".
  std::string input_text(std::string_view prompt = {});

  // Printer.
  Printer& printer() { return printer_; }
  // Ends the current printout; nullopt when it went out, otherwise the
  // message to show (the program goes on; nothing is lost).
  std::optional<std::string> finish_printout() { return printer_.finish(); }

  // Sound.
  void tone(int hz, int ticks);
  void beep();

  // Data files, names as typed.
  DataReader open_read(const std::string& name);
  // Whether a name as typed stands for something already there (a file, a
  // directory, a symlink even when broken).
  bool file_exists(const std::string& name) const;
  // Writes `data` to the named file; nullopt on success, else a message.
  std::optional<std::string> write_file(const std::string& name, const DataWriter& data);

  // Program chaining and end; they never return.
  [[noreturn]] void start_program(std::string_view path);
  [[noreturn]] void end();
  [[noreturn]] void fail(std::string message);
  // Stops with the screen as it stands, the failure reported after it.
  [[noreturn]] void end_failed(std::string message);

  // Paging of long output: from this call on, before a line end or a
  // wrapped line scrolls off the top a row that text was written on since
  // the last key, the pause line ("OPRIMA CUALQUIER TECLA PARA CONTINUAR",
  // menu colours) stands at row, col until any key; then that place gets
  // back what it held and the output goes on. Output that fits the screen
  // never pauses, so its keys stay as they are.
  void page_long_output(int row, int col);

  // Shows the screen as it stands now (the program continues; used before a
  // long computation so the user sees a notice).
  void present() { backend_->present(screen_); }

 protected:
  void put_text(std::u32string_view text) override;
  void put_line_end() override;

 private:
  std::string read_answer(const NumberCheck* check, float* number);
  std::string resolve(const std::string& name) const;

  // Before the screen scrolls rows 1..last_row up one (0: no scroll).
  void before_scroll(int last_row);
  void forget_written();

  Backend* backend_;
  Screen screen_;
  // Rows with text written since the last key or clear, row r at [r - 1].
  std::array<bool, kRows> written_{};
  bool paging_ = false;
  int pause_row_ = kRows;
  int pause_col_ = 1;
  Printer printer_;
};

// The program's constant list, from the data library.
using data::ConstantList;

}  // namespace console
