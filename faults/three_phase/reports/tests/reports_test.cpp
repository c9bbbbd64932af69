// Every three-phase printout built from a core result and rendered for the
// printer, without the console: byte for byte the program's golden
// printouts of the same roads.
#include "three_phase/reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kz/test_support.h"
#include "reports/printer.h"

namespace three_phase {
namespace {

struct Study {
  faults::Network network;
  faults::BusMatrices matrices{kMatrixSizes};
};

std::unique_ptr<Study> study_of(const faults::Network& network) {
  auto s = std::make_unique<Study>();
  s->network = network;
  EXPECT_TRUE(build_matrices(s->matrices, s->network).done());
  return s;
}

std::unique_ptr<Study> study_of(const std::string& file_text) {
  data::DataReader file = data::DataReader::from_text("red.dat", file_text);
  return study_of(read_network(file));
}

constexpr const char* kTwoBusFile = "2,3\n0\n1\n0.01\n0.1\n1\n2\n0.02\n0.08\n0\n2\n0.01\n0.12\n";

::testing::AssertionResult prints_as(const std::string& golden, const reports::Document& doc) {
  return kz::test::matches_golden(std::string(BASTELIO_GOLDEN_DIR) + "/" + golden,
                                  reports::render_printer(doc));
}

TEST(Reports, TwoBusNetworkGivesTheGoldenPrintouts) {
  auto s = study_of(kTwoBusFile);
  const Result plain = solve(s->network, s->matrices, {});
  EXPECT_TRUE(prints_as("xr.prn.golden", xr_report(plain)));
  EXPECT_TRUE(prints_as("fault_current_pu.prn.golden", fault_currents_report(plain)));
  EXPECT_TRUE(
      prints_as("contributions_pu.prn.golden",
                contributions_pu_report(s->network, solve(s->network, s->matrices, {2, {}, {}}))));
  EXPECT_TRUE(
      prints_as("fault_report.prn.golden",
                fault_report(s->network, solve(s->network, s->matrices, {2, 100000, 115}))));
}

TEST(Reports, DataTableGivesTheGoldenPrintout) {
  // A network the data table shows as read: it need not be invertible.
  data::DataReader file =
      data::DataReader::from_text("red.dat", "2,2\n0\n1\n0.123456\n1.5\n1\n2\n-10\n1234567\n");
  EXPECT_TRUE(prints_as("data_table.prn.golden", data_table_report(read_network(file))));
}

// Undefined values print their texts, never "nan" or "inf". The element of
// zero impedance is refused where it is typed or read; a network built by
// other means (the command line's callers) may still hold one.
TEST(Reports, UndefinedValuesPrintTheirTexts) {
  auto s = study_of(faults::Network{1, {{0, 1, 0, 0.2f}, {1, 1, 0, 0}}});
  const Result r = solve(s->network, s->matrices, {1, 100, 13.8f});
  const std::string xr = reports::render_printer(xr_report(r));
  EXPECT_NE(xr.find(" NO DISPONIBLE \r\n"), std::string::npos) << xr;
  const std::string report = reports::render_printer(fault_report(s->network, r));
  EXPECT_NE(report.find("INDEFINIDA                INDEFINIDA"), std::string::npos) << report;
  for (const std::string& bytes : {xr, report}) {
    EXPECT_EQ(bytes.find("nan"), std::string::npos);
    EXPECT_EQ(bytes.find("inf"), std::string::npos);
  }
}

}  // namespace
}  // namespace three_phase
