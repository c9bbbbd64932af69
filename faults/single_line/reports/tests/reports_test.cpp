// Every single-line-to-ground printout built from a core result and
// rendered for the printer, without the console: byte for byte the
// program's golden printouts of the same roads.
#include "single_line/reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "faults/matrix_report.h"
#include "kz/test_support.h"
#include "reports/printer.h"

namespace single_line {
namespace {

struct Study {
  Networks networks;
  SequenceMatrices matrices;
};

std::unique_ptr<Study> study_of(const std::string& file_text) {
  auto s = std::make_unique<Study>();
  data::DataReader file = data::DataReader::from_text("red.dat", file_text);
  s->networks = read_networks(file);
  EXPECT_TRUE(build_sequence_matrices(s->matrices, s->networks).done());
  return s;
}

constexpr const char* kTwoBus =
    "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n"
    "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n";

::testing::AssertionResult prints_as(const std::string& golden, const reports::Document& doc) {
  return kz::test::matches_golden(std::string(QUERVANO_GOLDEN_DIR) + "/" + golden,
                                  reports::render_printer(doc));
}

TEST(Reports, TwoBusNetworkGivesTheGoldenPrintouts) {
  auto s = study_of(kTwoBus);
  EXPECT_TRUE(
      prints_as("y1.prn.golden",
                faults::matrix_report(s->matrices.positive.YBUS, 2,
                                      {"MATRIZ YBUS DE SECUENCIA POSITIVA", 23}, kMatrixLayout)));
  const Query real{2, BaseValues{100000, 115}};
  EXPECT_TRUE(prints_as("fault_real.prn.golden",
                        fault_report(real, solve(s->networks, s->matrices, real))));
  const Query pu{1, {}};
  EXPECT_TRUE(
      prints_as("fault_pu.prn.golden", fault_report(pu, solve(s->networks, s->matrices, pu))));
  EXPECT_TRUE(prints_as("x0_r0.prn.golden", x0_r0_report(solve(s->networks, s->matrices, {}))));
}

TEST(Reports, DataTablesGiveTheGoldenPrintout) {
  // Networks the data tables show as read: they need not be invertible.
  data::DataReader file = data::DataReader::from_text(
      "red.dat", "3,2\n0,1,0.123456789,10\n2,3,-0.5,1234.56789\n2,1\n0,2,1E-5,-999.99994\n");
  EXPECT_TRUE(prints_as("data_tables.prn.golden", data_tables_report(read_networks(file))));
}

}  // namespace
}  // namespace single_line
