// Material constants and the checks that keep every formula of the 2013
// method defined. The calculation itself is in solve.cpp.
#include "grid2013/design.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace grid2013 {
namespace {

// The standard's material constants table (alpha_r at 20 C, K0 at 0 C,
// fusing Tm in C, rho_r in microohm*cm, TCAP in J/(cm^3*C)).
constexpr std::array<MaterialConstants, 7> kMaterials{{
    {Material::annealed_copper, "cobre_recocido", "cobre recocido blando", 0.00393, 234, 1083, 1.72,
     3.42},
    {Material::hard_drawn_copper, "cobre_duro", "cobre duro comercial", 0.00381, 242, 1084, 1.78,
     3.42},
    {Material::copper_clad_steel_40, "acero_cobreado_40", "acero recubierto de cobre 40 %", 0.00378,
     245, 1084, 4.40, 3.85},
    {Material::copper_clad_steel_30, "acero_cobreado_30", "acero recubierto de cobre 30 %", 0.00378,
     245, 1084, 5.86, 3.85},
    {Material::aluminium_ec, "aluminio_ec", "aluminio grado EC", 0.00403, 228, 657, 2.86, 2.56},
    {Material::zinc_coated_steel, "acero_galvanizado", "varilla de acero galvanizado", 0.00320, 293,
     419, 20.1, 3.93},
    {Material::stainless_steel_304, "acero_inoxidable_304", "acero inoxidable 304", 0.00130, 749,
     1400, 72.0, 4.03},
}};

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

std::span<const MaterialConstants> materials() { return kMaterials; }

const MaterialConstants& constants(Material m) { return kMaterials[static_cast<std::size_t>(m)]; }

std::optional<Material> material_from_key(std::string_view key) {
  for (const auto& m : kMaterials) {
    if (m.key == key) return m.material;
  }
  return std::nullopt;
}

// Decided: every value must lie in a physical range, so that no finite
// but absurd input (a grid 1e308 m long, buried 1e-300 m deep) reaches
// the formulas, which would overflow to inf, or give a verdict on volts
// no circuit has. The bounds are wide beyond any real substation and
// name the field when broken:
//   Lx, Ly       0.1 m to 10 000 m (10 km)
//   NT, NL       2 to 10 000 conductors; Nr 0 to 10 000 rods
//   h            0.01 m to 100 m       d, dr   0.1 mm to 1 m
//   Lr           0.01 m to 1 000 m     hs      1 mm to 10 m
//   rho, rho_s   0.01 to 1e6 ohm·m     3I0     1 A to 1e6 A (1 000 kA)
//   X_R          0 to 1 000            f       1 Hz to 1 000 Hz
//   tf, ts       1 ms to 60 s          Tamb    -100 °C to 100 °C
struct Range {
  double low, high;
  const char* unit;
};

std::vector<std::string> check(const Design& g) {
  std::vector<std::string> out;
  auto in_range = [&](const char* name, double v, Range r) {
    if (!std::isfinite(v) || v <= 0) {
      out.push_back(std::string(name) + " = " + num(v) + r.unit + ": debe ser mayor que 0");
    } else if (v < r.low || v > r.high) {
      out.push_back(std::string(name) + " = " + num(v) + r.unit + ": debe estar entre " +
                    num(r.low) + " y " + num(r.high) + r.unit);
    }
  };
  auto count = [&](const char* name, int v, int low, int high, const char* what) {
    if (v < low || v > high) {
      out.push_back(std::string(name) + " = " + std::to_string(v) + ": " + what + " (de " +
                    std::to_string(low) + " a " + std::to_string(high) + ")");
    }
  };
  in_range("Lx", g.Lx, {0.1, 1e4, " m"});
  in_range("Ly", g.Ly, {0.1, 1e4, " m"});
  if (g.NT < 2) {
    out.push_back("NT = " + std::to_string(g.NT) + ": hacen falta al menos 2 conductores");
  } else {
    count("NT", g.NT, 2, 10000, "demasiados conductores");
  }
  if (g.NL < 2) {
    out.push_back("NL = " + std::to_string(g.NL) + ": hacen falta al menos 2 conductores");
  } else {
    count("NL", g.NL, 2, 10000, "demasiados conductores");
  }
  in_range("h", g.h, {0.01, 100, " m"});
  in_range("d", g.d, {1e-4, 1, " m"});
  if (g.Nr < 0) {
    out.push_back("Nr = " + std::to_string(g.Nr) + ": no puede ser negativo");
  } else {
    count("Nr", g.Nr, 0, 10000, "demasiadas picas");
  }
  if (g.Nr > 0) {
    in_range("Lr", g.Lr, {0.01, 1000, " m"});
    in_range("dr", g.dr, {1e-4, 1, " m"});
  }
  in_range("rho", g.rho, {0.01, 1e6, " ohm·m"});
  if (g.surface) {
    in_range("rho_s", g.surface->rho_s, {0.01, 1e6, " ohm·m"});
    in_range("hs", g.surface->hs, {1e-3, 10, " m"});
  }
  in_range("3I0", g.I_3I0, {1, 1e6, " A"});
  if (!std::isfinite(g.Sf) || g.Sf <= 0 || g.Sf > 1) {
    out.push_back("Sf = " + num(g.Sf) + ": debe ser mayor que 0 y no mayor que 1");
  }
  // Decided: X/R = 0 (a purely resistive fault path) is accepted and gives
  // Df = 1, the limit of the decrement factor; a negative X/R is refused.
  if (!std::isfinite(g.X_R) || g.X_R < 0) {
    out.push_back("X_R = " + num(g.X_R) + ": no puede ser negativo");
  } else if (g.X_R > 1000) {
    out.push_back("X_R = " + num(g.X_R) + ": debe ser a lo sumo 1000");
  }
  in_range("f", g.f, {1, 1000, " Hz"});
  in_range("tf", g.tf, {1e-3, 60, " s"});
  in_range("ts", g.ts, {1e-3, 60, " s"});
  if (g.body_kg != 50 && g.body_kg != 70) {
    out.push_back("body_kg = " + std::to_string(g.body_kg) + ": debe ser 50 o 70 kg");
  }
  const MaterialConstants& mat = constants(g.material);
  if (!std::isfinite(g.Tamb) || g.Tamb + mat.K0 <= 0 || g.Tamb < -100 || g.Tamb > 100) {
    out.push_back("Tamb = " + num(g.Tamb) +
                  " °C: no es una temperatura ambiente posible (de -100 a 100 °C)");
  }
  const double tm = g.Tm.value_or(mat.Tm_fusing);
  // Decided: a maximum temperature above the material's fusing temperature
  // is refused, since the conductor would melt before reaching it.
  if (!std::isfinite(tm) || tm <= g.Tamb || tm > mat.Tm_fusing) {
    out.push_back("Tm = " + num(tm) + " °C: debe ser mayor que Tamb (" + num(g.Tamb) +
                  " °C) y no mayor que la temperatura de fusión de " + std::string(mat.name) +
                  " (" + num(mat.Tm_fusing) + " °C)");
  }
  return out;
}

}  // namespace grid2013
