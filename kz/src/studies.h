// What one study command hands another: kz proyecto reads each study's
// input, solves it and describes it through the same functions the study's
// own command uses, so a project's sections are what the commands give.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "arrester/core.h"
#include "grid2013/design.h"
#include "grid2013/solve.h"
#include "iec60909/study.h"
#include "network/equipment.h"
#include "reports/report.h"
#include "results/model.h"

namespace kz {

// ---------------------------------------------------------------- cortocircuito.cpp

// The network of equipment at `path`: a pandapower file when its opening
// names the class pandapowerNet, the suite's network file otherwise (a
// Failure with exit code 2 listing every problem).
network::RedEquipos read_equipment_network(const std::string& path);

// The reasons of undefined values, kept for the model's life: a cell holds
// a view of its reason, and the rows are made one at a time.
class Reasons {
 public:
  std::string_view of(const std::string& r) { return *texts_.insert(r).first; }

 private:
  std::set<std::string> texts_;
};

// A prepared IEC 60909 study, shared by the tables' row sources.
struct FaultStudy {
  network::RedEquipos red;
  iec60909::Query query;
  std::unique_ptr<iec60909::Study> study;
  std::vector<int> table;  // buses of the per-bus tables, in order
  // The id of each row of `table` where the network's file named the bus
  // otherwise (an alias of a merged bus); empty: the model's ids.
  std::vector<std::string> table_ids;
  Reasons reasons;
};

// The fault study described as kz cortocircuito describes it.
results::Model fault_study_model(std::shared_ptr<FaultStudy> s);

// ---------------------------------------------------------------- apartarrayos.cpp

// An arrester design from the text of its design file (`path` names it in
// the messages); a Failure with exit code 2 listing every problem.
arrester::ArresterData arrester_design_from_text(const std::string& text, const std::string& path);

// A solved arrester study described as kz apartarrayos describes it.
results::Model arrester_model(const arrester::ArresterData& solved);

// ---------------------------------------------------------------- malla2013.cpp

// A 2013 grid design from the text of its design file (`path` names it in
// the messages); a Failure with exit code 2 listing every problem.
grid2013::Design malla2013_design_from_text(const std::string& text, const std::string& path);

// A solved 2013 design described as kz malla --metodo 2013 describes it.
results::Model malla2013_model(const grid2013::Design& design, const grid2013::Results& results);

// The grid's plan as a figure of the report pages.
reports::ReportFigure malla2013_plan_figure(const grid2013::Design& design);

// A sweep of a 2013 design over the axes "NAME=FROM:TO[:STEP]" as kz malla
// --metodo 2013 --barrer describes it, and its plot; a Failure with exit
// code 2 for axes that do not serve.
struct GridSweep {
  results::Model model;
  reports::ReportFigure plot;
};
GridSweep malla2013_sweep(const grid2013::Design& design, const std::vector<std::string>& axes);

}  // namespace kz
