// kz: the studies from the command line (see kz/src/cli.cpp).
//
// Built twice from this file. `kz-completo` holds every command. `kz`,
// linked statically like the programs, holds the studies only and hands
// every other first word (informe, the help, a mistake) and every run that
// draws a report or a picture to kz-completo, found beside it, with the
// same arguments: a folder of studies starts kz
// once per study, and without informe's code and the help's texts kz
// starts measurably faster (make bench). A kz copied without kz-completo
// still answers --version and its help (of the studies it holds), and says
// where kz-completo should be for the rest.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "kz/cli.h"
#include "renderers.h"
#include "report_pages.h"
#include "system_reason.h"

namespace {

#ifdef KZ_DELEGATE
// An argument that asks for a report or a picture (--informe FILE,
// --proyecto=X, --grafica ...) or for the help: kz has no renderers and
// its commands take no report options (renderers.h), so their help is
// kz-completo's. An argument that only looks like one (a value
// "--informe") hands the run on too, which gives the same result.
bool draws(const std::string& arg) {
  return kz::report_option(arg) || kz::names_option(arg, "--grafica");
}

// The help or the version anywhere among the arguments: kz's own study runs
// set up neither (kz::run without help), kz-completo answers them.
bool asks_help(const std::string& arg) {
  return arg == "-h" || arg == "-V" || kz::names_option(arg, "--ayuda") ||
         kz::names_option(arg, "--help") || kz::names_option(arg, "--version");
}

bool runs_here(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  if (args[0] == "--version" || args[0] == "-V") return true;
  for (const std::string& arg : args) {
    if (draws(arg) || asks_help(arg)) return false;
  }
  for (const kz::Command& c : kz::commands()) {
    if (args[0] == c.name) return true;
  }
  return false;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef KZ_DELEGATE
  if (!runs_here(args)) {
    const std::string complete = kz::renderers::complete_program();
    argv[0] = const_cast<char*>("kz");
    ::execv(complete.c_str(), argv);
    const std::string reason = kz::system_reason(errno);
    const std::string where =
        "el comando informe, los informes, las gráficas y la ayuda completa están en "
        "kz-completo, que debe estar junto a kz: \"" +
        complete + "\" (" + reason + ")";
    if (!args.empty() && (args[0] == "informe" || std::any_of(args.begin(), args.end(), draws))) {
      std::cerr << "kz: " << where << "\n";
      return kz::kExitBadInput;
    }
    // The help and the messages of the studies held here; the note says
    // what is missing.
    const int code = kz::run(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    std::cout.flush();
    std::cerr << "kz: nota: " << where << "\n";
    return code;
  }
  // A study run here: its help and version are kz-completo's (above).
  if (!args[0].starts_with("-"))
    return kz::run(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, false);
#endif
  return kz::run(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
