// The two sequence networks of a single-line-to-ground study: their records,
// how they are typed in or read from a data file, the two data table screens,
// their printout and the data file they are written to. The menus around
// them belong to the program flow (quervano.h).
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "faults/network.h"

namespace single_line {

// Decided: per network, 1 to 10 buses and 0 to 30 elements, whole numbers,
// and bus numbers of an element whole from 0 to that network's bus_count,
// because the bus matrices hold buses 1 to 10 and the element quantity
// tables slots 1 to 30; a typed value outside is refused and asked again in
// place, a data file value outside ends the run with a report naming the
// file, the line and the value.
inline constexpr int kMaxBuses = 10;
inline constexpr int kMaxElements = 30;

struct SequenceNetwork {
  float bus_count = 0;
  float element_count = 0;
  // Slots 0 to element_count; slot 0 exists and is never used.
  std::vector<faults::NetworkElement> elements;

  int buses() const;     // bus_count as a whole number
  int element_slots() const;  // element_count as a whole number
  // Creates the element table for element_count (which must lie within the
  // limits above).
  void create_elements();
};

struct Networks {
  SequenceNetwork positive;
  SequenceNetwork zero;
};

// Data source "I": the four counts, then every element of both networks,
// typed under the title screen from row 11.
void enter_networks(console::Console& con, Networks& networks);

// Data source "A": asks for the file name on row 11 and reads both networks.
// An unreadable file, an early end, a bad value or a value outside the limits
// ends the run with the console's report.
void read_sequence_file(console::Console& con, Networks& networks);

// The positive-sequence table, the pause line, then the zero-sequence table;
// the data table menu follows (drawn by the caller).
void show_data_tables(console::Console& con, const Networks& networks);

// Both tables on the printer; returns false when the printer failed (its
// message is then on row 24 and the menu waits for its next key).
bool print_data_tables(console::Console& con, const Networks& networks);

// Data table "C": asks for a new file name and writes both networks; shows
// what happened and waits for a key.
void write_sequence_file(console::Console& con, const Networks& networks);

// The data file's lines: counts of positive, its elements, counts of zero,
// its elements; values separated by single commas.
console::DataWriter sequence_file_contents(const Networks& networks);

// Reads both networks from an open data file (what "A" does after the name).
void read_networks(console::DataReader& file, Networks& networks);

}  // namespace single_line
