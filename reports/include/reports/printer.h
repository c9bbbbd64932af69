// The printer renderer: a Document as the bytes a dot-matrix printer of the
// ESC/P family takes (code page 437 text, CR LF line ends, the control
// codes of reports::PrinterCode). This file, with its source, is the only
// place that knows the printer's control bytes.
#pragma once

#include <string>
#include <string_view>

#include "reports/document.h"

namespace reports {

// The bytes of one printer operation: SO, DC4, ESC E, ESC F, SI, DC2, FF.
std::string_view printer_bytes(PrinterCode code);

// The line end of every printed line.
inline constexpr std::string_view kPrinterLineEnd = "\r\n";

// The whole printout, byte for byte what the programs have always sent.
std::string render_printer(const Document& doc);

// The printer column (1-based) after `bytes` when the printout stood at
// `column` before them: a line end returns to 1; control bytes, and the
// byte after ESC, take no column.
int column_after(std::string_view bytes, int column = 1);

// Code page 437 byte of a character (the suite's texts use ASCII, "¿",
// "Ñ", "°", "Ω", "µ", "²" and accented letters); '?' for any other.
unsigned char to_cp437(char32_t ch);

// The Unicode character a code page 437 byte prints as (0x20-0xFF; bytes
// below 0x20 and 0x7F are controls and give U+0000).
char32_t from_cp437(unsigned char byte);

}  // namespace reports
