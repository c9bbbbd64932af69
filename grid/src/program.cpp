// The grid program's chain of screens: start-up, the six input screens, the
// waiting notice and the line of intermediate values, the results screens B
// to F with the verdict, the final menu, the printed report and the exit
// dialog. Each screen asks, has the study core solve the design as it then
// stands, and shows the results of the steps it owns; the core computes,
// the console draws.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/numbers.h"
#include "console/screen_routines.h"
#include "grid/grid.h"
#include "grid/report.h"

namespace grid {

namespace {

using console::Console;
using console::NumberCheck;
using console::Output;
using console::Place;

namespace role = console::role;
constexpr Place kErrorPlace{17, 10};

// ---------------------------------------------------------------- drawing

void line(Output& out, std::string_view label, float value, std::string_view unit) {
  out.print(label);
  out.print(value);
  out.println(unit);
}

void line_at(Console& con, int row, int col, std::string_view label, float value,
             std::string_view unit) {
  con.locate(row, col);
  line(con, label, value, unit);
}

void text_at(Console& con, int row, int col, std::string_view text) {
  con.locate(row, col);
  con.println(text);
}

// Heading and underline in the heading colours; the body follows in the
// screens' own.
void heading(Console& con, int row, int col, std::string_view title, int under_col,
             std::string_view underline) {
  console::use(con, role::kHeading);
  text_at(con, row, col, title);
  text_at(con, row + 1, under_col, underline);
  console::use(con, role::kTitle);
}

// The key pause that ends a screen: any key, then a cleared screen.
void pause_and_clear(Console& con) {
  console::key_pause(con);
  con.clear();
}

// Keep-or-replace whose answer line opens with a prompt of its own: the
// label line at `label`, the prompt at `prompt_place`, the answer after it.
float keep_with_prompt(Console& con, Place label, std::string_view text, float current,
                       Place prompt_place, std::string_view prompt, const NumberCheck& check = {}) {
  con.locate(prompt_place.row, prompt_place.col);
  con.print(prompt);
  const int width = static_cast<int>(console::to_u32(prompt).size());
  return console::keep_or_replace(con, label, text, current, "",
                                  {prompt_place.row, prompt_place.col + width}, check);
}

// Keep-or-replace whose value is shown in a formatted field and answered
// over it.
float keep_in_field(Console& con, Place label, std::string_view text, Place field,
                    std::string_view format, float current, std::string_view unit, Place answer,
                    const NumberCheck& check = {}) {
  con.locate(label.row, label.col);
  con.print(text);
  con.locate(field.row, field.col);
  con.print_using(format, {current});
  con.println(unit);
  con.locate(answer.row, answer.col);
  return console::keep_answer(con, current, check);
}

// ---------------------------------------------------------------- the run

// The chain of screens: each screen is a function that returns the next
// one, and one loop runs them, so nothing nests as passes repeat. A screen
// whose step has no value returns the final menu.
enum class Screen {
  kDesign,                // 1: A) preliminary design
  kElectrodes,            // 2: electrodes and cable lengths
  kFaultData,             // 3: X0/R0, frequency, breaker-opening duration
  kCurrents,              // 4: currents and fusion duration
  kJointAndSoil,          // 5: joint, conductor and soil
  kSurfaceAndElectrodes,  // 6: resistivity, surface layer and electrodes
  kMeshVoltage,           // B
  kTolerableVoltages,     // C
  kSafetyLengths,         // D
  kStepVoltage,           // E
  kComments,              // F: comments and verdict
  kFinalMenu,
};

struct Run {
  Console& con;
  GridTables tables;        // read from the constant list at start
  GridDesign d;             // kept from pass to pass
  GridOverrides overrides;  // KM and KI replaced on screen B, until the next pass
  // The design as last solved. At the final menu it is complete exactly
  // when the pass reached its verdict: a pass that stops does so at a step
  // with no value.
  GridPass pass;
  std::string joint_name;  // last set by a report; empty until then
};

// Solves the design as it stands, with the replacements of this pass.
void resolve(Run& run) { run.pass = solve(run.d, run.tables, run.overrides); }

// True when steps 1 to `step` of the last solve have a value.
// Decided: a step that has no value (a root or logarithm of a value that is
// not positive, a division by zero, a value too large for single precision,
// a grid resistance not above 0) is reported in plain words where its
// result would appear, after which the pass ends at the final menu, because
// the user can then repeat the pass with other values and nothing typed is
// lost.
bool has_value_or_report(Run& run, Step step, Place where, std::string_view message) {
  if (run.pass.has_value_through(step)) return true;
  Console& con = run.con;
  con.tone(120, 3);
  con.locate(where.row, where.col);
  console::use(con, role::kError);
  con.print(message);
  console::use(con, role::kTitle);
  pause_and_clear(con);
  return false;
}

bool solved_through(Run& run, Step step, Place where, std::string_view message) {
  resolve(run);
  return has_value_or_report(run, step, where, message);
}

Screen screen_1(Run& run) {
  Console& con = run.con;
  GridDesign& d = run.d;
  // A new pass: no replacement yet.
  run.overrides = GridOverrides{};
  console::use(con, role::kHeading);
  text_at(con, 5, 30, "A) DISEÑO PREELIMINAR:");
  text_at(con, 6, 30, "----------------------");
  console::use(con, role::kTitle);
  const NumberCheck positive = check_positive;
  const NumberCheck conductors = check_conductors;
  d.L = console::keep_or_replace(con, {8, 27}, "LONGITUD DEL TERRENO:", d.L, "[m]", {9, 39},
                                 positive);
  d.W =
      console::keep_or_replace(con, {11, 28}, "ANCHO DEL TERRENO:", d.W, "[m]", {12, 39}, positive);
  d.NT = console::keep_or_replace(con, {14, 27}, "CONDUCTORES TRANSVERSALES:", d.NT, "", {15, 39},
                                  conductors);
  d.NL = console::keep_or_replace(con, {17, 26}, "CONDUCTORES LONGITUDINALES:", d.NL, "", {18, 39},
                                  conductors);
  d.H = console::keep_or_replace(con, {20, 31}, "PROFUNDIDAD:", d.H, "[m]", {21, 39}, positive);
  // Step 1 proposes the number of electrodes on every pass.
  d.NE = 0.0f;
  if (!solved_through(run, kElectrodeProposal, {23, 20},
                      "NO SE PUEDE CALCULAR CON ESTAS DIMENSIONES")) {
    return Screen::kFinalMenu;
  }
  con.clear();
  return Screen::kElectrodes;
}

Screen screen_2(Run& run) {
  Console& con = run.con;
  GridDesign& d = run.d;
  d.NE = keep_with_prompt(con, {3, 14}, "NUMERO DE ELECTRODOS=", run.pass.results.NE, {5, 14},
                          "TECLEA OTRO VALOR SI NO ES ESTE", check_electrodes);
  text_at(con, 7, 15, "ESPACIAMIENTOS:");
  line_at(con, 9, 17, "ENTRE CONDUCTORES TRANSVERSALES:", d.L / (d.NT - 1.0f), "[m]");
  line_at(con, 10, 17, "ENTRE CONDUCTORES LONGITUDINALES:", d.W / (d.NL - 1.0f), "[m]");
  text_at(con, 12, 15, "LONGITUDES DE CABLES:");
  // The lengths are computed before they are shown: with LC and LTOT finite
  // every product on rows 14 to 16 is finite too.
  if (!solved_through(run, kLengths, {14, 20},
                      "NO SE PUEDEN CALCULAR LAS LONGITUDES CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  const GridResults& r = run.pass.results;
  int row = 14;
  for (const reports::Line& cable : cable_length_lines(d, r)) {
    con.locate(row++, 20);
    console::show(con, cable);
  }
  text_at(con, 17, 15, "-----------------------------------------");
  line_at(con, 18, 30, "T O T A L =", r.LTOT, "[m]");
  pause_and_clear(con);
  return Screen::kFaultData;
}

Screen screen_3(Run& run) {
  Console& con = run.con;
  GridDesign& d = run.d;
  d.XR = console::keep_or_replace(con, {5, 19}, "VALOR DE LA RELACION X0/R0 EN BUS DE FALLA:", d.XR,
                                  "", {6, 39}, check_positive);
  d.F = console::keep_or_replace(con, {8, 24}, "FRECUENCIA DE OPERACION:", d.F, " [HZ]", {9, 39},
                                 check_positive);
  if (!solved_through(run, kTimeConstant, {12, 15},
                      "NO SE PUEDE CALCULAR LA CONSTANTE DE TIEMPO CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  console::use(con, role::kListHeading);
  text_at(con, 12, 15, "DURACION DE LA FALLA (APERTURA DE INTERRUPTORES):");
  console::use(con, role::kTitle);
  static constexpr std::array<std::string_view, 9> kDurations = {
      "1) 0.008 seg. (0.5 ciclos)", "2) 0.05 seg. (3 ciclos)",  "3) 0.1 seg. (6 ciclos)",
      "4) 0.2 seg. (12 ciclos)",    "5) 0.3 seg. (18 ciclos)",  "6) 0.4 seg. (24 ciclos)",
      "7) 0.5 seg. (30 ciclos)",    "8) 0.75 seg. (45 ciclos)", "9) 1.0 seg. (60 ciclos)"};
  for (int i = 0; i < 8; ++i) text_at(con, 14 + i, 11, kDurations[static_cast<std::size_t>(i)]);
  con.locate(22, 11);
  con.print(kDurations[8]);
  d.KT = console::keep_answer(con, d.KT, check_breaker_choice);
  con.clear();
  if (!solved_through(run, kDecrementFactor, {3, 16},
                      "NO SE PUEDE CALCULAR EL FACTOR DE DECREMENTO CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  return Screen::kCurrents;
}

Screen screen_4(Run& run) {
  Console& con = run.con;
  GridDesign& d = run.d;
  con.locate(3, 16);
  con.print("EL FACTOR DE DECREMENTO ES:");
  con.print(run.pass.results.DF);
  con.print("PARA t=");
  con.print(run.pass.results.T);
  con.println("[s]");
  // A current or growth factor that is not above 0 would give a conductor
  // of 0 MCM, a mesh voltage of 0 V and a safe verdict for any grid.
  d.ICC = console::keep_or_replace(con, {5, 27}, "Icc INICIAL= ", d.ICC, " [A]", {6, 36},
                                   check_positive);
  d.FC = console::keep_or_replace(con, {8, 28}, "FACTOR DE CRECIMIENTO:", d.FC, "", {9, 39},
                                  check_positive);
  d.TAMB =
      console::keep_or_replace(con, {11, 26}, "TEMPERATURA AMBIENTE:", d.TAMB, "[°C]", {12, 39});
  if (!solved_through(run, kCorrectedCurrent, {14, 24},
                      "NO SE PUEDE CALCULAR LA Icc CORREGIDA CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  line_at(con, 14, 24, "LA Icc CORREGIDA ES:", run.pass.results.IG, "[A]");
  console::use(con, role::kListHeading);
  text_at(con, 17, 19, "DURACION DE LA FALLA (FUSION DE LA MALLA):");
  console::use(con, role::kTitle);
  text_at(con, 19, 11, "1) 30 seg");
  text_at(con, 20, 11, "2) 2 seg");
  text_at(con, 21, 11, "3) 1 seg");
  con.locate(22, 11);
  con.print("4) 0.5 seg");
  // The number typed is the duration itself in seconds, not a line of the
  // list.
  d.TF = console::keep_answer(con, d.TF, check_positive);
  con.clear();
  return Screen::kJointAndSoil;
}

Screen screen_5(Run& run) {
  Console& con = run.con;
  GridDesign& d = run.d;
  console::use(con, role::kListHeading);
  text_at(con, 3, 33, "TIPO DE UNION:");
  console::use(con, role::kTitle);
  text_at(con, 5, 11, "1) CABLE SOLO");
  text_at(con, 6, 11, "2) SOLDADURA DE LATON");
  con.locate(7, 11);
  con.print("3) CONECTORES");
  const float kept_tm = d.TM;
  d.J = console::keep_answer(con, d.J, [kept_tm](float j) { return check_joint(j, kept_tm); });
  resolve(run);
  // The temperature in force stays with the design: a later joint choice
  // that selects nothing keeps it.
  d.TM = run.pass.results.TM;
  console::use(con, role::kAdvice);
  text_at(con, 9, 19, "BAJO DICHAS CONSIDERACIONES Y SIN HILOS DE");
  text_at(con, 10, 16, "GUARDA, EL CALIBRE RECOMENDADO POR ONDERDONK ES:");
  if (!has_value_or_report(run, kConductorSize, {11, 16},
                           "NO SE PUEDE CALCULAR EL CALIBRE CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  con.locate(11, 33);
  con.print("  ");
  line(con, "", run.pass.results.MCM, "[MCM]");
  console::use(con, role::kTitle);
  text_at(con, 13, 13, "CONSULTA LAS TABLAS DE CONDUCTORES Y DAME EL DIAMETRO");
  // The diameter is a length, in metres.
  d.DC = console::keep_or_replace(con, {14, 19}, "EXTERIOR DEL CALIBRE A USAR", d.DC, "[m]",
                                  {15, 37}, check_positive);
  console::use(con, role::kListHeading);
  text_at(con, 17, 24, "RESISTIVIDAD MEDIA DEL TERRENO:");
  console::use(con, role::kTitle);
  text_at(con, 19, 11, " 1) TIERRA ORGANICA MOJADA");
  text_at(con, 20, 11, " 2) TIERRA HUMEDA ");
  text_at(con, 21, 11, " 3) TIERRA SECA");
  text_at(con, 22, 11, " 4) ROCA SOLIDA");
  con.locate(23, 11);
  con.print(" 5) VALOR NUMERICO");
  d.RS = console::keep_answer(con, d.RS, check_soil_choice);
  con.locate(24, 15);
  // Decided: the soil choice is taken to its nearest integer before it is
  // compared with 5, because 4.6 selects no table entry either; the typed
  // resistivity must be greater than 0 (an empty answer is refused) because
  // every later step divides by it or takes its logarithm. The table entry
  // of the other choices is the core's look-up.
  if (console::nearest_int(d.RS) == 5) d.RHO = con.input_number("VALOR", check_positive);
  con.clear();
  return Screen::kSurfaceAndElectrodes;
}

Screen screen_6(Run& run) {
  Console& con = run.con;
  GridDesign& d = run.d;
  resolve(run);
  line_at(con, 3, 20, "LA RESISTIVIDAD DEL TERRENO ES:", run.pass.results.RHO, "[Ω*m]");
  if (!has_value_or_report(run, kFirstGridResistance, {6, 18},
                           "NO SE PUEDE CALCULAR LA RESISTENCIA CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  line_at(con, 6, 18, "RESISTENCIA A TIERRA DE LA MALLA:", run.pass.results.RSV, "[Ω]");
  d.RHOS = keep_in_field(con, {9, 16}, "RESISTIVIDAD SUPERFICIAL DEL TERRENO:", {9, 54}, "#####",
                         d.RHOS, "  [Ω*m]", {9, 54});
  d.HS = keep_in_field(con, {12, 22}, "GROSOR DE LA CAPA DE GRAVA:", {12, 52}, "#.##", d.HS, " [m]",
                       {12, 50});
  d.LR = keep_in_field(con, {15, 23}, "LONGITUD DE LOS ELECTRODOS:", {15, 52}, "#.#", d.LR, " [m]",
                       {15, 50}, check_positive);
  d.BR = keep_in_field(con, {18, 20}, "DIAMETRO DE LOS ELECTRODOS:", {18, 49}, "#.#####", d.BR,
                       " [m]", {18, 47}, check_positive);
  // The notice is placed on row 24, so its line end takes the cursor to the
  // start of row 25 without scrolling.
  con.locate(24, 26);
  console::use(con, role::kError);
  con.println("     ESPERE UN MOMENTO");
  console::use(con, role::kTitle);
  con.present();
  // Steps 8 to 12 run behind the notice; a grid resistance that is not
  // above 0 is reported here too.
  if (!solved_through(run, kGridResistance, {23, 24},
                      "NO SE PUEDE CALCULAR LA MALLA CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  const GridResults& r = run.pass.results;
  // One print line, longer than 80 columns: past the end of row 25 the
  // console scrolls the whole screen and the line goes on in row 25.
  const std::pair<std::string_view, float> values[] = {
      {"C1=", r.C1}, {"C2=", r.C2}, {"K1=", r.K1},   {"K2=", r.K2},
      {"R1=", r.R1}, {"R2=", r.R2}, {"R12=", r.R12}, {"RG2=", r.RG}};
  for (const auto& [name, value] : values) {
    con.print(name);
    con.print(value);
  }
  con.end_line();
  line_at(con, 23, 24, "RESISTENCIA DE LA MALLA:", r.RG, "[Ω]");
  pause_and_clear(con);
  return Screen::kMeshVoltage;
}

Screen screen_b(Run& run) {
  Console& con = run.con;
  heading(con, 3, 28, "B) POTENCIAL DE MALLA :", 24, "-------------------------------");
  // The factors as step 10 computed them are offered; the answers are the
  // replacements step 13 uses (an answer of 0 or Enter keeps the factor).
  const GridResults computed = run.pass.results;
  run.overrides.KM = keep_with_prompt(con, {6, 35}, "KM=", computed.KM, {8, 10},
                                      "TECLEA OTRO VALOR, SI NO ES ESTE");
  run.overrides.KI = keep_with_prompt(con, {10, 35}, "KI=", computed.KI, {12, 10},
                                      "TECLEA OTRO VALOR SI NO ES ESTE");
  if (!solved_through(run, kMeshVoltageInForce, {20, 23},
                      "NO SE PUEDE CALCULAR EL VOLTAJE CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  const GridResults& r = run.pass.results;
  text_at(con, 16, 27, "VOLTAJES DE MALLA :");
  line_at(con, 18, 33, "KM=", r.KM, "");
  line_at(con, 19, 33, "KI=", r.KI, "");
  line_at(con, 20, 23, "VOLTAJE TOQUE DE MALLA=", r.EM, "[V]");
  pause_and_clear(con);
  return Screen::kTolerableVoltages;
}

Screen screen_c(Run& run) {
  Console& con = run.con;
  const GridResults& r = run.pass.results;
  heading(con, 3, 22, "C) POTENCIALES TOLERABLES AL CUERPO:", 22,
          "------------------------------------");
  text_at(con, 6, 21, "SI SE CONSIDERA QUE LA RESISTIVIDAD DE");
  line_at(con, 7, 22, "LA ROCA DE SUPERFICIE ES", run.d.RHOS, " [Ω*m]");
  line_at(con, 12, 25, "Vpaso/tierra=", r.VPT, "[V]");
  line_at(con, 13, 25, "Vpaso/roca=", r.VPR, "[V]");
  line_at(con, 14, 25, "Vtoque/tierra=", r.VTT, "[V]");
  line_at(con, 15, 25, "Vtoque/roca=", r.VTR, "[V]");
  pause_and_clear(con);
  return Screen::kSafetyLengths;
}

Screen screen_d(Run& run) {
  Console& con = run.con;
  heading(con, 3, 21, "D) LONGITUD DE SEGURIDAD DE LA S. E.:", 21,
          "-------------------------------------");
  if (!has_value_or_report(run, kSafetyLengths, {13, 26},
                           "NO SE PUEDE CALCULAR LA LONGITUD CON ESTOS VALORES")) {
    return Screen::kFinalMenu;
  }
  // Rows 13 and 15: 11 + 2*i for the earth (i = 1) and the rock (i = 2).
  int row = 13;
  for (const reports::Line& length : safety_length_lines(run.pass.results)) {
    con.locate(row, 26);
    console::show(con, length);
    row += 2;
  }
  con.end_line();
  pause_and_clear(con);
  return Screen::kStepVoltage;
}

Screen screen_e(Run& run) {
  Console& con = run.con;
  const GridResults& r = run.pass.results;
  heading(con, 3, 20, "E) POTENCIAL DE PASO FUERA DE LA MALLA:", 20,
          "---------------------------------------");
  line_at(con, 10, 30, "KS=", r.KS, "");
  line_at(con, 10, 43, "KI=", r.KIS, "");
  line_at(con, 12, 21, "VOLTAJE DE PASO DE MALLA= ", r.ES, " [V]");
  pause_and_clear(con);
  return Screen::kComments;
}

Screen screen_f(Run& run) {
  Console& con = run.con;
  const GridResults& r = run.pass.results;
  heading(con, 3, 33, "F) COMENTARIOS:", 33, "---------------");
  console::use(con, role::kError);
  if (r.FT) text_at(con, 8, 5, "VOLTAJE DE TOQUE DE MALLA >  VOLTAJE DE TOQUE CON ROCA");
  if (r.FS) text_at(con, 12, 6, "VOLTAJE DE PASO DE MALLA > VOLTAJE DE PASO CON ROCA");
  if (r.FL) text_at(con, 16, 9, "LONGITUD DE SEGURIDAD > LONGITUD DE LA MALLA");
  if (r.FR) text_at(con, 20, 17, "RESISTENCIA DE LA MALLA > 10 [Ω]");
  // The verdict is placed on row 24: its line end goes to row 25 and
  // nothing scrolls.
  if (r.UNSAFE) {
    text_at(con, 24, 29, "LA MALLA NO ES SEGURA");
  } else {
    text_at(con, 24, 31, "LA MALLA ES SEGURA");
  }
  console::use(con, role::kTitle);
  pause_and_clear(con);
  return Screen::kFinalMenu;
}

// The printed report of the last complete pass, built from its results;
// printing changes nothing. Returns false when the printer failed (its
// message is then on the screen).
bool print_report(Run& run) {
  run.joint_name = joint_name(run.d.J, run.joint_name);
  return console::print_document(run.con, report(run.d, run.pass.results, run.joint_name),
                                 kErrorPlace);
}

// The final menu: 1 repeats the pass, 3 prints and asks again, anything
// else opens the exit dialog. Returns to repeat.
// Decided: a negative answer opens the exit dialog like 0 and 2, because
// only 1 and 3 name something to do here, and the dialog is where the user
// chooses between the main menu and leaving.
Screen final_menu(Run& run) {
  console::closing_question(run.con, {"1) REPETIR   2)FIN   3) IMPRESION", false}, [&run] {
    // Decided: a pass that stopped at a value it could not calculate leaves
    // no report to print, because its results would mix with the last
    // complete pass; the user is told so and the menu asks again.
    if (!run.pass.complete()) {
      Console& con = run.con;
      con.tone(120, 3);
      con.locate(kErrorPlace.row, kErrorPlace.col);
      console::use(con, role::kError);
      con.print("NO HAY RESULTADOS COMPLETOS PARA IMPRIMIR");
      return false;
    }
    // Decided: when the printer fails, its message stays on the blank
    // screen while the final menu asks again, because the design and the
    // results are kept and the user may retry once the printer is ready.
    return print_report(run);
  });
  return Screen::kDesign;
}

}  // namespace

void run_vadozed(Console& con) {
  console::start_screen(con);
  con.locate(3, 21);
  con.println("***** CALCULANDO MALLAS DE TIERRA *****");
  Run run{con, built_in_tables(), {}, {}, {}, {}};
  Screen next = Screen::kDesign;
  while (true) {
    switch (next) {
      case Screen::kDesign: next = screen_1(run); break;
      case Screen::kElectrodes: next = screen_2(run); break;
      case Screen::kFaultData: next = screen_3(run); break;
      case Screen::kCurrents: next = screen_4(run); break;
      case Screen::kJointAndSoil: next = screen_5(run); break;
      case Screen::kSurfaceAndElectrodes: next = screen_6(run); break;
      case Screen::kMeshVoltage: next = screen_b(run); break;
      case Screen::kTolerableVoltages: next = screen_c(run); break;
      case Screen::kSafetyLengths: next = screen_d(run); break;
      case Screen::kStepVoltage: next = screen_e(run); break;
      case Screen::kComments: next = screen_f(run); break;
      case Screen::kFinalMenu: next = final_menu(run); break;
    }
  }
}

}  // namespace grid
