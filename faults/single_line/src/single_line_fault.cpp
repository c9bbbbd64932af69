// Question screens of the single-line-to-ground fault.
#include "single_line/single_line_fault.h"

#include "console/numbers.h"
#include "console/screen_routines.h"

namespace single_line {

using console::Console;

namespace {

// Asks for the fault bus and, in the real-unit study, for the base KVA and KV, and returns the
// answers as a Query. Both screens share the bus question, with the highest bus set by the caller.
// The per-unit screen leaves the base unset, and the results screen then omits amperes and KVA.
console::NumberCheck bus_check(int limit) {
  return [limit](float v) { return check_fault_bus(v, limit); };
}

int ask_bus(Console& con, int bus_limit) {
  return console::nearest_int(
      console::ask_number(con, 5, 10, "EN QUE BUS SE CALCULA LA FALLA", bus_check(bus_limit)));
}

}  // namespace

Query ask_fault_bus_pu(Console& con, int bus_limit) {
  console::start_screen(con);
  con.locate(3, 20);
  con.print("CORRIENTE Y POTENCIA EN POR UNIDAD");
  Query q;
  q.fault_bus = ask_bus(con, bus_limit);
  con.end_line();
  return q;
}

Query ask_fault_inputs_real(Console& con, int bus_limit) {
  using namespace console::pair;
  console::start_screen(con);
  con.locate(3, 20);
  con.print("CORRIENTE Y POTENCIA");
  Query q;
  q.fault_bus = ask_bus(con, bus_limit);
  BaseValues base;
  base.base_kva = console::ask_number(con, 7, 10, "A CUANTOS KVA DE BASE ESTA REFERIDO EL SISTEMA",
                                      check_positive);
  con.locate(9, 10);
  con.color(kAnswerFg, kBaseBg);
  con.print("¿");
  con.color(kTextFg, kBaseBg);
  con.print("CUAL ES EL VOLTAJE DE BASE EN KV PARA EL BUS ");
  // Names the bus just answered, so fault_bus must be set before this question is built.
  con.print(static_cast<float>(*q.fault_bus));
  con.color(kAnswerFg, kBaseBg);
  base.base_kv = con.input_number({}, check_positive);
  con.end_line();
  q.base = base;
  return q;
}

}  // namespace single_line
