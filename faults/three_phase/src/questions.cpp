// The questions of the three-phase study: the faulted bus alone (per-unit
// contributions), or the bus with the base and the bus voltage (fault
// current and power). Each answer is checked by the core's rule and refused
// in place; the answers make the query that solve() takes.
#include "console/numbers.h"
#include "console/screen_routines.h"
#include "three_phase/bastelio.h"

namespace three_phase {

namespace {

console::NumberCheck fault_bus_check(int bus_count) {
  return [bus_count](float v) { return check_fault_bus(v, bus_count); };
}

}  // namespace

Query ask_fault_bus_pu(console::Console& con, int bus_count) {
  Query q;
  q.fault_bus = console::nearest_int(console::ask_number(
      con, 6, 10, "EN QUE BUS SE CALCULA LA FALLA", fault_bus_check(bus_count)));
  return q;
}

Query ask_fault_inputs(console::Console& con, int bus_count) {
  Query q;
  q.fault_bus = console::nearest_int(
      console::ask_number(con, 5, 10, "EN QUE BUS ESTA LA FALLA", fault_bus_check(bus_count)));
  q.base_kva = console::ask_number(
      con, 7, 10, "A CUANTOS KVA DE BASE ESTAN REFERIDOS LOS ELEMENTOS", check_positive);
  q.bus_kv = console::ask_number(con, 9, 10, "CUAL ES EL VOLTAJE EN KV EN EL BUS", check_positive);
  return q;
}

}  // namespace three_phase
