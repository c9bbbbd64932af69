// The three-phase and single-line-to-ground studies over the factored
// sequence networks: per-bus values from the diagonal of Z = Y^-1, and for
// one faulted bus the voltages and element currents from one solve per
// sequence network.
#include "network/fault_study.h"

#include <cmath>
#include <numeric>

#include "network/factor.h"

namespace network {

namespace {

const double kSqrt2 = std::sqrt(2.0);
const double kSqrt3 = std::sqrt(3.0);

// Base current in kA of a bus: base MVA / (sqrt(3) * kV); nullopt without bases.
std::optional<double> base_ka(const Network& net, int index) {
  const double kv = net.buses()[index].base_kv;
  if (!(net.base_mva > 0) || !(kv > 0)) return std::nullopt;
  return net.base_mva / (kSqrt3 * kv);
}

bool finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// Decided: a part of an impedance below 1E-12 of its magnitude is rounding
// noise of the factorisation (a network of pure reactances gives R of
// about 1E-18 instead of 0) and is taken as 0, so that X/R of a pure
// reactance is reported as undefined rather than as 1E17.
Complex cleaned(Complex z) {
  const double limit = 1e-12 * std::abs(z);
  return {std::fabs(z.real()) <= limit ? 0.0 : z.real(),
          std::fabs(z.imag()) <= limit ? 0.0 : z.imag()};
}

// Z(k,k) of every bus, or only of the buses `only` (one solve each; the
// other entries stay 0 and are never read).
std::variant<std::vector<Complex>, StudyError> diagonal(const Factor& factor,
                                                        const std::optional<std::vector<int>>& only,
                                                        data::Progress* progress) {
  if (!only) return factor.inverse_diagonal(progress);
  auto part = factor.inverse_entries(*only, progress);
  if (auto* err = std::get_if<StudyError>(&part)) return std::move(*err);
  const auto& values = std::get<std::vector<Complex>>(part);
  std::vector<Complex> z(static_cast<std::size_t>(factor.size()));
  for (std::size_t i = 0; i < only->size(); ++i)
    z[static_cast<std::size_t>((*only)[i])] = values[i];
  return z;
}

// Z(k,k) + Zf of every bus studied must give a finite current.
std::optional<StudyError> check_fault_impedances(const Network& net, const std::vector<Complex>& z,
                                                 Complex extra,
                                                 const std::optional<std::vector<int>>& only) {
  std::vector<int> every;
  if (!only) {
    every.resize(static_cast<std::size_t>(net.bus_count()));
    std::iota(every.begin(), every.end(), 0);
  }
  for (int k : only ? *only : every) {
    const Complex total = z[k] + extra;
    if (!finite(total) || total == Complex{}) {
      const int bus = net.number_of(k);
      return StudyError{"La impedancia de falla total del bus " + std::to_string(bus) +
                            " es cero: la corriente de falla no tiene valor finito.",
                        {bus}};
    }
  }
  return std::nullopt;
}

Complex voltage_at(const std::vector<Complex>& v, int index) {
  return index == kReference ? Complex{} : v[index];
}

// Current of an element at both ends from the voltage changes the fault
// causes (prefault currents are zero: loads are neglected).
void branch_currents(const Element& e, Sequence s, bool negative, const std::vector<Complex>& dv,
                     Complex& at_from, Complex& into_to) {
  at_from = into_to = Complex{};
  if (e.from == e.to) return;  // both ends at one bus: it carries nothing
  const BranchModel m = branch_model(e, s, negative);
  const Complex vf = voltage_at(dv, e.from);
  const Complex vt = voltage_at(dv, e.to);
  at_from = m.yff * vf + m.yft * vt;
  into_to = -(m.ytf * vf + m.ytt * vt);
}

bool has_phase_shift(const Network& net) {
  for (const Element& e : net.elements) {
    if (e.shift_deg != 0) return true;
  }
  return false;
}

}  // namespace

std::optional<double> peak_factor(Complex z) {
  if (!(z.imag() > 0)) return std::nullopt;
  return 1.02 + 0.98 * std::exp(-3.0 * z.real() / z.imag());
}

std::vector<NegativeResistance> negative_resistances(const Network& net) {
  std::vector<NegativeResistance> out;
  for (const Element& e : net.elements) {
    for (const bool zero : {false, true}) {
      const bool has = zero ? e.has_zero : e.has_positive;
      const double r = (zero ? e.z0 : e.z1).real();
      if (has && r < 0)
        out.push_back({e.index, e.line, net.number_of(e.from), net.number_of(e.to), zero, r});
    }
  }
  return out;
}

PhaseSet phases_of(const SequenceSet& s) {
  const Complex a = std::polar(1.0, 2.0 * M_PI / 3.0);
  const Complex a2 = std::conj(a);
  return {s.zero + s.positive + s.negative, s.zero + a2 * s.positive + a * s.negative,
          s.zero + a * s.positive + a2 * s.negative};
}

// ------------------------------------------------------------ three-phase

ThreePhaseStudy::ThreePhaseStudy(ThreePhaseStudy&&) noexcept = default;
ThreePhaseStudy& ThreePhaseStudy::operator=(ThreePhaseStudy&&) noexcept = default;
ThreePhaseStudy::~ThreePhaseStudy() = default;

std::variant<ThreePhaseStudy, StudyError> ThreePhaseStudy::prepare(
    const Network& net, const StudyOptions& options, const std::optional<std::vector<int>>& only) {
  auto built = Factor::build(net, Sequence::kPositive, options.progress);
  if (auto* err = std::get_if<StudyError>(&built)) return std::move(*err);
  ThreePhaseStudy study;
  study.net_ = &net;
  study.options_ = options;
  study.positive_ = std::move(std::get<std::unique_ptr<Factor>>(built));
  auto diag = diagonal(*study.positive_, only, options.progress);
  if (auto* err = std::get_if<StudyError>(&diag)) return std::move(*err);
  study.z_kk_ = std::move(std::get<std::vector<Complex>>(diag));
  if (auto err = check_fault_impedances(net, study.z_kk_, options.zf, only)) return std::move(*err);
  return study;
}

int ThreePhaseStudy::bus_count() const { return net_->bus_count(); }

long ThreePhaseStudy::factor_nonzeros() const { return positive_->nonzeros(); }

// I = c / |Z(k,k) + Zf|; i_p = sqrt(2) kappa I; S = I (1 pu voltage base),
// in MVA sqrt(3) kV kA.
BusFault ThreePhaseStudy::bus(int index) const {
  BusFault b;
  b.bus = net_->number_of(index);
  b.z_kk = cleaned(z_kk_[index]);
  const Complex total = cleaned(b.z_kk + options_.zf);
  b.fault_current_pu = options_.c / std::abs(total);
  b.fault_power_pu = b.fault_current_pu;
  b.negative_resistance = b.z_kk.real() < 0 || total.real() < 0;
  if (!b.negative_resistance) {
    if (total.real() != 0) b.x_r = total.imag() / total.real();
    b.kappa = peak_factor(total);
    if (b.kappa) b.peak_current_pu = kSqrt2 * *b.kappa * b.fault_current_pu;
  }
  if (auto ka = base_ka(*net_, index)) {
    b.base_kv = net_->buses()[index].base_kv;
    b.fault_current_ka = b.fault_current_pu * *ka;
    if (b.peak_current_pu) b.peak_current_ka = *b.peak_current_pu * *ka;
    b.fault_power_mva = kSqrt3 * *b.base_kv * *b.fault_current_ka;
  }
  return b;
}

// I_f = c / (Z(k,k) + Zf); V(i) = c - Z(i,k) I_f.
ThreePhaseFault ThreePhaseStudy::fault_at(int index) const {
  ThreePhaseFault f;
  f.bus = net_->number_of(index);
  f.current = options_.c / (z_kk_[index] + options_.zf);
  std::vector<Complex> dv(net_->bus_count(), Complex{});
  dv[index] = 1.0;
  positive_->solve(dv);
  for (Complex& v : dv) v *= -f.current;
  f.voltages.resize(dv.size());
  for (std::size_t i = 0; i < dv.size(); ++i) f.voltages[i] = options_.c + dv[i];
  f.elements.reserve(net_->elements.size());
  for (const Element& e : net_->elements) {
    if (!e.has_positive) continue;
    ElementCurrent c;
    c.from = net_->number_of(e.from);
    c.to = net_->number_of(e.to);
    branch_currents(e, Sequence::kPositive, false, dv, c.at_from, c.at_to);
    f.elements.push_back(c);
  }
  for (const Source& s : net_->sources) {
    if (s.bus == index) f.source_current += -dv[index] / s.z;
  }
  return f;
}

// ---------------------------------------------------- single line to ground

GroundFaultStudy::GroundFaultStudy(GroundFaultStudy&&) noexcept = default;
GroundFaultStudy& GroundFaultStudy::operator=(GroundFaultStudy&&) noexcept = default;
GroundFaultStudy::~GroundFaultStudy() = default;

std::variant<GroundFaultStudy, StudyError> GroundFaultStudy::prepare(
    const Network& net, const StudyOptions& options, const std::optional<std::vector<int>>& only) {
  if (!net.has_zero_sequence) {
    return StudyError{
        "Los datos no traen la red de secuencia cero que la falla monofásica "
        "necesita.",
        {}};
  }
  GroundFaultStudy study;
  study.net_ = &net;
  study.options_ = options;
  for (Sequence s : {Sequence::kPositive, Sequence::kZero}) {
    auto built = Factor::build(net, s, options.progress);
    if (auto* err = std::get_if<StudyError>(&built)) return std::move(*err);
    auto& factor = s == Sequence::kPositive ? study.positive_ : study.zero_;
    factor = std::move(std::get<std::unique_ptr<Factor>>(built));
    auto diag = diagonal(*factor, only, options.progress);
    if (auto* err = std::get_if<StudyError>(&diag)) return std::move(*err);
    (s == Sequence::kPositive ? study.z1_kk_ : study.z0_kk_) =
        std::move(std::get<std::vector<Complex>>(diag));
  }
  std::vector<Complex> sum(study.z1_kk_.size());
  for (std::size_t k = 0; k < sum.size(); ++k) sum[k] = 2.0 * study.z1_kk_[k] + study.z0_kk_[k];
  if (auto err = check_fault_impedances(net, sum, 3.0 * options.zf, only)) return std::move(*err);
  return study;
}

int GroundFaultStudy::bus_count() const { return net_->bus_count(); }

// I = 3c / |Z1(k,k) + Z2(k,k) + Z0(k,k) + 3 Zf|, Z2 = Z1.
BusGroundFault GroundFaultStudy::bus(int index) const {
  BusGroundFault b;
  b.bus = net_->number_of(index);
  b.z1_kk = cleaned(z1_kk_[index]);
  b.z0_kk = cleaned(z0_kk_[index]);
  b.fault_current_pu = 3.0 * options_.c / std::abs(2.0 * b.z1_kk + b.z0_kk + 3.0 * options_.zf);
  b.fault_power_pu = b.fault_current_pu;
  // A negative R0(k,k) (negative resistances in the zero-sequence network)
  // gives no X0/R0 of a real circuit.
  if (b.z0_kk.real() > 0) b.x0_r0 = b.z0_kk.imag() / b.z0_kk.real();
  if (auto ka = base_ka(*net_, index)) {
    b.base_kv = net_->buses()[index].base_kv;
    b.fault_current_ka = b.fault_current_pu * *ka;
    b.fault_power_mva = kSqrt3 * *b.base_kv * *b.fault_current_ka;
  }
  return b;
}

// I0 = I1 = I2 = c / (2 Z1(k,k) + Z0(k,k) + 3 Zf);
// V0(i) = -Z0(i,k) I0, V1(i) = c - Z1(i,k) I1, V2(i) = -Z2(i,k) I2, where
// Z2 = Z1' (the negative sequence shifts the other way; equal to Z1 when
// no element shifts the phase).
GroundFault GroundFaultStudy::fault_at(int index) const {
  GroundFault f;
  f.bus = net_->number_of(index);
  const Complex i0 = options_.c / (2.0 * z1_kk_[index] + z0_kk_[index] + 3.0 * options_.zf);
  f.current = 3.0 * i0;
  const std::size_t n = static_cast<std::size_t>(net_->bus_count());
  auto column = [&](const Factor& factor, bool transposed) {
    std::vector<Complex> v(n, Complex{});
    v[index] = 1.0;
    factor.solve(v, transposed);
    for (Complex& x : v) x *= -i0;
    return v;
  };
  const std::vector<Complex> dv1 = column(*positive_, false);
  const std::vector<Complex> dv2 = has_phase_shift(*net_) ? column(*positive_, true) : dv1;
  const std::vector<Complex> dv0 = column(*zero_, false);
  f.voltages.resize(n);
  for (std::size_t i = 0; i < n; ++i) f.voltages[i] = {dv0[i], options_.c + dv1[i], dv2[i]};
  f.elements.reserve(net_->elements.size());
  for (const Element& e : net_->elements) {
    GroundElementCurrent c;
    c.from = net_->number_of(e.from);
    c.to = net_->number_of(e.to);
    Complex into_to;
    if (e.has_positive) {
      branch_currents(e, Sequence::kPositive, false, dv1, c.sequence.positive, into_to);
      branch_currents(e, Sequence::kPositive, true, dv2, c.sequence.negative, into_to);
    }
    if (e.has_zero) branch_currents(e, Sequence::kZero, false, dv0, c.sequence.zero, into_to);
    c.phase = phases_of(c.sequence);
    f.elements.push_back(c);
  }
  return f;
}

}  // namespace network
