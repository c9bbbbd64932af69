// The IEC 60909-0 study: the sequence networks of each case assembled from
// the equipment (per unit on 100 MVA and the buses' nominal voltages, the
// transformers' rated ratios as off-nominal taps), factored once each by
// the network library, the diagonal of Z for every bus (or a few solves for
// a few buses), and the values of the standard per bus and fault kind.
#include "iec60909/study.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <queue>

#include "data/text.h"
#include "iec60909/constants.h"
#include "network/factor.h"
#include "network/network.h"

namespace iec60909 {

using network::Barra;
using network::Devanado;
using network::Neutro;
using network::RedEquipos;
using Complex = std::complex<double>;

std::string_view nombre(Falla f) {
  switch (f) {
    case Falla::k3f: return "3f";
    case Falla::k2f: return "2f";
    case Falla::k2fT: return "2fT";
    case Falla::k1f: break;
  }
  return "1f";
}

std::string_view nombre(Caso c) { return c == Caso::kMax ? "max" : "min"; }

namespace {

constexpr double kSbase = 100.0;  // MVA, the per-unit base of the assembly
const double kSqrt3 = std::sqrt(3.0);
const Complex kA = std::polar(1.0, 2.0 * std::numbers::pi / 3.0);  // a = e^(j120)

enum class Seq { kPos, kNeg, kZero };
// The positive-sequence networks: the ordinary one (I''k), the one with the
// generators' fictitious resistances (kappa by method B), the same at the
// equivalent frequency (method C), and the ordinary one without motors
// (steady-state current).
enum class Variant { kNormal, kPeak, kFc, kNoMotors };

// One branch of a sequence network between two nodes (buses, then the star
// points of the three-winding transformers; -1 the reference), with the
// ideal ratio `tap` at the `from` end and the impedance on the `to` side,
// per unit. `end_from`/`end_to` name the element end whose partial current
// the branch's current adds to (-1: none, e.g. a star point).
struct Branch {
  int from = -1, to = -1;
  Complex z{};
  double tap = 1.0;
  int end_from = -1, end_to = -1;
  bool source = false;  // a feeder or a machine: its current flows into the bus
};

// The element ends of the partial currents: element (table and id) and bus.
struct End {
  std::string tabla, id;
  int bus = 0;
  bool source = false;
};

// A synchronous or asynchronous machine, for the breaking current.
struct Machine {
  int bus = 0;
  bool motor = false;
  double Ir_kA = 0;    // rated current at its terminals
  double m_MW = 0;     // motors: power per pair of poles
  int branch = -1;     // its branch in the positive networks
  int generator = -1;  // index into generadores
};

struct UnitInside {
  int generator = 0, transformer = 0;
  int bus = 0;                    // the generator's bus
  double k_gen = 1, k_trafo = 1;  // K_G,S (or SO) / K_S (or SO), K_T,S / K_S
};

// Unit of a per-unit current at bus b, kA.
double base_kA(double Un_kV) { return kSbase / (kSqrt3 * Un_kV); }
double z_base(double Un_kV) { return Un_kV * Un_kV / kSbase; }

Complex with_ratio(double Z, double R_X) {
  // |Z| with R / X = R_X.
  const double X = Z / std::sqrt(1.0 + R_X * R_X);
  return {R_X * X, X};
}

bool earthed(const Devanado& d, const Neutro& n) {
  return d.neutro_accesible && d.conexion != Devanado::Conexion::kTriangulo &&
         n.tipo != Neutro::Tipo::kAislado;
}

// Tiny dense solve for the low-rank updates (r <= 4), partial pivoting.
std::vector<Complex> dense_solve(std::vector<Complex> a, std::vector<Complex> b, int r) {
  for (int c = 0; c < r; ++c) {
    int p = c;
    for (int i = c + 1; i < r; ++i)
      if (std::abs(a[i * r + c]) > std::abs(a[p * r + c])) p = i;
    if (p != c) {
      for (int j = 0; j < r; ++j) std::swap(a[c * r + j], a[p * r + j]);
      std::swap(b[c], b[p]);
    }
    for (int i = c + 1; i < r; ++i) {
      const Complex f = a[i * r + c] / a[c * r + c];
      for (int j = c; j < r; ++j) a[i * r + j] -= f * a[c * r + j];
      b[i] -= f * b[c];
    }
  }
  for (int c = r - 1; c >= 0; --c) {
    for (int j = c + 1; j < r; ++j) b[c] -= a[c * r + j] * b[j];
    b[c] /= a[c * r + c];
  }
  return b;
}

// A factored sequence network: its nodes that reach a source (or earth),
// the factor of that part, and the diagonal of its inverse when asked.
class Solved {
 public:
  std::vector<Branch> branches;
  std::vector<int> index;  // node -> row of the factor; -1 when unreached
  std::unique_ptr<network::Factor> factor;
  network::Network net;
  std::vector<Complex> diagonal;  // per row, when computed

  bool reached(int node) const { return index[node] >= 0; }
  // Z(:, node) over all nodes (0 where unreached).
  std::vector<Complex> column(int node) const {
    std::vector<Complex> rhs(net.bus_count());
    rhs[index[node]] = 1.0;
    factor->solve(rhs);
    return spread(rhs);
  }
  std::vector<Complex> spread(const std::vector<Complex>& rows) const {
    std::vector<Complex> out(index.size());
    for (std::size_t i = 0; i < index.size(); ++i)
      if (index[i] >= 0) out[i] = rows[index[i]];
    return out;
  }
  // Z * u for u = e_from / tap - e_to (a branch's incidence) or e_from.
  std::vector<Complex> times_incidence(const Branch& b) const {
    std::vector<Complex> rhs(net.bus_count());
    if (b.from >= 0 && reached(b.from)) rhs[index[b.from]] += 1.0 / b.tap;
    if (b.to >= 0 && reached(b.to)) rhs[index[b.to]] -= 1.0;
    factor->solve(rhs);
    return spread(rhs);
  }
};

std::vector<Complex> incidence_dot(const Branch& b, const std::vector<std::vector<Complex>>& cols,
                                   int r) {
  // u_b' W for the columns W (node values).
  std::vector<Complex> out(r);
  for (int j = 0; j < r; ++j) {
    Complex v = 0;
    if (b.from >= 0) v += cols[j][b.from] / b.tap;
    if (b.to >= 0) v -= cols[j][b.to];
    out[j] = v;
  }
  return out;
}

}  // namespace

struct Study::Impl {
  const RedEquipos* red = nullptr;
  Query query;
  int buses = 0, nodes = 0;
  double f = 50, fc = 20;
  std::vector<double> c_max, c_min;  // per bus
  std::vector<End> ends;
  std::vector<FactoresElemento> factores;
  std::vector<std::string> notas;
  // Per element: the first index of its ends.
  std::vector<int> feeder_end, gen_end, t2_end, t3_end, line_end, reactor_end, imp_end, motor_end;
  std::vector<double> K_G, K_T;                 // per generator (1 for units), transformer
  std::vector<std::array<double, 3>> K_T3;      // per three-winding transformer
  std::vector<std::optional<double>> K_S_unit;  // per transformer: K_S or K_SO of its unit
  std::vector<int> unit_of_transformer;         // generator index, or -1
  std::vector<UnitInside> inside;               // faults at a unit's generator bus
  std::vector<int> inside_of_bus;               // bus -> index into inside, or -1
  std::vector<double> theta;                    // per bus: phase shift, rad
  bool has_motors = false, negative_differs = false, peak_differs = false;

  struct Case {
    Caso caso;
    Solved pos, neg, zero, peak, fc, nomotors;
    bool has_neg = false, has_peak = false, has_nomotors = false;
    bool low_rx = false;      // R/X below 0.3 in every branch (method B without 1.15)
    int sources = 0;          // feeders and machines that reach the network
    bool single_fed = false;  // one source, no loop: kappa without 1.15
    std::vector<Machine> machines;
    // Per bus, in a study of every bus (empty otherwise): the machines'
    // partial currents at a three-phase fault there, reduced to what the
    // breaking current needs.
    struct Partials {
      double ib_pu = 0;      // |I''k| less the machines' decrements, per unit
      double motor_sum = 0;  // the motors' partial currents, kA at the bus
      double ratio = 0;      // the first machine's I''kG / IrG
      bool near = false;     // some generator's I''kG / IrG above the limit
    };
    std::vector<Partials> partials;
  };
  std::vector<Case> cases;

  double c_of(int bus, Caso c) const { return c == Caso::kMax ? c_max[bus] : c_min[bus]; }

  void setup();
  std::vector<Branch> build(Seq seq, Caso c, Variant v) const;
  std::optional<Error> solve_network(Solved& s, std::vector<Branch> branches) const;
  Error unsolvable(const network::StudyError& err) const;
  std::optional<Error> prepare_case(Case& cs, bool all_diagonal);
  void prepare_partials(Case& cs) const;
  // Adds machine `m`'s partial current at a three-phase fault at a bus of
  // voltage Un (Z(i,k) = zik, the machine's impedance zi, the fault current
  // If per unit) to `p`.
  void add_partial(Case::Partials& p, const Machine& m, bool first, Complex zik, Complex zi,
                   Complex If, double c, double Un) const;

  // Z(k,k) of a network, with a unit's inside correction when asked.
  std::optional<Complex> zkk(const Solved& s, int k, const std::vector<int>& mod_branches,
                             const std::vector<Complex>& new_z) const;
  // Z(:, k) with the mods, kept for the bus's other fault kinds.
  std::vector<Complex> cached_column(const Solved& s, int k, const std::vector<int>& idx,
                                     const std::vector<Complex>& z) const;
  // The mods of the fault inside unit `u` in network `s`.
  void inside_mods(const Solved& s, int u, std::vector<int>& idx, std::vector<Complex>& z) const;
  // Z(:, k) with the mods.
  std::vector<Complex> zcol(const Solved& s, int k, const std::vector<int>& idx,
                            const std::vector<Complex>& z) const;

  ValoresFalla values(const Case& cs, int k, Falla f) const;
  // The last bus's Z(k,k) and columns of Z per network, shared by its
  // fault kinds and cases.
  mutable int cache_bus_ = -1;
  mutable std::vector<std::pair<const Solved*, std::optional<Complex>>> zkk_cache_;
  mutable std::vector<std::pair<const Solved*, std::vector<Complex>>> col_cache_;
  FallaParcial partial(const Case& cs, int k, Falla f) const;
};

// ------------------------------------------------------------ setup

void Study::Impl::setup() {
  const RedEquipos& r = *red;
  buses = static_cast<int>(r.barras.size());
  nodes = buses + static_cast<int>(r.transformadores3.size());
  f = r.f_Hz;
  fc = equivalent_frequency(f);
  for (const Barra& b : r.barras) {
    const VoltageFactor vf = voltage_factor(b.Un_kV, b.tolerancia_BT_pct);
    c_max.push_back(vf.c_max);
    c_min.push_back(vf.c_min);
  }
  auto add_end = [&](const char* tabla, const std::string& id, int bus, bool source) {
    ends.push_back({tabla, id, bus, source});
  };
  for (const auto& q : r.redes) {
    feeder_end.push_back(static_cast<int>(ends.size()));
    add_end("redes", q.id, q.barra, true);
  }
  for (const auto& g : r.generadores) {
    gen_end.push_back(static_cast<int>(ends.size()));
    add_end("generadores", g.id, g.barra, true);
  }
  for (const auto& t : r.transformadores) {
    t2_end.push_back(static_cast<int>(ends.size()));
    add_end("transformadores", t.id, t.AT, false);
    add_end("transformadores", t.id, t.BT, false);
  }
  for (const auto& t : r.transformadores3) {
    t3_end.push_back(static_cast<int>(ends.size()));
    add_end("transformadores3", t.id, t.AT, false);
    add_end("transformadores3", t.id, t.MT, false);
    add_end("transformadores3", t.id, t.BT, false);
  }
  for (const auto& l : r.lineas) {
    line_end.push_back(static_cast<int>(ends.size()));
    add_end("lineas", l.id, l.desde, false);
    add_end("lineas", l.id, l.hasta, false);
  }
  for (const auto& x : r.reactores) {
    reactor_end.push_back(static_cast<int>(ends.size()));
    add_end("reactores", x.id, x.desde, false);
    add_end("reactores", x.id, x.hasta, false);
  }
  for (const auto& z : r.impedancias) {
    imp_end.push_back(static_cast<int>(ends.size()));
    add_end("impedancias", z.id, z.desde, false);
    add_end("impedancias", z.id, z.hasta, false);
  }
  for (const auto& m : r.motores) {
    motor_end.push_back(static_cast<int>(ends.size()));
    add_end("motores", m.id, m.barra, true);
  }
  has_motors = !r.motores.empty();

  // Correction factors. K_T with c_max of the low-voltage side's network.
  unit_of_transformer.assign(r.transformadores.size(), -1);
  K_S_unit.assign(r.transformadores.size(), std::nullopt);
  for (std::size_t i = 0; i < r.generadores.size(); ++i) {
    if (r.generadores[i].transformador_bloque)
      unit_of_transformer[*r.generadores[i].transformador_bloque] = static_cast<int>(i);
  }
  for (std::size_t i = 0; i < r.transformadores.size(); ++i) {
    const auto& t = r.transformadores[i];
    const double x_T = std::sqrt(t.uk_pct * t.uk_pct - t.ukr_pct * t.ukr_pct) / 100.0;
    K_T.push_back(unit_of_transformer[i] >= 0 ? 1.0 : iec60909::K_T(c_max[t.BT], x_T));
  }
  for (const auto& t : r.transformadores3) {
    std::array<double, 3> k{};
    const double uk[3] = {t.uk_pct.AT_MT, t.uk_pct.MT_BT, t.uk_pct.AT_BT};
    const double ukr[3] = {t.ukr_pct.AT_MT, t.ukr_pct.MT_BT, t.ukr_pct.AT_BT};
    for (int p = 0; p < 3; ++p)
      k[p] = iec60909::K_T(c_max[t.BT], std::sqrt(uk[p] * uk[p] - ukr[p] * ukr[p]) / 100.0);
    K_T3.push_back(k);
  }
  inside_of_bus.assign(buses, -1);
  for (std::size_t i = 0; i < r.generadores.size(); ++i) {
    const auto& g = r.generadores[i];
    const double sin_phi = std::sqrt(std::max(0.0, 1.0 - g.cos_phi * g.cos_phi));
    const double pG = g.pG_pct / 100.0;
    FactoresElemento fe{"generadores", g.id, {}, {}, {}, {}, {}};
    if (!g.transformador_bloque) {
      K_G.push_back(
          iec60909::K_G(r.barras[g.barra].Un_kV, g.UrG_kV, pG, c_max[g.barra], g.xdss_pu, sin_phi));
      fe.K_G = K_G.back();
    } else {
      const int ti = *g.transformador_bloque;
      const auto& t = r.transformadores[ti];
      const double x_T = std::sqrt(t.uk_pct * t.uk_pct - t.ukr_pct * t.ukr_pct) / 100.0;
      const double UnQ = r.barras[t.AT].Un_kV;
      const double cQ = c_max[t.AT];
      double k = 0;
      UnitInside in;
      in.generator = static_cast<int>(i);
      in.transformer = ti;
      in.bus = g.barra;
      if (t.cambiador_bajo_carga) {
        k = iec60909::K_S(UnQ, g.UrG_kV, t.UrBT_kV, t.UrAT_kV, cQ, g.xdss_pu, x_T, sin_phi);
        fe.K_S = k;
        in.k_gen = K_G_inside(c_max[g.barra], 0.0, g.xdss_pu, sin_phi) / k;
        in.k_trafo = K_T_inside(c_max[g.barra], 0.0, x_T, sin_phi) / k;
      } else {
        k = iec60909::K_SO(UnQ, g.UrG_kV, pG, t.UrBT_kV, t.UrAT_kV, t.pT_pct / 100.0, cQ, g.xdss_pu,
                           sin_phi);
        fe.K_SO = k;
        in.k_gen = K_G_inside(c_max[g.barra], pG, g.xdss_pu, sin_phi) / k;
        in.k_trafo = K_T_inside(c_max[g.barra], pG, x_T, sin_phi) / k;
      }
      K_G.push_back(k);
      K_S_unit[ti] = k;
      inside_of_bus[g.barra] = static_cast<int>(inside.size());
      inside.push_back(in);
    }
    factores.push_back(fe);
  }
  for (std::size_t i = 0; i < r.transformadores.size(); ++i) {
    FactoresElemento fe{"transformadores", r.transformadores[i].id, {}, {}, {}, {}, {}};
    if (unit_of_transformer[i] >= 0) {
      (r.transformadores[i].cambiador_bajo_carga ? fe.K_S : fe.K_SO) = *K_S_unit[i];
    } else {
      fe.K_T = K_T[i];
    }
    factores.push_back(fe);
  }
  for (std::size_t i = 0; i < r.transformadores3.size(); ++i) {
    FactoresElemento fe{"transformadores3", r.transformadores3[i].id, {}, {}, {}, {}, K_T3[i]};
    factores.push_back(fe);
  }
  for (const auto& g : r.generadores) {
    if (g.x2_pu && *g.x2_pu != g.xdss_pu) negative_differs = true;
    if (g.RG_ohm) peak_differs = true;
  }

  // Phase shifts of the transformers' vector groups, by a walk from each
  // bus not yet reached: the low-voltage side lags by 30 degrees per clock
  // hour. Only the partial currents of unbalanced faults depend on them.
  theta.assign(buses, 0.0);
  std::vector<std::vector<std::pair<int, double>>> adj(buses);
  auto link = [&](int a, int b, double shift) {
    adj[a].emplace_back(b, shift);
    adj[b].emplace_back(a, -shift);
  };
  const double hour = std::numbers::pi / 6.0;
  for (const auto& t : r.transformadores)
    link(t.AT, t.BT, -hour * t.grupo_conexion.devanados.back().indice_horario);
  for (const auto& t : r.transformadores3) {
    link(t.AT, t.MT, -hour * t.grupo_conexion.devanados[1].indice_horario);
    link(t.AT, t.BT, -hour * t.grupo_conexion.devanados[2].indice_horario);
  }
  for (const auto& l : r.lineas) link(l.desde, l.hasta, 0);
  for (const auto& x : r.reactores) link(x.desde, x.hasta, 0);
  for (const auto& z : r.impedancias) link(z.desde, z.hasta, 0);
  std::vector<char> seen(buses, 0);
  for (int s = 0; s < buses; ++s) {
    if (seen[s]) continue;
    seen[s] = 1;
    std::queue<int> todo;
    todo.push(s);
    while (!todo.empty()) {
      const int a = todo.front();
      todo.pop();
      for (const auto& [b, shift] : adj[a]) {
        if (seen[b]) continue;
        seen[b] = 1;
        theta[b] = theta[a] + shift;
        todo.push(b);
      }
    }
  }

  notas.push_back(
      "kappa_b: en una red alimentada por una sola fuente y sin mallas, el kappa de R/X en la "
      "falla; si no, el del método B con el factor 1,15 en todas las barras (lo conservador en "
      "redes malladas; sin él si R/X es menor que 0,3 en todas las ramas), sin pasar de 1,8 en "
      "baja tensión ni de 2,0 en media y alta; kappa_c por el método C con fc = " +
      std::string(f == 50 ? "20" : "24") +
      " Hz. En las fallas asimétricas kappa es el de la falla trifásica en la misma barra.");
  notas.push_back(
      "ib: lejos de generador ib = I\"k; cerca de generador, con una sola fuente en la red, "
      "ib = mu·I\"k (mu·q para un motor); con varias fuentes, I\"k menos la suma sobre las "
      "máquinas de la cláusula 9.1.3 (mu de cada generador, mu·q de cada motor); en las fallas "
      "asimétricas ib = I\"k.");
  notas.push_back(
      "Ith con m de kappa_c (el del método C) y n = 1: exacto lejos de generador y por exceso "
      "cerca de generador, donde n es menor que 1.");
  notas.push_back(
      "Ik: en las fallas asimétricas Ik = I\"k; en la trifásica, I\"k de la red sin motores "
      "lejos de generador y con varias fuentes; con un solo generador cerca de la falla queda "
      "indefinido (el método lambda necesita xd sat).");
  notas.push_back(
      "Secuencia cero: la impedancia de magnetización de los transformadores se toma infinita; "
      "las corrientes parciales de fallas asimétricas giran con el índice horario de cada "
      "transformador.");
  if (!inside.empty()) {
    notas.push_back(
        "Fallas en la barra de un generador de bloque: K_G,S y K_T,S (o K_G,SO y K_T,SO) en el "
        "generador y en su transformador en lugar de K_S (o K_SO).");
  }
  int open_zero = 0;
  for (const auto& l : r.lineas) open_zero += !l.R0_ohm_km;
  for (const auto& z : r.impedancias) open_zero += !z.R0_ohm;
  if (open_zero > 0) {
    notas.push_back(std::to_string(open_zero) +
                    " líneas o impedancias sin datos de secuencia cero quedan abiertas en esa "
                    "secuencia.");
  }
}

// ------------------------------------------------------------ assembly

std::vector<Branch> Study::Impl::build(Seq seq, Caso c, Variant v) const {
  const RedEquipos& r = *red;
  std::vector<Branch> out;
  const bool peak = v == Variant::kPeak || v == Variant::kFc;
  auto Zb = [&](int bus) { return z_base(r.barras[bus].Un_kV); };
  auto shunt = [&](int bus, Complex z, int end, bool source) {
    Branch b;
    b.from = bus;
    b.z = z;
    b.end_from = end;
    b.source = source;
    out.push_back(b);
  };
  auto series = [&](int a, int b, Complex z, double tap, int ea, int eb) {
    Branch br;
    br.from = a;
    br.to = b;
    br.z = z;
    br.tap = tap;
    br.end_from = ea;
    br.end_to = eb;
    out.push_back(br);
  };

  // Network feeders: Z_Q = c U_nQ^2 / S''kQ with R/X, the case's values.
  for (std::size_t i = 0; i < r.redes.size(); ++i) {
    const auto& q = r.redes[i];
    const bool mx = c == Caso::kMax;
    const double S = mx ? q.Skss_max_MVA : q.Skss_min_MVA;
    const double zq = c_of(q.barra, c) * kSbase / S;
    const Complex z1 = with_ratio(zq, mx ? q.R_X_max : q.R_X_min);
    if (seq != Seq::kZero) {
      shunt(q.barra, z1, feeder_end[i], true);
    } else {
      const auto x0x1 = mx ? q.X0_X1_max : q.X0_X1_min;
      const auto r0x0 = mx ? q.R0_X0_max : q.R0_X0_min;
      if (x0x1) {
        const double X0 = *x0x1 * z1.imag();
        shunt(q.barra, {r0x0.value_or(0) * X0, X0}, feeder_end[i], true);
      }
    }
  }

  // Generators: K_G (or the unit's K_S / K_SO) on R_G + jX''d; R_Gf for
  // the peak current (and for I''k where the file gives no R_G).
  for (std::size_t i = 0; i < r.generadores.size(); ++i) {
    const auto& g = r.generadores[i];
    const double zr = g.UrG_kV * g.UrG_kV / g.SrG_MVA;
    const double Xd = g.xdss_pu * zr;
    const double Rf = RGf_over_Xd(g.UrG_kV, g.SrG_MVA) * Xd;
    const double R = (peak || !g.RG_ohm) ? Rf : *g.RG_ohm;
    const double k = K_G[i];
    const double zb = Zb(g.barra);
    if (seq == Seq::kPos) {
      shunt(g.barra, k * Complex{R, Xd} / zb, gen_end[i], true);
    } else if (seq == Seq::kNeg) {
      shunt(g.barra, k * Complex{R, g.x2_pu.value_or(g.xdss_pu) * zr} / zb, gen_end[i], true);
    } else if (g.x0_pu && g.neutro.tipo != Neutro::Tipo::kAislado) {
      // Z(0) = K (R_G + jX(0)) + 3 Z_N, the neutral impedance uncorrected.
      const Complex z0 = k * Complex{R, *g.x0_pu * zr} + 3.0 * g.neutro.z_ohm();
      shunt(g.barra, z0 / zb, gen_end[i], true);
    }
  }

  // Two-winding transformers: impedance on the low-voltage side, the rated
  // ratio as the tap at the high-voltage end.
  for (std::size_t i = 0; i < r.transformadores.size(); ++i) {
    const auto& t = r.transformadores[i];
    const double k = unit_of_transformer[i] >= 0 ? *K_S_unit[i] : K_T[i];
    const double UnA = r.barras[t.AT].Un_kV, UnB = r.barras[t.BT].Un_kV;
    const double tap = (t.UrAT_kV / UnA) / (t.UrBT_kV / UnB);
    auto z_of = [&](double uk, double ukr, double Ur, double Un) {
      const double base = Ur * Ur / t.SrT_MVA;
      const double Z = uk / 100.0 * base, R = ukr / 100.0 * base;
      return k * Complex{R, std::sqrt(Z * Z - R * R)} / z_base(Un);
    };
    const int ea = t2_end[i], eb = t2_end[i] + 1;
    if (seq != Seq::kZero) {
      series(t.AT, t.BT, z_of(t.uk_pct, t.ukr_pct, t.UrBT_kV, UnB), tap, ea, eb);
      continue;
    }
    const auto& w = t.grupo_conexion.devanados;
    const bool eA = earthed(w[0], t.neutro_AT), eB = earthed(w[1], t.neutro_BT);
    const Complex znA = 3.0 * t.neutro_AT.z_ohm() / z_base(UnA);
    const Complex znB = 3.0 * t.neutro_BT.z_ohm() / z_base(UnB);
    const bool starA = w[0].conexion == Devanado::Conexion::kEstrella;
    const bool starB = w[1].conexion == Devanado::Conexion::kEstrella;
    const bool deltaA = w[0].conexion == Devanado::Conexion::kTriangulo;
    const bool deltaB = w[1].conexion == Devanado::Conexion::kTriangulo;
    if (eA && eB && starA && starB) {
      // YNyn: through, both neutral impedances in the path.
      series(t.AT, t.BT, z_of(t.uk0_pct, t.ukr0_pct, t.UrBT_kV, UnB) + znB + znA / (tap * tap), tap,
             ea, eb);
    } else {
      // An earthed star against a delta, or an earthed zigzag: a path to
      // earth on that side only. Anything else blocks.
      if (eA && (deltaB || w[0].conexion == Devanado::Conexion::kZigzag))
        shunt(t.AT, z_of(t.uk0_pct, t.ukr0_pct, t.UrAT_kV, UnA) + znA, ea, false);
      if (eB && (deltaA || w[1].conexion == Devanado::Conexion::kZigzag))
        shunt(t.BT, z_of(t.uk0_pct, t.ukr0_pct, t.UrBT_kV, UnB) + znB, eb, false);
    }
  }

  // Three-winding transformers: pair impedances referred to the AT side
  // (each on the smaller rating of its pair), K_T per pair, then the star
  // equivalent; the star point is a node of its own on a base of U_rAT.
  for (std::size_t i = 0; i < r.transformadores3.size(); ++i) {
    const auto& t = r.transformadores3[i];
    const int star = buses + static_cast<int>(i);
    const double UrA = t.Ur_kV.AT;
    const double S[3] = {std::min(t.Sr_MVA.AT, t.Sr_MVA.MT), std::min(t.Sr_MVA.MT, t.Sr_MVA.BT),
                         std::min(t.Sr_MVA.AT, t.Sr_MVA.BT)};
    const bool zero = seq == Seq::kZero;
    const network::PorPar& uk = zero ? t.uk0_pct : t.uk_pct;
    const network::PorPar& ukr = zero ? t.ukr0_pct : t.ukr_pct;
    const double u[3] = {uk.AT_MT, uk.MT_BT, uk.AT_BT};
    const double ur[3] = {ukr.AT_MT, ukr.MT_BT, ukr.AT_BT};
    Complex zp[3];
    for (int p = 0; p < 3; ++p) {
      const double base = UrA * UrA / S[p];
      const double Z = u[p] / 100.0 * base, R = ur[p] / 100.0 * base;
      zp[p] = K_T3[i][p] * Complex{R, std::sqrt(Z * Z - R * R)} / z_base(UrA);
    }
    // Z_A = (Z_AB + Z_AC - Z_BC) / 2 and so on (AB = AT_MT, BC = MT_BT, AC = AT_BT).
    Complex leg[3] = {(zp[0] + zp[2] - zp[1]) / 2.0, (zp[0] + zp[1] - zp[2]) / 2.0,
                      (zp[1] + zp[2] - zp[0]) / 2.0};
    // Decided: a leg of exactly zero impedance gets a negligible reactance,
    // since the factor refuses an element of impedance zero.
    for (Complex& z : leg)
      if (z == Complex{}) z = {0, 1e-9};
    const int bus[3] = {t.AT, t.MT, t.BT};
    const double Ur[3] = {t.Ur_kV.AT, t.Ur_kV.MT, t.Ur_kV.BT};
    const Neutro* nt[3] = {&t.neutro_AT, &t.neutro_MT, &t.neutro_BT};
    for (int w = 0; w < 3; ++w) {
      const double tap = Ur[w] / r.barras[bus[w]].Un_kV;
      const int e = t3_end[i] + w;
      if (!zero) {
        series(bus[w], star, leg[w], tap, e, -1);
        continue;
      }
      const Devanado& d = t.grupo_conexion.devanados[w];
      const Complex zn = 3.0 * nt[w]->z_ohm() / z_base(r.barras[bus[w]].Un_kV);
      if (d.conexion == Devanado::Conexion::kTriangulo) {
        shunt(star, leg[w], -1, false);
      } else if (earthed(d, *nt[w])) {
        if (d.conexion == Devanado::Conexion::kZigzag) {
          shunt(bus[w], leg[w] * tap * tap + zn, e, false);
        } else {
          series(bus[w], star, leg[w] + zn / (tap * tap), tap, e, -1);
        }
      }
    }
  }

  // Lines and cables: R at 20 C in the maximum case, at theta_e in the
  // minimum (zero sequence too).
  for (std::size_t i = 0; i < r.lineas.size(); ++i) {
    const auto& l = r.lineas[i];
    const double kr = c == Caso::kMin ? resistance_factor(l.theta_e_C) : 1.0;
    const double len = l.l_km / l.paralelas / z_base(r.barras[l.desde].Un_kV);
    if (seq != Seq::kZero) {
      series(l.desde, l.hasta, Complex{kr * l.R1_ohm_km, l.X1_ohm_km} * len, 1.0, line_end[i],
             line_end[i] + 1);
    } else if (l.R0_ohm_km) {
      series(l.desde, l.hasta, Complex{kr * *l.R0_ohm_km, *l.X0_ohm_km} * len, 1.0, line_end[i],
             line_end[i] + 1);
    }
  }

  // Reactors: Z_R = u_kR / 100 * U_rR / (sqrt(3) I_rR); decided: the same
  // impedance in the zero sequence (three single-phase coils).
  for (std::size_t i = 0; i < r.reactores.size(); ++i) {
    const auto& x = r.reactores[i];
    const double Z = x.ukR_pct / 100.0 * x.UrR_kV / (kSqrt3 * x.IrR_kA);
    series(x.desde, x.hasta, with_ratio(Z, x.R_X) / z_base(r.barras[x.desde].Un_kV), 1.0,
           reactor_end[i], reactor_end[i] + 1);
  }

  for (std::size_t i = 0; i < r.impedancias.size(); ++i) {
    const auto& z = r.impedancias[i];
    const double zb = z_base(r.barras[z.desde].Un_kV);
    if (seq != Seq::kZero) {
      series(z.desde, z.hasta, Complex{z.R_ohm, z.X_ohm} / zb, 1.0, imp_end[i], imp_end[i] + 1);
    } else if (z.R0_ohm) {
      series(z.desde, z.hasta, Complex{*z.R0_ohm, *z.X0_ohm} / zb, 1.0, imp_end[i], imp_end[i] + 1);
    }
  }

  // Asynchronous motors, maximum case only, no zero-sequence path:
  // Z_M = U_rM^2 / (I_LR/I_rM S_rM), S_rM = P_rM / (eta cos phi), a group
  // of equal motors in parallel.
  if (c == Caso::kMax && seq != Seq::kZero && v != Variant::kNoMotors) {
    for (std::size_t i = 0; i < r.motores.size(); ++i) {
      const auto& m = r.motores[i];
      const double SrM = m.PrM_MW / (m.eta_pct / 100.0 * m.cos_phi);
      const double ZM = m.UrM_kV * m.UrM_kV / (m.ILR_IrM * SrM) / m.cantidad;
      const double rx = m.R_X.value_or(motor_R_X(m.UrM_kV, m.PrM_MW / m.pares_polos));
      shunt(m.barra, with_ratio(ZM, rx) / Zb(m.barra), motor_end[i], true);
    }
  }

  if (v == Variant::kFc) {
    // Method C: every reactance at f_c, resistances unchanged.
    for (Branch& b : out) b.z = {b.z.real(), b.z.imag() * fc / f};
  }
  return out;
}

// The factor names the nodes it could not solve by their numbers (node + 1:
// the buses in the file's order, then the star points of the three-winding
// transformers); the user knows them by their ids.
Error Study::Impl::unsolvable(const network::StudyError& err) const {
  std::vector<std::string> names;
  for (int number : err.buses) {
    const int node = number - 1;
    std::string name;
    if (node >= 0 && node < buses) {
      name = "la barra \"" + data::shown_token(red->barras[node].id, 40) + "\"";
    } else if (node >= buses && node < nodes) {
      name = "el punto estrella del transformador \"" +
             data::shown_token(red->transformadores3[node - buses].id, 40) + "\"";
    }
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  if (names.empty()) return Error{"No se puede resolver la red: " + err.message};
  std::string where = names[0];
  for (std::size_t k = 1; k < names.size(); ++k) where += " y " + names[k];
  return Error{"No se puede resolver la red cerca de " + where +
               ": la matriz de admitancias es singular (una impedancia nula, o elementos que se "
               "anulan entre sí); revise las impedancias de los elementos de ahí."};
}

std::optional<Error> Study::Impl::solve_network(Solved& s, std::vector<Branch> branches) const {
  s.branches = std::move(branches);
  // The nodes of components with a branch to the reference.
  std::vector<int> parent(nodes);
  for (int i = 0; i < nodes; ++i) parent[i] = i;
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  std::vector<char> grounded(nodes, 0);
  for (const Branch& b : s.branches) {
    if (b.to < 0) {
      grounded[b.from] = 1;
    } else {
      parent[find(b.from)] = find(b.to);
    }
  }
  std::vector<char> root(nodes, 0);
  for (int i = 0; i < nodes; ++i)
    if (grounded[i]) root[find(i)] = 1;
  s.index.assign(nodes, -1);
  for (int i = 0; i < nodes; ++i) {
    if (root[find(i)]) {
      const auto idx = s.net.add_bus(i + 1);
      s.index[i] = *idx;
    }
  }
  for (const Branch& b : s.branches) {
    if (s.index[b.from] < 0) continue;
    network::Element e;
    e.from = s.index[b.from];
    e.to = b.to < 0 ? network::kReference : s.index[b.to];
    e.z1 = b.z;
    e.tap_ratio = b.tap;
    s.net.elements.push_back(e);
  }
  if (s.net.bus_count() == 0) return std::nullopt;
  auto built = network::Factor::build(s.net, network::Sequence::kPositive);
  if (auto* err = std::get_if<network::StudyError>(&built)) {
    return unsolvable(*err);
  }
  s.factor = std::move(std::get<std::unique_ptr<network::Factor>>(built));
  return std::nullopt;
}

std::optional<Error> Study::Impl::prepare_case(Case& cs, bool all_diagonal) {
  const Caso c = cs.caso;
  auto make = [&](Solved& s, Seq seq, Variant v) -> std::optional<Error> {
    if (auto e = solve_network(s, build(seq, c, v))) return e;
    if (all_diagonal && s.factor) {
      auto d = s.factor->inverse_diagonal();
      if (auto* err = std::get_if<network::StudyError>(&d)) return unsolvable(*err);
      s.diagonal = std::move(std::get<std::vector<Complex>>(d));
    }
    return std::nullopt;
  };
  bool need_zero = false;
  for (Falla fk : query.fallas) need_zero = need_zero || fk == Falla::k1f || fk == Falla::k2fT;
  bool need_neg = false;
  for (Falla fk : query.fallas) need_neg = need_neg || fk != Falla::k3f;
  if (auto e = make(cs.pos, Seq::kPos, Variant::kNormal)) return e;
  if (need_neg && negative_differs) {
    cs.has_neg = true;
    if (auto e = make(cs.neg, Seq::kNeg, Variant::kNormal)) return e;
  }
  if (need_zero) {
    if (auto e = make(cs.zero, Seq::kZero, Variant::kNormal)) return e;
  }
  if (peak_differs) {
    cs.has_peak = true;
    if (auto e = make(cs.peak, Seq::kPos, Variant::kPeak)) return e;
  }
  if (auto e = make(cs.fc, Seq::kPos, Variant::kFc)) return e;
  cs.low_rx = true;
  for (const Branch& b : (cs.has_peak ? cs.peak : cs.pos).branches)
    if (!(b.z.real() < kMethodBBranchRatio * b.z.imag())) cs.low_rx = false;
  if (c == Caso::kMax && has_motors) {
    cs.has_nomotors = true;
    if (auto e = make(cs.nomotors, Seq::kPos, Variant::kNoMotors)) return e;
  }

  for (const Branch& b : cs.pos.branches)
    if (b.source && cs.pos.reached(b.from)) ++cs.sources;
  // Single-fed (8.1.1): one source and no loop among the buses, so every
  // fault is fed through one chain of impedances, whose R/X gives kappa
  // without method B's safety factor. Loops: more series branches than
  // the reached nodes less their components.
  if (cs.sources == 1) {
    std::vector<int> parent(nodes);
    for (int i = 0; i < nodes; ++i) parent[i] = i;
    auto find = [&](int x) {
      while (parent[x] != x) x = parent[x] = parent[parent[x]];
      return x;
    };
    bool loop = false;
    for (const Branch& b : cs.pos.branches) {
      if (b.to < 0 || !cs.pos.reached(b.from)) continue;
      const int x = find(b.from), y = find(b.to);
      if (x == y) {
        loop = true;
        break;
      }
      parent[x] = y;
    }
    cs.single_fed = !loop;
  }

  // The machines and their columns of Z, for the breaking current.
  const RedEquipos& r = *red;
  for (std::size_t b = 0; b < cs.pos.branches.size(); ++b) {
    const Branch& br = cs.pos.branches[b];
    if (!br.source || br.end_from < 0) continue;
    const End& end = ends[br.end_from];
    Machine m;
    m.bus = br.from;
    m.branch = static_cast<int>(b);
    if (end.tabla == "generadores") {
      const int gi = br.end_from - gen_end.front();
      const auto& g = r.generadores[gi];
      m.generator = gi;
      m.Ir_kA = g.SrG_MVA / (kSqrt3 * g.UrG_kV);
    } else if (end.tabla == "motores") {
      const int mi = br.end_from - motor_end.front();
      const auto& mo = r.motores[mi];
      m.motor = true;
      const double SrM = mo.PrM_MW / (mo.eta_pct / 100.0 * mo.cos_phi);
      m.Ir_kA = mo.cantidad * SrM / (kSqrt3 * mo.UrM_kV);
      m.m_MW = mo.PrM_MW / mo.pares_polos;
    } else {
      continue;
    }
    if (!cs.pos.reached(m.bus)) continue;
    cs.machines.push_back(m);
  }
  if (all_diagonal && !cs.pos.diagonal.empty()) prepare_partials(cs);
  return std::nullopt;
}

// Decided: the breaking current at a bus takes the partial current of
// every machine, from Z(i,k) at the machine's bus i. In a study of every
// bus these come from one column of Z per machine (Y is symmetric: the
// transformers' ratios are real, their phase shifts are applied to the
// results, not to Y; so Z(i,k) = Z(k,i)), a solve each, reduced at once to
// the few figures per bus that ib needs and then dropped: memory stays the
// factors' plus a few values per bus whatever the number of machines, with
// no limit on them, and the sums are those a bus's own column gives, in
// the same order. A solve per bus would cost a solve per bus instead of one
// per machine; faults inside a power station unit (their own impedances)
// still take the bus's own column.
void Study::Impl::prepare_partials(Case& cs) const {
  const Solved& s = cs.pos;
  cs.partials.assign(buses, {});
  std::vector<Complex> If(buses);
  auto counted = [&](int k) { return inside_of_bus[k] < 0 && s.reached(k); };
  for (int k = 0; k < buses; ++k) {
    if (!counted(k)) continue;
    If[k] = c_of(k, cs.caso) / s.diagonal[s.index[k]];
    cs.partials[k].ib_pu = std::abs(If[k]);
  }
  std::vector<Complex> col(s.net.bus_count());
  for (std::size_t j = 0; j < cs.machines.size(); ++j) {
    const Machine& m = cs.machines[j];
    std::fill(col.begin(), col.end(), Complex(0));
    col[s.index[m.bus]] = 1.0;
    s.factor->solve(col);
    const Complex zi = s.branches[m.branch].z;
    for (int k = 0; k < buses; ++k) {
      if (!counted(k)) continue;
      add_partial(cs.partials[k], m, j == 0, col[s.index[k]], zi, If[k], c_of(k, cs.caso),
                  red->barras[k].Un_kV);
    }
  }
}

void Study::Impl::add_partial(Case::Partials& p, const Machine& m, bool first, Complex zik,
                              Complex zi, Complex If, double c, double Un) const {
  const double Un_m = red->barras[m.bus].Un_kV;
  const double i_pu = std::abs(zik * If / zi);
  const double i_kA = i_pu * base_kA(Un_m);
  const double ratio = i_kA / m.Ir_kA;
  if (m.motor) {
    p.motor_sum += i_kA * base_kA(Un) / base_kA(Un_m);
  } else if (ratio > kNearToGeneratorRatio) {
    p.near = true;
  }
  if (first) p.ratio = ratio;
  // ib = I''k - sum (dU''_i / (c Un / sqrt 3)) (1 - mu_i [q_i]) I''k_i.
  const double mu_v = mu(ratio, query.tmin_s);
  const double factor = m.motor ? mu_v * q(m.m_MW, query.tmin_s) : mu_v;
  p.ib_pu -= (zi.imag() * i_pu / c) * (1.0 - factor) * i_pu;
}

// ------------------------------------------------------------ per bus

void Study::Impl::inside_mods(const Solved& s, int u, std::vector<int>& idx,
                              std::vector<Complex>& z) const {
  idx.clear();
  z.clear();
  const UnitInside& in = inside[u];
  const int ge = gen_end[in.generator];
  const int te = t2_end[in.transformer];
  for (std::size_t b = 0; b < s.branches.size(); ++b) {
    const Branch& br = s.branches[b];
    double k = 0;
    if (br.end_from == ge) {
      k = in.k_gen;
    } else if (br.end_from == te || br.end_from == te + 1 || br.end_to == te + 1) {
      k = in.k_trafo;
    } else {
      continue;
    }
    if (s.index[br.from] < 0 || k == 1.0) continue;
    idx.push_back(static_cast<int>(b));
    z.push_back(br.z * k);
  }
}

// Z' = Z - W S^-1 W', W = Z U, S = D^-1 + U' Z U, D the admittance changes.
std::vector<Complex> Study::Impl::zcol(const Solved& s, int k, const std::vector<int>& idx,
                                       const std::vector<Complex>& z) const {
  std::vector<Complex> col = s.column(k);
  const int r = static_cast<int>(idx.size());
  if (r == 0) return col;
  std::vector<std::vector<Complex>> W;
  for (int j = 0; j < r; ++j) W.push_back(s.times_incidence(s.branches[idx[j]]));
  std::vector<Complex> S(r * r), rhs(r);
  for (int i = 0; i < r; ++i) {
    const Branch& b = s.branches[idx[i]];
    const std::vector<Complex> uw = incidence_dot(b, W, r);
    for (int j = 0; j < r; ++j) S[i * r + j] = uw[j];
    const Complex dy = 1.0 / z[i] - 1.0 / b.z;
    S[i * r + i] += 1.0 / dy;
    rhs[i] = W[i][k];
  }
  const std::vector<Complex> x = dense_solve(S, rhs, r);
  for (std::size_t n = 0; n < col.size(); ++n) {
    Complex d = 0;
    for (int j = 0; j < r; ++j) d += W[j][n] * x[j];
    col[n] -= d;
  }
  return col;
}

std::vector<Complex> Study::Impl::cached_column(const Solved& s, int k, const std::vector<int>& idx,
                                                const std::vector<Complex>& z) const {
  if (cache_bus_ != k) {
    cache_bus_ = k;
    zkk_cache_.clear();
    col_cache_.clear();
  }
  for (const auto& [net, col] : col_cache_)
    if (net == &s) return col;
  col_cache_.emplace_back(&s, zcol(s, k, idx, z));
  return col_cache_.back().second;
}

std::optional<Complex> Study::Impl::zkk(const Solved& s, int k, const std::vector<int>& idx,
                                        const std::vector<Complex>& z) const {
  if (!s.factor || !s.reached(k)) return std::nullopt;
  if (idx.empty() && !s.diagonal.empty()) return s.diagonal[s.index[k]];
  return zcol(s, k, idx, z)[k];
}

namespace {

Valor undefined(std::string why) { return Valor{std::nullopt, std::move(why)}; }
Valor value(double v) { return Valor{v, {}}; }

const char* const kNoSource = "la barra no tiene camino a ninguna fuente en este caso";
const char* const kNoZero =
    "la barra no tiene camino de secuencia cero a tierra: no hay corriente de falla a tierra";
const char* const kNotInductive = "la reactancia en la falla no es positiva";

}  // namespace

ValoresFalla Study::Impl::values(const Case& cs, int k, Falla fk) const {
  ValoresFalla out;
  auto all_undefined = [&](const std::string& why) {
    for (Valor* v : {&out.Ikss_kA, &out.Skss_MVA, &out.R_X, &out.kappa_b, &out.ip_b_kA,
                     &out.kappa_c, &out.ip_c_kA, &out.ib_kA, &out.Ith_kA, &out.Ik_kA})
      *v = undefined(why);
    out.IkE2E_kA = fk == Falla::k2fT ? undefined(why) : undefined("solo en la falla 2fT");
    return out;
  };
  const double Un = red->barras[k].Un_kV;
  const double Ib = base_kA(Un);
  const double c = c_of(k, cs.caso);
  std::vector<int> idx;
  std::vector<Complex> zmod;
  const int u = inside_of_bus[k];
  // Z(k,k) of each network once per bus: the fault kinds share them (a
  // solve each where the diagonal is not at hand).
  if (cache_bus_ != k) {
    cache_bus_ = k;
    zkk_cache_.clear();
    col_cache_.clear();
  }
  auto z_of = [&](const Solved& s) -> std::optional<Complex> {
    for (const auto& [net, z] : zkk_cache_)
      if (net == &s) return z;
    if (u >= 0) {
      inside_mods(s, u, idx, zmod);
    } else {
      idx.clear();
      zmod.clear();
    }
    const auto z = zkk(s, k, idx, zmod);
    zkk_cache_.emplace_back(&s, z);
    return z;
  };
  const auto z1 = z_of(cs.pos);
  if (!z1) return all_undefined(kNoSource);
  const Complex z2 = cs.has_neg ? z_of(cs.neg).value_or(*z1) : *z1;
  std::optional<Complex> z0;
  if (fk == Falla::k1f || fk == Falla::k2fT) {
    z0 = z_of(cs.zero);
    if (!z0) return all_undefined(kNoZero);
  }

  // The fault's sequence currents (per unit) and line current.
  double Ik = 0;  // kA
  switch (fk) {
    case Falla::k3f: Ik = c / std::abs(*z1) * Ib; break;
    case Falla::k2f: Ik = kSqrt3 * c / std::abs(*z1 + z2) * Ib; break;
    case Falla::k1f: Ik = 3.0 * c / std::abs(*z1 + z2 + *z0) * Ib; break;
    case Falla::k2fT: {
      const Complex den = *z1 * z2 + *z1 * *z0 + z2 * *z0;
      const double l2 = std::abs(*z0 - kA * z2), l3 = std::abs(*z0 - kA * kA * z2);
      Ik = kSqrt3 * c * std::max(l2, l3) / std::abs(den) * Ib;
      out.IkE2E_kA = value(3.0 * c * std::abs(z2) / std::abs(den) * Ib);
      break;
    }
  }
  if (fk != Falla::k2fT) out.IkE2E_kA = undefined("solo en la falla 2fT");
  if (!std::isfinite(Ik)) return all_undefined("la impedancia en la falla es cero");
  out.Ikss_kA = value(Ik);
  out.Skss_MVA = value(kSqrt3 * Un * Ik);

  // Peak current: kappa from the positive-sequence impedance at the fault
  // (with R_Gf), method B and method C.
  const Complex zp = cs.has_peak ? z_of(cs.peak).value_or(*z1) : *z1;
  std::optional<double> kb, kc;
  if (zp.imag() > 0) {
    const double rx = zp.real() / zp.imag();
    out.R_X = value(rx);
    kb = cs.single_fed ? kappa(rx) : kappa_b(rx, Un, cs.low_rx);
    out.kappa_b = value(*kb);
    out.ip_b_kA = value(*kb * std::sqrt(2.0) * Ik);
  } else {
    out.R_X = undefined(kNotInductive);
    out.kappa_b = out.ip_b_kA = undefined(kNotInductive);
  }
  const auto zc = z_of(cs.fc);
  if (zc && zc->imag() > 0) {
    kc = kappa(zc->real() / zc->imag() * fc / f);
    out.kappa_c = value(*kc);
    out.ip_c_kA = value(*kc * std::sqrt(2.0) * Ik);
  } else {
    out.kappa_c = out.ip_c_kA = undefined(kNotInductive);
  }

  // Thermal equivalent current, n = 1. Decided: m from method C's kappa
  // (method B's, capped at 2.0 by a safety margin, would mean a DC
  // component that never decays); method B's only where C has none.
  if (kb || kc) {
    const double m = m_factor(kc ? *kc : *kb, f, query.tk_s);
    out.Ith_kA = value(Ik * std::sqrt(m + kN_FarFromGenerator));
  } else {
    out.Ith_kA = undefined(kNotInductive);
  }

  if (fk != Falla::k3f) {
    out.ib_kA = value(Ik);
    out.Ik_kA = value(Ik);
    return out;
  }

  // Three-phase: the machines' partial currents I''kGi = c Z(i,k) / (Z(k,k) z_i).
  Case::Partials p;
  if (u < 0 && !cs.partials.empty()) {
    p = cs.partials[k];
  } else {
    const Complex If = c / *z1;
    p.ib_pu = std::abs(If);
    // A fault inside a power station unit: the unit's own impedances.
    if (u >= 0) {
      inside_mods(cs.pos, u, idx, zmod);
    } else {
      idx.clear();
      zmod.clear();
    }
    const std::vector<Complex> own_col = cached_column(cs.pos, k, idx, zmod);
    for (std::size_t j = 0; j < cs.machines.size(); ++j) {
      const Machine& m = cs.machines[j];
      Complex zi = cs.pos.branches[m.branch].z;
      for (std::size_t q = 0; q < idx.size(); ++q)
        if (idx[q] == m.branch) zi = zmod[q];
      add_partial(p, m, j == 0, own_col[m.bus], zi, If, c, Un);
    }
  }
  const int sources = cs.sources;
  double Ik_nm = Ik;
  if (cs.has_nomotors) {
    const auto znm = z_of(cs.nomotors);
    Ik_nm = znm ? c / std::abs(*znm) * Ib : 0.0;
  }
  const bool near = p.near || p.motor_sum > 0.05 * Ik_nm;

  if (!near) {
    out.ib_kA = value(Ik);
  } else if (sources == 1 && cs.machines.size() == 1) {
    const Machine& m = cs.machines.front();
    const double mu_v = mu(p.ratio, query.tmin_s);
    out.ib_kA = value(Ik * mu_v * (m.motor ? q(m.m_MW, query.tmin_s) : 1.0));
  } else {
    out.ib_kA = value(std::clamp(p.ib_pu * Ib, 0.0, Ik));
  }

  bool single_generator = false;
  if (near) {
    int gens = 0;
    for (const Machine& m : cs.machines) gens += !m.motor;
    single_generator = gens == 1 && sources - static_cast<int>(cs.machines.size()) == 0;
  }
  if (near && single_generator) {
    out.Ik_kA = undefined(
        "falla cerca de un generador que la alimenta solo: el método lambda necesita la "
        "reactancia sincrónica saturada xd sat, que la red no da");
  } else if (Ik_nm > 0) {
    out.Ik_kA = value(Ik_nm);
  } else {
    out.Ik_kA = undefined("sin motores la barra no tiene camino a ninguna fuente");
  }
  return out;
}

FallaParcial Study::Impl::partial(const Case& cs, int k, Falla fk) const {
  FallaParcial out;
  out.barra = k;
  out.caso = cs.caso;
  out.falla = fk;
  const double c = c_of(k, cs.caso);
  std::vector<int> idx;
  std::vector<Complex> zmod;
  const int u = inside_of_bus[k];
  struct Seqd {
    const Solved* s;
    std::vector<Complex> col;
    std::vector<Complex> zb;  // branch impedances in force
  };
  auto column = [&](const Solved& s) -> std::optional<Seqd> {
    if (!s.factor || !s.reached(k)) return std::nullopt;
    Seqd d;
    d.s = &s;
    if (u >= 0) {
      inside_mods(s, u, idx, zmod);
    } else {
      idx.clear();
      zmod.clear();
    }
    d.col = cached_column(s, k, idx, zmod);
    for (const Branch& b : s.branches) d.zb.push_back(b.z);
    for (std::size_t q = 0; q < idx.size(); ++q) d.zb[idx[q]] = zmod[q];
    return d;
  };
  const auto p = column(cs.pos);
  if (!p) {
    out.razon = kNoSource;
    return out;
  }
  std::optional<Seqd> n = cs.has_neg ? column(cs.neg) : std::nullopt;
  std::optional<Seqd> zr;
  if (fk == Falla::k1f || fk == Falla::k2fT) {
    zr = column(cs.zero);
    if (!zr) {
      out.razon = kNoZero;
      return out;
    }
  }
  const Complex z1 = p->col[k];
  const Complex z2 = n ? n->col[k] : z1;
  Complex I1 = 0, I2 = 0, I0 = 0;
  switch (fk) {
    case Falla::k3f: I1 = c / z1; break;
    case Falla::k2f:
      I1 = c / (z1 + z2);
      I2 = -I1;
      break;
    case Falla::k1f: I1 = I2 = I0 = c / (z1 + z2 + zr->col[k]); break;
    case Falla::k2fT: {
      const Complex z0 = zr->col[k];
      I1 = c / (z1 + z2 * z0 / (z2 + z0));
      I2 = -I1 * z0 / (z2 + z0);
      I0 = -I1 * z2 / (z2 + z0);
      break;
    }
  }
  // Sequence currents into each element end: from dV = -Z(:,k) I.
  std::vector<std::array<Complex, 3>> at(ends.size());  // [0, 1, 2] sequences
  std::vector<char> touched(ends.size(), 0);
  auto add = [&](const Seqd& d, Complex I, int seq) {
    auto dv = [&](int node) { return node < 0 ? Complex{} : -d.col[node] * I; };
    for (std::size_t b = 0; b < d.s->branches.size(); ++b) {
      const Branch& br = d.s->branches[b];
      if (!d.s->reached(br.from)) continue;
      const Complex y = 1.0 / d.zb[b];
      const Complex vf = dv(br.from), vt = dv(br.to);
      // I_from = y/t^2 V_from - y/t V_to; I_to (into the element) = -y/t V_from + y V_to.
      const Complex i_from = br.to < 0 ? y * vf : y / (br.tap * br.tap) * vf - y / br.tap * vt;
      const Complex i_to = -y / br.tap * vf + y * vt;
      if (br.end_from >= 0) {
        at[br.end_from][seq] += i_from;
        touched[br.end_from] = 1;
      }
      if (br.end_to >= 0 && br.to >= 0) {
        at[br.end_to][seq] += i_to;
        touched[br.end_to] = 1;
      }
    }
  };
  add(*p, I1, 1);
  add(n ? *n : *p, I2, 2);
  if (zr) add(*zr, I0, 0);
  for (std::size_t e = 0; e < ends.size(); ++e) {
    if (!touched[e]) continue;
    const End& end = ends[e];
    const double dt = theta[end.bus] - theta[k];
    const Complex s0 = at[e][0], s1 = at[e][1] * std::polar(1.0, dt),
                  s2 = at[e][2] * std::polar(1.0, -dt);
    const double ib = base_kA(red->barras[end.bus].Un_kV);
    CorrienteParcial cp;
    cp.tabla = end.tabla;
    cp.id = end.id;
    cp.barra = red->barras[end.bus].id;
    cp.I_kA = {std::abs(s0 + s1 + s2) * ib, std::abs(s0 + kA * kA * s1 + kA * s2) * ib,
               std::abs(s0 + kA * s1 + kA * kA * s2) * ib};
    out.corrientes.push_back(std::move(cp));
  }
  return out;
}

// ------------------------------------------------------------ API

Study::Study() : impl_(std::make_unique<Impl>()) {}
Study::~Study() = default;

std::variant<std::unique_ptr<Study>, Error> Study::prepare(const RedEquipos& red,
                                                           const Query& query) {
  std::unique_ptr<Study> s(new Study);
  Impl& im = *s->impl_;
  im.red = &red;
  im.query = query;
  if (red.barras.empty()) return Error{"La red no tiene barras."};
  for (int b : query.barras) {
    if (b < 0 || b >= static_cast<int>(red.barras.size()))
      return Error{"Barra pedida fuera de la red."};
  }
  if (!(query.tk_s > 0) || !std::isfinite(query.tk_s))
    return Error{"La duración de la falla (tk) debe ser mayor que 0 s."};
  if (!(query.tmin_s > 0) || !std::isfinite(query.tmin_s))
    return Error{"El retardo mínimo (tmin) debe ser mayor que 0 s."};
  im.setup();
  // A few buses by solves; every bus (or many) by the diagonal of Z.
  const bool all_diagonal = query.barras.empty() || query.barras.size() > 32;
  for (Caso c : query.casos) {
    im.cases.emplace_back();
    im.cases.back().caso = c;
    if (auto e = im.prepare_case(im.cases.back(), all_diagonal)) return *e;
  }
  return s;
}

ResultadoBarra Study::bus(int k) const {
  const Impl& im = *impl_;
  ResultadoBarra out;
  out.barra = k;
  out.id = im.red->barras[k].id;
  out.Un_kV = im.red->barras[k].Un_kV;
  for (const auto& cs : im.cases) {
    for (Falla f : im.query.fallas) {
      out.valores[static_cast<int>(cs.caso)][static_cast<int>(f)] = im.values(cs, k, f);
    }
  }
  return out;
}

std::vector<FallaParcial> Study::partial(int k) const {
  std::vector<FallaParcial> out;
  for (const auto& cs : impl_->cases)
    for (Falla f : impl_->query.fallas) out.push_back(impl_->partial(cs, k, f));
  return out;
}

std::optional<Study::Impedancias> Study::impedances(int k, Caso caso) const {
  const Impl& im = *impl_;
  for (const auto& cs : im.cases) {
    if (cs.caso != caso) continue;
    std::vector<int> idx;
    std::vector<Complex> zmod;
    const int u = im.inside_of_bus[k];
    auto at_bus = [&](const Solved& s) {
      if (u >= 0) im.inside_mods(s, u, idx, zmod);
      return im.zkk(s, k, idx, zmod);
    };
    const auto z1 = at_bus(cs.pos);
    if (!z1) return std::nullopt;
    const double ohm = z_base(im.red->barras[k].Un_kV);
    Impedancias out;
    out.Z1 = *z1 * ohm;
    out.Z2 = (cs.has_neg ? at_bus(cs.neg).value_or(*z1) : *z1) * ohm;
    if (cs.zero.factor) {
      if (const auto z0 = at_bus(cs.zero)) out.Z0 = *z0 * ohm;
    }
    return out;
  }
  return std::nullopt;
}

const std::vector<FactoresElemento>& Study::factors() const { return impl_->factores; }
const std::vector<std::string>& Study::notes() const { return impl_->notas; }

std::variant<Result, Error> solve(const RedEquipos& red, const Query& query) {
  auto prepared = Study::prepare(red, query);
  if (auto* e = std::get_if<Error>(&prepared)) return *e;
  const Study& s = *std::get<std::unique_ptr<Study>>(prepared);
  Result r;
  r.nombre = red.nombre;
  r.f_Hz = red.f_Hz;
  r.query = query;
  if (query.barras.empty()) {
    for (int k = 0; k < static_cast<int>(red.barras.size()); ++k) r.barras.push_back(s.bus(k));
  } else {
    for (int k : query.barras) {
      r.barras.push_back(s.bus(k));
      for (auto& p : s.partial(k)) r.parciales.push_back(std::move(p));
    }
  }
  r.elementos = s.factors();
  r.notas = s.notes();
  return r;
}

}  // namespace iec60909
