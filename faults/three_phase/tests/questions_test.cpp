// The fault questions: answers out of range are refused in place. The
// calculation itself is the core's (core/tests).
#include "support.h"

namespace three_phase {
namespace {

using console::RunResult;
using testing::kToPerUnit;
using testing::run_program;

TEST(FaultQuestions, OutOfRangeAnswersAreRefusedInPlace) {
  struct Row {
    std::string keys;
    int row, answer_col;
    std::string message;
  };
  const std::string power = std::string(kToPerUnit) + "C";
  const std::string per_unit = std::string(kToPerUnit) + "A";
  const Row rows[] = {
      {per_unit + "0\r", 6, 43, "DEBE SER UN BUS DE 1 A 2"},
      {per_unit + "3\r", 6, 43, "DEBE SER UN BUS DE 1 A 2"},
      {per_unit + "1.5\r", 6, 43, "DEBE SER UN BUS DE 1 A 2"},
      {power + "-2\r", 5, 37, "DEBE SER UN BUS DE 1 A 2"},
      {power + "2\r0\r", 7, 64, "DEBE SER POSITIVO"},
      {power + "2\r-5\r", 7, 64, "DEBE SER POSITIVO"},
      {power + "2\r100\r0\r", 9, 47, "DEBE SER POSITIVO"},
      {power + "2\r100\r\r", 9, 47, "DEBE SER POSITIVO"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    console::ScriptedRun run;
    run.write_file("red.dat", testing::kTwoBusFile);
    RunResult result = run_program(run, r.keys);
    const std::string text = result.screen.row_text(r.row);
    // Byte offsets: the opening "¿" takes two bytes of the UTF-8 row text.
    EXPECT_EQ(text.substr(static_cast<std::size_t>(r.answer_col), r.message.size()), r.message)
        << text;
    EXPECT_EQ(result.screen.at(r.row, r.answer_col).fg, 15);
  }
}

}  // namespace
}  // namespace three_phase
