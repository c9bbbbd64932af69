// The bus matrices of a fault study: YBUS and GBUS assembled from the
// elements of one network, and their inverses ZBUS and RBUS found by one
// Gauss-Jordan elimination run on both at once. Sizes are fixed per program
// and allocated once when the record is made; nothing is allocated after the
// data is known. Showing and printing the matrices is matrix_screens.h's.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "faults/network.h"

namespace faults {

// Largest index of each matrix, fixed per program.
struct MatrixSizes {
  int bus_limit;      // YBUS, GBUS: bus numbers 0..bus_limit
  int inverse_limit;  // ZBUS, RBUS: indices 0..inverse_limit
  int working_limit;  // the two working matrices: rows and columns 0..working_limit
};

// Three-phase program: YBUS/GBUS 51 x 51, ZBUS/RBUS 31 x 31, working 31 x 31.
inline constexpr MatrixSizes kThreePhaseSizes{50, 30, 30};
// Single-line-to-ground program: YBUS/GBUS 31 x 31, ZBUS/RBUS 11 x 11,
// working 31 x 31.
inline constexpr MatrixSizes kSingleLineSizes{30, 10, 30};

// Most buses a network of these sizes may have to be inverted: the working
// matrices hold 2 * n columns and ZBUS/RBUS n. 15 and 10 for the two programs.
int invertible_bus_limit(const MatrixSizes& sizes);

// A square table of floats indexed 0..last in both directions, row first.
// An index outside the table never reaches memory: reading gives 0 and
// writing goes to a scratch cell that is emptied again on every such access.
class Matrix {
 public:
  explicit Matrix(int last_index);

  int last_index() const { return last_; }
  bool contains(int row, int col) const;
  float operator()(int row, int col) const;  // 0 outside the table
  float& at(int row, int col);               // scratch cell outside the table
  void clear();                              // every entry 0

 private:
  int last_;
  std::vector<float> cells_;
  float scratch_ = 0;
};

struct BusMatrices {
  explicit BusMatrices(const MatrixSizes& matrix_sizes);

  MatrixSizes sizes;
  Matrix YBUS;
  Matrix GBUS;
  Matrix ZBUS;
  Matrix RBUS;
  Matrix W;  // working matrix of YBUS: rows 1..n, columns 1..2n
  Matrix V;  // working matrix of GBUS, the same shape
  // Buses of the network last assembled: bus_count to the nearest integer,
  // kept within 0..sizes.bus_limit.
  int n = 0;
  // False until an inversion succeeds; false as well when a GBUS pivot was
  // too small, in which case RBUS holds zeros and must not be shown or used
  // (show kRbusNotAvailableText / kValueNotAvailableText in its place).
  bool rbus_available = false;
};

// What the screens and printouts show in place of RBUS when it is not
// available, and in place of a single value computed from it (an X/R ratio).
inline constexpr std::string_view kRbusNotAvailableText =
    "RBUS NO DISPONIBLE: LA MATRIZ GBUS NO TIENE INVERSA";
inline constexpr std::string_view kValueNotAvailableText = "NO DISPONIBLE";

// The pivot limit of the inversion: the single-precision 1E-6.
inline constexpr float kPivotLimit = 1E-6f;

// Fills impedance_magnitude, admittance and conductance of elements
// 1..element_count (slot 0 of the table is never used; a count beyond the
// table stops at its end).
void compute_element_quantities(std::span<NetworkElement> elements, float element_count);

// Element quantities, then YBUS and GBUS from zero: for each element in
// order, Y(d,d) += y; Y(o,o) += y; Y(o,d) -= y; Y(d,o) = Y(o,d), and the same
// on GBUS with the conductance. Sets matrices.n from bus_count. An element
// whose bus number lies outside 0..bus_limit adds nothing.
void build_bus_matrices(BusMatrices& matrices, float bus_count,
                        std::span<NetworkElement> elements, float element_count);

enum class Inversion {
  kDone,
  kPivotTooSmall,  // a YBUS pivot not greater than kPivotLimit in magnitude
  kTooManyBuses,   // n above invertible_bus_limit(): nothing was computed
};

// The elimination alone, without the console: ZBUS and RBUS from the blocks
// 1..n of YBUS and GBUS; sets rbus_available. Used by invert_bus_matrices.
Inversion eliminate(BusMatrices& matrices);

// ZBUS and RBUS, or, on a pivot too small, "ZANFIRO" printed as one line
// where the cursor stands in the colours in force and the program ended
// (con.end(), nothing else started). The caller places the cursor and sets
// the colours first. A network above the invertible size ends the program
// with a report (the data entry refuses such networks before).
void invert_bus_matrices(console::Console& con, BusMatrices& matrices);

}  // namespace faults
