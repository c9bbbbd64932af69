// YBUS/GBUS assembly and the Gauss-Jordan inversion into ZBUS/RBUS. Every
// stored value is a float; an expression may be carried wider and is rounded
// when stored, as the element quantities below are.
#include "faults/bus_matrices.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace faults {

const NetworkElement& Network::element(int l) const {
  if (l < 1 || l > element_count()) {
    throw std::out_of_range("element " + std::to_string(l) + " outside 1.." +
                            std::to_string(element_count()));
  }
  return elements[static_cast<std::size_t>(l - 1)];
}

NetworkElement& Network::element(int l) {
  return const_cast<NetworkElement&>(static_cast<const Network&>(*this).element(l));
}

int invertible_bus_limit(const MatrixSizes& sizes) {
  return std::max(0, std::min(sizes.inverse_limit, sizes.working_limit / 2));
}

Matrix::Matrix(int last_index)
    : last_(std::max(0, last_index)),
      cells_(static_cast<std::size_t>(last_ + 1) * static_cast<std::size_t>(last_ + 1), 0.0f) {}

void Matrix::outside(int row, int col) const {
  throw std::out_of_range("matrix entry (" + std::to_string(row) + "," + std::to_string(col) +
                          ") outside 0.." + std::to_string(last_));
}

void Matrix::clear() { std::fill(cells_.begin(), cells_.end(), 0.0f); }

BusMatrices::BusMatrices(const MatrixSizes& matrix_sizes)
    : sizes(matrix_sizes),
      YBUS(matrix_sizes.bus_limit),
      GBUS(matrix_sizes.bus_limit),
      ZBUS(matrix_sizes.inverse_limit),
      RBUS(matrix_sizes.inverse_limit),
      W(matrix_sizes.working_limit),
      V(matrix_sizes.working_limit) {}

namespace {

bool is_bus(const Matrix& m, int bus) { return bus >= 0 && bus <= m.last_index(); }

// The four steps of one element on one matrix, in this order, so that an
// element from a bus to itself adds its value once: the fourth step copies
// back what the third took away.
void add_element(Matrix& m, int o, int d, float value) {
  m.at(d, d) = m(d, d) + value;
  m.at(o, o) = m(o, o) + value;
  m.at(o, d) = m(o, d) - value;
  m.at(d, o) = m(o, d);
}

// Decided: a pivot that is not a finite number counts as too small, like one
// at or below the limit, because dividing by it would leave infinities or
// NaN in the inverse instead of numbers. !(x > limit) is true for NaN too.
bool pivot_too_small(float pivot) {
  return !(std::fabs(pivot) > kPivotLimit) || !std::isfinite(pivot);
}

// First row of the block 1..n holding an entry that is not finite; 0 when
// every entry is.
int first_row_not_finite(const Matrix& m, int n) {
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c)
      if (!std::isfinite(m(r, c))) return r;
  return 0;
}

}  // namespace

// The square root is taken in double so that large typed values do not
// overflow before it.
ElementQuantities element_quantities(const NetworkElement& e) {
  ElementQuantities q;
  const double x = e.reactance;
  const double r = e.resistance;
  q.impedance_magnitude = static_cast<float>(std::sqrt(x * x + r * r));
  q.admittance = q.impedance_magnitude != 0.0f ? 1.0f / q.impedance_magnitude : 0.0f;
  q.conductance = e.resistance != 0.0f ? 1.0f / e.resistance : 0.0f;
  return q;
}

std::optional<std::string> check_element_impedance(float resistance, float reactance) {
  if (resistance == 0.0f && reactance == 0.0f) return std::string(kZeroImpedanceText);
  const ElementQuantities q = element_quantities({0, 0, resistance, reactance});
  if (!std::isfinite(q.admittance)) return std::string(kImpedanceTooSmallText);
  return std::nullopt;
}

bool has_element_without_resistance(const Network& network) {
  return std::any_of(network.elements.begin(), network.elements.end(), [](const NetworkElement& e) {
    return e.resistance == 0.0f && e.reactance != 0.0f;
  });
}

std::vector<int> buses_without_path_to_reference(const Network& network) {
  const int n = std::max(0, network.bus_count);
  std::vector<bool> reached(static_cast<std::size_t>(n) + 1, false);
  reached[0] = true;
  auto inside = [n](int bus) { return bus >= 0 && bus <= n; };
  // Spread from bus 0 until a pass over the elements reaches nothing new;
  // at most n passes.
  for (bool grew = true; grew;) {
    grew = false;
    for (const NetworkElement& e : network.elements) {
      if (!inside(e.origin) || !inside(e.destination)) continue;
      if (element_quantities(e).admittance == 0.0f) continue;
      const auto o = static_cast<std::size_t>(e.origin);
      const auto d = static_cast<std::size_t>(e.destination);
      if (reached[o] != reached[d]) {
        reached[o] = reached[d] = true;
        grew = true;
      }
    }
  }
  std::vector<int> unreached;
  for (int b = 1; b <= n; ++b)
    if (!reached[static_cast<std::size_t>(b)]) unreached.push_back(b);
  return unreached;
}

void build_bus_matrices(BusMatrices& matrices, const Network& network) {
  matrices.YBUS.clear();
  matrices.GBUS.clear();
  matrices.rbus_available = false;
  matrices.n = std::clamp(network.bus_count, 0, matrices.sizes.bus_limit);
  matrices.quantities.clear();
  matrices.quantities.reserve(network.elements.size());
  for (const NetworkElement& e : network.elements) {
    const ElementQuantities q = element_quantities(e);
    matrices.quantities.push_back(q);
    // Decided: an element naming a bus outside the matrix adds nothing
    // anywhere (not even at its other end), because half an element would
    // give a matrix of a network that does not exist.
    if (!is_bus(matrices.YBUS, e.origin) || !is_bus(matrices.YBUS, e.destination)) continue;
    add_element(matrices.YBUS, e.origin, e.destination, q.admittance);
    add_element(matrices.GBUS, e.origin, e.destination, q.conductance);
  }
}

// Gauss-Jordan on [YBUS | I] and [GBUS | I] side by side, pivots in order,
// no exchange of rows. Each working matrix is divided by its own pivot; the
// rows to eliminate are chosen by the YBUS side (W(i,k) exactly 0 skips the
// row in both). Column k of the other rows is left as it is: it is never
// read again. Each elimination step W(i,j) - W(i,k) * W(k,j) is worked out
// in double and rounded once when stored, like every other stored value.
Inversion invert(BusMatrices& matrices) {
  const int n = matrices.n;
  if (n > invertible_bus_limit(matrices.sizes)) {
    return {Inversion::Outcome::kTooManyBuses, n};
  }
  Matrix& W = matrices.W;
  Matrix& V = matrices.V;
  W.clear();
  V.clear();
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      W.at(i, j) = matrices.YBUS(i, j);
      V.at(i, j) = matrices.GBUS(i, j);
    }
    W.at(i, n + i) = 1.0f;
    V.at(i, n + i) = 1.0f;
  }

  // Decided: a GBUS pivot not greater than the same limit in magnitude (or
  // not a number) marks RBUS as not available and stops the GBUS side, so no
  // division by zero takes place; ZBUS does not depend on that side and goes
  // on as usual.
  bool v_ok = true;
  for (int k = 1; k <= n; ++k) {
    const float w_pivot = W(k, k);
    if (pivot_too_small(w_pivot)) return {Inversion::Outcome::kPivotTooSmall, k};
    if (v_ok && pivot_too_small(V(k, k))) v_ok = false;
    const float v_pivot = V(k, k);
    for (int j = k + 1; j <= 2 * n; ++j) {
      W.at(k, j) = W(k, j) / w_pivot;
      if (v_ok) V.at(k, j) = V(k, j) / v_pivot;
    }
    W.at(k, k) = 1.0f;
    V.at(k, k) = 1.0f;
    // Columns k+1..2n of rows i and k, within every row (2n is at most the
    // working matrices' last index: checked by the size limit above).
    const float* const wk = W.row_entries(k);
    const float* const vk = V.row_entries(k);
    for (int i = 1; i <= n; ++i) {
      if (i == k || W(i, k) == 0.0f) continue;
      const double w_factor = W(i, k);
      const double v_factor = V(i, k);
      float* const wi = W.row_entries(i);
      float* const vi = V.row_entries(i);
      for (int j = k + 1; j <= 2 * n; ++j) {
        wi[j] = static_cast<float>(wi[j] - w_factor * wk[j]);
        if (v_ok) vi[j] = static_cast<float>(vi[j] - v_factor * vk[j]);
      }
    }
  }

  matrices.ZBUS.clear();
  matrices.RBUS.clear();
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) matrices.ZBUS.at(r, c) = W(r, n + c);
  // Decided: a ZBUS that still came out with an overflowed entry is treated
  // like a pivot too small, because no later value could be shown from it.
  if (const int row = first_row_not_finite(matrices.ZBUS, n); row != 0) {
    return {Inversion::Outcome::kPivotTooSmall, row};
  }
  if (v_ok) {
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= n; ++c) matrices.RBUS.at(r, c) = V(r, n + c);
    if (first_row_not_finite(matrices.RBUS, n) != 0) {
      matrices.RBUS.clear();
      v_ok = false;
    }
  }
  matrices.rbus_available = v_ok;
  return {};
}

std::string no_solution_message(const Network& network, const Inversion& inversion,
                                std::string_view network_name) {
  std::string text = std::string(network_name) + " no tiene solución: ";
  const std::vector<int> unreached = buses_without_path_to_reference(network);
  if (unreached.empty()) {
    return text + "el pivote del bus " + std::to_string(inversion.bus) +
           " es demasiado pequeño (no mayor que 1E-6); revise las impedancias de los "
           "elementos de ese bus.";
  }
  std::string list;
  for (std::size_t i = 0; i < unreached.size(); ++i) {
    if (i > 0) list += i + 1 == unreached.size() ? " y " : ", ";
    list += std::to_string(unreached[i]);
  }
  text +=
      unreached.size() == 1 ? "el bus " + list + " no tiene" : "los buses " + list + " no tienen";
  return text +
         " camino al bus 0 (la referencia) por ningún elemento; únalos a la red y vuelva a "
         "empezar.";
}

}  // namespace faults
