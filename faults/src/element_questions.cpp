/*
 * Fills in a network by asking, element by element, for its two buses, its resistance and its
 * reactance.
 */
#include "faults/element_questions.h"

#include "console/numbers.h"
#include "console/screen_routines.h"
#include "faults/bus_matrices.h"

namespace faults {

// The element count must be set beforehand; with zero elements nothing is asked.
void ask_elements(console::Console& con, Network& net, const console::NumberCheck& bus_check) {
  for (int e = 1; e <= net.element_count(); ++e) {
    NetworkElement& el = net.element(e);
    con.end_line();
    con.color(console::pair::kAnswerFg, console::pair::kBaseBg);
    con.print("PARA EL ELEMENTO");
    con.println(static_cast<float>(e));
    el.origin = console::nearest_int(
        console::ask_number_here(con, "DE QUE BUS PARTE EL ELEMENTO", bus_check));
    el.destination = console::nearest_int(
        console::ask_number_here(con, "EN QUE BUS TERMINA EL ELEMENTO", bus_check));
    el.resistance = console::ask_number_here(con, "CUAL ES LA RESISTENCIA DEL ELEMENTO");
    // Asked last because the check needs both values: after a resistance of 0, a reactance of 0 is
    // refused here.
    el.reactance = console::ask_number_here(
        con, "CUAL ES LA REACTANCIA DEL ELEMENTO",
        [r = el.resistance](float x) { return check_element_impedance(r, x); });
  }
}

}  // namespace faults
