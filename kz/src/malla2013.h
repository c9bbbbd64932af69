// kz malla beyond the legacy study: the IEEE Std 80-2013 method
// (--metodo 2013), design sweeps (--barrer) of either method and the
// pictures (--grafica). malla.cpp declares the options and calls these.
#pragma once

#include <string>
#include <vector>

#include "grid/core.h"
#include "kz/output.h"

namespace kz {

// What `kz malla` was asked beyond the legacy study.
struct MallaRequest {
  std::string file;                 // the design file
  bool want_template = false;       // --plantilla
  std::vector<std::string> sweeps;  // --barrer values, "NT=6:20" each
  std::string picture;              // --grafica FILE, "" for none
};

// The help's list of the 2013 design fields.
std::string malla2013_fields_help();

// "2013" or "legado" from --metodo; any other value is a Failure (code 2).
bool method_is_2013(const std::string& method);

// The whole 2013 study: the template, a single design or a sweep, with the
// picture when asked.
Report malla2013(const MallaRequest& request);

// The legacy design swept (request.sweeps not empty), with the sweep's
// picture when asked.
Report legacy_sweep(const MallaRequest& request, const grid::GridDesign& design,
                    const grid::GridTables& tables, const grid::GridOverrides& overrides);

// The plan of a legacy design solved with electrodes NE, for
// request.picture, added to `rep`'s files (a Failure with code 2 when it
// cannot be drawn).
void add_legacy_plan(Report& rep, const MallaRequest& request, const grid::GridDesign& design,
                     float NE);

// The same plan as a figure of the report pages (--informe).
void add_legacy_plan_figure(Report& rep, const grid::GridDesign& design, float NE);

}  // namespace kz
