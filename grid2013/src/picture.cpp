// The plan and sweep pictures: cairo draws, cairo's own surfaces write SVG,
// PDF and PNG into memory; the caller writes the file (kz with its other
// outputs, all or none).
#include "grid2013/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>

#include "grid2013/plan_drawing.h"
#include "grid2013/solve.h"
#include "reports/pdf.h"

namespace grid2013 {
namespace {

// Colours that tell the picture's parts apart (the tests count conductors
// and rods in the SVG by them, so nothing else uses them).
struct Rgb {
  double r, g, b;
};
constexpr Rgb kConductor{0.8, 0.4, 0.0};
constexpr Rgb kRod{0.1, 0.3, 0.7};
constexpr Rgb kDimension{0.4, 0.4, 0.4};
constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kEm{0.8, 0.0, 0.0};
constexpr Rgb kEs{0.0, 0.2, 0.8};
constexpr Rgb kSafe{0.85, 0.95, 0.85};
constexpr Rgb kBest{0.0, 0.5, 0.0};
constexpr Rgb kAxis{0.3, 0.3, 0.3};
constexpr Rgb kGridLine{0.88, 0.88, 0.88};

void colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

std::string num(double v) {
  if (v == 0) v = 0;  // a tick at -0 reads 0
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// DejaVu Sans read by FreeType straight from its files, so that every
// picture uses the same font whatever fontconfig would pick. The faces
// live for the run.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

struct Faces {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
};

const Faces& faces() {
  static const Faces loaded{
      reports::font_face_from_file(std::string(kFontDir) + "DejaVuSans.ttf"),
      reports::font_face_from_file(std::string(kFontDir) + "DejaVuSans-Bold.ttf")};
  return loaded;
}

// Text with its reference point placed by `align` (0 left, 0.5 centre,
// 1 right) at the baseline; returns its advance width.
double text(cairo_t* cr, double x, double y, const std::string& s, double size, double align = 0,
            bool bold = false) {
  const Faces& f = faces();
  cairo_font_face_t* face = bold && f.bold != nullptr ? f.bold : f.regular;
  if (face == nullptr) return 0;  // render_picture has refused already
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  cairo_move_to(cr, x - align * ext.x_advance, y);
  cairo_show_text(cr, s.c_str());
  return ext.x_advance;
}

// The advance width of `s` at `size` in the regular face.
double text_width(cairo_t* cr, const std::string& s, double size) {
  if (faces().regular == nullptr) return 0;
  cairo_save(cr);
  cairo_set_font_face(cr, faces().regular);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  cairo_restore(cr);
  return ext.x_advance;
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

std::string lower_extension(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Appends what a cairo surface writes to the string it is given.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws a picture of w x h points into `bytes`, in the kind of file
// `path`'s extension names. PNG is rendered at two pixels per point so that
// its text stays legible.
std::string render_picture(const std::string& path, double w, double h,
                           const std::function<void(cairo_t*)>& draw, std::string& bytes) {
  const std::string ext = lower_extension(path);
  if (ext != ".svg" && ext != ".png" && ext != ".pdf") {
    return "«" + path + "»: la gráfica debe tener la extensión .svg, .png o .pdf";
  }
  if (faces().regular == nullptr) {
    return "falta la letra DejaVu Sans en " + std::string(kFontDir) + " (fonts-dejavu-core)";
  }
  bytes.clear();
  cairo_surface_t* surface = nullptr;
  if (ext == ".svg") {
    surface = cairo_svg_surface_create_for_stream(append_bytes, &bytes, w, h);
  } else if (ext == ".pdf") {
    surface = cairo_pdf_surface_create_for_stream(append_bytes, &bytes, w, h);
  } else {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(w * 2)),
                                         static_cast<int>(std::ceil(h * 2)));
  }
  cairo_t* cr = cairo_create(surface);
  if (ext == ".png") cairo_scale(cr, 2, 2);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  draw(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (ext == ".png" && status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_write_to_png_stream(surface, append_bytes, &bytes);
  }
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    bytes.clear();
    return "no se pudo dibujar «" + path + "»: " + cairo_status_to_string(status);
  }
  return "";
}

// "Nice" tick step: 1, 2 or 5 times a power of ten, about `count` ticks.
double tick_step(double span, int count) {
  if (!(span > 0)) return 1;
  const double raw = span / count;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * p >= raw) return m * p;
  }
  return 10 * p;
}

}  // namespace

// Decided: the design gives only the number of rods and whether they stand
// on the perimeter. On the perimeter they are spread evenly by length
// round it from a corner (four rods stand on the corners); inside they
// take evenly chosen inner crossings, or, when there are fewer inner
// crossings than rods, the centres of an even lattice over the area.
std::vector<Point> rod_positions(const Design& g) {
  std::vector<Point> out;
  if (g.Nr <= 0) return out;
  if (g.rods_on_perimeter) {
    const double Lp = 2 * (g.Lx + g.Ly);
    for (int k = 0; k < g.Nr; ++k) {
      double s = k * Lp / g.Nr;
      if (s < g.Lx) {
        out.push_back({s, 0});
      } else if ((s -= g.Lx) < g.Ly) {
        out.push_back({g.Lx, s});
      } else if ((s -= g.Ly) < g.Lx) {
        out.push_back({g.Lx - s, g.Ly});
      } else {
        out.push_back({0, g.Ly - (s - g.Lx)});
      }
    }
    return out;
  }
  const int inner_x = std::max(g.NT - 2, 0), inner_y = std::max(g.NL - 2, 0);
  const long inner = static_cast<long>(inner_x) * inner_y;
  if (inner >= g.Nr) {
    const double dx = g.Lx / (g.NT - 1), dy = g.Ly / (g.NL - 1);
    for (int k = 0; k < g.Nr; ++k) {
      const long index = static_cast<long>((k + 0.5) * static_cast<double>(inner) / g.Nr);
      out.push_back({(1 + static_cast<double>(index % inner_x)) * dx,
                     (1 + static_cast<double>(index / inner_x)) * dy});
    }
    return out;
  }
  const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(g.Nr * g.Lx / g.Ly))));
  const int rows = (g.Nr + cols - 1) / cols;
  for (int k = 0; k < g.Nr; ++k) {
    out.push_back({(k % cols + 0.5) * g.Lx / cols, (k / cols + 0.5) * g.Ly / rows});
  }
  return out;
}

// Decided: a page tells two conductors apart only when they stand a few
// points apart, and a design may hold 10^9 of them (the study takes it).
// Beyond kDrawnConductors in a direction the plan fills the grid's area in
// the conductors' colour, and beyond kDrawnRods it draws no rod, saying so
// in the caption: the picture costs the same for any design, and the
// study's results stay as they are.
constexpr int kDrawnConductors = 300;
constexpr int kDrawnRods = 5000;

void draw_plan(cairo_t* cr, const Design& g, double bx, double by, double bw, double bh) {
  cairo_save(cr);
  const double title_h = 28, caption_h = 40, left = 46, bottom = 40, right = 16;
  colour(cr, kInk);
  text(cr, bx + bw / 2, by + 16, "Plano de la malla: " + num(g.Lx) + " m × " + num(g.Ly) + " m", 13,
       0.5, true);
  const double aw = bw - left - right, ah = bh - title_h - caption_h - bottom;
  const double s = std::min(aw / g.Lx, ah / g.Ly);
  const double x0 = bx + left + (aw - s * g.Lx) / 2;
  const double y0 = by + title_h + (ah - s * g.Ly) / 2 + s * g.Ly;  // corner (0, 0), y up
  auto X = [&](double x) { return x0 + s * x; };
  auto Y = [&](double y) { return y0 - s * y; };

  // Conductors: NT transverse ones across Ly, NL longitudinal ones along Lx.
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  colour(cr, kConductor);
  const bool dense = g.NT > kDrawnConductors || g.NL > kDrawnConductors;
  if (dense) {
    cairo_rectangle(cr, X(0), Y(g.Ly), s * g.Lx, s * g.Ly);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  } else {
    for (int i = 0; i < g.NT; ++i) {
      const double x = g.Lx * i / (g.NT - 1);
      line(cr, X(x), Y(0), X(x), Y(g.Ly));
    }
    for (int j = 0; j < g.NL; ++j) {
      const double y = g.Ly * j / (g.NL - 1);
      line(cr, X(0), Y(y), X(g.Lx), Y(y));
    }
  }
  // Rods, one filled circle each.
  colour(cr, kRod);
  const bool many_rods = g.Nr > kDrawnRods;
  if (!many_rods) {
    for (const Point& p : rod_positions(g)) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, X(p.x), Y(p.y), 3.5, 0, 2 * std::numbers::pi);
      cairo_fill(cr);
    }
  }

  // Dimensions: Lx below, Ly on the left, with end ticks.
  colour(cr, kDimension);
  cairo_set_line_width(cr, 0.8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const double dy = Y(0) + 16, dx = X(0) - 16;
  line(cr, X(0), dy, X(g.Lx), dy);
  line(cr, X(0), dy - 4, X(0), dy + 4);
  line(cr, X(g.Lx), dy - 4, X(g.Lx), dy + 4);
  line(cr, dx, Y(0), dx, Y(g.Ly));
  line(cr, dx - 4, Y(0), dx + 4, Y(0));
  line(cr, dx - 4, Y(g.Ly), dx + 4, Y(g.Ly));
  colour(cr, kInk);
  text(cr, (X(0) + X(g.Lx)) / 2, dy + 14, "Lx = " + num(g.Lx) + " m", 10, 0.5);
  cairo_save(cr);
  cairo_translate(cr, dx - 6, (Y(0) + Y(g.Ly)) / 2);
  cairo_rotate(cr, -std::numbers::pi / 2);
  text(cr, 0, 0, "Ly = " + num(g.Ly) + " m", 10, 0.5);
  cairo_restore(cr);

  // Caption: counts, spacings, rods.
  const double cy = by + bh - caption_h + 14;
  text(cr, bx + bw / 2, cy,
       "NT = " + std::to_string(g.NT) + " conductores de " + num(g.Ly) +
           " m (Dx = " + num(g.Lx / (g.NT - 1)) + " m), NL = " + std::to_string(g.NL) +
           " conductores de " + num(g.Lx) + " m (Dy = " + num(g.Ly / (g.NL - 1)) + " m)" +
           (dense ? "; demasiado juntos para dibujarlos uno a uno" : ""),
       9, 0.5);
  const std::string rods = g.Nr > 0
                               ? "Nr = " + std::to_string(g.Nr) + " picas de " + num(g.Lr) + " m " +
                                     (g.rods_on_perimeter ? "en el perímetro" : "en el interior")
                               : "sin picas";
  text(cr, bx + bw / 2, cy + 14,
       rods + (many_rods ? " (no dibujadas: demasiadas)" : "") + "; profundidad h = " + num(g.h) +
           " m",
       9, 0.5);
  cairo_restore(cr);
}

std::string plan_picture(const std::string& path, const Design& g, std::string& bytes) {
  // Only the geometry matters to the plan, so a design of either method
  // can be drawn.
  if (!(g.Lx > 0 && g.Ly > 0 && std::isfinite(g.Lx) && std::isfinite(g.Ly))) {
    return "el plano necesita Lx y Ly mayores que 0";
  }
  if (g.NT < 2 || g.NL < 2) return "el plano necesita al menos 2 conductores en cada dirección";
  if (g.Nr < 0) return "el plano no admite un número de picas negativo";
  // Decided: the page keeps the grid's proportions within 600 points, so a
  // long narrow grid does not sit small in a square page.
  const double aspect = std::clamp(g.Ly / g.Lx, 0.25, 2.0);
  const double w = 600, h = 110 + 460 * aspect;
  return render_picture(
      path, w, h, [&](cairo_t* cr) { draw_plan(cr, g, 0, 0, w, h); }, bytes);
}

std::vector<std::pair<double, double>> safe_bands(
    const std::vector<std::pair<double, bool>>& points, double xmin, double xmax) {
  std::set<double> xs, unsafe;
  for (const auto& [x, safe] : points) {
    xs.insert(x);
    if (!safe) unsafe.insert(x);
  }
  const std::vector<double> xv(xs.begin(), xs.end());
  std::vector<std::pair<double, double>> bands;
  for (std::size_t i = 0; i < xv.size(); ++i) {
    if (unsafe.count(xv[i])) continue;
    std::size_t j = i;
    while (j + 1 < xv.size() && !unsafe.count(xv[j + 1])) ++j;
    const double a = i == 0 ? xmin : (xv[i - 1] + xv[i]) / 2;
    const double b = j + 1 == xv.size() ? xmax : (xv[j] + xv[j + 1]) / 2;
    bands.emplace_back(a, b);
    i = j;
  }
  return bands;
}

namespace {

// The sweep plot is laid out on a page of kSweepW x kSweepH points.
constexpr double kSweepW = 640, kSweepH = 450;

}  // namespace

bool draw_sweep_plot(cairo_t* cr, const std::vector<SweepAxis>& axes,
                     const std::vector<SweepRow>& all_rows, double bx, double by, double bw,
                     double bh) {
  std::vector<SweepRow> rows;
  for (const SweepRow& r : all_rows) {
    if (r.no_value.empty()) rows.push_back(r);
  }
  if (rows.empty()) return false;
  const bool by_length = axes.size() != 1;
  auto xval = [&](const SweepRow& r) {
    if (by_length) return r.LT;
    const std::string& n = axes[0].name;
    return static_cast<double>(n == "NT" ? r.NT : n == "NL" ? r.NL : r.Nr);
  };
  std::string xlabel = "LT: longitud total enterrada (m)";
  if (!by_length) {
    const std::string& n = axes[0].name;
    xlabel = n == "NT"   ? "NT: conductores transversales"
             : n == "NL" ? "NL: conductores longitudinales"
                         : "Nr: picas";
  }
  double xmin = xval(rows[0]), xmax = xmin, ymax = 0;
  for (const SweepRow& r : rows) {
    xmin = std::min(xmin, xval(r));
    xmax = std::max(xmax, xval(r));
    for (double v : {r.Em, r.Es, r.E_touch, r.E_step}) {
      if (std::isfinite(v)) ymax = std::max(ymax, v);
    }
  }
  if (!(ymax > 0)) ymax = 1;
  ymax *= 1.08;
  // Decided: a sweep of a single design still gets a readable x range.
  if (xmax - xmin <= 0) {
    xmin -= 1;
    xmax += 1;
  }
  // Each distinct x value owns the band half way to its neighbours (see
  // safe_bands); the plot's x range gives the end ones room.
  std::set<double> xs;
  std::vector<std::pair<double, bool>> points;
  for (const SweepRow& r : rows) {
    xs.insert(xval(r));
    points.emplace_back(xval(r), r.safe);
  }
  const std::vector<double> xv(xs.begin(), xs.end());
  const double pad = xv.size() > 1 ? (xv.back() - xv.front()) / (2.0 * (xv.size() - 1)) : 0.5;
  xmin -= pad;
  xmax += pad;

  const double w = kSweepW, h = kSweepH, left = 70, right = 20, top = 40, bottom = 76;
  const double pw = w - left - right, ph = h - top - bottom;
  auto X = [&](double x) { return left + (x - xmin) / (xmax - xmin) * pw; };
  auto Y = [&](double y) { return top + ph - y / ymax * ph; };

  cairo_save(cr);
  const double scale = std::min(bw / w, bh / h);
  cairo_translate(cr, bx + (bw - scale * w) / 2, by + (bh - scale * h) / 2);
  cairo_scale(cr, scale, scale);
  {
    colour(cr, kInk);
    text(cr, w / 2, 22, "Tensiones de malla y de paso del barrido", 13, 0.5, true);
    colour(cr, kSafe);
    for (const auto& [a, b] : safe_bands(points, xmin, xmax)) {
      cairo_rectangle(cr, X(a), top, X(b) - X(a), ph);
      cairo_fill(cr);
    }
    // Ticks and light grid lines.
    cairo_set_line_width(cr, 0.5);
    const double ystep = tick_step(ymax, 6);
    for (double y = 0; y <= ymax + 1e-9; y += ystep) {
      colour(cr, kGridLine);
      line(cr, left, Y(y), left + pw, Y(y));
      colour(cr, kInk);
      text(cr, left - 6, Y(y) + 3.5, num(y), 9, 1);
    }
    double xstep = tick_step(xmax - xmin, 8);
    if (!by_length) xstep = std::max(1.0, std::round(xstep));
    for (double x = std::ceil(xmin / xstep) * xstep; x <= xmax + 1e-9; x += xstep) {
      colour(cr, kGridLine);
      line(cr, X(x), top, X(x), top + ph);
      colour(cr, kInk);
      text(cr, X(x), top + ph + 14, num(x), 9, 0.5);
    }
    colour(cr, kAxis);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left, top, pw, ph);
    cairo_stroke(cr);
    colour(cr, kInk);
    text(cr, left + pw / 2, top + ph + 34, xlabel, 10, 0.5);
    cairo_save(cr);
    cairo_translate(cr, 18, top + ph / 2);
    cairo_rotate(cr, -std::numbers::pi / 2);
    text(cr, 0, 0, "tensión (V)", 10, 0.5);
    cairo_restore(cr);

    // Tolerable values: dashed lines (constant unless the rows say
    // otherwise, so drawn through the rows in x order).
    std::vector<const SweepRow*> order;
    for (const SweepRow& r : rows) order.push_back(&r);
    std::stable_sort(order.begin(), order.end(),
                     [&](const SweepRow* a, const SweepRow* b) { return xval(*a) < xval(*b); });
    const double dash[] = {6, 4};
    cairo_set_line_width(cr, 1.4);
    for (int k = 0; k < 2; ++k) {
      colour(cr, k == 0 ? kEm : kEs);
      cairo_set_dash(cr, dash, 2, 0);
      bool first = true;
      for (const SweepRow* r : order) {
        const double v = k == 0 ? r->E_touch : r->E_step;
        if (first) cairo_move_to(cr, X(xmin), Y(v));
        cairo_line_to(cr, X(xval(*r)), Y(v));
        first = false;
      }
      cairo_line_to(cr, X(xmax), Y(k == 0 ? order.back()->E_touch : order.back()->E_step));
      cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0);
    // Em and Es: joined by lines over one swept quantity, points only over
    // the total length (several designs share a length there).
    for (int k = 0; k < 2; ++k) {
      colour(cr, k == 0 ? kEm : kEs);
      if (!by_length) {
        cairo_set_line_width(cr, 1.4);
        bool first = true;
        for (const SweepRow* r : order) {
          const double v = k == 0 ? r->Em : r->Es;
          if (first) {
            cairo_move_to(cr, X(xval(*r)), Y(v));
          } else {
            cairo_line_to(cr, X(xval(*r)), Y(v));
          }
          first = false;
        }
        cairo_stroke(cr);
      }
      cairo_set_line_width(cr, 1);
      for (const SweepRow* r : order) {
        const double v = k == 0 ? r->Em : r->Es;
        cairo_new_sub_path(cr);
        cairo_arc(cr, X(xval(*r)), Y(v), by_length ? 1.8 : 2.8, 0, 2 * std::numbers::pi);
        if (r->safe) {
          cairo_fill(cr);
        } else {
          cairo_stroke(cr);
        }
      }
    }
    // The safe design of least length.
    for (const SweepRow& r : rows) {
      if (!r.least_length_safe) continue;
      colour(cr, kBest);
      cairo_set_line_width(cr, 1.2);
      line(cr, X(xval(r)), top, X(xval(r)), top + ph);
      // The label stands beside the line, on the side with room for it,
      // and is moved (and at need made smaller) to stay inside the plot.
      const std::string label = "mínima longitud segura: NT = " + std::to_string(r.NT) +
                                ", NL = " + std::to_string(r.NL) +
                                ", Nr = " + std::to_string(r.Nr) + ", LT = " + num(r.LT) + " m";
      const double room = pw - 8;
      double size = 9;
      double width = text_width(cr, label, size);
      if (width > room) {
        size *= room / width;
        width = text_width(cr, label, size);
      }
      const double line_x = X(xval(r));
      double start = line_x + 4 + width <= left + pw - 4 ? line_x + 4 : line_x - 4 - width;
      start = std::clamp(start, left + 4, std::max(left + 4, left + pw - 4 - width));
      text(cr, start, top + 12, label, size);
    }
    // Legend, one row under the x label.
    const double ly = h - 14;
    const struct {
      Rgb c;
      int kind;  // 0 line, 1 dashed line, 2 shaded box
      const char* label;
    } entries[] = {{kEm, 0, "Em"},
                   {kEs, 0, "Es"},
                   {kEm, 1, "contacto tolerable"},
                   {kEs, 1, "paso tolerable"},
                   {kSafe, 2, "diseños seguros"}};
    double lx = left;
    for (const auto& e : entries) {
      colour(cr, e.c);
      cairo_set_line_width(cr, 1.4);
      if (e.kind == 2) {
        cairo_rectangle(cr, lx, ly - 8, 22, 9);
        cairo_fill(cr);
      } else {
        if (e.kind == 1) cairo_set_dash(cr, dash, 2, 0);
        line(cr, lx, ly - 3, lx + 22, ly - 3);
        cairo_set_dash(cr, nullptr, 0, 0);
      }
      colour(cr, kInk);
      lx += 28 + text(cr, lx + 28, ly + 1, e.label, 9) + 24;
    }
  }
  cairo_restore(cr);
  return true;
}

std::string sweep_picture(const std::string& path, const std::vector<SweepAxis>& axes,
                          const std::vector<SweepRow>& rows, std::string& bytes) {
  const bool any =
      std::any_of(rows.begin(), rows.end(), [](const SweepRow& r) { return r.no_value.empty(); });
  if (!any) return "«" + path + "»: el barrido no tiene diseños con valores";
  return render_picture(
      path, kSweepW, kSweepH,
      [&](cairo_t* cr) { draw_sweep_plot(cr, axes, rows, 0, 0, kSweepW, kSweepH); }, bytes);
}

}  // namespace grid2013
