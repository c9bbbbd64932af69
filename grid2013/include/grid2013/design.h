// The grounding-grid design record of the IEEE Std 80-2013 method and the
// conductor materials with their constants. Console-free, double precision;
// reading and writing design files is the callers' business.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace grid2013 {

enum class Material {
  annealed_copper,       // annealed soft-drawn copper
  hard_drawn_copper,     // commercial hard-drawn copper
  copper_clad_steel_40,  // copper-clad steel wire, 40 % conductivity
  copper_clad_steel_30,  // copper-clad steel wire, 30 % conductivity
  aluminium_ec,          // aluminium, EC grade
  zinc_coated_steel,     // zinc-coated steel rod
  stainless_steel_304,   // stainless steel 304
};

// The material constants of the conductor-size equation.
struct MaterialConstants {
  Material material;
  std::string_view key;   // name in design files, e.g. "cobre_recocido"
  std::string_view name;  // Spanish name for people
  double alpha_r;         // thermal coefficient of resistivity at 20 C, 1/C
  double K0;              // 1/alpha_0 at 0 C, C
  double Tm_fusing;       // fusing temperature, C
  double rho_r;           // resistivity at 20 C, microohm*cm
  double TCAP;            // thermal capacity per unit volume, J/(cm^3*C)
};

// Every material, in the order of the enum.
std::span<const MaterialConstants> materials();
const MaterialConstants& constants(Material m);
std::optional<Material> material_from_key(std::string_view key);

// A surface layer of crushed rock or similar over the soil.
struct SurfaceLayer {
  double rho_s = 0;  // resistivity, ohm*m
  double hs = 0;     // thickness, m
};

// One rectangular grid of Lx by Ly with conductors in both directions and
// optional rods. The outer conductors are the perimeter.
struct Design {
  double Lx = 0;                        // grid length, m
  double Ly = 0;                        // grid width, m
  int NT = 0;                           // transverse conductors, each Ly long, spread along Lx
  int NL = 0;                           // longitudinal conductors, each Lx long, spread along Ly
  double h = 0;                         // burial depth, m
  double d = 0;                         // conductor diameter, m
  int Nr = 0;                           // rods
  double Lr = 0;                        // rod length, m
  double dr = 0;                        // rod diameter, m
  bool rods_on_perimeter = true;        // rods on the perimeter or corners, else inside
  double rho = 0;                       // soil resistivity, ohm*m
  std::optional<SurfaceLayer> surface;  // none: bare soil at the surface
  double I_3I0 = 0;                     // symmetrical fault current 3I0, A
  double Sf = 1;                        // split factor: share of the fault current into the grid
  double X_R = 0;                       // X/R at the fault
  double f = 60;                        // frequency, Hz
  double tf = 0;                        // fault duration, s (decrement factor, conductor size)
  double ts = 0;                        // shock duration, s (tolerable voltages)
  int body_kg = 70;                     // body weight, 50 or 70 kg
  Material material = Material::annealed_copper;
  double Tamb = 40;          // ambient temperature, C
  std::optional<double> Tm;  // maximum conductor temperature, C; none: fusing
};

// Every fault of the design that makes a formula meaningless, as Spanish
// texts naming the field, its value and what it must be; empty when the
// design can be solved.
std::vector<std::string> check(const Design& design);

}  // namespace grid2013
