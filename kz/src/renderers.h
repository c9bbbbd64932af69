// What draws a report or a picture: the PDF and HTML report writers, their
// fonts and figures, the grid's pictures (cairo, fontconfig, freetype) and
// the input's SHA-256 (nettle). kz-completo and the tests link them
// (renderers_all.cpp). kz, which starts once for every study a folder of
// studies runs, leaves them out (renderers_absent.cpp): a run that asks for
// a report or a picture is handed to kz-completo before it starts
// (main.cpp), and without the drawing libraries kz starts measurably
// faster (make bench).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid2013/design.h"
#include "grid2013/sweep.h"
#include "reports/report.h"

namespace kz::renderers {

// Whether this program draws: false in kz, whose commands then take no
// report options (a run that gives one is kz-completo's).
bool available();

// Where kz-completo should be: beside the running program (kz only).
std::string complete_program();

// As reports::render_report_pdf and reports::render_report_html.
std::optional<std::string> report_pdf(const reports::ReportDocument& doc, reports::Paper paper,
                                      std::string& out);
std::optional<std::string> report_html(const reports::ReportDocument& doc, reports::Paper paper,
                                       std::string& out);
// As reports::bar_chart.
reports::ReportFigure bar_chart(std::string caption, std::vector<std::string> labels,
                                std::vector<double> values, std::string axis);
// As reports::sha256_hex.
std::string sha256_hex(std::string_view bytes);
// As grid2013::plan_picture and grid2013::sweep_picture.
std::string plan_picture(const std::string& path, const grid2013::Design& design,
                         std::string& bytes);
std::string sweep_picture(const std::string& path, const std::vector<grid2013::SweepAxis>& axes,
                          const std::vector<grid2013::SweepRow>& rows, std::string& bytes);

// As grid2013::draw_plan and grid2013::draw_sweep_plot: the drawing of a
// report's figure, which runs only while a report is rendered.
void draw_plan(cairo_t* cr, const grid2013::Design& design, double x, double y, double w, double h);
bool draw_sweep_plot(cairo_t* cr, const std::vector<grid2013::SweepAxis>& axes,
                     const std::vector<grid2013::SweepRow>& rows, double x, double y, double w,
                     double h);

}  // namespace kz::renderers
