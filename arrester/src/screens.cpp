// The chain of screens of the surge-arrester program: start, system data
// (screen A), arrester rating (B), the two nearest ratings (C and its second
// page), results, closing menu, exit dialog and printed report. Places,
// texts and colours are the program's own; the shared mechanics come from
// the console's screen routines.
#include <string>
#include <string_view>

#include "arrester/arrester.h"
#include "console/numbers.h"
#include "console/screen_routines.h"

namespace arrester {
namespace {

using console::Console;
using console::NumberCheck;
using console::Place;

constexpr int kBaseFg = console::pair::kBaseFg;
constexpr int kBaseBg = console::pair::kBaseBg;
constexpr int kTitleFg = 26;   // blinking light green
constexpr int kResultBg = 3;   // results screen: yellow on cyan

// Where the printer's failure message is shown, the exit dialog's error place.
constexpr Place kErrorPlace{17, 10};

// A labelled input whose answer replaces the value (empty gives 0): label,
// current value and unit on the label row, answer at the answer place.
float replace_value(Console& con, Place label, std::string_view text, float current,
                    std::string_view unit, Place answer, const NumberCheck& check = {}) {
  con.locate(label.row, label.col);
  con.print(text);
  con.print(current);
  con.println(unit);
  con.locate(answer.row, answer.col);
  return con.input_number({}, check);
}

void screen_system_data(Console& con, const ArresterTables& tables, ArresterData& data) {
  con.locate(3, 22);
  con.color(kTitleFg, kBaseBg);
  con.println("***** CALCULO DE APARTARRAYOS *****");
  con.color(kBaseFg, kBaseBg);

  data.Vn = console::keep_or_replace(con, {6, 21}, "VOLTAJE NOMINAL DEL SISTEMA:", data.Vn,
                                     "[KV]", {7, 38});
  data.Vm = console::keep_or_replace(con, {9, 22}, "VOLTAJE MAXIMO DEL SISTEMA:", data.Vm,
                                     "[KV]", {10, 38});
  data.f = replace_value(con, {12, 30}, "FRECUENCIA:", data.f, "[Hz]", {13, 39});
  data.NBI = replace_value(con, {15, 33}, "NBI:", data.NBI, "[KV]", {16, 38},
                           [&tables](float v) { return check_NBI(tables, v); });

  con.locate(18, 19);
  con.println("CONDICIONES DE ATERRIZAMIENTO DEL SISTEMA:");
  static constexpr std::string_view kConditions[] = {
      "1) MULTIATERRIZADO Y CON NEUTRO COMUN",
      "2) EN ESTRELLA Y CON NEUTRO EFECTIVAMENTE CONECTADO A TIERRA",
      "3) EN ESTRELLA Y ATERRIZADO CON R,C ó TRANSFORMADOR",
      "4) NO ATERRIZADO",
  };
  for (int i = 0; i < 4; ++i) {
    con.locate(20 + i, 12);
    con.println(kConditions[i]);
  }
  con.locate(24, 12);
  data.g = con.input_number({}, check_grounding);
  if (data.g == 0.0f) data.g = 2.0f;
  data.Ce = grounding_coefficient(tables, data.g);
  console::key_pause(con);
}

void screen_rating(Console& con, const ArresterTables& tables, ArresterData& data) {
  con.clear();
  con.locate(3, 25);
  con.println("CONDICIONES LINEA-SUBESTACION:");
  con.locate(5, 12);
  con.println("1) LA LINEA REMATA EN LA SUBESTACION");
  con.locate(6, 12);
  con.println("2) LA SUBESTACION SE ENCUENTRA ENTRE LA LINEA");
  con.locate(7, 12);
  data.c = con.input_number();
  if (data.c == 0.0f) data.c = 2.0f;

  con.locate(9, 26);
  con.println("DISTANCIA RAYO-APARTARRAYOS:");
  static constexpr std::string_view kDistances[] = {
      "1) 700 metros",
      "2) 1600 metros",
      "3) 3200 metros",
  };
  for (int i = 0; i < 3; ++i) {
    con.locate(10 + i, 12);
    con.println(kDistances[i]);
  }
  con.locate(13, 12);
  data.d = con.input_number({}, check_distance);
  if (data.d == 0.0f) data.d = 1.0f;
  data.Kd = distance_factor(tables, data.d);

  compute_rating(data);

  con.locate(15, 19);
  con.print("VOLTAJE NOMINAL DEL APARTARRAYOS:");
  con.print(data.Va);
  con.println("[KV]");
  con.locate(16, 25);
  con.print("CORRIENTE DE DESCARGA:");
  con.print(data.Id);
  con.println("[KA]");

  con.locate(18, 29);
  con.println("CLASE DE APARTARRAYOS:");
  con.locate(19, 29);
  data.class_text = con.input_text();
  con.locate(21, 29);
  con.println("TIPO DE APARTARRAYOS:");
  con.locate(22, 29);
  data.type_text = con.input_text();
  console::key_pause(con);
}

void screen_ratings(Console& con, ArresterData& data) {
  con.clear();
  con.locate(3, 19);
  con.println("DAME LAS CARACTERISTICAS DE LOS 2 VALORES");
  con.locate(4, 21);
  con.println("NOMINALES DE APARTARRAYOS MAS CERCANOS");

  const float NBI = data.NBI;
  auto rating_check = [NBI](float v) { return check_rating_voltage(NBI, v); };
  auto wave_check = [NBI](float v) { return check_wave_voltage(NBI, v); };

  data.Vn1 = replace_value(con, {6, 26}, "TENSION NOMINAL 1:", data.Vn1, "[KV]", {7, 39},
                           rating_check);
  data.Vn2 = replace_value(con, {9, 26}, "TENSION NOMINAL 2:", data.Vn2, "[KV]", {10, 39},
                           rating_check);
  data.Id1 = replace_value(con, {12, 23}, "CORRIENTE DE DESCARGA 1:", data.Id1, "[KA]", {13, 39});
  data.Id2 = replace_value(con, {15, 23}, "CORRIENTE DE DESCARGA 2:", data.Id2, "[KA]", {16, 39});
  data.Vi1 = replace_value(con, {18, 23}, "TENSION 1.2/50µseg 1:", data.Vi1, "[KV]", {19, 39});
  data.Vi2 = replace_value(con, {21, 23}, "TENSION 1.2/50µseg 2:", data.Vi2, "[KV]", {22, 39});

  con.clear();
  data.Vd1 = replace_value(con, {3, 23}, "TENSION 8/20µseg 1:", data.Vd1, "[KV]", {4, 39},
                           wave_check);
  data.Vd2 = replace_value(con, {6, 23}, "TENSION 8/20µseg 2:", data.Vd2, "[KV]", {7, 39},
                           wave_check);
}

void screen_results(Console& con, const ArresterData& data) {
  con.clear();
  con.color(kBaseFg, kResultBg);
  con.locate(5, 29);
  con.println("SE PUEDE SELECCIONAR:");
  con.locate(7, 12);
  con.println("APARTARRAYOS");
  con.locate(8, 12);
  con.print("CLASE:");
  con.println(data.class_text);
  con.locate(9, 12);
  con.print("TIPO:");
  con.println(data.type_text);

  con.locate(11, 26);
  con.print("CORRIENTE DE DESCARGA:");
  con.print(data.Id1);
  con.println("[KA]");
  con.locate(12, 35);
  con.print("NBI:");
  con.print(data.NBI);
  con.println("[KV]");
  con.locate(13, 24);
  con.print("FRECUENCIA DE OPERACION:");
  con.print(data.f);
  con.println("[Hz]");

  con.locate(15, 29);
  con.println("MARGEN DE PROTECCION:");
  con.locate(16, 21);
  con.print(data.M1);
  con.println("%");
  con.locate(16, 48);
  con.print(data.M2);
  con.println("%");

  con.locate(18, 33);
  con.println("INSTALACION A:");
  con.locate(19, 10);
  con.print(data.X1);
  con.println("[m] DEL TRANSFORMADOR");
  con.locate(19, 45);
  con.print(data.X2);
  con.println("[m] DEL TRANSFORMADOR");
  console::key_pause(con);
}

// Returns the rounded answer R of the closing menu; the screen is left
// cleared in blue.
int closing_menu(Console& con, ArresterData& data) {
  // The menu's screen is cleared in yellow on cyan (the results screen's
  // colours, set again here so it looks the same when the menu comes back
  // after a printer failure), then the question is asked in 14 on 9.
  con.color(kBaseFg, kResultBg);
  con.clear();
  con.color(kBaseFg, kBaseBg);
  con.locate(14, 25);
  data.R = con.input_number("1)REPETIR   2)FIN   3)IMPRESION");
  con.clear();
  return console::nearest_int(data.R);
}

// Prints the report; returns false when the printer failed (its message is
// then on the screen at the error place).
bool print_report(Console& con, const ArresterData& data) {
  console::printer_start_codes(con, "***** SELECCION DE APARTARRAYOS *****");
  console::Printer& p = con.printer();
  p.end_line();
  p.end_line();
  p.println("\x12");

  p.tab(30);
  p.println("SE PUEDE SELECCIONAR:");
  p.end_line();

  p.tab(14);
  p.println("APARTARRAYOS");
  p.tab(14);
  p.print("CLASE:");
  p.println(data.class_text);
  p.tab(14);
  p.print("TIPO:");
  p.println(data.type_text);

  p.tab(27);
  p.print("CORRIENTE DE DESCARGA:");
  p.print(data.Id1);
  p.println("[KA]");
  p.tab(36);
  p.print("NBI:");
  p.print(data.NBI);
  p.println("[KV]");
  p.tab(25);
  p.print("FRECUENCIA DE OPERACION:");
  p.print(data.f);
  p.println("[Hz]");

  p.tab(30);
  p.println("MARGEN DE PROTECCION:");
  p.tab(22);
  p.print(data.M1);
  p.print("%");
  p.tab(49);
  p.print(data.M2);
  p.println("%");

  p.tab(34);
  p.println("INSTALACION A:");
  p.tab(11);
  p.print(data.X1);
  p.print("m DEL TRANSFORMADOR");
  p.tab(46);
  p.print(data.X2);
  p.println("m DEL TRANSFORMADOR");

  return console::finish_printout(con, kErrorPlace);
}

}  // namespace

void run_rozedo(Console& con) {
  console::start_screen(con);
  console::ConstantList list(kConstantList);
  const ArresterTables tables = read_tables(list);
  ArresterData data;

  while (true) {
    screen_system_data(con, tables, data);
    screen_rating(con, tables, data);
    screen_ratings(con, data);
    compute_results(data);
    screen_results(con, data);

    int choice = closing_menu(con, data);
    // Decided: when the printer fails, its message stays at the error place
    // until a key is pressed and the closing menu is offered again, so the
    // report can be printed once the printer is ready (or the user may
    // repeat or leave); nothing typed is lost. The program ends only after
    // a report that went out.
    while (choice == 3) {
      if (print_report(con, data)) con.end();
      console::key_pause(con);
      choice = closing_menu(con, data);
    }
    if (choice != 1) console::exit_dialog(con, console::ExitVariant::kGridOrArrester);
  }
}

}  // namespace arrester
