// The chain of screens of the surge-arrester program: start, system data
// (screen A), arrester rating (B), the two nearest ratings (C and its second
// page), results, closing menu, exit dialog and printed report. Places,
// texts and colours are the program's own; the shared mechanics come from
// the console's screen routines.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "arrester/arrester.h"
#include "arrester/report.h"
#include "console/colours.h"
#include "console/numbers.h"
#include "console/screen_routines.h"

namespace arrester {
namespace {

using console::Console;
using console::NumberCheck;
using console::Place;

namespace role = console::role;

// Where the printer's failure message is shown, the exit dialog's error place.
constexpr Place kErrorPlace{17, 10};

// Label, value (plain number) and unit on one line, ended; on the screen or
// the printer, from where the position stands.
void value_line(console::Output& out, std::string_view label, float value, std::string_view unit) {
  out.print(label);
  out.print(value);
  out.println(unit);
}

void line_at(Console& con, int row, int col, std::string_view text) {
  con.locate(row, col);
  con.println(text);
}

// A labelled input whose answer replaces the value (empty gives 0): label,
// current value and unit on the label row, answer at the answer place.
float replace_value(Console& con, Place label, std::string_view text, float current,
                    std::string_view unit, Place answer, const NumberCheck& check = {}) {
  con.locate(label.row, label.col);
  value_line(con, text, current, unit);
  con.locate(answer.row, answer.col);
  return con.input_number({}, check);
}

// A numbered list of choices at column 12, one per row from `first_row`, and
// the answer on the row below them, as typed (the core gives 0 or an empty
// answer its default).
float ask_choice(Console& con, std::initializer_list<std::string_view> choices, int first_row,
                 const NumberCheck& check = {}) {
  int row = first_row;
  for (std::string_view choice : choices) line_at(con, row++, 12, choice);
  con.locate(row, 12);
  return con.input_number({}, check);
}

// The chain of screens: each screen is a function that returns the next
// one, and one loop runs them, so nothing nests as passes repeat.
enum class Screen {
  kSystemData,  // A: system data and grounding
  kRating,      // B: line-substation condition, distance, arrester rating
  kRatings,     // C: the two nearest ratings (two pages)
  kResults,
  kClosing,
};

// The run: the tables read at start and the record, kept from pass to
// pass.
struct Run {
  Console& con;
  ArresterTables tables;
  ArresterData data;
};

Screen screen_system_data(Run& run) {
  Console& con = run.con;
  ArresterData& data = run.data;
  con.locate(3, 22);
  console::use(con, role::kHeading);
  con.println("***** CALCULO DE APARTARRAYOS *****");
  console::use(con, role::kTitle);

  data.Vn = console::keep_or_replace(con, {6, 21}, "VOLTAJE NOMINAL DEL SISTEMA:", data.Vn, "[KV]",
                                     {7, 38});
  data.Vm = console::keep_or_replace(con, {9, 22}, "VOLTAJE MAXIMO DEL SISTEMA:", data.Vm, "[KV]",
                                     {10, 38});
  data.f = replace_value(con, {12, 30}, "FRECUENCIA:", data.f, "[Hz]", {13, 39});
  data.NBI = replace_value(con, {15, 33}, "NBI:", data.NBI, "[KV]", {16, 38});

  line_at(con, 18, 19, "CONDICIONES DE ATERRIZAMIENTO DEL SISTEMA:");
  data.g = ask_choice(con,
                      {"1) MULTIATERRIZADO Y CON NEUTRO COMUN",
                       "2) EN ESTRELLA Y CON NEUTRO EFECTIVAMENTE CONECTADO A TIERRA",
                       "3) EN ESTRELLA Y ATERRIZADO CON R,C ó TRANSFORMADOR", "4) NO ATERRIZADO"},
                      20, check_grounding);
  console::key_pause(con);
  return Screen::kRating;
}

Screen screen_rating(Run& run) {
  Console& con = run.con;
  ArresterData& data = run.data;
  con.clear();
  line_at(con, 3, 25, "CONDICIONES LINEA-SUBESTACION:");
  data.c = ask_choice(
      con,
      {"1) LA LINEA REMATA EN LA SUBESTACION", "2) LA SUBESTACION SE ENCUENTRA ENTRE LA LINEA"}, 5);

  line_at(con, 9, 26, "DISTANCIA RAYO-APARTARRAYOS:");
  data.d =
      ask_choice(con, {"1) 700 metros", "2) 1600 metros", "3) 3200 metros"}, 10, check_distance);
  data = rate(data, run.tables);

  con.locate(15, 19);
  value_line(con, "VOLTAJE NOMINAL DEL APARTARRAYOS:", data.Va, "[KV]");
  con.locate(16, 25);
  value_line(con, "CORRIENTE DE DESCARGA:", data.Id, "[KA]");

  line_at(con, 18, 29, "CLASE DE APARTARRAYOS:");
  con.locate(19, 29);
  data.class_text = con.input_text();
  line_at(con, 21, 29, "TIPO DE APARTARRAYOS:");
  con.locate(22, 29);
  data.type_text = con.input_text();
  console::key_pause(con);
  return Screen::kRatings;
}

Screen screen_ratings(Run& run) {
  Console& con = run.con;
  ArresterData& data = run.data;
  con.clear();
  line_at(con, 3, 19, "DAME LAS CARACTERISTICAS DE LOS 2 VALORES");
  line_at(con, 4, 21, "NOMINALES DE APARTARRAYOS MAS CERCANOS");

  const float NBI = data.NBI;
  auto rating_check = [NBI](float v) { return check_rating_voltage(NBI, v); };
  auto wave_check = [NBI](float v) { return check_wave_voltage(NBI, v); };

  data.Vn1 =
      replace_value(con, {6, 26}, "TENSION NOMINAL 1:", data.Vn1, "[KV]", {7, 39}, rating_check);
  data.Vn2 =
      replace_value(con, {9, 26}, "TENSION NOMINAL 2:", data.Vn2, "[KV]", {10, 39}, rating_check);
  data.Id1 = replace_value(con, {12, 23}, "CORRIENTE DE DESCARGA 1:", data.Id1, "[KA]", {13, 39});
  data.Id2 = replace_value(con, {15, 23}, "CORRIENTE DE DESCARGA 2:", data.Id2, "[KA]", {16, 39});
  data.Vi1 = replace_value(con, {18, 23}, "TENSION 1.2/50µseg 1:", data.Vi1, "[KV]", {19, 39});
  data.Vi2 = replace_value(con, {21, 23}, "TENSION 1.2/50µseg 2:", data.Vi2, "[KV]", {22, 39});

  con.clear();
  data.Vd1 =
      replace_value(con, {3, 23}, "TENSION 8/20µseg 1:", data.Vd1, "[KV]", {4, 39}, wave_check);
  data.Vd2 =
      replace_value(con, {6, 23}, "TENSION 8/20µseg 2:", data.Vd2, "[KV]", {7, 39}, wave_check);
  data = solve(data, run.tables);
  return Screen::kResults;
}

Screen screen_results(Run& run) {
  Console& con = run.con;
  const ArresterData& data = run.data;
  con.clear();
  console::use(con, role::kResults);
  for (const ResultItem& item : result_items(data, kScreenDistanceUnit)) {
    con.locate(item.row, item.screen_col);
    console::show(con, item.line);
  }
  console::key_pause(con);
  return Screen::kClosing;
}

// Prints the report; returns false when the printer failed (its message is
// then on the screen at the error place).
bool print_report(Console& con, const ArresterData& data) {
  return console::print_document(con, report(data), kErrorPlace);
}

// Coming from the results screen, the closing question clears the screen
// while their 14 on 3 is still in force, so it turns cyan.
// Decided: when the printer fails, its message stays at the error place
// while the closing question is asked again over it (as the grid program
// does), so the user sees both what went wrong and what can be typed: 3
// prints again once the printer is ready, 1 repeats, anything else leaves;
// nothing typed is lost. The program ends only after a report that went
// out.
Screen closing(Run& run) {
  console::closing_question(run.con, {"1)REPETIR   2)FIN   3)IMPRESION", true},
                            [&run] { return print_report(run.con, run.data); });
  return Screen::kSystemData;
}

}  // namespace

void run_rozedo(Console& con) {
  console::start_screen(con);
  Run run{con, built_in_tables(), {}};
  Screen next = Screen::kSystemData;
  while (true) {
    switch (next) {
      case Screen::kSystemData: next = screen_system_data(run); break;
      case Screen::kRating: next = screen_rating(run); break;
      case Screen::kRatings: next = screen_ratings(run); break;
      case Screen::kResults: next = screen_results(run); break;
      case Screen::kClosing: next = closing(run); break;
    }
  }
}

}  // namespace arrester
