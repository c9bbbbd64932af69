#include "faults/new_file_screen.h"

#include <string>

namespace faults {

namespace pair = console::pair;

void write_new_file(console::Console& con, const NewFileScreen& screen,
                    const console::DataWriter& data) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.locate(3, 20);
  con.println(screen.title);
  // Decided: the question over an existing file stands on row 9, between
  // the name (row 7) and the confirmation (row 10), at the name's column.
  const std::string name = console::ask_new_file_name(con, {7, 10}, screen.question, {9, 10});
  const std::optional<std::string> error = con.write_file(name, data);
  if (error) {
    // Decided: a file that cannot be created is reported in the error
    // colours where the confirmation would stand, and after the pause the
    // data table comes back with the network kept, because ending the run
    // would lose what the user typed in.
    if (screen.failure_heading) con.tone(120, 3);
    con.color(pair::kErrorFg, pair::kBaseBg);
    con.locate(10, 10);
    if (screen.failure_heading) {
      con.println(*screen.failure_heading);
      con.locate(11, 10);
    }
    con.println(*error);
  } else {
    con.color(pair::kTextFg, pair::kBaseBg);
    con.locate(10, 10);
    con.print("SE HA GENERADO EL ARCHIVO ");
    con.color(pair::kAnswerFg, pair::kBaseBg);
    con.println(name);
    con.color(pair::kTextFg, pair::kBaseBg);
    con.locate(11, 10);
    con.println("CON LOS DATOS QUE USTED OFRECIO AL PROGRAMA");
  }
  console::pause_line(con, screen.pause);
  if (screen.beep_after_pause) con.beep();
}

}  // namespace faults
