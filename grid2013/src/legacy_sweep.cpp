// The legacy sweep: the axes applied to the program's design record and
// each design solved by kz_vadozed_core.
#include "grid2013/legacy_sweep.h"

#include <stdexcept>
#include <string>

namespace grid2013 {

// Turns every point of the swept axes into a full design, solves it and returns one row per point,
// in point order. Bad axes or a design that fails its check throw std::invalid_argument, so the
// caller gets all rows or none. A solve that stops part way is no error: its row keeps what was
// reached and says where values end.
std::vector<SweepRow> sweep_legacy(const grid::GridDesign& base, const grid::GridTables& tables,
                                   const grid::GridOverrides& overrides,
                                   const std::vector<SweepAxis>& axes) {
  for (const SweepAxis& a : axes) {
    // The program reads NE = 0 as "take the proposal", so a swept 0 would
    // not be a grid without electrodes.
    if (a.name == "Nr" && a.from < 1) {
      throw std::invalid_argument(
          "Nr = 0: el método heredado no admite una malla sin electrodos (0 toma su propuesta); "
          "barra Nr desde 1");
    }
  }
  std::string error;
  const auto points = sweep_points(axes, error);
  if (!error.empty()) throw std::invalid_argument(error);
  std::vector<SweepRow> rows;
  rows.reserve(points.size());
  for (const auto& p : points) {
    // A fresh copy per point, so quantities without an axis keep their base value and nothing
    // carries over from the previous point.
    grid::GridDesign d = base;
    for (std::size_t i = 0; i < axes.size(); ++i) {
      const float v = static_cast<float>(p[i]);
      if (axes[i].name == "NT") d.NT = v;
      if (axes[i].name == "NL") d.NL = v;
      if (axes[i].name == "Nr") d.NE = v;
    }
    if (const auto problem = grid::check_design(d)) {
      throw std::invalid_argument("NT = " + std::to_string(static_cast<int>(d.NT)) +
                                  ", NL = " + std::to_string(static_cast<int>(d.NL)) + ": " +
                                  problem->field + ": " + problem->message);
    }
    const grid::GridPass pass = grid::solve(d, tables, overrides);
    const grid::GridResults& r = pass.results;
    SweepRow row;
    row.NT = static_cast<int>(d.NT);
    row.NL = static_cast<int>(d.NL);
    // Taken from the results, not from d: with no Nr axis the base may hold NE = 0, which the
    // solver replaces by its proposal.
    row.Nr = static_cast<int>(r.NE);
    if (pass.has_value_through(grid::kLengths)) {
      row.LC = r.LC;
      row.LR = grid::kElectrodeLength * r.NE;
      row.LT = r.LTOT;
    }
    if (pass.complete()) {
      row.Rg = r.RG;
      row.Em = r.EM;
      row.Es = r.ES;
      row.E_touch = r.VTR;
      row.E_step = r.VPR;
      row.safe = !r.UNSAFE;
    } else {
      row.no_value = "sin valor desde el paso " + std::to_string(pass.undefined_step);
    }
    rows.push_back(row);
  }
  // Runs after the loop because the least length is known only once all rows are in.
  mark_least_length_safe(rows);
  return rows;
}

}  // namespace grid2013
