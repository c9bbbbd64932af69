// Assembly of a sequence network's admittance matrix (Eigen triplets),
// its ordering and LU factorisation (KLU of SuiteSparse: AMD on Y + Y',
// diagonal pivots preferred), and the sparse-inverse subset on top of the
// factors: the entries of Z = Y^-1 on the pattern of L + U, of which the
// diagonal is kept.
#include "network/factor.h"

#include <suitesparse/klu.h>

#include <Eigen/SparseCore>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "study_messages.h"

namespace network {

namespace {

// (a + jb)(c + jd) without the library's NaN recovery, which would cost a
// function call per product in the inner loops; the inputs are finite.
inline Complex cmul(Complex x, Complex y) {
  return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

bool in_sequence(const Element& e, Sequence s) {
  return s == Sequence::kPositive ? e.has_positive : e.has_zero;
}

Complex impedance(const Element& e, Sequence s) { return s == Sequence::kPositive ? e.z1 : e.z0; }

// Buses of components that reach neither a source nor the reference.
std::vector<int> unreached_buses(const Network& net, Sequence s) {
  const int n = net.bus_count();
  std::vector<int> parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  std::vector<char> grounded(static_cast<std::size_t>(n), 0);
  for (const Element& e : net.elements) {
    if (!in_sequence(e, s) || e.from == e.to) continue;
    if (e.from == kReference) {
      grounded[e.to] = 1;
    } else if (e.to == kReference) {
      grounded[e.from] = 1;
    } else {
      parent[find(e.from)] = find(e.to);
    }
  }
  if (s == Sequence::kPositive) {
    for (const Source& src : net.sources) grounded[src.bus] = 1;
  }
  std::vector<char> root_grounded(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    if (grounded[i]) root_grounded[find(i)] = 1;
  }
  std::vector<int> out;
  for (int i = 0; i < n; ++i) {
    if (!root_grounded[find(i)]) out.push_back(net.number_of(i));
  }
  return out;
}

bool finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

StudyError not_finite(int bus) {
  return StudyError{"La impedancia del bus " + std::to_string(bus) +
                        " no es un número finito: la matriz de admitancias es casi singular.",
                    {bus}};
}

}  // namespace

// V_from / V_to = t e^(j shift) at the from end (tau = t e^(j shift)):
//   I_from = y/t^2 V_from - y/conj(tau) V_to
//   I_to   = -y/tau V_from + y V_to          (into the element at `to`)
// The negative sequence sees the shift reversed; the zero sequence none.
BranchModel branch_model(const Element& e, Sequence sequence, bool negative) {
  const Complex y = 1.0 / impedance(e, sequence);
  double shift = sequence == Sequence::kZero ? 0.0 : e.shift_deg * M_PI / 180.0;
  if (negative) shift = -shift;
  const Complex tau = std::polar(e.tap_ratio, shift);
  return {y / (e.tap_ratio * e.tap_ratio), -y / std::conj(tau), -y / tau, y};
}

struct Factor::Impl {
  mutable klu_common common{};
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;
  // The factors in the pivot order: column j's entries below the diagonal
  // (rows, L values) and the same positions of row j of U divided by the
  // pivot (the pattern is symmetric because every pivot is diagonal).
  std::vector<int> colptr, rows;
  std::vector<Complex> lval, uval, pivot;
  std::vector<int> order;  // order[k] = bus of pivot k
  ~Impl() {
    if (numeric) klu_z_free_numeric(&numeric, &common);
    if (symbolic) klu_free_symbolic(&symbolic, &common);
  }
};

Factor::~Factor() = default;

std::variant<std::unique_ptr<Factor>, StudyError> Factor::build(const Network& net,
                                                                Sequence sequence,
                                                                data::Progress* progress) {
  const data::Stage stage(progress,
                          sequence == Sequence::kPositive
                              ? "factorizando la red de secuencia positiva"
                              : "factorizando la red de secuencia cero",
                          0);
  const int n = net.bus_count();
  const std::string seq_name = sequence_name(sequence);
  if (n == 0) return StudyError{"La red no tiene buses.", {}};
  for (const Element& e : net.elements) {
    if (!in_sequence(e, sequence) || e.from == e.to) continue;
    if (impedance(e, sequence) == Complex{}) {
      return StudyError{"El elemento del bus " + std::to_string(net.number_of(e.from)) +
                            " al bus " + std::to_string(net.number_of(e.to)) + line_text(e.line) +
                            " tiene impedancia cero en la red de " + seq_name +
                            ": una los dos buses en uno solo o dele una impedancia.",
                        {net.number_of(e.from), net.number_of(e.to)}};
    }
  }
  if (std::vector<int> lost = unreached_buses(net, sequence); !lost.empty()) {
    return StudyError{"En la red de " + seq_name + " " + bus_list_text(lost) +
                          " sin camino a una fuente ni a la referencia (bus 0): únalos a "
                          "la red o quítelos de los datos.",
                      lost};
  }

  // Y from triplets: each element's 2 x 2 model at its two buses (only the
  // diagonal where the other end is the reference); each source's
  // admittance on its bus's diagonal. Duplicates are summed.
  std::vector<Eigen::Triplet<Complex, int>> triplets;
  triplets.reserve(net.elements.size() * 4 + net.sources.size());
  for (const Element& e : net.elements) {
    if (!in_sequence(e, sequence) || e.from == e.to) continue;
    const BranchModel m = branch_model(e, sequence);
    if (e.from != kReference) triplets.emplace_back(e.from, e.from, m.yff);
    if (e.to != kReference) triplets.emplace_back(e.to, e.to, m.ytt);
    if (e.from != kReference && e.to != kReference) {
      triplets.emplace_back(e.from, e.to, m.yft);
      triplets.emplace_back(e.to, e.from, m.ytf);
    }
  }
  if (sequence == Sequence::kPositive) {
    for (const Source& s : net.sources) triplets.emplace_back(s.bus, s.bus, 1.0 / s.z);
  }
  Eigen::SparseMatrix<Complex, Eigen::ColMajor, int> y(n, n);
  y.setFromTriplets(triplets.begin(), triplets.end());
  triplets = {};
  y.makeCompressed();

  std::unique_ptr<Factor> f(new Factor);
  f->n_ = n;
  f->net_ = &net;
  f->impl_ = std::make_unique<Impl>();
  Impl& im = *f->impl_;
  klu_defaults(&im.common);
  im.common.btf = 0;       // one block: every bus reaches the reference
  im.common.ordering = 0;  // AMD on the pattern of Y + Y'
  im.common.scale = 0;     // the pivots are read back unscaled
  int* ap = y.outerIndexPtr();
  int* ai = y.innerIndexPtr();
  double* ax = reinterpret_cast<double*>(y.valuePtr());
  im.symbolic = klu_analyze(n, ap, ai, &im.common);
  if (!im.symbolic) return StudyError{"No hay memoria para ordenar la matriz de admitancias.", {}};
  auto singular = [&](int col) {
    const int bus = net.number_of(col >= 0 && col < n ? col : 0);
    return StudyError{"La matriz de admitancias de la red de " + seq_name +
                          " es singular (cerca del bus " + std::to_string(bus) +
                          "): revise las impedancias de los elementos de ese bus.",
                      {bus}};
  };
  // Diagonal pivots keep the pattern symmetric, which the inverse subset
  // needs; an admittance matrix has them unless it is nearly singular, so
  // a factorisation that took another pivot is redone with diagonal ones
  // only (tolerance 0).
  for (double tol : {im.common.tol, 0.0}) {
    im.common.tol = tol;
    if (im.numeric) klu_z_free_numeric(&im.numeric, &im.common);
    im.numeric = klu_z_factor(ap, ai, ax, im.symbolic, &im.common);
    if (!im.numeric) {
      if (im.common.status == KLU_SINGULAR) return singular(im.common.singular_col);
      return StudyError{"No hay memoria para factorizar la matriz de admitancias.", {}};
    }
    if (im.common.noffdiag == 0) break;
  }
  if (im.common.noffdiag != 0) return singular(0);
  klu_z_sort(im.symbolic, im.numeric, &im.common);

  // The factors, read back: L unit lower (diagonal stored first), U upper
  // (diagonal stored last), both in the pivot order.
  const int lnz = im.numeric->lnz;
  const int unz = im.numeric->unz;
  std::vector<int> lp(n + 1), li(lnz), up(n + 1), ui(unz), fp(n + 1), fi(1), p(n), q(n), r(n + 1);
  std::vector<double> lx(lnz), lz(lnz), ux(unz), uz(unz), fx(1), fz(1);
  if (!klu_z_extract(im.numeric, im.symbolic, lp.data(), li.data(), lx.data(), lz.data(), up.data(),
                     ui.data(), ux.data(), uz.data(), fp.data(), fi.data(), fx.data(), fz.data(),
                     p.data(), q.data(), nullptr, r.data(), &im.common)) {
    return StudyError{"No hay memoria para leer los factores de la matriz de admitancias.", {}};
  }
  for (int k = 0; k < n; ++k) {
    if (p[k] != q[k]) return singular(q[k]);
  }
  im.order = q;
  im.pivot.assign(n, Complex{});
  double max_pivot = 0;
  for (int k = 0; k < n; ++k) {
    const int last = up[k + 1] - 1;
    if (last < up[k] || ui[last] != k) return singular(q[k]);
    im.pivot[k] = {ux[last], uz[last]};
    max_pivot = std::max(max_pivot, std::abs(im.pivot[k]));
  }
  // A pivot that is lost in rounding next to the largest one leaves the
  // matrix singular in double precision: its inverse would be noise.
  for (int k = 0; k < n; ++k) {
    const double a = std::abs(im.pivot[k]);
    if (!(a > max_pivot * 1e-14) || !std::isfinite(a)) return singular(q[k]);
  }

  // Row j of U (right of the diagonal) as lists by row, then merged with
  // column j of L (below the diagonal) into one sorted pattern; both are
  // the same set when the pivots are diagonal, the merge only guards it.
  std::vector<int> urow_count(n + 1, 0);
  for (int col = 0; col < n; ++col) {
    for (int t = up[col]; t < up[col + 1]; ++t) {
      if (ui[t] < col) ++urow_count[ui[t] + 1];
    }
  }
  std::partial_sum(urow_count.begin(), urow_count.end(), urow_count.begin());
  std::vector<int> urow_cols(urow_count[n]);
  std::vector<Complex> urow_vals(urow_count[n]);
  {
    std::vector<int> fill(urow_count.begin(), urow_count.end() - 1);
    for (int col = 0; col < n; ++col) {
      for (int t = up[col]; t < up[col + 1]; ++t) {
        const int row = ui[t];
        if (row < col) {
          urow_cols[fill[row]] = col;
          urow_vals[fill[row]++] = Complex{ux[t], uz[t]} / im.pivot[row];
        }
      }
    }
  }
  im.colptr.assign(n + 1, 0);
  im.rows.reserve(lnz);
  im.lval.reserve(lnz);
  im.uval.reserve(lnz);
  for (int j = 0; j < n; ++j) {
    int a = lp[j], ae = lp[j + 1];
    while (a < ae && li[a] <= j) ++a;  // the unit diagonal
    int b = urow_count[j], be = urow_count[j + 1];
    while (a < ae || b < be) {
      const int ra = a < ae ? li[a] : n;
      const int rb = b < be ? urow_cols[b] : n;
      const int row = std::min(ra, rb);
      im.rows.push_back(row);
      im.lval.push_back(ra == row ? Complex{lx[a], lz[a]} : Complex{});
      im.uval.push_back(rb == row ? urow_vals[b] : Complex{});
      if (ra == row) ++a;
      if (rb == row) ++b;
    }
    im.colptr[j + 1] = static_cast<int>(im.rows.size());
  }
  return f;
}

// Takahashi's equations for Z = Y^-1 = U'^-1 D^-1 L^-1 (L unit lower, U =
// D U' with U' unit upper), from the last pivot backwards:
//   Z(i,j) = -sum_{k>j} Z(i,k) L(k,j)        i > j
//   Z(j,i) = -sum_{k>j} U'(j,k) Z(k,i)       i > j
//   Z(j,j) = 1/d(j) - sum_{k>j} U'(j,k) Z(k,j)
// with i and k over the pattern S_j of column j. S_j is a clique of the
// filled graph, so every Z(i,k) needed is on the pattern already computed:
// for k in S_j the later members of S_j all stand in S_k.
std::variant<std::vector<Complex>, StudyError> Factor::inverse_diagonal(
    data::Progress* progress) const {
  const Impl& im = *impl_;
  const int n = n_;
  const data::Stage stage(progress, "Z(k,k) de cada bus", n);
  std::vector<Complex> zl(im.rows.size()), zu(im.rows.size()), zd(n);
  std::vector<int> pos(n, -1);
  std::size_t widest = 0;
  for (int j = 0; j < n; ++j)
    widest = std::max<std::size_t>(widest, im.colptr[j + 1] - im.colptr[j]);
  std::vector<Complex> lo(widest), hi(widest);
  for (int j = n - 1; j >= 0; --j) {
    stage.set(n - 1 - j);
    const int beg = im.colptr[j];
    const int len = im.colptr[j + 1] - beg;
    for (int t = 0; t < len; ++t) {
      pos[im.rows[beg + t]] = t;
      lo[t] = hi[t] = Complex{};
    }
    for (int s = 0; s < len; ++s) {
      const int k = im.rows[beg + s];
      const Complex lkj = im.lval[beg + s];
      const Complex ujk = im.uval[beg + s];
      lo[s] += cmul(zd[k], lkj);
      hi[s] += cmul(ujk, zd[k]);
      int hits = 0;
      for (int qq = im.colptr[k]; qq < im.colptr[k + 1]; ++qq) {
        const int t = pos[im.rows[qq]];
        if (t < 0) continue;
        ++hits;
        const Complex zik = zl[qq];  // Z(i,k), i > k
        const Complex zki = zu[qq];  // Z(k,i)
        lo[t] += cmul(zik, lkj);
        lo[s] += cmul(zki, im.lval[beg + t]);
        hi[t] += cmul(ujk, zki);
        hi[s] += cmul(im.uval[beg + t], zik);
      }
      if (hits != len - 1 - s) {
        for (int t = 0; t < len; ++t) pos[im.rows[beg + t]] = -1;
        return StudyError{
            "Los factores de la matriz de admitancias no tienen la forma "
            "esperada; no se puede calcular la impedancia de cada bus.",
            {}};
      }
    }
    Complex diag = 1.0 / im.pivot[j];
    for (int t = 0; t < len; ++t) {
      zl[beg + t] = -lo[t];
      zu[beg + t] = -hi[t];
      diag -= cmul(im.uval[beg + t], zl[beg + t]);
      pos[im.rows[beg + t]] = -1;
    }
    zd[j] = diag;
  }
  std::vector<Complex> out(n);
  for (int k = 0; k < n; ++k) {
    if (!finite(zd[k])) return not_finite(net_->number_of(im.order[k]));
    out[im.order[k]] = zd[k];
  }
  return out;
}

std::variant<std::vector<Complex>, StudyError> Factor::inverse_entries(
    const std::vector<int>& indices, data::Progress* progress) const {
  const data::Stage stage(progress, "Z(k,k) de los buses pedidos",
                          static_cast<long>(indices.size()));
  std::vector<Complex> out;
  out.reserve(indices.size());
  std::vector<Complex> column(static_cast<std::size_t>(n_));
  for (int k : indices) {
    stage.set(static_cast<long>(out.size()));
    std::fill(column.begin(), column.end(), Complex{});
    column[static_cast<std::size_t>(k)] = 1.0;
    solve(column);
    const Complex z = column[static_cast<std::size_t>(k)];
    if (!finite(z)) return not_finite(net_->number_of(k));
    out.push_back(z);
  }
  return out;
}

void Factor::solve(std::vector<Complex>& rhs, bool transposed) const {
  double* b = reinterpret_cast<double*>(rhs.data());
  if (transposed) {
    klu_z_tsolve(impl_->symbolic, impl_->numeric, n_, 1, b, 0, &impl_->common);
  } else {
    klu_z_solve(impl_->symbolic, impl_->numeric, n_, 1, b, &impl_->common);
  }
}

long Factor::nonzeros() const {
  return static_cast<long>(impl_->numeric->lnz) + impl_->numeric->unz;
}

}  // namespace network
