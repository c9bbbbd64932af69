// The readers: the suite's data files with any counts, the CSV element
// list, case files with their short-circuit conventions, and the message
// (file, line, what was expected) of every line that cannot be read.
#include "network/readers.h"

#include <gtest/gtest.h>

#include <string>

namespace network {
namespace {

// Runs `read` and returns the message of the InputError it throws; an exception of another type
// passes through and fails the test. When nothing is thrown, the returned text contains none of
// the fragments searched for below, so a reader that accepts bad input fails the search instead of
// passing unnoticed.
template <class F>
std::string refusal(F&& read) {
  try {
    read();
  } catch (const InputError& e) {
    return e.message;
  }
  return "(leído sin error)";
}

TEST(SuiteFiles, ThreePhaseAndSequenceFilesWithAnyCounts) {
  // One value per line and all on one line read the same; 20 buses is
  // above the interactive program's limit.
  std::string lines = "20,20\n";
  std::string one_line = "20,20";
  for (int b = 1; b <= 20; ++b) {
    const std::string values[] = {std::to_string(b - 1), std::to_string(b), "0.01",
                                  "0." + std::to_string(b)};
    for (const std::string& v : values) {
      lines += v + "\n";
      one_line += "," + v;
    }
  }
  for (const std::string& text : {lines, one_line + "\n"}) {
    const Network net = parse_three_phase_file("red.dat", text);
    ASSERT_EQ(net.bus_count(), 20);
    ASSERT_EQ(net.elements.size(), 20u);
    EXPECT_EQ(net.elements[0].from, kReference);
    EXPECT_EQ(net.number_of(net.elements[19].to), 20);
    EXPECT_EQ(net.elements[19].z1, Complex(0.01f, 0.2f));
    EXPECT_FALSE(net.has_zero_sequence);
  }
  // Sequence file: a positive network of 2 buses and a zero one of 3.
  const Network seq = parse_sequence_file("sec.dat", "2,2\n0,1,0,0.1\n1,2,0,0.2\n3,1\n0,3,0,0.5\n");
  EXPECT_TRUE(seq.has_zero_sequence);
  ASSERT_EQ(seq.bus_count(), 3);
  ASSERT_EQ(seq.elements.size(), 3u);
  EXPECT_TRUE(seq.elements[1].has_positive);
  EXPECT_FALSE(seq.elements[1].has_zero);
  EXPECT_FALSE(seq.elements[2].has_positive);
  EXPECT_TRUE(seq.elements[2].has_zero);
  EXPECT_EQ(seq.elements[2].z0, Complex(0, 0.5f));
  EXPECT_EQ(seq.number_of(seq.elements[2].to), 3);
  // The same line in both networks is one element with both sequences, so
  // its phase currents combine them; twins pair in file order.
  const Network paired = parse_sequence_file(
      "sec.dat", "2,3\n0,1,0,0.1\n1,2,0,0.2\n1,2,0,0.3\n2,2\n1,2,0,0.6\n1,2,0,0.9\n");
  ASSERT_EQ(paired.elements.size(), 3u);
  EXPECT_FALSE(paired.elements[0].has_zero);
  EXPECT_TRUE(paired.elements[1].has_zero);
  EXPECT_EQ(paired.elements[1].z0, Complex(0, 0.6f));
  EXPECT_TRUE(paired.elements[2].has_zero);
  EXPECT_EQ(paired.elements[2].z0, Complex(0, 0.9f));
  EXPECT_EQ(seq.elements[2].index, 3);  // counted through the file
  EXPECT_EQ(paired.elements[2].index, 3);
}

TEST(ElementCsv, HeaderColumnsBlanksAndBusNumbers) {
  const Network net = parse_element_csv(
      "red.csv",
      "\"Desde\", hasta "
      ",r,x,x0,r0\r\n30,0,0.1,0.2,0.9,0.3\r\n30,7,0.01,0.1,,\r\n\r\n7,0,0,1e-1\r\n");
  EXPECT_TRUE(net.has_zero_sequence);
  ASSERT_EQ(net.bus_count(), 2);
  EXPECT_EQ(net.buses()[0].number, 7);  // the numbers used, in increasing order
  EXPECT_EQ(net.buses()[1].number, 30);
  ASSERT_EQ(net.elements.size(), 3u);
  EXPECT_TRUE(net.elements[0].has_zero);
  EXPECT_EQ(net.elements[0].z0, Complex(0.3, 0.9));
  EXPECT_FALSE(net.elements[1].has_zero);
  EXPECT_FALSE(net.elements[2].has_zero);  // fewer fields: r0, x0 blank
  EXPECT_EQ(net.elements[1].line, 3);
  EXPECT_EQ(net.elements[2].z1, Complex(0, 0.1));
  EXPECT_FALSE(parse_element_csv("red.csv", "desde,hasta,r,x\n1,0,0,1\n").has_zero_sequence);
  EXPECT_EQ(net.elements[2].index, 3);
  EXPECT_TRUE(net.element_names.empty());
}

// A list saved by a spreadsheet in a Spanish locale: a byte-order mark,
// ";" (or a tab) between fields, decimal commas, and name columns kept.
TEST(ElementCsv, SpreadsheetListsWithSemicolonsDecimalCommasAndNames) {
  const Network net = parse_element_csv("red.csv",
                                        "\xEF\xBB\xBFid;Desde;hasta;r;x;nombre\r\n"
                                        "L1;1;0;0,01;0,1;\"Línea; norte\"\r\n"
                                        "L2;1;2;0.02;1;\"Trafo \"\"T2\"\"\"\r\n"
                                        "L3;1;2;0,02;1,0;\r\n");
  ASSERT_EQ(net.elements.size(), 3u);
  EXPECT_EQ(net.elements[0].z1, Complex(0.01, 0.1));
  EXPECT_EQ(net.elements[1].z1, Complex(0.02, 1));
  EXPECT_EQ(net.elements[2].z1, Complex(0.02, 1));
  EXPECT_EQ(net.elements[2].index, 3);
  EXPECT_EQ(net.element_names, (std::vector<std::string>{"Línea; norte", "Trafo \"T2\"", ""}));
  EXPECT_EQ(net.element_ids, (std::vector<std::string>{"L1", "L2", "L3"}));
  // A list saved in the Windows code page: "Línea – 1" as 1252 bytes.
  const Network cp1252 =
      parse_element_csv("red.csv", "desde;hasta;r;x;nombre\n1;0;0;1;L\xEDnea \x96 1\n");
  EXPECT_EQ(cp1252.element_names, (std::vector<std::string>{"Línea – 1"}));
  // Tabs: an empty first field stays the first field.
  const Network tabs = parse_element_csv("red.csv", "id\tdesde\thasta\tr\tx\n\t1\t0\t0\t0,5\t\n");
  ASSERT_EQ(tabs.elements.size(), 1u);
  EXPECT_EQ(tabs.elements[0].z1, Complex(0, 0.5));
  EXPECT_EQ(tabs.element_ids, (std::vector<std::string>{""}));
  // With commas between fields a comma is never a decimal mark.
  EXPECT_NE(refusal([] {
              parse_element_csv("red", "desde,hasta,r,x\n1,0,0,0,5\n");
            }).find("se esperaban 4 valores"),
            std::string::npos);
}

// The conventions: in-service branches with tap (0 meaning 1) and shift,
// isolated buses and all that touches them left out, every in-service
// generator behind X''d on its own base, per-bus base kV as in the file.
TEST(CaseFiles, ShortCircuitConventions) {
  const std::string text = R"(function mpc = prueba
% a comment with mpc.bus = [ inside
mpc.version = '2';
mpc.baseMVA = 100;
mpc.bus = [
	1	3	0	0	0	0	1	1	0	230	1	1.1	0.9;
	20	1	0	0	0	0	1	1	0	115	1	1.1	0.9;
	30	4	0	0	0	0	1	1	0	115	1	1.1	0.9;
	40	1	0	0	0	0	1	1	0	0	1	1.1	0.9
];
mpc.gen = [
	1	0	0	0	0	1	200	1	0	0;
	20	0	0	0	0	1	0	1	0	0;
	20	0	0	0	0	1	100	0	0	0;
	30	0	0	0	0	1	100	1	0	0;
];
mpc.branch = [1, 20, 0.01, 0.1, 0.2, 0, 0, 0, 0.95, -30, 1;
	20	40	0.02	0.2	0	0	0	0	0	0	1;
	20	40	0.02	0.2	0	0	0	0	0	0	0;
	20	30	0.02	0.2	0	0	0	0	0	0	1;
];
mpc.gencost = [ 2 0 0 3 0.1 1 0 ];
mpc.bus_name = {
	'Uno';
};
)";
  CaseOptions options;
  options.xd_pu = 0.25;
  const Network net = parse_matpower_case("prueba.m", text, options);
  EXPECT_EQ(net.base_mva, 100);
  ASSERT_EQ(net.bus_count(), 3);
  EXPECT_EQ(net.buses()[1].number, 20);
  EXPECT_EQ(net.buses()[1].base_kv, 115);
  EXPECT_EQ(net.buses()[2].base_kv, 0);
  ASSERT_EQ(net.sources.size(), 2u);
  EXPECT_EQ(net.sources[0].z, Complex(0, 0.125));  // 0.25 on 200 MVA, to 100 MVA
  EXPECT_EQ(net.sources[1].z, Complex(0, 0.25));   // no mBase: the case's base
  ASSERT_EQ(net.elements.size(), 2u);
  EXPECT_EQ(net.elements[0].tap_ratio, 0.95);
  EXPECT_EQ(net.elements[0].shift_deg, -30);
  EXPECT_EQ(net.elements[0].line, 17);
  EXPECT_EQ(net.elements[1].tap_ratio, 1.0);
  EXPECT_EQ(net.elements[1].index, 2);  // the out-of-service row 3 is counted

  const Network case9 = read_network(std::string(NETWORK_TEST_DATA) + "/case9.m", InputKind::kCase);
  EXPECT_EQ(case9.bus_count(), 9);
  EXPECT_EQ(case9.elements.size(), 9u);
  EXPECT_EQ(case9.sources.size(), 3u);
  EXPECT_EQ(case9.buses()[4].base_kv, 345);
}

TEST(Readers, UnreadableLinesNameFileLineAndWhatWasExpected) {
  const std::string case_head = "mpc.version = '2';\nmpc.baseMVA = 100;\n";
  const std::string bus_row = "1 3 0 0 0 0 1 1 0 230 1 1.1 0.9;\n";
  const std::string gen_row = "1 0 0 0 0 1 100 1 0 0;\n";
  struct Row {
    InputKind kind;
    std::string text;
    std::string message;
  };
  const Row rows[] = {
      {InputKind::kThreePhase, "2,1\n1\n3\n0.1\n0.2\n",
       "\"red\", línea 3: se esperaba el bus de destino del elemento (un número entero de 0 a 2), "
       "se leyó 3"},
      {InputKind::kThreePhase, "2.5,1\n", "\"red\", línea 1: se esperaba la cantidad de buses"},
      // Twelve bytes claiming 10^8 buses: refused before anything is built.
      {InputKind::kThreePhase, "100000000,0\n",
       "\"red\", línea 1: la cantidad de buses (100000000) pasa de lo que 0 elementos pueden "
       "unir (1)"},
      {InputKind::kThreePhase, "4,1\n1\n2\n0.1\n0.2\n",
       "la cantidad de buses (4) pasa de lo que 1 elemento puede unir (3)"},
      {InputKind::kSequences, "2,1\n0,1,0,0.1\n9,0\n", "la cantidad de buses (9) pasa"},
      {InputKind::kThreePhase, "2,1\n1\n2\nabc\n0.2\n", "\"red\", línea 4"},
      {InputKind::kSequences, "1,1\n0,1,0,0.1\n1,1\n0,2,0,0.1\n",
       "\"red\", línea 4: se esperaba el bus de destino del elemento (un número entero de 0 a 1)"},
      {InputKind::kCsv, "de,a,r,x\n",
       "\"red\", línea 1: se esperaba la fila de títulos desde,hasta,r,x"},
      {InputKind::kCsv, "desde,hasta,r\n", "\"red\", línea 1: falta la columna x"},
      {InputKind::kCsv, "desde,hasta,r,x,r0\n",
       "\"red\", línea 1: las columnas r0 y x0 van juntas"},
      {InputKind::kCsv, "desde,hasta,r,x\n1,0,0,0.1\n1,2,0.1,uno\n",
       "\"red\", línea 3: se esperaba en la columna x un número en por unidad, se leyó \"uno\""},
      {InputKind::kCsv, "desde,hasta,r,x\n-1,2,0.1,0.1\n",
       "\"red\", línea 2: se esperaba en la columna desde un número de bus entero"},
      {InputKind::kCsv, "desde,hasta,r,x,r0,x0\n1,0,0,1,0.5,\n",
       "\"red\", línea 2: r0 y x0 van juntos"},
      {InputKind::kCsv, "desde,hasta,r,x\n1,0,0,1,5\n", "\"red\", línea 2: se esperaban 4 valores"},
      {InputKind::kCsv, "desde;hasta;r;x\n1;0;1.000,5;1\n",
       "\"red\", línea 2: se esperaba en la columna r un número en por unidad, se leyó "
       "\"1.000,5\""},
      {InputKind::kCsv, "desde;hasta;r;x;nombre\n1;0;0;1;\"sin cerrar\n",
       "\"red\", línea 2: unas comillas no se cierran"},
      {InputKind::kCsv, "desde;hasta;r;x;notas\n", "la columna \"notas\" no es ninguna de ellas"},
      {InputKind::kCsv, "desde;hasta;r;x;id\n1;0;0;1;\"a\x1b[2J\"\n",
       "\"red\", línea 2: la columna id tiene un carácter de control"},
      {InputKind::kCsv, "desde;hasta;r;x;id\n1;0;0;1;a\xC2\x9B\n",
       "\"red\", línea 2: la columna id tiene un carácter de control"},
      {InputKind::kCase, "mpc.baseMVA = 100;\n", "\"red\", línea 1: se esperaba mpc.version = '2'"},
      {InputKind::kCase, "mpc.version = '1';\n",
       "\"red\", línea 1: se esperaba mpc.version = '2' (formato de caso versión 2), se leyó "
       "\"1\""},
      {InputKind::kCase, "mpc.version = '2';\nmpc.baseMVA = -5;\n",
       "\"red\", línea 2: se esperaba mpc.baseMVA"},
      {InputKind::kCase,
       case_head + "mpc.bus = [\n" + bus_row + "];\nmpc.gen = [\n" + gen_row + "];\n",
       "\"red\", línea 1: falta la tabla mpc.branch"},
      {InputKind::kCase, case_head + "mpc.bus = [\n" + bus_row + "1 2 x 0;\n];\n",
       "\"red\", línea 5: se esperaba un número en la tabla, se leyó \"x\""},
      {InputKind::kCase,
       case_head + "mpc.bus = [\n" + bus_row + "];\nmpc.gen = [\n" + gen_row +
           "];\nmpc.branch = [\n1 2 0 0.1 0 0 0 0 0;\n];\n",
       "\"red\", línea 10: se esperaban al menos 11 columnas en la fila de mpc.branch"},
      {InputKind::kCase,
       case_head + "mpc.bus = [\n" + bus_row +
           "];\nmpc.gen = [\n2 0 0 0 0 1 100 1 0 0;\n];\nmpc.branch = [\n];\n",
       "\"red\", línea 7: se esperaba en la columna 1 de mpc.gen un bus de la tabla mpc.bus"},
      {InputKind::kCase,
       case_head + "mpc.bus = [\n" + bus_row + bus_row +
           "];\nmpc.gen = [\n];\nmpc.branch = [\n];\n",
       "\"red\", línea 5: el bus 1 ya está en la tabla mpc.bus"},
      {InputKind::kCase, case_head + "mpc.bus = [\n" + bus_row,
       "\"red\", línea 5: la tabla que empieza en la línea 3 no se cierra"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string message = refusal([&] {
      switch (row.kind) {
        case InputKind::kThreePhase: parse_three_phase_file("red", row.text); break;
        case InputKind::kSequences: parse_sequence_file("red", row.text); break;
        case InputKind::kCsv: parse_element_csv("red", row.text); break;
        case InputKind::kCase: parse_matpower_case("red", row.text); break;
      }
    });
    EXPECT_NE(message.find(row.message), std::string::npos) << message;
  }
  EXPECT_NE(refusal([] {
              read_text_file("no-existe.m", "/nonexistent/no-existe.m");
            }).find("no-existe.m"),
            std::string::npos);
  // The zero sequence may keep the positive network's count with fewer
  // elements (a bus without a path to earth).
  EXPECT_EQ(parse_sequence_file("red", "3,2\n0,1,0,0.1\n1,2,0,0.1\n3,0\n").bus_count(), 3);
  // A network file whose study would not fit in the memory free now.
  try {
    check_memory_for("grande.m", std::size_t{100} << 20, std::size_t{512} << 20);
    ADD_FAILURE() << "not refused";
  } catch (const MemoryShortage& e) {
    EXPECT_EQ(e.message,
              "\"grande.m\" (100 MB) necesita unos 1 000 MB de memoria para el estudio, y esta "
              "máquina tiene 512 MB libres: use una máquina con más memoria o una red menor");
  }
  check_memory_for("grande.m", std::size_t{100} << 20, std::nullopt);
  check_memory_for("grande.m", std::size_t{100} << 20, std::size_t{1} << 30);
  EXPECT_EQ(input_kind("a/b.M", InputKind::kThreePhase), InputKind::kCase);
  EXPECT_EQ(input_kind("red.csv", InputKind::kThreePhase), InputKind::kCsv);
  EXPECT_EQ(input_kind("dir.m/red", InputKind::kSequences), InputKind::kSequences);
}

}  // namespace
}  // namespace network
