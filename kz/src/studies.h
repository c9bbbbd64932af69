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
#include "iec60909/study.h"
#include "network/equipment.h"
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
  Reasons reasons;
};

// The fault study described as kz cortocircuito describes it.
results::Model cortocircuito_model(std::shared_ptr<FaultStudy> s);

// ---------------------------------------------------------------- apartarrayos.cpp

// An arrester design from the text of its design file (`path` names it in
// the messages); a Failure with exit code 2 listing every problem.
arrester::ArresterData arrester_design_from_text(const std::string& text, const std::string& path);

// A solved arrester study described as kz apartarrayos describes it.
results::Model arrester_model(const arrester::ArresterData& solved);

}  // namespace kz
