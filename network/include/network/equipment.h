// A network of real equipment for the short-circuit study to IEC 60909-0:
// buses with their nominal voltages, network feeders, generators, two- and
// three-winding transformers with their vector groups and neutral earthing,
// lines and cables, reactors, impedances and asynchronous motors, each with
// its rated data as the nameplate gives them. The fields carry the names of
// the keys of the network file (readers fill them; the study core builds the
// sequence networks from them). Bus references are indices into `barras`,
// already checked by the reader. No I/O here.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace network {

// The earthing of a star point: isolated, solid, or through R + jX ohm.
struct Neutro {
  enum class Tipo { kAislado, kSolido, kImpedancia };
  Tipo tipo = Tipo::kSolido;
  double R_ohm = 0;
  double X_ohm = 0;
  std::complex<double> z_ohm() const { return {R_ohm, X_ohm}; }
};

// One winding of a vector group: star (Y/y), delta (D/d) or zigzag (Z/z),
// with its neutral brought out (N/n) or not.
struct Devanado {
  enum class Conexion { kEstrella, kTriangulo, kZigzag };
  Conexion conexion = Conexion::kEstrella;
  bool neutro_accesible = false;
  int indice_horario = 0;  // clock number against the first winding (0 for it)
};

// A vector group such as "YNd5", "Dyn11", "YNyn0", "Yd" or "YNyn0d5": the
// windings from the highest voltage down and the clock number of the last
// (0 when the group gives none).
struct GrupoConexion {
  std::vector<Devanado> devanados;
  int indice_horario = 0;
};
// nullopt when `text` is not a vector group of `windings` windings (2 or 3).
std::optional<GrupoConexion> parse_vector_group(std::string_view text, int windings);

struct Barra {
  std::string id;
  std::string nombre;             // optional; empty when absent
  double Un_kV = 0;               // nominal system voltage
  double tolerancia_BT_pct = 10;  // low-voltage systems only: 6 or 10
};

// A network feeder: its short-circuit power (the reader converts a current
// I''kQ to S''kQ = sqrt(3) Un I''kQ) and R/X; zero sequence optional.
struct Red {
  std::string id;
  int barra = 0;
  double Skss_max_MVA = 0;
  double Skss_min_MVA = 0;  // Decided (reader): the maximum when absent
  double R_X_max = 0;
  double R_X_min = 0;  // the maximum's when absent
  // Zero sequence; absent (nullopt), the feeder has no zero-sequence path.
  std::optional<double> X0_X1_max, R0_X0_max, X0_X1_min, R0_X0_min;
};

struct Generador {
  std::string id;
  int barra = 0;
  double SrG_MVA = 0;
  double UrG_kV = 0;
  double xdss_pu = 0;                       // saturated X''d on the machine's rating
  std::optional<double> RG_ohm;             // stator resistance; RGf is used when absent
  double cos_phi = 0;                       // rated power factor
  double pG_pct = 0;                        // voltage range of the machine
  std::optional<double> x2_pu;              // x''d when absent
  std::optional<double> x0_pu;              // absent: no zero-sequence path
  Neutro neutro;                            // isolated when the file says "aislado"
  std::optional<int> transformador_bloque;  // index into `transformadores`
};

struct Transformador {
  std::string id;
  int AT = 0;  // bus of the high-voltage side
  int BT = 0;  // bus of the low-voltage side
  double SrT_MVA = 0;
  double UrAT_kV = 0;
  double UrBT_kV = 0;
  double uk_pct = 0;
  double ukr_pct = 0;
  std::string grupo;             // as written, e.g. "Dyn11"
  GrupoConexion grupo_conexion;  // parsed from `grupo`
  double uk0_pct = 0;            // uk when absent
  double ukr0_pct = 0;           // ukr when absent
  // Solid where the group earths the neutral (N/n) and the file says
  // nothing; isolated for a winding without an accessible neutral.
  Neutro neutro_AT;
  Neutro neutro_BT;
  bool cambiador_bajo_carga = false;  // on-load tap changer (K_S, not K_SO)
  double pT_pct = 0;                  // tap range, for K_SO
};

// A value per winding, and a value per pair of windings.
struct PorDevanado {
  double AT = 0, MT = 0, BT = 0;
};
struct PorPar {
  double AT_MT = 0, MT_BT = 0, AT_BT = 0;
};

struct Transformador3 {
  std::string id;
  int AT = 0, MT = 0, BT = 0;
  PorDevanado Sr_MVA;
  PorDevanado Ur_kV;
  // Each referred to the smaller rating of its pair.
  PorPar uk_pct, ukr_pct;
  PorPar uk0_pct, ukr0_pct;  // uk, ukr when absent
  std::string grupo;         // e.g. "YNyn0d5"
  GrupoConexion grupo_conexion;
  Neutro neutro_AT, neutro_MT, neutro_BT;
};

struct Linea {
  std::string id;
  int desde = 0, hasta = 0;
  double l_km = 0;
  double R1_ohm_km = 0, X1_ohm_km = 0;  // R at 20 degrees C
  // Absent: the line has no zero-sequence data (no 1f or 2fT through it).
  std::optional<double> R0_ohm_km, X0_ohm_km;
  int paralelas = 1;
  double theta_e_C = 80;  // conductor temperature at the end of the fault
};

struct Reactor {
  std::string id;
  int desde = 0, hasta = 0;
  double UrR_kV = 0;
  double IrR_kA = 0;
  double ukR_pct = 0;
  double R_X = 0;
};

// An impedance between two buses, in ohm at the voltage of its buses.
struct Impedancia {
  std::string id;
  int desde = 0, hasta = 0;
  double R_ohm = 0, X_ohm = 0;
  std::optional<double> R0_ohm, X0_ohm;  // absent: no zero-sequence path
};

// Asynchronous motors (a group of `cantidad` equal ones).
struct Motor {
  std::string id;
  int barra = 0;
  double PrM_MW = 0;
  double UrM_kV = 0;
  double cos_phi = 0;
  double eta_pct = 0;
  double ILR_IrM = 0;
  int pares_polos = 1;
  int cantidad = 1;
  std::optional<double> R_X;  // the standard's value when absent
};

struct RedEquipos {
  std::string nombre;
  double f_Hz = 50;
  std::vector<Barra> barras;
  std::vector<Red> redes;
  std::vector<Generador> generadores;
  std::vector<Transformador> transformadores;
  std::vector<Transformador3> transformadores3;
  std::vector<Linea> lineas;
  std::vector<Reactor> reactores;
  std::vector<Impedancia> impedancias;
  std::vector<Motor> motores;

  // The buses of a source file that the model holds merged (buses joined
  // by closed switches are one bus): every bus of the file, in the file's
  // order, under its own id with the index into `barras` of its group.
  // Empty when each bus of the file is a bus of the model.
  struct Alias {
    std::string id;
    int barra = 0;
  };
  std::vector<Alias> alias_barras;

  // Index of the bus `id` (a bus of the model or an alias); nullopt when
  // there is none.
  std::optional<int> bus_index(std::string_view id) const;
};

}  // namespace network
