// The sequence networks: typing in, data files both ways, the data table
// screens and their printout, and the limits that keep every table in bounds.
#include "single_line/sequence_network.h"

#include <cstring>

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "test_support.h"

namespace single_line {
namespace {

using console::RunResult;
using console::ScriptedRun;
using test::run_program;

// Compares the bits rather than the values, so 0 and -0 count as different and a rounding
// difference in the last bit is caught.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reads both networks from `contents` the way "A" does after the name.
Networks read_text(ScriptedRun& run, const std::string& contents) {
  run.write_file("red.dat", contents);
  // The reader is given the bare name and, separately, the full path inside the run's own
  // directory.
  console::DataReader file("red.dat", (run.dir() / "red.dat").string());
  return read_networks(file);
}

// Follows the same networks through typing, writing, reading back and showing, so a loss of
// precision at one of these steps makes a comparison fail.
TEST(SequenceFile, TypedNetworksRoundTripThroughCreateAndOpen) {
  ScriptedRun run;
  // Positive: 3 buses, 2 elements; zero: 2 buses, 1 element; values with
  // more than four decimals and an exponent.
  const std::string typed[3][4] = {{"0", "1", "0.123456789", "1.5E-3"},
                                   {"1", "3", "0.02", "0.0800049"},
                                   {"2", "0", "7.25", "-0.33333333"}};
  // The answers are 3 buses and 2 elements for the positive sequence, then 2 buses and 1 element
  // for the zero sequence. The element values must follow in that same order.
  std::string keys = "I3\r2\r2\r1\r";
  for (const auto& el : typed) {
    for (const auto& v : el) keys += v + "\r";
  }
  const std::string show_tables = " ";  // the pause between the two tables
  // After the last value the tables appear with their pause. C then writes the file, one space
  // ends the pause after the confirmation, and another passes the pause between the tables shown
  // again.
  RunResult first = run_program(run, keys + show_tables + "C" + "red.dat\r" + " " + show_tables);
  ASSERT_EQ(first.ended, RunResult::Ended::kKeysRanOut);
  // The text may differ from what was typed as long as it reads back to the same float:
  // 0.123456789 becomes 0.12345679 and 1.5E-3 becomes 0.0015.
  EXPECT_EQ(run.read_file("red.dat"),
            "3,2\n0,1,0.12345679,0.0015\n1,3,0.02,0.0800049\n2,1\n2,0,7.25,-0.33333334\n");

  Networks back = read_text(run, run.read_file("red.dat"));
  const Networks* nets[] = {&back};
  for (const Networks* n : nets) {
    EXPECT_EQ(n->positive.bus_count, 3);
    EXPECT_EQ(n->zero.bus_count, 2);
    // These counts are asserted because elements 1 and 2 are taken by number below.
    ASSERT_EQ(n->positive.element_count(), 2);
    ASSERT_EQ(n->zero.element_count(), 1);
  }
  // The pointers refer into `back`, which has to outlive them. Their order matches the rows of
  // `typed`.
  const faults::NetworkElement* got[] = {&back.positive.element(1), &back.positive.element(2),
                                         &back.zero.element(1)};
  for (int e = 0; e < 3; ++e) {
    SCOPED_TRACE(e);
    // The bus numbers are turned into floats so that one loop can compare all four values with the
    // typed text.
    const float values[] = {float(got[e]->origin), float(got[e]->destination), got[e]->resistance,
                            got[e]->reactance};
    for (int v = 0; v < 4; ++v) {
      EXPECT_TRUE(same_bits(values[v], *console::parse_number(typed[e][v]))) << typed[e][v];
    }
  }

  // A later run that opens the file shows the same two tables.
  RunResult second_positive = run_program(run, "Ared.dat\r");
  // Without the space after the last value this run stops at the positive table, the same place
  // where opening the file stops.
  RunResult first_positive = run_program(run, keys);
  EXPECT_EQ(test::screen_dump(second_positive.screen), test::screen_dump(first_positive.screen));
  RunResult second = run_program(run, test::open_file("red.dat"));
  // Both runs end at the data table menu under the zero sequence table, one after creating the
  // file and the other after opening it.
  EXPECT_EQ(test::screen_dump(second.screen), test::screen_dump(first.screen));
}

// The accepted contents hold the same values with different separators. The refused ones each
// break one rule, and the message must name the place or the value. "1,31" has no element lines,
// so it also proves that the count is refused before elements are read.
TEST(SequenceFile, ReadingFormsAndRefusals) {
  struct Row {
    const char* name;
    std::string contents;
    const char* failure;  // nullptr: reads
  };
  const Row rows[] = {
      {"lines", "1,1\n0,1,3,4\n1,1\n0,1,3,4\n", nullptr},
      {"one line", "1,1,0,1,3,4,1,1,0,1,3,4\n", nullptr},
      {"CR alone", "1,1\r0,1,3,4\r1,1\r0,1,3,4\r", nullptr},
      {"one value per line", "1\n1\n0\n1\n3\n4\n1\n1\n0\n1\n3\n4\n", nullptr},
      {"CRLF", "1,1\r\n0,1,3,4\r\n1,1\r\n0,1,3,4\r\n", nullptr},
      {"early end", "1,1\n0,1,3,4\n1,1\n0,1,3\n", "termina antes"},
      {"values beyond the counts", "1,1\n0,1,3,4\n1,1\n0,1,3,4\n0,1,3,4\n",
       "línea 5: hay valores de más"},
      {"last value cut", "1,1\n0,1,3,4\n1,1\n0,1,3,4", "línea 4: el último valor (\"4\")"},
      {"bad value", "1,1\n0,1,3,x\n1,1\n0,1,3,4\n", "línea 2"},
      {"11 buses", "11,1\n0,1,3,4\n1,1\n0,1,3,4\n",
       "línea 1: el número de buses de la secuencia positiva 11"},
      {"0 buses", "1,1\n0,1,3,4\n0,1\n0,1,3,4\n",
       "línea 3: el número de buses de la secuencia cero 0"},
      {"31 elements", "1,31\n", "el número de elementos de la secuencia positiva 31"},
      {"negative elements", "1,-1\n", "elementos de la secuencia positiva -1"},
      {"half bus count", "1.5,1\n", "buses de la secuencia positiva 1.5"},
      {"bus beyond count", "2,1\n0,3,3,4\n1,1\n0,1,3,4\n",
       "línea 2: el bus de destino del elemento 1 de la secuencia positiva 3"},
      {"negative origin", "1,1\n0,1,3,4\n1,1\n-1,1,3,4\n",
       "línea 4: el bus de origen del elemento 1 de la secuencia cero -1"},
      {"zero impedance", "1,1\n0,1,3,4\n1,1\n0,1,0,0\n",
       "línea 4: el elemento 1 de la secuencia cero no es válido (R Y X NO PUEDEN SER AMBAS 0)"},
      {"impedance too small", "1,1\n0,1,0,1E-39\n1,1\n0,1,3,4\n",
       "línea 2: el elemento 1 de la secuencia positiva no es válido (IMPEDANCIA DEMASIADO "
       "PEQUEÑA)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedRun run;
    if (r.failure == nullptr) {
      Networks n = read_text(run, r.contents);
      // Every accepted row describes the same single element in both sequences, so one set of
      // checks serves them all.
      for (const faults::Network* net : {&n.positive, &n.zero}) {
        ASSERT_EQ(net->element_count(), 1);
        EXPECT_EQ(net->element(1).destination, 1);
        EXPECT_EQ(net->element(1).reactance, 4.0f);
      }
    } else {
      try {
        read_text(run, r.contents);
        // Reached only when no exception was thrown. ADD_FAILURE records the failure and lets the
        // remaining rows run.
        ADD_FAILURE() << "read without complaint";
      } catch (const console::Fatal& f) {
        // The expected text is only a part of the message, so a row can leave out what it does not
        // test, such as the line number.
        EXPECT_NE(f.message.find(r.failure), std::string::npos) << f.message;
        EXPECT_NE(f.message.find("red.dat"), std::string::npos) << f.message;
      }
    }
  }
}

// Run through the whole program, a refused file must end as kFatal with its report in `failure`,
// instead of an exception leaving run_program.
TEST(SequenceFile, ProgramEndsWithReportOnBadFile) {
  ScriptedRun run;
  run.write_file("red.dat", "12,1\n");
  RunResult r = run_program(run, "Ared.dat\r");
  EXPECT_EQ(r.ended, RunResult::Ended::kFatal);
  EXPECT_NE(r.failure.find("12"), std::string::npos);
  RunResult missing = run_program(run, "Afalta.dat\r");
  EXPECT_EQ(missing.ended, RunResult::Ended::kFatal);
  EXPECT_NE(missing.failure.find("falta.dat"), std::string::npos);
}

TEST(SequenceFile, EmptyZeroNetworkShowsHeadingsOnlyAndWritesItsCountLine) {
  ScriptedRun run;
  run.write_file("red.dat", "1,1\n0,1,3,4\n1,0\n");
  // The new file is written from the networks in memory, so this also checks that a zero sequence
  // without elements passes through the menu.
  RunResult r = run_program(run, test::open_file("red.dat") + "Cnueva.dat\r");
  EXPECT_EQ(run.read_file("nueva.dat"), "1,1\n0,1,3,4\n1,0\n");
  RunResult tables = run_program(run, test::open_file("nueva.dat"));
  EXPECT_EQ(tables.screen.row_text(5).find("SECUENCIA CERO"), 32u);
  EXPECT_EQ(tables.screen.row_text(7).find("ORIGEN"), 4u);
  // The rows between the headings on row 7 and the menu on row 25 must be blank across all 80
  // columns.
  for (int row = 8; row <= 24; ++row) {
    EXPECT_EQ(tables.screen.row_text(row), std::string(80, ' ')) << row;
  }
}

TEST(SequenceEntry, TypedValuesOutsideTheLimitsAreAskedAgainInPlace) {
  struct Row {
    const char* name;
    std::string keys;  // up to and including the refused answer
    // The screen row where the refusal message is expected.
    int row;
    const char* message;
  };
  // Gives the positive sequence 2 buses and 1 element, and the zero sequence 1 bus and 1 element.
  // The next key answers the origin of the first positive element, which is why the bus limit in
  // the messages is 0 to 2.
  const std::string counts = "I2\r1\r1\r1\r";
  const Row rows[] = {
      {"0 buses", "I0\r", 12, "DEBE SER UN ENTERO DE 1 A 10"},
      {"11 buses", "I11\r", 12, "DEBE SER UN ENTERO DE 1 A 10"},
      {"half elements", "I2\r2.5\r", 13, "DEBE SER UN ENTERO DE 0 A 30"},
      {"31 elements", "I2\r31\r", 13, "DEBE SER UN ENTERO DE 0 A 30"},
      {"zero network 11 buses", "I2\r1\r11\r", 17, "DEBE SER UN ENTERO DE 1 A 10"},
      {"origin beyond buses", counts + "3\r", 23, "DEBE SER UN ENTERO DE 0 A 2"},
      {"negative destination", counts + "0\r-1\r", 24, "DEBE SER UN ENTERO DE 0 A 2"},
      {"zero impedance", counts + "0\r1\r0\r0\r", 24, "R Y X NO PUEDEN SER AMBAS 0"},
      {"impedance too small", counts + "0\r1\r0\r1E-39\r", 24, "IMPEDANCIA DEMASIADO PEQUEÑA"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptedRun run;
    RunResult res = run_program(run, r.keys);
    // The program must still be asking after the refusal, not ended by it.
    EXPECT_EQ(res.ended, RunResult::Ended::kKeysRanOut);
    EXPECT_NE(res.screen.row_text(r.row).find(r.message), std::string::npos)
        << res.screen.text_dump();
  }
  // A refused count is followed by a good one in the same place.
  ScriptedRun run;
  // 11 is refused and 3 is taken. The 3 must stand right after the question on row 12, with
  // nothing left of the 11, and the next question must come on row 13.
  RunResult res = run_program(run, "I11\r3\r");
  EXPECT_NE(res.screen.row_text(12).find("SISTEMA? 3"), std::string::npos);
  EXPECT_NE(res.screen.row_text(13).find("CUANTOS ELEMENTOS"), std::string::npos);
}

TEST(SequenceEntry, TypedNetworksScreenLayout) {
  ScriptedRun run;
  // The last value has no Enter, which keeps the entry screen up; with Enter the program would go
  // on to the tables.
  RunResult r = run_program(run,
                            "I2\r1\r1\r1\r"
                            "0\r2\r0.1\r0.2\r"
                            "0\r1\r0.3\r0.4");
  test::expect_golden("entry_screen.txt.golden", test::screen_dump(r.screen));
}

TEST(DataTables, ScreensPrintoutAndMenu) {
  ScriptedRun run;
  run.write_file("red.dat",
                 "3,2\n0,1,0.123456789,10\n2,3,-0.5,1234.56789\n2,1\n0,2,1E-5,-999.99994\n");
  // No pause key follows the name, so the run stops at the positive table; open_file() adds that
  // key and reaches the zero table.
  RunResult positive = run_program(run, "Ared.dat\r");
  test::expect_golden("positive_table.txt.golden", test::screen_dump(positive.screen));
  RunResult zero = run_program(run, test::open_file("red.dat"));
  test::expect_golden("zero_table.txt.golden", test::screen_dump(zero.screen));

  // "I" prints and leaves the screen as it stands.
  RunResult printed = run_program(run, test::open_file("red.dat") + "I");
  // Asserted because the next line reads the first printout.
  ASSERT_EQ(printed.printouts.size(), 1u);
  test::expect_golden("data_tables.prn.golden", printed.printouts[0]);
  EXPECT_EQ(test::screen_dump(printed.screen), test::screen_dump(zero.screen));

  // A failing printer leaves its message and the same menu takes the next key.
  ScriptedRun failing;
  failing.write_file("red.dat", test::kOneElement);
  failing.fail_printer("IMPRESORA APAGADA");
  RunResult failed = run_program(failing, test::open_file("red.dat") + "I");
  EXPECT_EQ(failed.screen.row_text(24).find("IMPRESORA APAGADA"), 18u);
  // The printer failure set on `failing` also holds for this second run, so S is pressed after a
  // failed printout and must still lead to the results menu.
  RunResult then = run_program(failing, test::open_file("red.dat") + "IS");
  EXPECT_EQ(then.screen.row_text(3).find("CALCULO DE CORRIENTES"), 18u);
}

// "CREAR ARCHIVO DE DATOS" over a file already there asks first, on row 9,
// and takes one key: S replaces, N asks for the name again on an empty
// answer place, any other key gets the error tone and the question stays.
TEST(DataTables, CreatingOverAnExistingFileAsksFirst) {
  // Ends with the Enter after the name, so the question is on screen and the next key answers it.
  const std::string keys = test::open_file("red.dat") + "Cviejo.dat\r";
  // Differs from what the program writes, so the file's contents show whether it was replaced.
  const std::string old = "viejo\n";
  const std::string question(console::kReplaceQuestion);
  const std::string name_asked =
      "         ¿CUAL ES EL NOMBRE DEL ARCHIVO NUEVO? " + std::string(33, ' ');
  struct Row {
    // The key that answers the question; when empty, the question is left standing.
    std::string more;
    std::string viejo_dat;  // viejo.dat afterwards
    bool asking;            // the question stands on row 9
    bool beeped;
  };
  const Row rows[] = {
      {"", old, true, false},
      {"S", test::kOneElement, false, false},
      {"s", test::kOneElement, false, false},
      {"N", old, false, false},
      {"n", old, false, false},
      {"q", old, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.more);
    ScriptedRun run;
    run.write_file("red.dat", test::kOneElement);
    run.write_file("viejo.dat", old);
    RunResult res = run_program(run, keys + r.more);
    EXPECT_EQ(run.read_file("viejo.dat"), r.viejo_dat);
    // Reads 42 columns from column 10 of row 9. Once the question is answered, that stretch must
    // be blank again.
    EXPECT_EQ(res.screen.text_at(9, 10, 42), r.asking ? question : std::string(42, ' '));
    if (r.more == "N" || r.more == "n") {
      // The 9 leading spaces, 38 characters of question and 33 spaces fill the 80 columns, so part
      // of the old name left behind would fail here.
      EXPECT_EQ(res.screen.row_text(7), name_asked);
    }
    const bool tone =
        !res.sounds.empty() && res.sounds.back().kind == console::SoundEvent::Kind::kTone;
    // Only the last sound is looked at: a refused key must end in a tone, and an accepted one must
    // not.
    EXPECT_EQ(tone, r.beeped);
  }
  ScriptedRun run;
  run.write_file("red.dat", test::kOneElement);
  run.write_file("viejo.dat", old);
  test::expect_golden("replace_question.txt.golden",
                      test::screen_dump(run_program(run, keys).screen));
  // This run has the same `run` and starts with viejo.dat still unreplaced, because the golden run
  // above stopped at the question.
  RunResult replaced = run_program(run, keys + "S");
  EXPECT_EQ(replaced.screen.row_text(10).find("SE HA GENERADO EL ARCHIVO viejo.dat"), 9u);
}

TEST(DataTables, CreatingAFileThatCannotBeWrittenKeepsTheNetworks) {
  ScriptedRun run;
  run.write_file("red.dat", test::kOneElement);
  // The name points into a directory that the test never creates, which makes the writing fail.
  RunResult r = run_program(run, test::open_file("red.dat") + "Cno/existe/x.dat\r");
  EXPECT_EQ(r.screen.row_text(10).find("NO SE PUDO CREAR EL ARCHIVO no/existe/x.dat"), 9u);
  EXPECT_EQ(r.screen.at(10, 10).fg, 15);
  EXPECT_EQ(r.screen.row_text(25).find("OPRIMA CUALQUIER TECLA PARA CONTINUAR"), 20u);
  // The tables come back, and a second creation in the run writes its file.
  RunResult again = run_program(
      run, test::open_file("red.dat") + "Cno/existe/x.dat\r" + " " + " " + "Cotra.dat\r");
  // Of the two single spaces, the first ends the pause after the error and the second passes the
  // pause between the tables. The written file proves that the networks outlived the failure.
  EXPECT_EQ(run.read_file("otra.dat"), test::kOneElement);
  EXPECT_EQ(again.screen.row_text(10).find("SE HA GENERADO EL ARCHIVO otra.dat"), 9u);
  EXPECT_EQ(again.screen.row_text(11).find("CON LOS DATOS QUE USTED OFRECIO AL PROGRAMA"), 9u);
}

}  // namespace
}  // namespace single_line
