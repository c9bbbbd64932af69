// Figures a report draws itself: the bar chart of one value per label.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "report_layout.h"

namespace reports {

namespace {

using namespace layout;

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks up
// to `top`.
double nice_step(double top, int count) {
  // With top 12 and count 5, raw is 2.4 and power 1, so 1 and 2 are too small and the step is 5.
  // The caller must pass a top above zero, since the logarithm has no finite value otherwise.
  const double raw = top / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  // raw / power lies between 1 and 10, so this is reached only when rounding leaves 10 * power
  // just under raw.
  return 10.0 * power;
}

std::string tick_text(double v, double step) {
  char buf[32];
  // Enough decimals to tell neighbouring ticks apart: a step of 0.5 gives 1, a step of 0.02 gives
  // 2. The 1e-9 keeps a logarithm that lands just above a whole number from adding a digit.
  const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 6), v);
  return buf;
}

struct Bars {
  std::vector<std::string> labels;
  std::vector<double> values;
  std::string axis;
};

void draw_bars(const Bars& b, cairo_t* cr, double x, double y, double w, double h) {
  if (!fonts().ok()) return;
  double top = 0.0;
  for (double v : b.values) {
    if (std::isfinite(v)) top = std::max(top, v);
  }
  // With no finite value above zero, an empty list included, the axis runs from 0 to 1, which
  // keeps nice_step and the divisions by top defined.
  if (!(top > 0.0)) top = 1.0;
  const double step = nice_step(top, 5);
  // The axis ends on a whole step: a top of 12 with step 5 becomes 15. The 1e-9 keeps an exact
  // multiple from gaining one more step.
  top = std::ceil(top / step - 1e-9) * step;
  const double fs = 7.0;
  // Room for the tick texts left, the axis title above, the labels below.
  double tick_w = 0.0;
  // The half step of slack keeps the last tick when repeated adding drifts past top. The drawing
  // loop below uses the same bounds, so the ticks measured are the ticks drawn.
  for (double v = 0.0; v <= top + step / 2; v += step)
    tick_w = std::max(tick_w, text_width(kSans, fs, tick_text(v, step)));
  const std::size_t n = std::max<std::size_t>(b.labels.size(), 1);
  double label_w = 0.0;
  for (const std::string& l : b.labels) label_w = std::max(label_w, text_width(kSans, fs, l));
  const double px = x + tick_w + 8.0, pw = x + w - 4.0 - px;
  const double slot = pw / static_cast<double>(n);
  // Labels stand upright when they fit their slot, turned a quarter otherwise.
  const bool turned = label_w > slot * 0.9;
  const double below = (turned ? label_w : fs) + 8.0;
  const double py = y + fs * 2.2, ph = y + h - below - py;
  if (ph <= 10.0 || pw <= 10.0) return;
  cairo_set_source_rgb(cr, 0, 0, 0);
  show_text(cr, kSans, fs, x, y + fs, b.axis);
  cairo_set_line_width(cr, 0.4);
  for (double v = 0.0; v <= top + step / 2; v += step) {
    // Cairo's y grows downwards, so 0 falls on py + ph and top on py.
    const double ty = py + ph - ph * v / top;
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    cairo_move_to(cr, px, ty);
    cairo_line_to(cr, px + pw, ty);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    const std::string t = tick_text(v, step);
    show_text(cr, kSans, fs, px - 4.0 - text_width(kSans, fs, t), ty + fs * 0.35, t);
  }
  for (std::size_t i = 0; i < b.values.size() && i < b.labels.size(); ++i) {
    const double bx = px + slot * static_cast<double>(i);
    // A negative, zero or non-finite value draws no bar but keeps its slot and label.
    if (std::isfinite(b.values[i]) && b.values[i] > 0.0) {
      const double bh = ph * b.values[i] / top;
      cairo_set_source_rgb(cr, 0.20, 0.40, 0.70);
      cairo_rectangle(cr, bx + slot * 0.15, py + ph - bh, slot * 0.7, bh);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    const double lw = text_width(kSans, fs, b.labels[i]);
    if (turned) {
      cairo_save(cr);
      // After the quarter turn the text runs upwards, so it starts lw further down and ends 4
      // points under the axis.
      cairo_translate(cr, bx + slot / 2 + fs * 0.35, py + ph + 4.0 + lw);
      cairo_rotate(cr, -M_PI / 2);
      show_text(cr, kSans, fs, 0, 0, b.labels[i]);
      cairo_restore(cr);
    } else {
      show_text(cr, kSans, fs, bx + (slot - lw) / 2, py + ph + 4.0 + fs, b.labels[i]);
    }
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.8);
  cairo_move_to(cr, px, py);
  cairo_line_to(cr, px, py + ph);
  cairo_line_to(cr, px + pw, py + ph);
  cairo_stroke(cr);
}

}  // namespace

ReportFigure bar_chart(std::string caption, std::vector<std::string> labels,
                       std::vector<double> values, std::string axis) {
  // The closure shares ownership of the data, so the figure can be drawn after this call returns,
  // and copies of it use the same Bars.
  auto bars = std::make_shared<Bars>(Bars{std::move(labels), std::move(values), std::move(axis)});
  ReportFigure f;
  f.caption = std::move(caption);
  f.aspect = 0.5;
  f.draw = [bars](cairo_t* cr, double x, double y, double w, double h) {
    draw_bars(*bars, cr, x, y, w, h);
  };
  return f;
}

}  // namespace reports
