// The two sequence networks of a single-line-to-ground study on screen: how
// they are typed in or read from a data file, the two data table screens,
// their printout and the data file they are written to. The records, their
// limits and the file's layout are the core's (core.h); the menus around
// these screens belong to the program flow (quervano.h).
#pragma once

#include "console/console.h"
#include "single_line/core.h"

namespace single_line {

// Data source "I": the four counts, then every element of both networks,
// typed under the title screen from row 11.
Networks enter_networks(console::Console& con);

// Data source "A": asks for the file name on row 11 and reads both networks.
// An unreadable file, an early end, a bad value or a value outside the limits
// ends the run with the console's report.
Networks read_sequence_file(console::Console& con);

// The positive-sequence table, the pause line, then the zero-sequence table;
// the data table menu follows (drawn by the caller). The printout is
// data_tables_report (reports.h).
void show_data_tables(console::Console& con, const Networks& networks);

// Data table "C": asks for a new file name and writes both networks; shows
// what happened and waits for a key.
void write_sequence_file(console::Console& con, const Networks& networks);

}  // namespace single_line
