// The printer renderer: real printouts rebuilt as documents give their
// golden bytes exactly, and the item rules (column moves, codes, tables,
// undefined values, page breaks) hold on their own.
#include "reports/document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "reports/printer.h"

namespace reports {
namespace {

// Opened in binary so that the CR LF pairs of the printouts arrive unchanged. A file that does not
// open records a failure with its path and gives an empty string, so the test goes on.
std::string read_file(const std::string& relative) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The three-phase X/R printout of the two-bus worked example.
Document xr_printout(const std::vector<float>& xr) {
  Document doc;
  doc.add(HeaderBlock{3, false});
  doc.add(EmptyLines{1});
  doc.add(text_at(30, "VALOR DE LA RELACION X/R"));
  doc.add(EmptyLines{1});
  // k is the bus number printed, from 1, hence xr[k - 1]; two ratios give the blocks of buses 1
  // and 2.
  for (std::size_t k = 1; k <= xr.size(); ++k) {
    doc.add(Line{{Column{34}, Text{"PARA EL BUS:"}, plain(static_cast<float>(k))}});
    doc.add(Line{{Column{37}, plain(xr[k - 1])}});
    doc.add(EmptyLines{1});
  }
  doc.add(EmptyLines{2});
  return doc;
}

// The arrester report of the realistic pass of its program tests.
Document arrester_printout() {
  Document doc;
  doc.add(StartCodes{"***** SELECCION DE APARTARRAYOS *****"});
  doc.add(EmptyLines{2});
  doc.add(Line{{Code{PrinterCode::kCondensedOff}}});
  doc.add(text_at(28, "NO SE PUEDE SELECCIONAR:"));
  doc.add(EmptyLines{1});
  doc.add(text_at(14, "APARTARRAYOS"));
  doc.add(text_at(14, "CLASE:ESTACION"));
  doc.add(text_at(14, "TIPO:OXIDO METALICO"));
  doc.add(ValueLine{27, "CORRIENTE DE DESCARGA:", plain(10.0f), "[KA]"});
  doc.add(ValueLine{36, "NBI:", plain(1050.0f), "[KV]"});
  doc.add(ValueLine{25, "FRECUENCIA DE OPERACION:", plain(60.0f), "[Hz]"});
  doc.add(text_at(30, "MARGEN DE PROTECCION:"));
  // The false keeps the line open, so the value that follows at column 49 prints beside this
  // percentage. The distances at columns 11 and 46 share a line in the same way.
  doc.add(Line{{Column{22}, plain(-12.5f), Text{"%"}}, false});
  doc.add(ValueLine{49, "", plain(98.1132f), "%"});
  doc.add(text_at(34, "INSTALACION A:"));
  doc.add(Line{{Column{11}, plain(60.75f), Text{"m DEL TRANSFORMADOR"}}, false});
  doc.add(ValueLine{46, "", plain(-1.2f), "m DEL TRANSFORMADOR"});
  return doc;
}

// The golden files belong to the programs' own tests, and the comparison is exact: a changed blank
// or line end is enough to fail.
TEST(PrinterRenderer, RebuildsRealPrintoutsByteForByte) {
  EXPECT_EQ(render_printer(xr_printout({8.96091f, 9.682746f})),
            read_file("faults/three_phase/tests/golden/xr.prn.golden"));
  EXPECT_EQ(render_printer(arrester_printout()),
            read_file("arrester/tests/golden/report.prn.golden"));
}

TEST(PrinterRenderer, ItemRules) {
  struct Case {
    const char* what;
    Document doc;
    std::string bytes;
  };
  // Some expected strings are split after a hex escape because C++ takes all the hex digits that
  // follow into it: \x1bE would be one number, not ESC and the letter E. Columns count from 1:
  // ABCDEF leaves the position at 7, so a move to column 3 goes to the next line and prints two
  // blanks. In the table case the row with only 2 still makes the moves of its missing cells:
  // after the 2 come one blank of its format, then two and one from Blanks.
  const Case cases[] = {
      {"a move past the position goes to the next line",
       Document{{Line{{Text{"ABCDEF"}, Column{3}, Text{"X"}}}}}, "ABCDEF\r\n  X\r\n"},
      {"a move to the column the position stands at adds nothing",
       Document{{Line{{Text{"AB"}, Column{3}, Text{"X"}}}}}, "ABX\r\n"},
      {"codes take no column",
       Document{{Line{{Code{PrinterCode::kEmphasizedOn}, Column{3}, Text{"X"}}}}},
       "\x1b"
       "E  X\r\n"},
      {"every code by name",
       Document{{Line{{Code{PrinterCode::kDoubleWidthLine}, Code{PrinterCode::kDoubleWidthOff},
                       Code{PrinterCode::kEmphasizedOn}, Code{PrinterCode::kEmphasizedOff},
                       Code{PrinterCode::kCondensedOn}, Code{PrinterCode::kCondensedOff}},
                      false}}},
       "\x0e\x14\x1b"
       "E\x1b"
       "F\x0f\x12"},
      {"a line that does not end leaves the next block on it",
       Document{{code(PrinterCode::kCondensedOff), text_line("A)")}},
       "\x12"
       "A)\r\n"},
      {"code page 437 text", Document{{text_line("DISEÑO ¿Ω·m? 2°C µ² ☃")}},
       "DISE\xa5O \xa8\xea\xfam? 2\xf8"
       "C \xe6\xfd ?\r\n"},
      {"undefined values print their text in place",
       Document{
           {Line{{plain_or(1.0f, false, " NO DEFINIDO "), field_or("##.#", 2.0f, false, "IND")}}}},
       " NO DEFINIDO IND\r\n"},
      {"plain numbers, fields and one format for several values",
       Document{{Line{{plain(-0.5f), field("##.## ", 3.14159f), Numbers{"## |", {1.0f, 2.0f}}}}}},
       "-0.5  3.14  1 | 2 |\r\n"},
      {"a table: moves, blanks, formats, texts, missing cells",
       Document{{Table{{{Column{3}, "## "}, {Blanks{2}, ""}, {Blanks{1}, "#.#"}},
                       {{1.0f, 0.25f, std::string("NO")}, {2.0f}}}}},
       "   1    0.25  NO\r\n   2    \r\n"},
      {"a page break ends the line in progress first",
       Document{{Line{{Text{"A"}}, false}, PageBreak{}, text_line("B")}},
       "A\r\n\x0c"
       "B\r\n"},
      {"a page break at the start of a line", Document{{PageBreak{}, text_line("B")}},
       "\x0c"
       "B\r\n"},
      {"the quervano header block", Document{{HeaderBlock{2, true}}},
       "\r\n\r\n                    VALMORENTA\r\n                             ORDANISTE\r\n\r\n"
       "                   ESDRAVELO\r\n\r\n"},
  };
  // EXPECT goes on after a mismatch, so one run reports each broken rule by its name.
  for (const Case& c : cases) EXPECT_EQ(render_printer(c.doc), c.bytes) << c.what;
}

TEST(PrinterRenderer, ColumnAfterRenderedBytes) {
  // The result is the column of the next character, counted from 1: three characters lead to 4.
  EXPECT_EQ(column_after("ABC"), 4);
  // A line end returns to column 1, so the start column 7 has no effect and C leads to 2.
  EXPECT_EQ(column_after("AB\r\nC", 7), 2);
  // The two codes take no column; only the A moves the position, from 5 to 6.
  EXPECT_EQ(column_after("\x0e\x1b"
                         "EA",
                         5),
            6);
}

TEST(CodePage437, EveryPrintableByteHasItsGlyphAndTheSuiteCharactersRoundTrip) {
  // An int counter, as an unsigned char could not reach 0x100 and the loop would not end.
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7f) continue;
    EXPECT_NE(from_cp437(static_cast<unsigned char>(b)), U'\0') << b;
  }
  // A null character stands for a byte without a glyph, as for this printer code.
  EXPECT_EQ(from_cp437(0x0e), U'\0');
  // Goes to the byte and back, so two characters mapped to one byte, or one replaced by a question
  // mark, would fail.
  for (char32_t ch : std::u32string(U"¿ÑñáéíóúÜü°Ωµ²·±")) EXPECT_EQ(from_cp437(to_cp437(ch)), ch);
}

}  // namespace
}  // namespace reports
