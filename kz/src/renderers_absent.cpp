// The renderers of kz, which has none: main.cpp hands every run that asks
// for a report or a picture to kz-completo, so these run only when kz was
// copied without it or the handing failed, and each says where kz-completo
// should be instead of drawing.
#include <unistd.h>

#include <climits>

#include "kz/cli.h"
#include "renderers.h"

namespace kz::renderers {

namespace {

[[noreturn]] void absent(const char* option) {
  throw Failure(kExitBadInput, std::string(option) +
                                   ": los informes y las gráficas los dibuja kz-completo, que "
                                   "debe estar junto a kz: \"" +
                                   complete_program() + "\"");
}

}  // namespace

std::string complete_program() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
  const std::size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/kz-completo";
}

bool available() { return false; }

std::optional<std::string> report_pdf(const reports::ReportDocument&, reports::Paper,
                                      std::string&) {
  absent("--informe");
}

std::optional<std::string> report_html(const reports::ReportDocument&, reports::Paper,
                                       std::string&) {
  absent("--informe");
}

reports::ReportFigure bar_chart(std::string, std::vector<std::string>, std::vector<double>,
                                std::string) {
  absent("--informe");
}

std::string sha256_hex(std::string_view) { absent("--informe"); }

std::string plan_picture(const std::string&, const grid2013::Design&, std::string&) {
  absent("--grafica");
}

std::string sweep_picture(const std::string&, const std::vector<grid2013::SweepAxis>&,
                          const std::vector<grid2013::SweepRow>&, std::string&) {
  absent("--grafica");
}

void draw_plan(cairo_t*, const grid2013::Design&, double, double, double, double) {
  absent("--informe");
}

bool draw_sweep_plot(cairo_t*, const std::vector<grid2013::SweepAxis>&,
                     const std::vector<grid2013::SweepRow>&, double, double, double, double) {
  absent("--informe");
}

}  // namespace kz::renderers
