// The grid report as a document, without the console: the unsafe worked
// example solved by the core and rendered for the printer gives the bytes
// the program has always printed.
#include "grid/report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kz/test_support.h"
#include "reports/printer.h"

namespace grid {
namespace {

TEST(GridReport, UnsafeWorkedExampleGivesThePrintedBytes) {
  GridDesign d;
  d.L = 70, d.W = 70, d.NT = 8, d.NL = 8, d.H = 0.5f;
  d.XR = 10, d.F = 60, d.KT = 7;
  d.ICC = 10000, d.FC = 1, d.TAMB = 40, d.TF = 1, d.J = 2, d.DC = 0.0112f;
  d.RS = 2, d.RHOS = 3000, d.HS = 0.1f, d.LR = 3, d.BR = 0.016f;
  const GridPass pass = solve(d, built_in_tables());
  ASSERT_TRUE(pass.complete());
  const std::string bytes = reports::render_printer(report(d, pass.results, joint_name(d.J, "")));
  EXPECT_EQ(bytes, kz::test::file_contents(std::filesystem::path(GRID_GOLDEN_DIR) /
                                           "report_unsafe.prn.golden"));
}

}  // namespace
}  // namespace grid
