// The 2013 equations against the standard's published figures (the 70 m x
// 70 m square grid with and without perimeter rods, the decrement factor
// table, the conductor-size Kf constants) and against values worked out
// independently for a rectangular grid with and without rods.
#include "grid2013/solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "examples.h"

namespace grid2013 {
namespace {

using namespace examples;

// Runs solve on small variations of the shared example designs and compares the results with
// reference numbers. Tolerances follow the source of each number: wide for figures published
// rounded, narrow for values worked out without rounding. Later tests cover the edges of the
// input: has_warning looks for a phrase among the warnings of designs that are still solved, while
// the last test expects check to name a fault and solve to throw for the same design.
bool has_warning(const Results& r, const std::string& part) {
  return std::any_of(r.warnings.begin(), r.warnings.end(),
                     [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

TEST(Grid2013, SquareGridWithoutRodsMatchesTheWorkedExample) {
  const Results r = solve(square_example());
  // Published: Cs 0.74, Rg 2.78, n 11, Ki 2.272, Kii 0.57, Kh 1.22, Km 0.89,
  // Ks 0.406, IG 1908, Em 1002.1 (with Km rounded to 0.89).
  EXPECT_NEAR(r.Cs, 0.7428571, 1e-6);
  // The tolerance is half a unit in the last published digit. The unrounded value is checked more
  // tightly further down.
  EXPECT_NEAR(r.Rg_sverak, 2.78, 0.005);
  EXPECT_DOUBLE_EQ(r.Rg, r.Rg_sverak);
  // Without rods there is no Schwarz value, and the Rg in use is Sverak's.
  EXPECT_FALSE(r.Rg_schwarz.value);
  EXPECT_DOUBLE_EQ(r.n, 11);
  EXPECT_DOUBLE_EQ(r.nb, 1);
  EXPECT_NEAR(r.Ki, 2.272, 1e-12);
  EXPECT_NEAR(r.Kii, 0.5700634, 1e-6);
  EXPECT_NEAR(r.Kh, 1.2247449, 1e-6);
  EXPECT_NEAR(r.Km, 0.89, 0.001);
  EXPECT_NEAR(r.Ks, 0.406, 0.0005);
  // 0.6 x 3180 = 1908 A. The tiny X/R leaves Df a hair above 1, hence a tolerance instead of an
  // exact match.
  EXPECT_NEAR(r.IG, 1908, 0.01);
  // The published Em was computed with Km rounded to 0.89, so the result is rescaled to that Km
  // first: 1001.617 x 0.89 / 0.889559 = 1002.1.
  EXPECT_NEAR(r.Em * 0.89 / r.Km, 1002.1, 0.1);
  // Values worked out independently without rounding.
  EXPECT_NEAR(r.E_touch, 840.5479, 1e-3);
  EXPECT_NEAR(r.E_step, 2696.0971, 1e-3);
  EXPECT_NEAR(r.Rg_sverak, 2.7756937, 1e-6);
  EXPECT_NEAR(r.GPR, 5296.0376, 1e-3);
  EXPECT_NEAR(r.Km, 0.88955859, 1e-7);
  EXPECT_NEAR(r.Em, 1001.6170, 1e-3);
  EXPECT_NEAR(r.Es, 609.72854, 1e-3);
  // 22 conductors of 70 m make 1540 m. LS counts three quarters of that, 1155 m.
  EXPECT_DOUBLE_EQ(r.LM, 1540);
  EXPECT_DOUBLE_EQ(r.LS, 1155);
  EXPECT_FALSE(r.gpr_below_touch);
  EXPECT_FALSE(r.safe);  // Em above E_touch
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

TEST(Grid2013, SquareGridWithPerimeterRodsMatchesTheWorkedExample) {
  const Results r = solve(square_with_rods());
  // Published: Rg 2.75, Km 0.77, LM 1786.4, Em 747.4 (Km rounded), Es 548.9.
  EXPECT_NEAR(r.Rg_sverak, 2.75, 0.005);
  // Rods on the perimeter set Kii to exactly 1, where the grid without rods has 0.57.
  EXPECT_DOUBLE_EQ(r.Kii, 1);
  EXPECT_NEAR(r.Km, 0.77, 0.002);
  // The 20 rods add 150 m of real length but about 246.4 m of effective length: 1540 + 246.4 =
  // 1786.4.
  EXPECT_NEAR(r.LM, 1786.4, 0.05);
  EXPECT_NEAR(r.Em * 0.77 / r.Km, 747.4, 0.1);
  EXPECT_NEAR(r.Es, 548.9, 0.5);
  EXPECT_NEAR(r.Em, 749.06060, 1e-3);
  // Em of 749 V is now below the touch limit of 840.5 V, which rods do not change. Without them Em
  // was 1001.6 V.
  EXPECT_TRUE(r.safe);
  // Schwarz: k1, k2 interpolated at h/sqrt(A) = 0.5/70, then R1, R2, Rm.
  ASSERT_TRUE(r.schwarz);
  EXPECT_NEAR(r.schwarz->k1, 1.3542857, 1e-6);
  EXPECT_NEAR(r.schwarz->k2, 5.5878571, 1e-6);
  EXPECT_NEAR(r.schwarz->R1, 2.8844888, 1e-6);
  EXPECT_NEAR(r.schwarz->R2, 4.4584558, 1e-6);
  EXPECT_NEAR(r.schwarz->Rm, 2.5815519, 1e-6);
  ASSERT_TRUE(r.Rg_schwarz.value);
  EXPECT_NEAR(*r.Rg_schwarz.value, 2.8423891, 1e-6);
  // Rg stays Sverak's even when Schwarz gives a value.
  EXPECT_DOUBLE_EQ(r.Rg, r.Rg_sverak);
}

TEST(Grid2013, RectangularGridWithAndWithoutRods) {
  struct Row {
    const char* name;
    int Nr;
    bool on_perimeter;
    double Rg, Kii, Km, LM, LS, Em, Es, Rg_schwarz;
  };
  // LM shows what placement does: 13 x 63 + 10 x 84 = 1659 m of conductor, plus 380 m of rods
  // counted plainly when they are inside (2039 m) but with extra weight on the perimeter. Rg, LS,
  // Es and the Schwarz value are the same for both placements. With rods inside, Kii and Km equal
  // those of the grid without rods.
  const Row rows[] = {
      {"no rods", 0, true, 2.6634803, 0.57672316, 0.88531644, 1659, 1244.25, 985.88901, 603.05795,
       0},
      {"38 rods on the perimeter", 38, true, 2.6185458, 1, 0.76749377, 2292.1524, 1567.25,
       618.59621, 478.77164, 2.6153845},
      {"38 rods inside", 38, false, 2.6185458, 0.57672316, 0.88531644, 2039, 1567.25, 802.15295,
       478.77164, 2.6153845},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Design g = rectangle();
    g.Nr = row.Nr;
    g.Lr = 10;
    g.dr = 0.02;
    g.rods_on_perimeter = row.on_perimeter;
    const Results r = solve(g);
    // Df, IG, n, Ki, D and Ks do not depend on the rods, so their expected values stand outside
    // the table.
    EXPECT_NEAR(r.Df, 1.0420862, 1e-6);
    EXPECT_NEAR(r.IG, 1988.3005, 1e-3);
    EXPECT_NEAR(r.nb, 1.0051681, 1e-6);
    EXPECT_NEAR(r.n, 11.34404, 1e-5);
    EXPECT_NEAR(r.Ki, 2.322918, 1e-6);
    // Both directions give the same spacing: 84 / 12 = 7 m and 63 / 9 = 7 m.
    EXPECT_DOUBLE_EQ(r.D, 7);
    EXPECT_NEAR(r.Rg_sverak, row.Rg, 1e-6);
    EXPECT_NEAR(r.Kii, row.Kii, 1e-7);
    EXPECT_NEAR(r.Km, row.Km, 1e-7);
    EXPECT_NEAR(r.LM, row.LM, 1e-3);
    EXPECT_NEAR(r.LS, row.LS, 1e-9);
    EXPECT_NEAR(r.Em, row.Em, 1e-3);
    EXPECT_NEAR(r.Es, row.Es, 1e-3);
    EXPECT_NEAR(r.Ks, 0.40615407, 1e-7);
    if (row.Nr > 0) {
      ASSERT_TRUE(r.Rg_schwarz.value);
      EXPECT_NEAR(*r.Rg_schwarz.value, row.Rg_schwarz, 1e-6);
    } else {
      EXPECT_FALSE(r.Rg_schwarz.value);
      // A missing Schwarz value comes with a text saying why.
      EXPECT_FALSE(r.Rg_schwarz.reason.empty());
    }
  }
}

TEST(Grid2013, SchwarzWithoutAPositiveResistanceIsUndefined) {
  // A 5 m grid at 0.5 m spacing with four 10 m rods: the mutual term
  // outweighs the others (R1 + R2 - 2 Rm < 0), so Schwarz gives no value;
  // Sverak's Rg still stands.
  Design g = square_with_rods();
  g.Lx = g.Ly = 5;
  g.Nr = 4;
  g.Lr = 10;
  const Results r = solve(g);
  ASSERT_TRUE(r.schwarz);
  EXPECT_LT(r.schwarz->R1 + r.schwarz->R2 - 2 * r.schwarz->Rm, 0);
  EXPECT_FALSE(r.Rg_schwarz.value);
  EXPECT_NE(r.Rg_schwarz.reason.find("no dan una resistencia positiva"), std::string::npos);
  EXPECT_GT(r.Rg, 0);
}

TEST(Grid2013, BareSoilAndFiftyKilogramBody) {
  Design g = rectangle();
  // With no surface layer the soil itself is the surface: rho_s is rho, and Cs is 1.
  g.surface.reset();
  g.body_kg = 50;
  // A shock of 1 s makes the square root of ts equal 1, so the limits can be written out by hand:
  // 1600 x 0.116 = 185.6 V for touch and 3400 x 0.116 = 394.4 V for step.
  g.ts = 1.0;
  const Results r = solve(g);
  EXPECT_DOUBLE_EQ(r.Cs, 1);
  EXPECT_DOUBLE_EQ(r.rho_s, 400);
  EXPECT_NEAR(r.E_touch, (1000 + 1.5 * 400) * 0.116, 1e-9);
  EXPECT_NEAR(r.E_step, (1000 + 6 * 400) * 0.116, 1e-9);
}

TEST(Grid2013, DecrementFactorMatchesTheStandardsTable) {
  struct Row {
    double X_R, tf, Df;
  };
  // The last row has X/R = 0, so Ta is 0 and Df must come out as 1 although Ta is a divisor in the
  // usual formula.
  const Row rows[] = {
      {10, 0.00833, 1.576}, {10, 0.05, 1.232}, {10, 0.1, 1.125}, {10, 0.5, 1.026},
      {20, 0.1, 1.232},     {20, 0.5, 1.052},  {40, 0.1, 1.378}, {0, 0.5, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("X/R " + std::to_string(row.X_R) + " tf " + std::to_string(row.tf));
    Design g = square_example();
    g.X_R = row.X_R;
    g.tf = row.tf;
    const Results r = solve(g);
    EXPECT_NEAR(r.Df, row.Df, 5e-4);
    // Ta is X/R divided by 2 pi f, and 120 pi is that divisor at the example's 60 Hz.
    EXPECT_NEAR(r.Ta, row.X_R / (120 * 3.14159265358979), 1e-12);
    EXPECT_DOUBLE_EQ(r.IG, r.Df * 0.6 * 3180);
  }
}

TEST(Grid2013, ConductorSizeFollowsTheMaterialConstants) {
  // A_kcmil = Kf * I[kA] * sqrt(tc) with the standard's Kf at Ta = 40 C and
  // the fusing temperature; the split factor does not reduce it.
  struct Row {
    Material material;
    double Kf;
  };
  const Row rows[] = {{Material::annealed_copper, 7.00},
                      {Material::hard_drawn_copper, 7.06},
                      {Material::aluminium_ec, 12.12},
                      {Material::zinc_coated_steel, 28.96}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(constants(row.material).key));
    Design g = square_example();
    g.material = row.material;
    // X/R = 0 makes Df 1, so the sizing current is the plain 20 kA and Kf can be compared
    // directly.
    g.X_R = 0;
    g.I_3I0 = 20000;
    g.tf = 0.5;
    const Results r = solve(g);
    // Kf is published to two decimals, and an error of 0.01 in it grows with the 20 kA. For
    // annealed copper the expected size is 7.00 x 20 x 0.7071 = 99.0 kcmil.
    EXPECT_NEAR(r.A_kcmil, row.Kf * 20 * std::sqrt(0.5), 0.01 * 20);
    EXPECT_NEAR(r.A_mm2, r.A_kcmil * 0.506707479, 1e-9);
    // Tm was not set on the design, so the material's fusing temperature is used.
    EXPECT_DOUBLE_EQ(r.Tm, constants(row.material).Tm_fusing);
  }
  // A joint's lower limit: annealed copper up to 250 C, worked out by hand.
  Design g = square_example();
  g.Tm = 250;
  const Results r = solve(g);
  // 484 is 234 + 250 and 274 is 234 + 40: the copper constant plus the final and the ambient
  // temperature. The 0.5 is the fault time in seconds.
  const double root = std::sqrt(3.42e-4 / (0.5 * 0.00393 * 1.72) * std::log(484.0 / 274.0));
  // The current is in kA and carries Df but not the split factor of 0.6.
  EXPECT_NEAR(r.A_mm2, 3.180 * r.Df / root, 1e-9);
}

TEST(Grid2013, GroundPotentialRiseBelowTouchIsSafeWithoutFurtherChecks) {
  Design g = square_example();
  g.I_3I0 = 300;  // GPR = 0.6 * 300 * 2.78 = 500 V < 840.5 V
  const Results r = solve(g);
  EXPECT_TRUE(r.gpr_below_touch);
  EXPECT_TRUE(r.safe);
  g.I_3I0 = 510;  // GPR 849 V, just above
  // Only the flag is compared. Em falls in proportion to the current, to about 161 V here, so the
  // design would also pass on its mesh voltage.
  EXPECT_FALSE(solve(g).gpr_below_touch);
}

TEST(Grid2013, RangeWarnings) {
  struct Row {
    const char* name;
    void (*change)(Design&);
    const char* expected;
  };
  // Each change starts from the square example, and the expected text may be in any of the
  // warnings, so a change may raise several. With 30 conductors each way n is 30 and D is 70 / 29
  // = 2.414 m, which is why that change appears twice. The 2 mm conductor has about 3.1 mm2 where
  // this fault needs about 8 mm2.
  const Row rows[] = {
      {"shallow", [](Design& g) { g.h = 0.2; }, "h = 0.2 m"},
      {"deep", [](Design& g) { g.h = 3; }, "h = 3 m"},
      {"thick conductor", [](Design& g) { g.d = 0.13; }, "d = 0.13 m"},
      {"dense", [](Design& g) { g.NT = g.NL = 30; }, "n = 30"},
      {"narrow spacing", [](Design& g) { g.NT = g.NL = 30; }, "D = 2.414 m"},
      {"unequal spacing", [](Design& g) { g.NT = 8; }, "Dx = 10 m, Dy = 7 m"},
      {"long shock", [](Design& g) { g.ts = 5; }, "ts = 5 s"},
      {"thin conductor", [](Design& g) { g.d = 0.002; }, "sección requerida"},
      {"deep for Schwarz",
       [](Design& g) {
         // This row replaces the whole design, because the Schwarz terms need rods. The ratio is
         // 2.2 / 12 = 0.18.
         g = square_with_rods();
         g.Lx = g.Ly = 12;
         g.h = 2.2;
       },
       "h/√A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Design g = square_example();
    row.change(g);
    const Results r = solve(g);
    EXPECT_TRUE(has_warning(r, row.expected)) << (r.warnings.empty() ? "" : r.warnings.front());
  }
  // The larger spacing is the one used.
  Design g = square_example();
  g.NT = 8;
  EXPECT_DOUBLE_EQ(solve(g).D, 10);
}

TEST(Grid2013, DesignsThatCannotBeSolvedAreRefusedByName) {
  struct Row {
    const char* name;
    void (*change)(Design&);
    const char* expected;
  };
  // Each change must break one rule only, since the test demands a single fault. That is why the
  // rods without length are given a diameter.
  const Row rows[] = {
      {"one conductor", [](Design& g) { g.NT = 1; }, "NT = 1"},
      {"no width", [](Design& g) { g.Ly = 0; }, "Ly = 0 m"},
      {"rods without length",
       [](Design& g) {
         g.Nr = 4;
         g.dr = 0.016;
       },
       "Lr = 0 m"},
      {"split factor", [](Design& g) { g.Sf = 1.5; }, "Sf = 1.5"},
      {"body", [](Design& g) { g.body_kg = 60; }, "body_kg = 60"},
      {"above fusing", [](Design& g) { g.Tm = 1200; }, "Tm = 1200 °C"},
      {"below ambient", [](Design& g) { g.Tm = 30; }, "Tm = 30 °C"},
      {"no layer thickness", [](Design& g) { g.surface->hs = 0; }, "hs = 0 m"},
      {"not a number", [](Design& g) { g.rho = std::nan(""); }, "rho = nan"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Design g = square_example();
    row.change(g);
    const auto faults = check(g);
    // Stops the test here when the list is empty, before faults[0] is read.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(row.expected), std::string::npos) << faults[0];
    EXPECT_THROW(solve(g), std::invalid_argument);
  }
  EXPECT_TRUE(check(square_example()).empty());
}

}  // namespace
}  // namespace grid2013
