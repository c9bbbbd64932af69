// The arrester report as a document, without the console: a realistic
// record solved by the core and rendered for the printer gives the bytes
// the program has always printed.
#include "arrester/report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kz/test_support.h"
#include "reports/printer.h"

namespace arrester {
namespace {

TEST(ArresterReport, RealisticPassGivesThePrintedBytes) {
  ArresterData typed;
  typed.Vn = 230, typed.Vm = 245, typed.f = 60, typed.NBI = 1050, typed.g = 2;
  typed.c = 1, typed.d = 2, typed.class_text = "ESTACION", typed.type_text = "OXIDO METALICO";
  typed.Vn1 = 192, typed.Vn2 = 900, typed.Id1 = 10, typed.Id2 = 10;
  typed.Vi1 = 500, typed.Vi2 = 590, typed.Vd1 = 1200, typed.Vd2 = 530;
  const ArresterData solved = solve(typed, built_in_tables());
  EXPECT_EQ(
      reports::render_printer(report(solved)),
      kz::test::file_contents(std::filesystem::path(ARRESTER_GOLDEN_DIR) / "report.prn.golden"));
}

}  // namespace
}  // namespace arrester
