// The plan and sweep pictures: each kind of file, written as made, opens in
// an independent reader (rsvg-convert for SVG, pdftoppm for PDF, the PNG
// signature), and the plan's SVG holds one element per conductor and rod.
#include "grid2013/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "examples.h"
#include "kz/test_support.h"

namespace grid2013 {
namespace {

using namespace examples;
namespace fs = std::filesystem;

// Draws plans and sweep plots into a scratch directory and checks the written files from outside
// the drawing code. The fixture's write helpers ask for the picture's bytes, save them only when
// the returned message is empty, and hand the message back, so a test expects "" for success and a
// text for refusal. expect_opens then picks a check by file extension, and count looks for colour
// strings in the SVG text. Each test gets its own directory, emptied before it starts and removed
// afterwards.
class Grid2013Picture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("grid2013_picture_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // A picture made as `file` names and written there; the picture's message.
  std::string write_plan(const std::string& file, const Design& design) const {
    std::string bytes;
    const std::string message = plan_picture(file, design, bytes);
    // Binary mode keeps PNG and PDF bytes free of line-end translation. The temporary stream
    // closes at the end of this statement, so the file is complete before a reader opens it.
    if (message.empty()) std::ofstream(file, std::ios::binary) << bytes;
    return message;
  }
  std::string write_sweep_plot(const std::string& file, const std::vector<SweepAxis>& axes,
                               const std::vector<SweepRow>& rows) const {
    std::string bytes;
    const std::string message = sweep_picture(file, axes, rows, bytes);
    if (message.empty()) std::ofstream(file, std::ios::binary) << bytes;
    return message;
  }
  fs::path dir_;
};

// The file opens in the reader for its kind.
void expect_opens(const std::string& file) {
  SCOPED_TRACE(file);
  ASSERT_TRUE(fs::exists(file));
  // The comparison is case-sensitive and everything that is not .svg or .pdf takes the PNG branch,
  // which is how PLAN.PNG gets the signature check.
  const std::string ext = fs::path(file).extension().string();
  if (ext == ".svg") {
    // The single quotes keep a temporary path with spaces together as one shell argument.
    EXPECT_EQ(std::system(("rsvg-convert -o '" + file + ".check.png' '" + file + "'").c_str()), 0);
    EXPECT_TRUE(fs::file_size(file + ".check.png") > 0);
  } else if (ext == ".pdf") {
    EXPECT_EQ(std::system(("pdftoppm -png -r 20 '" + file + "' '" + file + ".check'").c_str()), 0);
    // pdftoppm adds the page number to the given prefix, so the first page is looked for under
    // "-1.png".
    EXPECT_TRUE(fs::exists(file + ".check-1.png"));
  } else {
    // The explicit length of 8 compares the whole PNG signature, both line ends included.
    EXPECT_EQ(kz::test::file_contents(file).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(Grid2013Picture, PlanShowsEveryConductorAndRod) {
  struct Row {
    const char* name;
    Design design;
    std::size_t conductors, rods;
  };
  Design inside = rectangle();
  inside.Nr = 38;
  inside.Lr = 10;
  inside.dr = 0.02;
  inside.rods_on_perimeter = false;
  Design crowded = inside;  // more rods than inner crossings (11 x 8)
  crowded.Nr = 100;
  // Conductors are NT + NL: 11 + 11 = 22 for the square and 13 + 10 = 23 for the rectangle. The
  // crowded row asks for 100 rods where there are 11 x 8 = 88 inner crossings, and all 100 must
  // still be drawn.
  const Row rows[] = {{"square, perimeter rods", square_with_rods(), 22, 20},
                      {"square, no rods", square_example(), 22, 0},
                      {"rectangle, rods inside", inside, 23, 38},
                      {"rectangle, crowded rods", crowded, 23, 100}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string file = path("plan.svg");
    ASSERT_EQ(write_plan(file, row.design), "");
    expect_opens(file);
    // Conductors are strokes, rods fills, each in its own colour.
    const std::string svg = kz::test::file_contents(file);
    // Counting by colour works only while nothing else in the plan uses these two colours in the
    // same way. A change of palette in the drawing code must be repeated here.
    EXPECT_EQ(count(svg, "stroke:rgb(80%,40%,0%)"), row.conductors);
    EXPECT_EQ(count(svg, "fill:rgb(10%,30%,70%)"), row.rods);
  }
  // The upper-case name shows that the picture's kind is chosen without regard to case.
  for (const char* name : {"plan.pdf", "plan.png", "PLAN.PNG"}) {
    ASSERT_EQ(write_plan(path(name), square_with_rods()), "");
    expect_opens(path(name));
  }
}

TEST_F(Grid2013Picture, RodsStandWhereThePlacementSays) {
  Design g = square_with_rods();
  g.Nr = 4;
  // Four perimeter rods on the square land on its corners, listed in order around the edge from
  // the origin.
  const auto corners = rod_positions(g);
  ASSERT_EQ(corners.size(), 4u);
  EXPECT_DOUBLE_EQ(corners[0].x, 0);
  EXPECT_DOUBLE_EQ(corners[1].x, 70);
  EXPECT_DOUBLE_EQ(corners[2].y, 70);
  EXPECT_DOUBLE_EQ(corners[3].x, 0);
  EXPECT_DOUBLE_EQ(corners[3].y, 70);
  for (const bool perimeter : {true, false}) {
    SCOPED_TRACE(perimeter ? "perimeter" : "inside");
    g.rods_on_perimeter = perimeter;
    // 37 rods do not divide evenly among four sides, so positions fall between corners too. The
    // edge test compares exactly with 0 and 70, so a perimeter rod may not be off by even a
    // rounding error.
    g.Nr = 37;
    for (const Point& p : rod_positions(g)) {
      const bool on_edge = p.x == 0 || p.x == 70 || p.y == 0 || p.y == 70;
      EXPECT_EQ(on_edge, perimeter) << p.x << ", " << p.y;
      EXPECT_TRUE(p.x >= 0 && p.x <= 70 && p.y >= 0 && p.y <= 70);
    }
  }
}

TEST_F(Grid2013Picture, SweepPlotsOpen) {
  const std::vector<SweepAxis> one{{"NT", 6, 20, 1}};
  const std::vector<SweepAxis> two{{"NT", 6, 20, 1}, {"NL", 6, 20, 1}};
  // One value only: from equals to, so the plot has a range of zero width to cope with.
  const std::vector<SweepAxis> single{{"Nr", 8, 8, 1}};
  for (const auto* axes : {&one, &two, &single}) {
    const auto rows = sweep(square_with_rods(), *axes);
    for (const char* name : {"sweep.svg", "sweep.pdf", "sweep.png"}) {
      ASSERT_EQ(write_sweep_plot(path(name), *axes, rows), "");
      expect_opens(path(name));
    }
  }
}

TEST_F(Grid2013Picture, FaultsMakeNoPicture) {
  EXPECT_NE(write_plan(path("plan.jpg"), square_example()).find(".svg, .png o .pdf"),
            std::string::npos);
  Design bad = square_example();
  bad.NT = 1;
  EXPECT_NE(write_plan(path("plan.svg"), bad).find("al menos 2 conductores"), std::string::npos);
  EXPECT_NE(write_sweep_plot(path("sweep.svg"), {}, {}), "");
  // The only row has no value, which leaves nothing to plot even though the list is not empty.
  SweepRow without_value;
  without_value.no_value = "sin valor desde el paso 12";
  EXPECT_NE(write_sweep_plot(path("sweep.svg"), {{"NT", 4, 4, 1}}, {without_value}), "");
  // Neither the refused drawings nor the helpers may leave a file behind.
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace grid2013
