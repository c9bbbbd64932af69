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

std::vector<std::string> check(const Design& g) {
  std::vector<std::string> out;
  auto positive = [&](const char* name, double v, const char* unit) {
    if (!std::isfinite(v) || v <= 0) {
      out.push_back(std::string(name) + " = " + num(v) + unit + ": debe ser mayor que 0");
    }
  };
  positive("Lx", g.Lx, " m");
  positive("Ly", g.Ly, " m");
  if (g.NT < 2)
    out.push_back("NT = " + std::to_string(g.NT) + ": hacen falta al menos 2 conductores");
  if (g.NL < 2)
    out.push_back("NL = " + std::to_string(g.NL) + ": hacen falta al menos 2 conductores");
  positive("h", g.h, " m");
  positive("d", g.d, " m");
  if (g.Nr < 0) out.push_back("Nr = " + std::to_string(g.Nr) + ": no puede ser negativo");
  if (g.Nr > 0) {
    positive("Lr", g.Lr, " m");
    positive("dr", g.dr, " m");
  }
  positive("rho", g.rho, " ohm·m");
  if (g.surface) {
    positive("rho_s", g.surface->rho_s, " ohm·m");
    positive("hs", g.surface->hs, " m");
  }
  positive("3I0", g.I_3I0, " A");
  if (!std::isfinite(g.Sf) || g.Sf <= 0 || g.Sf > 1) {
    out.push_back("Sf = " + num(g.Sf) + ": debe ser mayor que 0 y no mayor que 1");
  }
  // Decided: X/R = 0 (a purely resistive fault path) is accepted and gives
  // Df = 1, the limit of the decrement factor; a negative X/R is refused.
  if (!std::isfinite(g.X_R) || g.X_R < 0) {
    out.push_back("X_R = " + num(g.X_R) + ": no puede ser negativo");
  }
  positive("f", g.f, " Hz");
  positive("tf", g.tf, " s");
  positive("ts", g.ts, " s");
  if (g.body_kg != 50 && g.body_kg != 70) {
    out.push_back("body_kg = " + std::to_string(g.body_kg) + ": debe ser 50 o 70 kg");
  }
  const MaterialConstants& mat = constants(g.material);
  if (!std::isfinite(g.Tamb) || g.Tamb + mat.K0 <= 0) {
    out.push_back("Tamb = " + num(g.Tamb) + " °C: no es una temperatura ambiente posible");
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
