// The bus matrices of a fault study: YBUS and GBUS assembled from the
// elements of one network, and their inverses ZBUS and RBUS found by one
// Gauss-Jordan elimination run on both at once. Sizes are each program's
// (its core names them) and allocated once when the record is made; nothing
// is allocated after the data is known. No console here: an inversion that
// cannot be done is a value of its result, and the caller decides what the
// user sees ("ZANFIRO" on the screens).
//
// Numeric policy: every stored value is a float; an expression may be
// carried wider (double) and is rounded once, when it is stored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "faults/network.h"

namespace faults {

// Largest index of each matrix, fixed per program.
struct MatrixSizes {
  int bus_limit;      // YBUS, GBUS: bus numbers 0..bus_limit
  int inverse_limit;  // ZBUS, RBUS: indices 0..inverse_limit
  int working_limit;  // the two working matrices: rows and columns 0..working_limit
};

// Most buses a network of these sizes may have to be inverted: the working
// matrices hold 2 * n columns and ZBUS/RBUS n.
int invertible_bus_limit(const MatrixSizes& sizes);

// A square table of floats indexed 0..last in both directions, row first.
// An index outside the table is a fault of the caller: reading or writing
// there throws std::out_of_range and touches no memory.
class Matrix {
 public:
  explicit Matrix(int last_index);

  int last_index() const { return last_; }
  bool contains(int row, int col) const {
    return row >= 0 && row <= last_ && col >= 0 && col <= last_;
  }
  float operator()(int row, int col) const { return cells_[offset(row, col)]; }
  float& at(int row, int col) { return cells_[offset(row, col)]; }
  // Row `row`'s entries 0..last_index(), one after the other (the row is
  // checked, as at(row, 0) checks it): for the eliminations' inner loops.
  float* row_entries(int row) { return &at(row, 0); }
  void clear();  // every entry 0

 private:
  // Inline, since the eliminations call it for every entry; the throw stays
  // out of line.
  std::size_t offset(int row, int col) const {
    if (!contains(row, col)) outside(row, col);
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(last_ + 1) +
           static_cast<std::size_t>(col);
  }
  [[noreturn]] void outside(int row, int col) const;  // throws std::out_of_range
  int last_;
  std::vector<float> cells_;
};

// What the assembly derives from one element.
struct ElementQuantities {
  float impedance_magnitude = 0;  // sqrt(reactance^2 + resistance^2)
  float admittance = 0;           // 1 / impedance_magnitude, 0 when that is 0
  float conductance = 0;          // 1 / resistance, 0 when that is 0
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
  // Buses of the network last assembled, kept within 0..sizes.bus_limit.
  int n = 0;
  // The quantities of the network's elements, element l at [l - 1].
  std::vector<ElementQuantities> quantities;
  // False until an inversion succeeds; false as well when a GBUS pivot was
  // too small, in which case RBUS holds zeros and must not be shown or used.
  bool rbus_available = false;
};

// The pivot limit of the inversion: the single-precision 1E-6.
inline constexpr float kPivotLimit = 1E-6f;

// |Z| = sqrt(X^2 + R^2); y = 1 / |Z| and g = 1 / R, each exactly 0 when its
// divisor is exactly 0.
ElementQuantities element_quantities(const NetworkElement& element);

// The refusals of an element's impedance, where it is typed and where it is
// read from a data file. R = 0 with X = 0 would be taken as an open circuit
// (no admittance), so a bus tie typed as zero impedance would silently
// vanish from the network; a |Z| whose admittance 1 / |Z| does not fit in a
// float (below about 3E-39) would overflow YBUS.
inline constexpr std::string_view kZeroImpedanceText = "R Y X NO PUEDEN SER AMBAS 0";
inline constexpr std::string_view kImpedanceTooSmallText = "IMPEDANCIA DEMASIADO PEQUEÑA";
// nullopt when the element can be assembled, else one of the two texts.
std::optional<std::string> check_element_impedance(float resistance, float reactance);

// Whether an element has R = 0 and X != 0: it adds nothing to GBUS, so the
// X/R (X0/R0) ratios at the buses it feeds come out below the real ones.
bool has_element_without_resistance(const Network& network);

// Buses 1..bus_count that no chain of elements of non-zero admittance joins
// to bus 0, in increasing order (elements naming a bus outside the network
// join nothing).
std::vector<int> buses_without_path_to_reference(const Network& network);

// Element quantities, then YBUS and GBUS from zero: for each element in
// order, Y(d,d) += y; Y(o,o) += y; Y(o,d) -= y; Y(d,o) = Y(o,d), and the same
// on GBUS with the conductance. Sets matrices.n from the bus count. An
// element whose bus number lies outside 0..bus_limit adds nothing.
void build_bus_matrices(BusMatrices& matrices, const Network& network);

// How an inversion ended.
struct Inversion {
  enum class Outcome {
    kDone,
    kPivotTooSmall,  // a YBUS pivot not greater than kPivotLimit in magnitude
    kTooManyBuses,   // n above invertible_bus_limit(): nothing was computed
  };
  Outcome outcome = Outcome::kDone;
  // kPivotTooSmall: the bus (row) whose pivot was too small, or whose ZBUS
  // row came out with an entry beyond the float range. kTooManyBuses: the
  // network's bus count.
  int bus = 0;

  bool done() const { return outcome == Outcome::kDone; }
  friend bool operator==(const Inversion&, const Inversion&) = default;
};

// ZBUS and RBUS from the blocks 1..n of YBUS and GBUS; sets rbus_available.
Inversion invert(BusMatrices& matrices);

// A Spanish sentence for the user after a pivot too small: the network has
// no solution, and either the buses with no path to bus 0 or, when every bus
// has one, the bus whose pivot was too small. `network_name` names the
// network ("la red", "la red de secuencia cero").
std::string no_solution_message(const Network& network, const Inversion& inversion,
                                std::string_view network_name = "la red");

}  // namespace faults
