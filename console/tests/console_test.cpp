// Console services driven through the scripted backend: line input, column
// moves, printer bytes, data files and the constant list.
#include "console/console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "console/scripted.h"

namespace console {
namespace {

using Ended = RunResult::Ended;

// A run ends as kEnd when its program returns, and as kKeysRanOut when it still wants a key after
// the last one. Checking for kEnd therefore proves that the keys of the row were enough and that
// the last answer was accepted.
TEST(LineInput, ReadsNumbersAndRefusesWhatIsNotANumber) {
  struct Row {
    const char* keys;
    float expected;
  };
  // An empty answer counts as 0 and is not refused. In "19\b2" the backspace takes away the 9,
  // leaving 12. 1e40 is written correctly but lies beyond the largest float, about 3.4e38, so it
  // is refused and 3 is taken. The "nan" literal is split because a hex escape takes in all the
  // hex digits that follow, and "\x1b4" would be one escape.
  const Row rows[] = {
      {"12.5\r", 12.5f},
      {"\r", 0.0f},
      {"-.5\r", -0.5f},
      {"2E3\r", 2000.0f},
      {"19\b2\r", 12.0f},  // Backspace edits
      {"abc\r7\r", 7.0f},  // refused, asked again
      {"1,5\r1.5\r", 1.5f},
      {"1e40\r3\r", 3.0f},
      {"nan\r\x1b"
       "4\r",
       4.0f},  // keys with no character are ignored
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    ScriptedRun run;
    // No row expects -99, so a program that never stored an answer would fail the comparison.
    float got = -99;
    RunResult result = run.run([&](Console& c) { got = c.input_number("X"); }, r.keys);
    EXPECT_EQ(result.ended, Ended::kEnd);
    EXPECT_EQ(got, r.expected);
  }
}

TEST(LineInput, RefusalShowsAMessageInPlaceAndTheNextKeyErasesIt) {
  ScriptedRun run;
  auto program = [](Console& c) {
    c.color(15, 9);
    c.locate(5, 10);
    c.print("¿CUANTOS");
    c.input_number();
  };
  // The keys end right after the refusal, so the run stops at the second attempt with the message
  // still on the screen.
  RunResult shown = run.run(program, "xyz\r");
  EXPECT_EQ(shown.ended, Ended::kKeysRanOut);
  // row_text is UTF-8 and substr counts bytes from 0: index 9 is column 10, and the 28 bytes are
  // 27 characters because "¿" takes two. They cover the question (8), "? " (2), the message (16)
  // and one blank after it.
  EXPECT_EQ(shown.screen.row_text(5).substr(9, 28), "¿CUANTOS? NUMERO NO VALIDO ");
  ASSERT_EQ(shown.sounds.size(), 1u);
  // One sound for the whole refused answer, not one for each of its three wrong letters.
  EXPECT_EQ(shown.sounds[0], (SoundEvent{SoundEvent::Kind::kTone, 120, 3}));

  RunResult retyped = run.run(program, "xyz\r8");
  EXPECT_EQ(retyped.screen.row_text(5).substr(9, 28), "¿CUANTOS? 8                ");
  // The question stands in columns 10-17 and "? " in 18-19, so the answer starts at 20. The single
  // 8 leaves the cursor at 21, which shows that the second attempt began where the first did.
  EXPECT_EQ(retyped.screen.cursor_col(), 21);
}

// The "? " printed at column 50 puts the answer at column 52, on top of "3.0 [m]". The x and then
// the message (columns 52-67) cover that text. After the next key the row must get back what was
// there, so typing 9 replaces just the 3 and leaves "9.0 [m]".
TEST(LineInput, AfterARefusalTheRowShowsAgainWhatStoodUnderTheAnswer) {
  ScriptedRun run;
  auto program = [](Console& c) {
    c.locate(15, 23);
    c.print("LONGITUD DE LOS ELECTRODOS:");
    c.locate(15, 52);
    c.print("3.0 [m]");
    c.locate(15, 50);
    c.input_number();
  };
  RunResult r = run.run(program, "x\r");
  EXPECT_EQ(r.screen.text_at(15, 50, 18), "? NUMERO NO VALIDO");
  r = run.run(program, "x\r9");
  EXPECT_EQ(r.screen.text_at(15, 50, 9), "? 9.0 [m]");
}

// A row 24 reached by flowing text scrolls at its line end, while one reached by locate goes on to
// row 25 without scrolling. Redrawing the row after a refusal must not turn the first kind into
// the second, or NEXT would not land on row 24 with the question moved up to row 23. The backspace
// is the key that erases the message; it has no typed character to delete.
TEST(LineInput, AQuestionThatFlowedToRow24StillScrollsAfterARefusal) {
  ScriptedRun run;
  RunResult r = run.run(
      [](Console& c) {
        c.locate(23, 1);
        c.println("ABOVE");
        c.print("Q");  // row 24, reached by the flow of text
        c.input_number();
        c.print("NEXT");
      },
      "x\r\b5\r");
  EXPECT_EQ(r.screen.text_at(22, 1, 5), "ABOVE");
  EXPECT_EQ(r.screen.text_at(23, 1, 4), "Q? 5");
  EXPECT_EQ(r.screen.text_at(24, 1, 4), "NEXT");
}

TEST(LineInput, CheckRefusesWithItsOwnMessage) {
  ScriptedRun run;
  float got = 0;
  // A check gets the number already read and returns nullopt to accept it, or the text to show in
  // place of the usual refusal. The question is then asked again, just as for text that is no
  // number.
  NumberCheck positive = [](float v) -> std::optional<std::string> {
    if (v > 0) return std::nullopt;
    return "DEBE SER MAYOR QUE CERO";
  };
  // Both answers are valid numbers that the check refuses, so the keys run out while the second
  // message is showing.
  RunResult r = run.run([&](Console& c) { got = c.input_number({}, positive); }, "0\r-2\r");
  EXPECT_EQ(r.ended, Ended::kKeysRanOut);
  EXPECT_NE(r.screen.row_text(1).find("? DEBE SER MAYOR QUE CERO"), std::string::npos);
  r = run.run([&](Console& c) { got = c.input_number({}, positive); }, "0\r3\r");
  EXPECT_EQ(r.ended, Ended::kEnd);
  EXPECT_EQ(got, 3.0f);
}

// "N" at column 70 and "? " at 71-72 leave columns 73-80 for typing. Of the twenty letters eight
// are kept and the rest are dropped, and the return key still ends the answer. The full row must
// not wrap as well: the cursor ends on row 4, not on row 5.
TEST(LineInput, TypedTextStaysInsideTheRowAndEndsTheLine) {
  ScriptedRun run;
  std::string got;
  RunResult r = run.run(
      [&](Console& c) {
        c.locate(3, 70);
        got = c.input_text("N");
      },
      std::string(20, 'a') + "\r");
  EXPECT_EQ(got, std::string(8, 'a'));  // columns 73-80
  EXPECT_EQ(r.screen.row_text(3).substr(69), "N? " + std::string(8, 'a'));
  EXPECT_EQ(r.screen.row_text(4).substr(0, 2), "  ");
  EXPECT_EQ(r.screen.cursor_row(), 4);
}

// Keys are given as UTF-8. The Chinese character, the emoji and the control code are skipped
// without a refusal, and the letters on both sides of them are kept in order.
TEST(LineInput, TakesOnlyCharactersTheCodePageCanShow) {
  ScriptedRun run;
  std::string got;
  run.run([&](Console& c) { got = c.input_text(); }, "añ\u4e2d\U0001F600é\x01\r");
  EXPECT_EQ(got, "añé");
}

TEST(LineInput, EchoUsesTheColoursInForce) {
  ScriptedRun run;
  RunResult r = run.run(
      [](Console& c) {
        c.color(15, 9);
        c.input_text();
      },
      "ab");
  // "? " takes columns 1 and 2, so the first typed letter is in column 3. The background was asked
  // for as 9 and stands in the cell as 1.
  EXPECT_EQ(r.screen.at(1, 3), (Cell{U'a', 15, 1, false}));
}

// The target is compared with the column where the next character would go. "ABC" leaves that at
// 4, so tab(10) moves along the same row and X lands in column 10. A target equal to the current
// column does nothing, and a smaller one starts a new row and moves to the target there.
TEST(ColumnMove, MovesOrStartsANewLine) {
  ScriptedRun run;
  RunResult r = run.run(
      [](Console& c) {
        c.print("ABC");
        c.tab(10);
        c.print("X");
        c.tab(5);  // already past column 5: next line
        c.print("Y");
        c.tab(5);  // exactly at column 6 > 5: next line again
        c.print("Z");
        c.tab(6);  // at column 6: stays
        c.print("W");
      },
      "");
  EXPECT_EQ(r.screen.row_text(1).substr(0, 10), "ABC      X");
  EXPECT_EQ(r.screen.row_text(2).substr(0, 5), "    Y");
  EXPECT_EQ(r.screen.row_text(3).substr(0, 6), "    ZW");
}

TEST(Printer, BytesColumnsAndControlCodes) {
  ScriptedRun run;
  RunResult r = run.run(
      [](Console& c) {
        Printer& p = c.printer();
        // The literal is split because E is a hex digit and "\x1bE" would be read as one escape.
        // None of these three bytes takes up a column: tab(3) still counts from column 1 and adds
        // two spaces.
        p.print(
            "\x0e\x1b"
            "E");
        p.tab(3);
        p.println("¿Ñ°Ω²");
        // The format is used again for each value, giving "  1.500 " and " -2.250 ", 16 characters
        // in all. Column 10 is then already passed, so the following tab(10) ends the line first
        // and puts nine spaces on the new one. The 5 brings a blank for its sign and one after it.
        p.print_using("###.### ", {1.5f, -2.25f});
        p.tab(10);
        p.print(5.0f);
        p.end_line();
        c.finish_printout();
      },
      "");
  EXPECT_EQ(r.printouts.size(), 1u);
  // The printer gets one code page byte for each character, not UTF-8: "¿Ñ°Ω²" becomes five bytes.
  // Line ends go out as CR LF.
  EXPECT_EQ(r.printer, std::string("\x0e\x1b"
                                   "E  \xA8\xA5\xF8\xEA\xFD\r\n"
                                   "  1.500  -2.250 \r\n          5 \r\n"));
}

// A printer failure is a value returned by finish_printout and not a fatal end, so the program
// goes on and the run still ends as kEnd.
TEST(Printer, FailureComesBackAsAMessage) {
  ScriptedRun run;
  run.fail_printer("IMPRESORA APAGADA");
  std::optional<std::string> error;
  RunResult r = run.run(
      [&](Console& c) {
        c.printer().println("X");
        error = c.finish_printout();
      },
      "");
  EXPECT_EQ(error, std::optional<std::string>("IMPRESORA APAGADA"));
  EXPECT_EQ(r.ended, Ended::kEnd);
}

TEST(Printer, FileSinkAppendsEachPrintout) {
  ScriptedRun run;
  std::string path = (run.dir() / "lpt.prn").string();
  auto sink = file_printer_sink(path);
  EXPECT_EQ(sink->deliver("ONE\r\n"), std::nullopt);
  // The second delivery must add to the file and not start it over, since printouts share one
  // path.
  EXPECT_EQ(sink->deliver("TWO\r\n"), std::nullopt);
  EXPECT_EQ(run.read_file("lpt.prn"), "ONE\r\nTWO\r\n");
  auto broken = file_printer_sink((run.dir() / "no" / "such" / "dir").string());
  EXPECT_TRUE(broken->deliver("X").has_value());
  auto pipe_ok = pipe_printer_sink("cat > '" + (run.dir() / "piped.prn").string() + "'");
  EXPECT_EQ(pipe_ok->deliver("PIPED"), std::nullopt);
  EXPECT_EQ(run.read_file("piped.prn"), "PIPED");
  auto pipe_bad = pipe_printer_sink("exit 3");
  // The command exits without reading, and 100000 bytes are more than a pipe usually holds (64 KiB
  // on Linux). The write therefore meets a closed pipe, which has to come back as a message and
  // not end the process by a signal.
  EXPECT_TRUE(pipe_bad->deliver(std::string(100000, 'x')).has_value());
}

// Reads count values in a run of its own. The vector lives outside the program, so values read
// before a fatal end are still returned; a caller that expects a failure passes out to see how the
// run ended.
std::vector<float> read_all(ScriptedRun& run, const std::string& name, int count,
                            RunResult* out = nullptr) {
  std::vector<float> values;
  RunResult r = run.run(
      [&](Console& c) {
        DataReader in = c.open_read(name);
        for (int i = 0; i < count; ++i) values.push_back(in.read());
      },
      "");
  if (out) *out = r;
  return values;
}

TEST(DataFiles, ReadingForms) {
  struct Row {
    const char* contents;
    std::vector<float> expected;
  };
  // Commas and line ends both separate values, so the same numbers may be laid out in different
  // ways. Blanks around a value are ignored, a \x1a at the end is not data, and values beyond the
  // six asked for are left unread without an error.
  const Row rows[] = {
      {"2,1\n0\n1\n0.1\n0.2\n", {2, 1, 0, 1, 0.1f, 0.2f}},
      {"2,1,0,1,0.1,0.2", {2, 1, 0, 1, 0.1f, 0.2f}},
      {"2,1\r\n0\r\n1\r\n.1\r\n.2\r\n\x1a", {2, 1, 0, 1, 0.1f, 0.2f}},
      {" 2 , 1 \n 0\n1\n-.25\n1.5E+07\n", {2, 1, 0, 1, -0.25f, 1.5e7f}},
      {"1,2,3,4,5,6,7,8,9", {1, 2, 3, 4, 5, 6}},
      {"1,\n2,\r\n3 ,4,\n5,6,", {1, 2, 3, 4, 5, 6}},  // a comma before a line end is no value
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.contents);
    ScriptedRun run;
    run.write_file("d.dat", row.contents);
    EXPECT_EQ(read_all(run, "d.dat", 6), row.expected);
  }
}

TEST(DataFiles, FailuresEndTheProgramWithAReportNamingFileAndLine) {
  struct Row {
    const char* contents;
    const char* must_contain;
  };
  const Row rows[] = {
      {"2,1\n0\n", "termina antes de tiempo en la línea 2"},
      {"2,1\n0", "termina antes de tiempo en la línea 2"},
      {"2,1\n0\nuno\n", "línea 3: \"uno\" no es un número"},
      {"2,1\n0\n1\n\x1a"
       "5\n",
       "termina antes de tiempo"},
      {"2,1,0,,1,0.1,0.2\n", "línea 1: falta un valor antes de una coma"},
      {"2,1\n0\n, 1\n", "línea 3: falta un valor antes de una coma"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.contents);
    ScriptedRun run;
    run.write_file("d.dat", row.contents);
    RunResult r;
    read_all(run, "d.dat", 6, &r);
    EXPECT_EQ(r.ended, Ended::kFatal);
    EXPECT_NE(r.failure.find("\"d.dat\""), std::string::npos) << r.failure;
    EXPECT_NE(r.failure.find(row.must_contain), std::string::npos) << r.failure;
  }
  // Here the opening itself fails, before there is a line to name, so just the file name is looked
  // for.
  ScriptedRun run;
  RunResult r;
  read_all(run, "missing.dat", 1, &r);
  EXPECT_EQ(r.ended, Ended::kFatal);
  EXPECT_NE(r.failure.find("missing.dat"), std::string::npos);
}

TEST(DataFiles, RefuseNamesTheLineOfTheLastValue) {
  ScriptedRun run;
  run.write_file("d.dat", "99,1\n");
  RunResult r = run.run(
      [](Console& c) {
        DataReader in = c.open_read("d.dat");
        float buses = in.read();
        // The reader keeps the line of the value it gave last, so a program can refuse a number
        // that is well formed but out of its range and still name the place. refuse ends the run
        // as kFatal, like a failed read.
        if (buses > 15) in.refuse("demasiados buses");
      },
      "");
  EXPECT_EQ(r.ended, Ended::kFatal);
  EXPECT_NE(r.failure.find("línea 1: demasiados buses"), std::string::npos) << r.failure;
}

TEST(DataFiles, WriteReadsBackBitForBitAndReplacesAtomically) {
  ScriptedRun run;
  run.write_file("net.dat", "OLD CONTENTS");
  const float values[] = {2, 1, 0, 1, 0.1f, 1.0f / 3.0f, -0.0f, 1e-20f, 123456.7f};
  // The writer collects text without touching the disk; each write_values call makes one line with
  // its values separated by commas. The file is replaced later, in write_file, so one writer can
  // be filled before any run starts.
  DataWriter w;
  w.write_values({values[0], values[1]});
  for (int i = 2; i < 9; ++i) w.write_values({values[i]});
  std::optional<std::string> error;
  std::vector<float> back;
  run.run(
      [&](Console& c) {
        error = c.write_file("net.dat", w);
        DataReader in = c.open_read("net.dat");
        for (int i = 0; i < 9; ++i) back.push_back(in.read());
      },
      "");
  EXPECT_EQ(error, std::nullopt);
  // These 12 bytes are the first four lines. 0.1f is written as 0.1, a short form that still reads
  // back as the same float.
  EXPECT_EQ(run.read_file("net.dat").substr(0, 12), "2,1\n0\n1\n0.1\n");
  ASSERT_EQ(back.size(), 9u);
  // Bytes are compared because == would take 0.0 for -0.0 and miss a lost sign.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(std::memcmp(&back[i], &values[i], sizeof(float)), 0) << i;
}

TEST(DataFiles, AFailedWriteKeepsTheOldFileAndReportsIt) {
  ScriptedRun run;
  DataWriter w;
  w.write_values({1, 2});
  std::optional<std::string> missing_dir, is_dir;
  std::filesystem::create_directory(run.dir() / "sub");
  run.run(
      [&](Console& c) {
        missing_dir = c.write_file("nodir/net.dat", w);
        // The target is an existing directory, so the write fails at a different point from the
        // missing directory above. The directory has to survive it.
        is_dir = c.write_file("sub", w);
      },
      "");
  ASSERT_TRUE(missing_dir.has_value());
  EXPECT_NE(missing_dir->find("NO SE PUDO CREAR EL ARCHIVO nodir/net.dat"), std::string::npos);
  EXPECT_TRUE(is_dir.has_value());
  EXPECT_TRUE(std::filesystem::is_directory(run.dir() / "sub"));
  // No temporary files are left behind.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(run.dir())) ++entries;
  // The one entry is "sub" itself.
  EXPECT_EQ(entries, 1);
}

TEST(DataFiles, AWriteFailureMessageKeepsToItsRowWhateverTheName) {
  ScriptedRun run;
  DataWriter w;
  w.write_values({1, 2});
  // The name has 118 characters, more than the whole message may have. It must be shortened in the
  // middle so that its start, the file name and the reason can all still be read.
  const std::string name = "no/existe/" + std::string(100, 'x') + "/red.dat";
  std::optional<std::string> error;
  run.run([&](Console& c) { error = c.write_file(name, w); }, "");
  ASSERT_TRUE(error.has_value());
  // The limit is in characters, so the UTF-8 text is converted before it is counted.
  EXPECT_LE(to_u32(*error).size(), 70u) << *error;
  EXPECT_EQ(error->rfind("NO SE PUDO CREAR EL ARCHIVO no/", 0), 0u) << *error;
  EXPECT_NE(error->find("/red.dat: NO EXISTE EL DIRECTORIO"), std::string::npos) << *error;
}

// Starting another program ends the current run. The path is handed back unchanged in the result
// for the caller to act on, and a plain end leaves the screen as it was.
TEST(Chaining, StartAndEndAreOutcomes) {
  ScriptedRun run;
  RunResult started = run.run([](Console& c) { c.start_program("C:\\KZ\\QUERVANO.EXE"); }, "");
  EXPECT_EQ(started.ended, Ended::kStartProgram);
  EXPECT_EQ(started.started, "C:\\KZ\\QUERVANO.EXE");
  RunResult ended = run.run(
      [](Console& c) {
        c.print("KEEP");
        c.end();
      },
      "");
  EXPECT_EQ(ended.ended, Ended::kEnd);
  EXPECT_EQ(ended.screen.row_text(1).substr(0, 4), "KEEP");
}

// A run that stops before the program finishes its printout prints nothing,
// as the real program prints nothing then.
TEST(Printer, AnUnfinishedPrintoutNeverReachesThePrinter) {
  ScriptedRun run;
  auto program = [](Console& c) {
    c.printer().println("DONE");
    (void)c.finish_printout();
    c.printer().println("HALF");
    c.key();
  };
  // With no keys the run is cut short inside key(); with "x" the program returns normally but has
  // not finished its second printout. Both must give the same result.
  for (const char* keys : {"", "x"}) {
    SCOPED_TRACE(keys);
    RunResult r = run.run(program, keys);
    EXPECT_EQ(r.printouts, std::vector<std::string>{"DONE\r\n"});
    EXPECT_EQ(r.printer, "DONE\r\n");
    // The text stays visible to tests here, apart from what was delivered.
    EXPECT_EQ(r.unfinished_printout, "HALF\r\n");
  }
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// Paging of long output: a pause only before a row with text written since
// the last key (or clear) would scroll off the top; the pause line stands at
// its place in the menu colours and is taken away after the key, so the
// output goes on as it would have without it.
TEST(Paging, PausesOnlyBeforeUnseenTextScrollsAway) {
  struct Row {
    const char* name;
    std::function<void(Console&)> output;
    int pauses;
  };
  auto lines = [](Console& con, int first, int count) {
    for (int i = first; i < first + count; ++i) con.println("LINEA " + std::to_string(i));
  };
  const Row rows[] = {
      {"24 lines fit", [&](Console& con) { lines(con, 1, 23); }, 0},
      {"an empty first row scrolls without a pause",
       [&](Console& con) {
         con.end_line();
         lines(con, 2, 23);
       },
       0},
      {"the first line would scroll", [&](Console& con) { lines(con, 1, 24); }, 1},
      {"a key shows what stands",
       [&](Console& con) {
         lines(con, 1, 23);
         con.key();
         lines(con, 24, 23);
       },
       0},
      // Pauses after lines 24 and 48: each pause shows 24 new lines.
      {"each screenful of unseen lines", [&](Console& con) { lines(con, 1, 70); }, 2},
      {"a wrapped line counts as it scrolls",
       [&](Console& con) {
         con.print("A");
         con.locate(24, 1);
         con.end_line();  // a placed row 24 goes to row 25 without scrolling
         // 80 letters fill the row. The 81st wraps, and that wrap, not a line end, is what scrolls
         // the unseen A away.
         con.print(std::string(81, 'B'));
       },
       1},
      {"a cleared screen holds nothing unseen",
       [&](Console& con) {
         lines(con, 1, 10);
         con.clear();
         // The ten lines were erased by clear, so the blank rows that scroll afterwards take no
         // unread text with them.
         for (int i = 0; i < 30; ++i) con.end_line();
       },
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedRun run;
    RunResult res = run.run(
        [&](Console& con) {
          // Paging is off until a program asks for it; the arguments are the row and column of the
          // pause line. The ten spaces given as keys are more than any row uses, so a surplus
          // pause shows in the count and does not stop the run.
          con.page_long_output(25, 21);
          r.output(con);
        },
        std::string(10, ' '));
    EXPECT_EQ(res.pauses, r.pauses);
  }
}

TEST(Paging, ThePauseLineStandsUntilAKeyAndLeavesNothingBehind) {
  ScriptedRun run;
  auto program = [](Console& con) {
    con.page_long_output(25, 21);
    con.color(14, 1);
    con.locate(25, 1);
    con.print("FILA 25");
    con.locate(1, 1);
    for (int i = 1; i <= 30; ++i) con.println("LINEA " + std::to_string(i));
  };
  RunResult paused = run.run(program, "");
  EXPECT_EQ(paused.pauses, 1);
  EXPECT_EQ(paused.screen.row_text(1).substr(0, 8), "LINEA 1 ");
  EXPECT_EQ(paused.screen.row_text(24).substr(0, 9), "LINEA 24 ");
  EXPECT_EQ(paused.screen.text_at(25, 21, 37), "OPRIMA CUALQUIER TECLA PARA CONTINUAR");
  // The pause line is black on light grey (0 on 7) although the program is printing in 14 on 1.
  // The colours in force must not change because of it.
  EXPECT_EQ(paused.screen.at(25, 21), (Cell{U'O', 0, 7, false}));
  RunResult done = run.run(program, "x");
  EXPECT_EQ(done.ended, RunResult::Ended::kEnd);
  EXPECT_EQ(done.screen.row_text(24).substr(0, 9), "         ");  // the last line end
  // Thirty line ends scroll seven times, so row 1 holds LINEA 8, LINEA 30 is on row 23 and row 24
  // is empty. That is where the output would stand without the pause.
  EXPECT_EQ(done.screen.row_text(23).substr(0, 9), "LINEA 30 ");
  EXPECT_EQ(done.screen.row_text(25).substr(0, 20), "FILA 25" + std::string(13, ' '));
  EXPECT_EQ(done.screen.at(25, 1), (Cell{U'F', 14, 1, false}));
  // Without paging the same output runs through with no key.
  RunResult plain = run.run(
      [](Console& con) {
        for (int i = 1; i <= 30; ++i) con.println("LINEA " + std::to_string(i));
      },
      "");
  EXPECT_EQ(plain.pauses, 0);
  EXPECT_EQ(plain.ended, RunResult::Ended::kEnd);
}

}  // namespace
}  // namespace console
