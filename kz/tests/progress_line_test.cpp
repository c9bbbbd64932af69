// The progress line of a long run: its words for a stage, how it replaces
// the line shown, and that a line not asked for writes nothing.
#include "progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

namespace kz {
namespace {

// Whole seconds are cut, not rounded. The text depends on the snapshot and the time passed in, so
// no row has to wait.
TEST(ProgressLine, StageWordsAfterASecond) {
  using std::chrono::milliseconds;
  const data::Progress::Clock::time_point start{};
  struct Row {
    data::Progress::Snapshot snapshot;
    milliseconds elapsed;
    std::string line;
  };
  // 999 ms gives no line and 1000 ms gives "1 s". A total of 0 leaves out the count and
  // percentage. 3 of 8 is 37.5 %, shown as 37, and 132400 ms as 132 s. A count past its total is
  // held to it: 9 of 8 reads 8/8 (100 %).
  const Row rows[] = {
      {{nullptr, 0, 0, start}, milliseconds(5000), ""},  // between stages
      {{"leyendo la red", 0, 0, start}, milliseconds(999), ""},
      {{"leyendo la red", 0, 0, start}, milliseconds(1000), "kz: leyendo la red, 1 s"},
      {{"Z(k,k) de cada bus", 3, 8, start},
       milliseconds(132400),
       "kz: Z(k,k) de cada bus 3/8 (37 %), 132 s"},
      {{"escribiendo las fallas", 9, 8, start},
       milliseconds(2000),
       "kz: escribiendo las fallas 8/8 (100 %), 2 s"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ProgressLine::text(row.snapshot, start + row.elapsed), row.line);
  }
}

TEST(ProgressLine, ReplacesTheLineShownAndClearsIt) {
  EXPECT_EQ(ProgressLine::replacing(0, ""), "");
  EXPECT_EQ(ProgressLine::replacing(0, "kz: á, 1 s"), "\rkz: á, 1 s");
  EXPECT_EQ(ProgressLine::replacing(10, "kz: b, 2 s"), "\rkz: b, 2 s");
  // The new text has 10 characters against 12 shown: two blanks cover the old tail, then the text
  // is written again so that the cursor ends right after it.
  EXPECT_EQ(ProgressLine::replacing(12, "kz: c, 3 s"), "\rkz: c, 3 s  \rkz: c, 3 s");
  EXPECT_EQ(ProgressLine::replacing(4, ""), "\r    \r");
}

TEST(ProgressLine, NothingWrittenWhenNotShown) {
  int fds[2];
  // Non-blocking, because the write end is still open at the read below: an empty pipe then gives
  // -1 instead of hanging the test.
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  data::Progress progress;
  {
    const ProgressLine line(progress, fds[1], false);
    const data::Stage stage(&progress, "leyendo la red", 10);
    stage.set(5);
    EXPECT_EQ(progress.snapshot().done, 5);
  }
  char c = 0;
  EXPECT_EQ(::read(fds[0], &c, 1), -1);  // empty pipe
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(progress.snapshot().name, nullptr);
}

}  // namespace
}  // namespace kz
