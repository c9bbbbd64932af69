// The plan and sweep pictures: each kind of file, written as made, opens in
// an independent reader (rsvg-convert for SVG, pdftoppm for PDF, the PNG
// signature), and the plan's SVG holds one element per conductor and rod.
#include "grid2013/picture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "examples.h"
#include "grid2013/plan_drawing.h"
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

// A design the study takes but no page can show conductor by conductor
// (10^9 each way, 10^9 rods) is drawn bounded: the area filled, no rod.
TEST_F(Grid2013Picture, AHugeDesignIsDrawnBounded) {
  Design g = square_with_rods();
  g.NT = g.NL = g.Nr = 1000000000;
  const std::string file = path("huge.svg");
  ASSERT_EQ(write_plan(file, g), "");
  expect_opens(file);
  const std::string svg = kz::test::file_contents(file);
  EXPECT_LT(svg.size(), 500000u);
  EXPECT_LE(count(svg, "stroke:rgb(80%,40%,0%)"), 1u);
  EXPECT_EQ(count(svg, "fill:rgb(10%,30%,70%)"), 0u);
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

// Everything the sweep plot draws, labels and legend included, stays inside
// its page: drawn on an unbounded recording surface, the ink's extents lie
// within the page. The sweeps put the least-length line left, right and in
// the middle of the plot.
TEST_F(Grid2013Picture, SweepPlotDrawsInsideItsPage) {
  const double w = 640, h = 450;
  struct Case {
    const char* name;
    Design design;
    std::vector<SweepAxis> axes;
  };
  const Case cases[] = {
      {"NT 6..20", square_with_rods(), {{"NT", 6, 20, 1}}},
      {"NT 2..40", square_with_rods(), {{"NT", 2, 40, 1}}},
      {"NT x NL", square_with_rods(), {{"NT", 6, 20, 1}, {"NL", 6, 20, 1}}},
      {"NT x NL, rectangle", rectangle(), {{"NT", 2, 30, 2}, {"NL", 2, 30, 2}}},
      {"Nr 0..40", square_with_rods(), {{"Nr", 0, 40, 4}}},
      {"one design", square_with_rods(), {{"Nr", 8, 8, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = sweep(c.design, c.axes);
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    const bool drawn = draw_sweep_plot(cr, c.axes, rows, 0, 0, w, h);
    cairo_destroy(cr);
    double x0 = 0, y0 = 0, iw = 0, ih = 0;
    cairo_recording_surface_ink_extents(surface, &x0, &y0, &iw, &ih);
    cairo_surface_destroy(surface);
    ASSERT_TRUE(drawn);
    EXPECT_GE(x0, 0);
    EXPECT_GE(y0, 0);
    EXPECT_LE(x0 + iw, w);
    EXPECT_LE(y0 + ih, h);
  }
}

// The shaded bands hold no unsafe design: an x with an unsafe design among
// safe ones is not shaded, and every x whose designs are all safe is.
TEST(Grid2013SweepShading, ShadedBandsHoldOnlySafeDesigns) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, bool>> points;
    std::vector<std::pair<double, double>> bands;
  };
  const Case cases[] = {
      {"all safe", {{1, true}, {2, true}, {3, true}}, {{0.5, 3.5}}},
      {"none safe", {{1, false}, {2, false}}, {}},
      {"safe from 2", {{1, false}, {2, true}, {3, true}}, {{1.5, 3.5}}},
      {"a safe and an unsafe design at 2",
       {{1, true}, {2, true}, {2, false}, {3, true}},
       {{0.5, 1.5}, {2.5, 3.5}}},
      {"unordered, repeated",
       {{3, true}, {1, true}, {3, true}, {2, false}},
       {{0.5, 1.5}, {2.5, 3.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bands = safe_bands(c.points, 0.5, 3.5);
    EXPECT_EQ(bands, c.bands);
    for (const auto& [x, safe] : c.points) {
      if (safe) continue;
      for (const auto& [a, b] : bands) {
        EXPECT_FALSE(a <= x && x <= b) << x;
      }
    }
  }
  // A whole sweep: the designs over the total length.
  const std::vector<SweepAxis> axes{{"NT", 2, 30, 2}, {"NL", 2, 30, 2}};
  const auto rows = sweep(rectangle(), axes);
  std::vector<std::pair<double, bool>> points;
  double lo = 1e300, hi = -1e300;
  for (const SweepRow& r : rows) {
    if (!r.no_value.empty()) continue;
    points.emplace_back(r.LT, r.safe);
    lo = std::min(lo, r.LT);
    hi = std::max(hi, r.LT);
  }
  for (const auto& [a, b] : safe_bands(points, lo - 1, hi + 1)) {
    for (const auto& [x, safe] : points) {
      if (a <= x && x <= b) {
        EXPECT_TRUE(safe) << x;
      }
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
