// Network data: the data file in its reading forms and limits, typed entry
// with its refusals, the data table on screen and on paper, and the data
// file written for a later run.
#include <bit>
#include <cstdint>

#include "console/screen_routines.h"
#include "support.h"

namespace three_phase {
namespace {

using console::RunResult;
using Ended = RunResult::Ended;
using testing::kToDataTable;
using testing::run_program;

// The network a file run leaves behind, read through read_network_file.
faults::Network read_back(console::ScriptedRun& run, const std::string& name,
                          RunResult* result = nullptr) {
  // The network is declared outside the lambda so that it outlives the run. The keys are only the
  // file name and Enter, because read_network_file is called directly, with no menu before it.
  faults::Network net;
  RunResult r = run.run([&](console::Console& c) { net = read_network_file(c); }, name + "\r");
  if (result != nullptr) *result = r;
  return net;
}

// Comma, LF, CR LF and a lone CR all separate values alike. Each form is written under the same
// file name and must give the same data table as the file with one value per line.
TEST(DataFile, ReadingFormsGiveTheSameNetwork) {
  const char* const one_per_line = testing::kTwoBusFile;
  struct Row {
    const char* name;
    const char* contents;
  };
  const Row rows[] = {
      {"all on one line", "2,3,0,1,0.01,0.1,1,2,0.02,0.08,0,2,0.01,0.12\n"},
      {"CR LF line ends",
       "2,3\r\n0\r\n1\r\n0.01\r\n0.1\r\n1\r\n2\r\n0.02\r\n0.08\r\n0\r\n2\r\n"
       "0.01\r\n0.12\r\n"},
      {"mixed separators, CR alone", "2\r3,0,1\r0.01,0.1\r1,2,0.02,0.08,0,2,0.01,0.12\r"},
      {"end-of-file byte, blanks", "2,3,0,1,0.01,0.1,1,2,0.02,0.08,0,2,0.01,0.12 \x1a"},
  };
  console::ScriptedRun run;
  run.write_file("red.dat", one_per_line);
  const console::Screen reference = run_program(run, kToDataTable).screen;
  // This anchors the reference itself: row 9 must show element 3, from bus 0 to bus 2. Otherwise
  // two equally wrong screens would count as a match.
  EXPECT_EQ(reference.row_text(9).substr(0, 30), "       0                    2 ");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    run.write_file("red.dat", r.contents);
    RunResult result = run_program(run, kToDataTable);
    EXPECT_EQ(result.ended, Ended::kKeysRanOut) << result.failure;
    EXPECT_EQ(result.screen, reference);
  }
}

TEST(DataFile, BadFilesEndWithAReportNamingFileLineAndValue) {
  struct Row {
    const char* contents;
    std::vector<std::string> report_parts;
  };
  const Row rows[] = {
      {"2,1\n0\n1\n0.1\n", {"red.dat", "termina antes de tiempo", "línea 4"}},
      {"2,1\n0\n1\n0.1x\n0.2\n", {"red.dat", "línea 4", "0.1x"}},
      {"16,1\n0\n1\n0.1\n0.2\n", {"red.dat", "línea 1", "16"}},
      {"0,0\n", {"red.dat", "línea 1", "buses 0"}},
      {"2,31\n", {"red.dat", "línea 1", "elementos 31"}},
      {"2.5,1\n", {"red.dat", "línea 1", "2.5"}},
      {"2,1\n0\n3\n0.1\n0.2\n", {"red.dat", "línea 3", "destino 3"}},
      {"2,1\n-1\n1\n0.1\n0.2\n", {"red.dat", "línea 2", "origen -1"}},
      {"2,1\n0\n1.5\n0.1\n0.2\n", {"red.dat", "línea 3", "1.5"}},
      // The file ends right after its last announced value.
      {"2,1\n0\n1\n0.1\n0.2\n9,x\n", {"red.dat", "línea 6", "valores de más", "\"9\""}},
      {"2,1\n0\n1\n0.1\n0.2\n\n\n,\n", {"red.dat", "línea 8", "coma de más"}},
      {"2,1\r0\r1\r0.1\r0.2\r7", {"red.dat", "línea 6", "valores de más"}},
      {"2,1\n0\n1\n0.1\n0", {"red.dat", "línea 5", "\"0\"", "cortado"}},
      // An element of zero impedance, or one whose admittance overflows.
      {"2,2\n0\n1\n0.1\n0.2\n1\n2\n0\n0\n",
       {"red.dat", "línea 9", "el elemento 2 no es válido (R Y X NO PUEDEN SER AMBAS 0)"}},
      {"1,1\n0\n1\n0\n1E-39\n",
       {"red.dat", "línea 5", "el elemento 1 no es válido (IMPEDANCIA DEMASIADO PEQUEÑA)"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.contents);
    console::ScriptedRun run;
    run.write_file("red.dat", r.contents);
    RunResult result = run_program(run, kToDataTable);
    // Bad data ends as kFatal, unlike a readable network without a solution, which ends as
    // kFailedEnd.
    ASSERT_EQ(result.ended, Ended::kFatal);
    for (const std::string& part : r.report_parts) {
      EXPECT_NE(result.failure.find(part), std::string::npos) << result.failure;
    }
  }
  // No file is written into this run, so opening nada.dat has to fail, and the report must give
  // the name as it was typed.
  console::ScriptedRun run;
  RunResult missing = run_program(run, "TAnada.dat\r");
  EXPECT_EQ(missing.ended, Ended::kFatal);
  EXPECT_NE(missing.failure.find("nada.dat"), std::string::npos);
}

TEST(DataFile, NameQuestionPlaceAndBeep) {
  console::ScriptedRun run;
  run.write_file("red.dat", testing::kTwoBusFile);
  RunResult r = run_program(run, "TAred.dat");
  // The 41 bytes cover 40 columns, because the opening mark takes two bytes in UTF-8. The question
  // starts in column 10 and fills 30 columns with its final blank, so the answer begins in column
  // 40.
  EXPECT_EQ(r.screen.row_text(11).substr(9, 41), "¿NOMBRE DEL ARCHIVO DE DATOS? red.dat   ");
  EXPECT_EQ(r.screen.at(11, 10).fg, 15);
  EXPECT_EQ(r.screen.at(11, 11).fg, 3);
  EXPECT_EQ(r.screen.at(11, 40).fg, 15);
  // The name above was typed but not entered. Going on to the data table must add exactly one
  // sound, the beep.
  const std::size_t sounds_before = r.sounds.size();
  RunResult done = run_program(run, kToDataTable);
  ASSERT_EQ(done.sounds.size(), sounds_before + 1);
  EXPECT_EQ(done.sounds.back().kind, console::SoundEvent::Kind::kBeep);
}

// Keys typing a network in: counts, then the four answers of each element.
std::string typed(const std::string& counts, const std::vector<std::string>& answers) {
  // The counts are passed with their Enter keys already in them, while each answer gets its own
  // here: "1\r1\r" with 0 and 1 gives "TI1\r1\r0\r1\r".
  std::string keys = "TI" + counts;
  for (const std::string& a : answers) keys += a + "\r";
  return keys;
}

// Three elements of four answers each, chosen for awkward values: more digits than a float holds,
// a negative reactance, exponent form, and an element that joins bus 2 to itself with zero
// resistance.
const std::vector<std::string> kTypedElements = {
    "0", "1", "0.0123456789", "-0.25", "1", "2", "1e-3", "123.45678", "2", "2", "0", "0.1"};

// The network is typed in, written to a file and read again by a later run. The screens must
// agree, and the values must agree to the last bit, which the table's four decimals could not
// show.
TEST(TypedNetwork, RoundTripThroughANewDataFile) {
  console::ScriptedRun run;
  const std::string keys = typed("2\r3\r", kTypedElements);
  RunResult typed_in = run_program(run, keys);
  // C asks for the new file's name, and the final blank leaves the confirmation screen.
  RunResult created = run_program(run, keys + "Cnueva.dat\r ");
  ASSERT_EQ(created.ended, Ended::kKeysRanOut) << created.failure;
  EXPECT_EQ(created.screen, typed_in.screen);  // back on the data table
  RunResult read_in = run_program(run, "TAnueva.dat\r");
  EXPECT_EQ(read_in.screen, typed_in.screen);
  // The table rounds to four decimals, so 0.0123456789 appears as 0.0123 although the file keeps
  // it as 0.012345679.
  EXPECT_EQ(read_in.screen.row_text(7).substr(0, 78),
            "       0                    1                      0.0123              -0.2500");
  EXPECT_EQ(read_in.screen.row_text(8).substr(40, 38), "           0.0010             123.4568");

  // The file keeps every value whole, one per line after the counts.
  EXPECT_EQ(run.read_file("nueva.dat"),
            "2,3\n0\n1\n0.012345679\n-0.25\n1\n2\n0.001\n123.45678\n2\n2\n0\n0.1\n");
  faults::Network net = read_back(run, "nueva.dat");
  const float expected[] = {0, 1, 0.0123456789f, -0.25f, 1, 2, 1e-3f, 123.45678f, 2, 2, 0, 0.1f};
  // Elements are numbered from 1 and the expected list from 0, hence (e - 1) * 4 + i: the
  // reactance of element 2 is entry 4 + 3 = 7, which is 123.45678.
  for (int e = 1; e <= 3; ++e) {
    const faults::NetworkElement& el = net.element(e);
    const float got[] = {float(el.origin), float(el.destination), el.resistance, el.reactance};
    for (int i = 0; i < 4; ++i) {
      // Comparing bits is stricter than comparing floats, where 0 and -0 count as equal.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got[i]),
                std::bit_cast<std::uint32_t>(expected[(e - 1) * 4 + i]))
          << "element " << e << " value " << i;
    }
  }
}

TEST(TypedNetwork, CreatingTwiceWritesBothAndAFailureKeepsTheNetwork) {
  console::ScriptedRun run;
  const std::string keys = typed("2\r1\r", {"0", "1", "0.1", "0.2"});
  RunResult table = run_program(run, keys);
  // The second file is created from the same typed network, so writing the first must not have
  // used it up or changed it.
  RunResult twice = run_program(run, keys + "Cuno.dat\r Cdos.dat\r ");
  EXPECT_EQ(twice.screen, table.screen);
  EXPECT_EQ(run.read_file("uno.dat"), run.read_file("dos.dat"));

  // The directory does not exist, so the file cannot be created. The run must go on waiting for
  // keys instead of ending, so that a typed network is not lost through a wrong name.
  RunResult failed = run_program(run, keys + "Cno/existe/x.dat\r");
  EXPECT_EQ(failed.ended, Ended::kKeysRanOut);
  EXPECT_EQ(failed.screen.row_text(10).substr(9, 29), "NO SE PUDO GENERAR EL ARCHIVO");
  EXPECT_EQ(failed.screen.at(10, 10).fg, 15);
  EXPECT_TRUE(failed.screen.at(10, 10).blink);
  EXPECT_EQ(failed.screen.row_text(23).substr(20, 37), std::string(console::kPauseText));
  // One key leaves the failure message, and the data table comes back with the network unchanged.
  RunResult back = run_program(run, keys + "Cno/existe/x.dat\r ");
  EXPECT_EQ(back.screen, table.screen);
}

// "CREAR ARCHIVO DE DATOS" over a file already there asks first, on row 9,
// and takes one key: S replaces the file; N asks for the name again on an
// empty answer place and writes nothing; any other key gets the error tone
// and the question stays.
TEST(TypedNetwork, CreatingOverAnExistingFileAsksFirst) {
  const std::string keys = typed("1\r1\r", {"0", "1", "0.1", "0.2"}) + "Cred.dat\r";
  const std::string written = "1,1\n0\n1\n0.1\n0.2\n";
  const std::string old = "viejo\n";
  const std::string question(console::kReplaceQuestion);
  // The whole of row 7 is compared: 9 blanks, 26 columns of question, one blank and 44 more make
  // 80. This proves that the first name has been wiped from the answer place.
  const std::string name_asked = "         ¿NOMBRE DEL ARCHIVO NUEVO? " + std::string(44, ' ');
  struct Row {
    std::string more;     // keys after the name
    std::string red_dat;  // red.dat afterwards
    std::string row7;     // row 7 afterwards, when it matters
    bool asking;          // the question stands on row 9
    bool beeped;
  };
  const Row rows[] = {
      {"", old, "", true, false},           {"S", written, "", false, false},
      {"s", written, "", false, false},     {"N", old, name_asked, false, false},
      {"n", old, name_asked, false, false}, {"x", old, "", true, true},
      {"1", old, "", true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.more);
    console::ScriptedRun run;
    // The old contents are written again for each row, so one case that replaces the file cannot
    // affect the next.
    run.write_file("red.dat", old);
    RunResult res = run_program(run, keys + r.more);
    EXPECT_EQ(run.read_file("red.dat"), r.red_dat);
    if (!r.row7.empty()) {
      EXPECT_EQ(res.screen.row_text(7), r.row7);
    }
    EXPECT_EQ(res.screen.text_at(9, 10, 42), r.asking ? question : std::string(42, ' '));
    // Refused keys sound a kTone and accepted ones a kBeep, so the kind of the last sound tells
    // them apart.
    const bool tone =
        !res.sounds.empty() && res.sounds.back().kind == console::SoundEvent::Kind::kTone;
    EXPECT_EQ(tone, r.beeped);
  }
  // The question in its colours, then S: the confirmation as for a new file.
  console::ScriptedRun run;
  run.write_file("red.dat", old);
  RunResult asked = run_program(run, keys);
  testing::expect_golden("replace_question.screen.golden", testing::screen_dump(asked.screen));
  RunResult replaced = run_program(run, keys + "S");
  // Once the answer is S, the question must be gone from row 9 before the confirmation is shown
  // below it.
  EXPECT_EQ(replaced.screen.row_text(9), std::string(80, ' '));
  EXPECT_EQ(replaced.screen.row_text(10).substr(9, 33), "SE HA GENERADO EL ARCHIVO red.dat");
  // N, then another name: that file is written and red.dat stays as it was.
  run.write_file("red.dat", old);
  // After N a fresh name is asked for. otro.dat does not exist yet, so it is written without a
  // second question.
  RunResult other = run_program(run, keys + "Notro.dat\r");
  EXPECT_EQ(run.read_file("otro.dat"), written);
  EXPECT_EQ(run.read_file("red.dat"), old);
  EXPECT_EQ(other.screen.row_text(10).substr(9, 34), "SE HA GENERADO EL ARCHIVO otro.dat");
}

TEST(TypedNetwork, ConfirmationScreen) {
  console::ScriptedRun run;
  RunResult r = run_program(run, typed("1\r1\r", {"0", "1", "0.1", "0.2"}) + "Cred.dat\r");
  const console::Screen& s = r.screen;
  EXPECT_EQ(s.row_text(3).substr(19, 30), "CALCULOS DE CORRIENTE DE FALLA");
  EXPECT_EQ(s.row_text(7).substr(9, 36), "¿NOMBRE DEL ARCHIVO NUEVO? red.dat ");
  EXPECT_EQ(s.row_text(10).substr(9, 33), "SE HA GENERADO EL ARCHIVO red.dat");
  EXPECT_EQ(s.at(10, 10).fg, 3);
  // The fixed words fill columns 10 to 35, so the file name begins in column 36, in a brighter
  // colour than the text around it.
  EXPECT_EQ(s.at(10, 36).fg, 15);
  EXPECT_EQ(s.row_text(11).substr(9, 43), "CON LOS DATOS QUE USTED OFRECIO AL PROGRAMA");
  EXPECT_EQ(s.at(23, 21), (console::Cell{U'O', 0, 7, false}));
}

TEST(TypedNetwork, OutOfLimitAnswersAreRefusedInPlace) {
  struct Row {
    std::string keys;     // up to and including the refused answer
    int row;              // where the question stands
    // Counted in bytes of the UTF-8 row, where the opening mark takes two. For the bus count, 9
    // blanks, 2 bytes, 31 characters and a blank make 43, so the answer starts at byte 44, which
    // is screen column 43.
    int answer_col;       // first column of the answer
    std::string message;  // what stands there instead
  };
  // Empty answers for both resistance and reactance count as 0 and are refused like typed zeros.
  // An impedance of 1E-39 is not 0, but its inverse, 1E39, is above the largest float, about
  // 3.4E38.
  const Row rows[] = {
      {"TI0\r", 11, 44, "DEBE SER UN ENTERO DE 1 A 15"},
      {"TI16\r", 11, 44, "DEBE SER UN ENTERO DE 1 A 15"},
      {"TI1.5\r", 11, 44, "DEBE SER UN ENTERO DE 1 A 15"},
      {"TI2\r31\r", 12, 48, "DEBE SER UN ENTERO DE 0 A 30"},
      {"TI2\r-1\r", 12, 48, "DEBE SER UN ENTERO DE 0 A 30"},
      {"TI2\r1\r3\r", 15, 33, "DEBE SER UN BUS DE 0 A 2"},
      {"TI2\r1\r0\r2.5\r", 16, 35, "DEBE SER UN BUS DE 0 A 2"},
      // The reactance question, with the resistance typed before it.
      {"TI2\r1\r0\r1\r0\r0\r", 18, 39, "R Y X NO PUEDEN SER AMBAS 0"},
      {"TI2\r1\r0\r1\r\r\r", 18, 39, "R Y X NO PUEDEN SER AMBAS 0"},
      {"TI2\r1\r0\r1\r0\r1E-39\r", 18, 39, "IMPEDANCIA DEMASIADO PEQUEÑA"},
      {"TI2\r1\r0\r1\r1E-39\r1E-40\r", 18, 39, "IMPEDANCIA DEMASIADO PEQUEÑA"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    console::ScriptedRun run;
    RunResult refused = run_program(run, r.keys);
    const std::string text = refused.screen.row_text(r.row);
    EXPECT_EQ(text.substr(static_cast<std::size_t>(r.answer_col - 1), r.message.size()), r.message)
        << text;
    // The next answer is typed in the same place.
    RunResult again = run_program(run, r.keys + "1");
    EXPECT_EQ(again.screen.row_text(r.row).substr(static_cast<std::size_t>(r.answer_col - 1), 2),
              "1 ");
  }
}

TEST(TypedNetwork, ElementQuestionsRunDownAndScroll) {
  console::ScriptedRun run;
  std::vector<std::string> answers;
  for (int e = 0; e < 4; ++e) answers.insert(answers.end(), {"0", "1", "0.1", "0.2"});
  std::string keys = typed("1\r4\r", answers);
  // Dropping the last Enter stops the run while the final question is still on the screen.
  keys.pop_back();  // the last reactance typed, not yet entered
  RunResult r = run_program(run, keys);
  ASSERT_EQ(r.ended, Ended::kKeysRanOut);
  // Four elements of five lines each, from row 13 on, scroll the screen up
  // to the last question on row 24; row 25 stays blank.
  EXPECT_EQ(r.screen.row_text(20).substr(0, 19), "PARA EL ELEMENTO 4 ");
  EXPECT_EQ(r.screen.at(20, 1).fg, 15);
  EXPECT_EQ(r.screen.row_text(21).substr(0, 33), "¿DE QUE BUS PARTE EL ELEMENTO? 0");
  EXPECT_EQ(r.screen.row_text(24).substr(0, 41), "¿CUAL ES LA REACTANCIA DEL ELEMENTO? 0.2");
  // Headings stand six rows apart. Element 1 starts at row 14, so the reactance of element 4 would
  // fall on row 14 + 18 + 4 = 36. Bringing that to row 24 scrolls by 12, which leaves the first
  // heading on row 2.
  EXPECT_EQ(r.screen.row_text(2).substr(0, 19), "PARA EL ELEMENTO 1 ");
}

TEST(DataTable, NoElementsShowsHeadingsOnlyAndWritesTheCounts) {
  console::ScriptedRun run;
  // With 0 elements no element questions follow, so the next key, C, already goes to the menu of
  // the data table.
  RunResult r = run_program(run, "TI3\r0\rCcero.dat\r ");
  const console::Screen& s = r.screen;
  EXPECT_EQ(s.row_text(3).substr(29, 17), "DATOS DEL SISTEMA");
  EXPECT_EQ(s.row_text(5),
            "     ORIGEN              DESTINO                RESISTENCIA         REACTANCIA  ");
  for (int row = 6; row <= 24; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' '));
  EXPECT_EQ(s.row_text(25).substr(17, 44), "IMPRIMIR    CREAR ARCHIVO DE DATOS    SEGUIR");
  EXPECT_EQ(run.read_file("cero.dat"), "3,0\n");
}

TEST(DataTable, PrintoutMatchesGoldenFileAndTheScreenComesBack) {
  console::ScriptedRun run;
  // The values test the columns of the table: one with more than four decimals, a negative one and
  // one with seven digits before the point.
  run.write_file("red.dat", "2,2\n0\n1\n0.123456\n1.5\n1\n2\n-10\n1234567\n");
  RunResult shown = run_program(run, kToDataTable);
  RunResult printed = run_program(run, std::string(kToDataTable) + "I");
  // This has to be an ASSERT, since printouts[0] is read next and needs an entry to be there.
  ASSERT_EQ(printed.printouts.size(), 1u);
  testing::expect_golden("data_table.prn.golden", printed.printouts[0]);
  EXPECT_EQ(printed.screen, shown.screen);
  testing::expect_golden("data_table.screen.golden", testing::screen_dump(shown.screen));
}

}  // namespace
}  // namespace three_phase
