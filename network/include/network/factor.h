// The factored bus admittance matrix of one sequence network: assembled
// sparse from the elements (and, in the positive sequence, the sources),
// ordered once by approximate minimum degree and factored once as P Y P' =
// L U with diagonal pivots. On top of the factors: the diagonal of Y^-1 by
// the sparse-inverse subset, and solves for one right-hand side at a time.
// The studies of fault_study.h use it; the benchmark times its steps.
#pragma once

#include <memory>
#include <variant>
#include <vector>

#include "network/fault_study.h"
#include "network/network.h"

namespace network {

enum class Sequence { kPositive, kZero };

class Factor {
 public:
  // Checks the network (no element of impedance zero, every bus with a
  // path to a source or to the reference) and factors its matrix.
  // `progress` (when given) hears of the stage.
  static std::variant<std::unique_ptr<Factor>, StudyError> build(
      const Network& net, Sequence sequence, data::Progress* progress = nullptr);
  ~Factor();
  Factor(const Factor&) = delete;
  Factor& operator=(const Factor&) = delete;

  int size() const { return n_; }
  // Z(k,k) of every bus k, in the network's bus order.
  // `progress` (when given) counts the columns done.
  std::variant<std::vector<Complex>, StudyError> inverse_diagonal(
      data::Progress* progress = nullptr) const;
  // Z(k,k) of the buses `indices` only (internal indices), one solve for
  // each: a study of a few buses costs a few solves, not the whole diagonal.
  std::variant<std::vector<Complex>, StudyError> inverse_entries(
      const std::vector<int>& indices, data::Progress* progress = nullptr) const;
  // rhs := Y^-1 rhs (or Y^-T rhs); rhs has size() entries.
  void solve(std::vector<Complex>& rhs, bool transposed = false) const;
  // Entries of L and U (diagonals counted once each).
  long nonzeros() const;

  struct Impl;

 private:
  Factor() = default;
  int n_ = 0;
  std::unique_ptr<Impl> impl_;
  const Network* net_ = nullptr;
};

// The series admittance of an element in a sequence network as the four
// entries of its 2 x 2 model: [I_from; I_to_into_element] = [yff yft; ytf
// ytt] [V_from; V_to]. The negative sequence shifts the other way (the
// transposed model); the zero sequence has no phase shift.
struct BranchModel {
  Complex yff, yft, ytf, ytt;
};
BranchModel branch_model(const Element& e, Sequence sequence, bool negative = false);

}  // namespace network
