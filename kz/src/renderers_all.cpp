// The renderers of kz-completo and the tests: the drawing libraries
// themselves.
#include "grid2013/picture.h"
#include "grid2013/plan_drawing.h"
#include "renderers.h"

namespace kz::renderers {

// Forwards each call to the drawing code in reports or grid2013 and passes the result back
// unchanged, so callers see the same functions whether a program draws or not. A program links
// either this file or renderers_absent.cpp, never both, since the two define the same functions.
// Here available() is true, and complete_program, which the header keeps for kz, is not defined.
bool available() { return true; }

std::optional<std::string> report_pdf(const reports::ReportDocument& doc, reports::Paper paper,
                                      std::string& out) {
  return reports::render_report_pdf(doc, paper, out);
}

std::optional<std::string> report_html(const reports::ReportDocument& doc, reports::Paper paper,
                                       std::string& out) {
  return reports::render_report_html(doc, paper, out);
}

reports::ReportFigure bar_chart(std::string caption, std::vector<std::string> labels,
                                std::vector<double> values, std::string axis) {
  // The arguments were taken by value, so moving them lets the callee take over their buffers;
  // don't read them after this call.
  return reports::bar_chart(std::move(caption), std::move(labels), std::move(values),
                            std::move(axis));
}

// The reports:: qualifier matters: the bare name would find this function, which would call itself
// without end.
std::string sha256_hex(std::string_view bytes) { return reports::sha256_hex(bytes); }

std::string plan_picture(const std::string& path, const grid2013::Design& design,
                         std::string& bytes) {
  return grid2013::plan_picture(path, design, bytes);
}

std::string sweep_picture(const std::string& path, const std::vector<grid2013::SweepAxis>& axes,
                          const std::vector<grid2013::SweepRow>& rows, std::string& bytes) {
  return grid2013::sweep_picture(path, axes, rows, bytes);
}

void draw_plan(cairo_t* cr, const grid2013::Design& design, double x, double y, double w,
               double h) {
  // The wrapper leaves cr's state and ownership alone.
  grid2013::draw_plan(cr, design, x, y, w, h);
}

bool draw_sweep_plot(cairo_t* cr, const std::vector<grid2013::SweepAxis>& axes,
                     const std::vector<grid2013::SweepRow>& rows, double x, double y, double w,
                     double h) {
  return grid2013::draw_sweep_plot(cr, axes, rows, x, y, w, h);
}

}  // namespace kz::renderers
