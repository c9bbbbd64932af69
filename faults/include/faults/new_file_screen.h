// The "new data file" screen of both fault programs, written once: the
// title, the name (with the question over an existing file), the writing,
// then the confirmation or the failure, and the pause. What differs between
// the programs is in NewFileScreen.
#pragma once

#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/screen_routines.h"

namespace faults {

struct NewFileScreen {
  std::string_view title;     // at row 3, column 20
  std::string_view question;  // the name, at row 7, column 10
  // A failure: the heading on row 10 with the system's reason on row 11
  // and the error tone first, or (no heading) the reason alone on row 10.
  std::optional<std::string_view> failure_heading;
  console::Place pause;  // the pause line
  bool beep_after_pause = false;
};

// The screen for `data`; the network it was made from is the caller's and
// is kept whatever happens, so nothing typed is lost over a bad name.
void write_new_file(console::Console& con, const NewFileScreen& screen,
                    const console::DataWriter& data);

}  // namespace faults
