// Console services: output on screen and printer, keyboard, line input,
// data files, sound and program chaining. The backend only shows the screen
// and supplies keys; everything a program sees is decided here.
#include "console/console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console/colours.h"
#include "console/numbers.h"
#include "console/screen_routines.h"
#include "data/failure.h"
#include "data/text.h"

namespace console {

using data::reason_of;

// ---------------------------------------------------------------- Output

void Output::print(std::string_view utf8_text) { put_text(to_u32(utf8_text)); }

void Output::print(float value) { print(plain_number(value)); }

void Output::println(std::string_view utf8_text) {
  print(utf8_text);
  end_line();
}

void Output::println(float value) {
  print(value);
  end_line();
}

void Output::end_line() { put_line_end(); }

void Output::tab(int n) {
  if (column() > n) end_line();
  if (column() < n) blanks(n - column());
}

void Output::blanks(int n) {
  if (n > 0) put_text(std::u32string(static_cast<std::size_t>(n), U' '));
}

void Output::print_using(std::string_view format, std::initializer_list<float> values) {
  print_using(format, std::span<const float>(values.begin(), values.size()));
}

void Output::print_using(std::string_view format, std::span<const float> values) {
  print(format_using(format, values));
}

void Output::println_using(std::string_view format, std::initializer_list<float> values) {
  print_using(format, values);
  end_line();
}

// ---------------------------------------------------------------- printer

void Printer::put_text(std::u32string_view text) {
  for (char32_t ch : text) {
    unsigned char b = to_cp437(ch);
    bytes_.push_back(static_cast<char>(b));
    // Control bytes, and the byte that follows ESC, take no print position.
    if (after_escape_) {
      after_escape_ = false;
    } else if (b == 27) {
      after_escape_ = true;
    } else if (b >= 32) {
      ++column_;
    }
  }
}

void Printer::put_line_end() {
  // Decided: CR LF, what a line printer needs to return the carriage.
  bytes_ += "\r\n";
  column_ = 1;
  after_escape_ = false;
}

void Printer::put_code(reports::PrinterCode code) { put_rendered(reports::printer_bytes(code)); }

void Printer::put_rendered(std::string_view bytes) {
  bytes_ += bytes;
  column_ = reports::column_after(bytes, column_);
  after_escape_ = false;
}

std::optional<std::string> Printer::finish() {
  if (bytes_.empty()) return std::nullopt;
  std::string out;
  out.swap(bytes_);
  column_ = 1;
  after_escape_ = false;
  return sink_->deliver(out);
}

// ---------------------------------------------------------------- console

Console::Console(Backend& backend) : backend_(&backend), printer_(backend.printer_sink()) {}

void Console::clear() {
  screen_.clear();
  forget_written();
}

void Console::color(int fg, int bg) { screen_.set_colours(colours_from(fg, bg)); }

void Console::locate(int row, int col) { screen_.set_cursor(row, col); }

void Console::put_text(std::u32string_view text) {
  for (char32_t ch : text) {
    if (ch == U'\n') {
      put_line_end();
    } else {
      before_scroll(screen_.rows_scrolled_by_put());
      screen_.put(ch);
      if (ch != U' ') written_[static_cast<std::size_t>(screen_.cursor_row() - 1)] = true;
    }
  }
}

void Console::put_line_end() {
  before_scroll(screen_.rows_scrolled_by_new_line());
  screen_.new_line();
}

void Console::page_long_output(int row, int col) {
  paging_ = true;
  pause_row_ = std::clamp(row, 1, kRows);
  pause_col_ = std::clamp(col, 1, kCols);
}

void Console::forget_written() { written_.fill(false); }

void Console::before_scroll(int last_row) {
  if (last_row <= 0) return;
  if (paging_ && written_[0]) {
    // The pause line is drawn over the screen as it stands and taken away
    // after the key, cursor and colours included, so the output goes on
    // exactly as it would have without the pause.
    const Screen shown = screen_;
    screen_.set_cursor(pause_row_, pause_col_);
    screen_.set_colours(colours_from(role::kMenu.fg, role::kMenu.bg));
    for (char32_t ch : to_u32(kPauseText)) {
      if (screen_.cursor_col() > kCols) break;
      screen_.put(ch);
    }
    backend_->present(screen_);
    backend_->read_pause_key();
    forget_written();
    screen_ = shown;
  }
  for (int r = 1; r < last_row; ++r)
    written_[static_cast<std::size_t>(r - 1)] = written_[static_cast<std::size_t>(r)];
  written_[static_cast<std::size_t>(last_row - 1)] = false;
}

Key Console::key() {
  backend_->present(screen_);
  Key k = backend_->read_key();
  forget_written();
  return k;
}

float Console::input_number(std::string_view prompt, const NumberCheck& check) {
  print(prompt);
  print("? ");
  float value = 0.0f;
  read_answer(&check, &value);
  return value;
}

std::string Console::input_text(std::string_view prompt) {
  print(prompt);
  print("? ");
  return read_answer(nullptr, nullptr);
}

// The answer is edited in place; the cells it occupies are blanked in the
// colours in force when edited. Decided: a refused number is replaced by a
// short message in the same place (after the error tone); the next key
// erases the message, puts back what the row showed before the answer was
// typed (an answer place may stand over a value or a unit), and typing
// starts again there.
std::string Console::read_answer(const NumberCheck* check, float* number) {
  if (screen_.cursor_col() > kCols) screen_.wrap();
  const int row = screen_.cursor_row();
  const int col = screen_.cursor_col();
  const std::size_t room = static_cast<std::size_t>(kCols - col + 1);
  std::vector<Cell> before;
  for (int c = col; c <= kCols; ++c) before.push_back(screen_.at(row, c));
  std::u32string typed;
  std::size_t message_len = 0;

  auto restore_from_start = [&](std::size_t count) {
    for (std::size_t i = 0; i < count && i < before.size(); ++i)
      screen_.at(row, col + static_cast<int>(i)) = before[i];
    screen_.set_column(col);
  };

  while (true) {
    Key k = key();
    if (message_len > 0) {
      restore_from_start(message_len);
      message_len = 0;
    }
    if (k.kind == Key::Kind::kChar) {
      // Decided: only characters the suite's code page can show are taken
      // (ASCII and the accented letters, "ñ", "¿" ...), so what is typed
      // looks the same on screen and on paper and never takes two cells.
      const bool shown = k.ch >= 32 && k.ch != 127 && (k.ch < 0x80 || to_cp437(k.ch) != '?');
      if (shown && typed.size() < room) {
        typed.push_back(k.ch);
        screen_.put(k.ch);
      }
    } else if (k.kind == Key::Kind::kBackspace) {
      if (!typed.empty()) {
        typed.pop_back();
        int c = col + static_cast<int>(typed.size());
        screen_.set_column(c);
        screen_.put(U' ');
        screen_.set_column(c);
      }
    } else if (k.kind == Key::Kind::kEnter) {
      std::string text = to_utf8(typed);
      if (number == nullptr) {
        screen_.new_line();
        return text;
      }
      std::optional<std::string> refusal;
      std::optional<float> value;
      bool blank = text.find_first_not_of(" \t") == std::string::npos;
      if (blank) {
        value = 0.0f;
      } else {
        value = parse_number(text);
      }
      if (!value) {
        refusal = "NUMERO NO VALIDO";
      } else if (check != nullptr && *check) {
        refusal = (*check)(*value);
      }
      if (!refusal) {
        *number = *value;
        screen_.new_line();
        return text;
      }
      tone(120, 3);
      restore_from_start(typed.size());
      typed.clear();
      std::u32string msg = to_u32(*refusal);
      if (msg.size() > room) msg.resize(room);
      for (char32_t ch : msg) screen_.put(ch);
      message_len = std::max(msg.size(), std::size_t{1});
      screen_.set_column(col);
    }
    // Keys with no character are ignored while typing.
  }
}

void Console::tone(int hz, int ticks) {
  backend_->sound(SoundEvent{SoundEvent::Kind::kTone, hz, ticks});
}

void Console::beep() { backend_->sound(SoundEvent{SoundEvent::Kind::kBeep, 0, 0}); }

std::string Console::resolve(const std::string& name) const {
  std::string dir = backend_->files_dir();
  if (dir.empty() || name.empty() || name[0] == '/') return name;
  return dir + "/" + name;
}

bool Console::file_exists(const std::string& name) const {
  if (name.empty()) return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(resolve(name), ec));
}

DataReader Console::open_read(const std::string& name) { return DataReader(name, resolve(name)); }

std::optional<std::string> Console::write_file(const std::string& name, const DataWriter& data) {
  std::optional<std::string> error = data.commit(resolve(name));
  if (!error) return std::nullopt;
  // Decided: both fault programs show this message from column 10 of its
  // row, so it is kept to 70 characters; a long name loses its middle, and
  // the start of the message and the reason always show whole.
  constexpr std::size_t kMessageChars = 70;
  const std::string head = "NO SE PUDO CREAR EL ARCHIVO ";
  const std::string tail = ": " + *error;
  const std::size_t fixed = to_u32(head).size() + to_u32(tail).size();
  const std::size_t room = fixed < kMessageChars ? kMessageChars - fixed : 1;
  return head + data::shorten_middle(name, room) + tail;
}

void Console::start_program(std::string_view path) {
  backend_->start_in_place(path);
  backend_->present(screen_);
  throw StartProgram{std::string(path)};
}

void Console::end() {
  backend_->present(screen_);
  throw EndProgram{};
}

void Console::fail(std::string message) { throw Fatal{std::move(message)}; }

void Console::end_failed(std::string message) {
  backend_->present(screen_);
  throw FailedEnd{std::move(message)};
}

}  // namespace console
