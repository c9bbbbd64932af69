// The printer renderer and the printer's control bytes: the one place that
// knows them.
#include "reports/printer.h"

#include <array>

#include "reports/utf8.h"

namespace reports {

// The views point at string literals, so they stay valid for the whole run.
std::string_view printer_bytes(PrinterCode code) {
  switch (code) {
    case PrinterCode::kDoubleWidthLine: return "\x0e";
    case PrinterCode::kDoubleWidthOff: return "\x14";
    case PrinterCode::kEmphasizedOn:
      // The literal is cut after \x1b because E and F are hexadecimal digits and would be read as
      // part of the escape.
      return "\x1b"
             "E";
    case PrinterCode::kEmphasizedOff:
      return "\x1b"
             "F";
    case PrinterCode::kCondensedOn: return "\x0f";
    case PrinterCode::kCondensedOff: return "\x12";
    case PrinterCode::kFormFeed: return "\x0c";
  }
  return {};
}

// Gives exactly one byte for any character, with '?' for those not listed, so the column count
// holds even for text the printer can't show. ASCII passes unchanged, control characters included.
unsigned char to_cp437(char32_t ch) {
  if (ch < 0x80) return static_cast<unsigned char>(ch);
  switch (ch) {
    case U'Ç': return 0x80;
    case U'ü': return 0x81;
    case U'é': return 0x82;
    case U'â': return 0x83;
    case U'ä': return 0x84;
    case U'à': return 0x85;
    case U'ç': return 0x87;
    case U'ê': return 0x88;
    case U'è': return 0x8A;
    case U'ï': return 0x8B;
    case U'î': return 0x8C;
    case U'ì': return 0x8D;
    case U'Ä': return 0x8E;
    case U'É': return 0x90;
    case U'ô': return 0x93;
    case U'ö': return 0x94;
    case U'ò': return 0x95;
    case U'û': return 0x96;
    case U'ù': return 0x97;
    case U'Ö': return 0x99;
    case U'Ü': return 0x9A;
    case U'á': return 0xA0;
    case U'í': return 0xA1;
    case U'ó': return 0xA2;
    case U'ú': return 0xA3;
    case U'ñ': return 0xA4;
    case U'Ñ': return 0xA5;
    case U'ª': return 0xA6;
    case U'º': return 0xA7;
    case U'¿': return 0xA8;
    case U'¡': return 0xAD;
    case U'α': return 0xE0;
    case U'ß': return 0xE1;
    case U'π': return 0xE3;
    case U'σ': return 0xE5;
    case U'µ': return 0xE6;
    case U'Ω': return 0xEA;
    case U'±': return 0xF1;
    case U'°': return 0xF8;
    case U'·': return 0xFA;
    case U'²': return 0xFD;
    default: return '?';
  }
}

namespace {

// Code page 437, 0x80 to 0xFF.
constexpr std::array<char32_t, 128> kHigh = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',      U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
    U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',      U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥',
    U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼',
    U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',      U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',
    U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',      U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩',
    U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',      U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘',
    U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',      U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ',
    U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// The printer's column rule within a line: printable bytes take one column
// each; control bytes and the byte after ESC take none.
class ColumnCounter {
 public:
  // The column is the one the next character will take, counted from 1.
  explicit ColumnCounter(int column) : column_(column) {}
  void feed(unsigned char b) {
    // Tested first, because the byte after ESC may be printable: the E of ESC E would otherwise
    // move the column.
    if (after_escape_) {
      after_escape_ = false;
    } else if (b == 27) {
      after_escape_ = true;
    } else if (b >= 32) {
      ++column_;
    }
  }
  int column() const { return column_; }

 private:
  int column_;
  bool after_escape_ = false;
};

// Collects the bytes while play walks the document. Whatever goes through put is counted as it is
// stored, which keeps column() in step with bytes_.
class PrinterBytes : public Player {
 public:
  int column() const override { return counter_.column(); }
  void text(std::string_view utf8) override {
    // Counts characters, not UTF-8 bytes: Ñ is two bytes in the document but one byte and one
    // column on the printer.
    for (char32_t ch : to_u32(utf8)) put(to_cp437(ch));
  }
  void line_end() override {
    // Goes around put because the counter has no rule for a line end; it is replaced by a fresh
    // one at column 1.
    bytes_ += kPrinterLineEnd;
    counter_ = ColumnCounter(1);
  }
  void code(PrinterCode c) override {
    for (char b : printer_bytes(c)) put(static_cast<unsigned char>(b));
  }
  std::string take() { return std::move(bytes_); }

 private:
  void put(unsigned char b) {
    bytes_.push_back(static_cast<char>(b));
    counter_.feed(b);
  }
  std::string bytes_;
  ColumnCounter counter_{1};
};

}  // namespace

// Zero means that the byte prints nothing, which the interpreter relies on to skip control bytes.
// The high half is looked up from 0x80, so 0xA5 reads entry 37, Ñ.
char32_t from_cp437(unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) return 0;
  if (byte < 0x80) return byte;
  return kHigh[byte - 0x80u];
}

// Follows bytes already rendered, starting from the given column. Only LF returns to column 1; CR
// counts as a control byte. From column 7, "AB\r\nC" goes to 9, back to 1 and ends at 2.
int column_after(std::string_view bytes, int column) {
  ColumnCounter counter(column);
  for (char b : bytes) {
    if (b == '\n') {
      counter = ColumnCounter(1);
    } else {
      counter.feed(static_cast<unsigned char>(b));
    }
  }
  return counter.column();
}

std::string render_printer(const Document& doc) {
  PrinterBytes out;
  play(doc, out);
  return out.take();
}

}  // namespace reports
