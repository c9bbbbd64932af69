// The shared main: answers --version, checks that it runs in a terminal,
// sets the terminal up, runs the program and carries out how it ended.
// Messages for the user go to stderr only once the terminal is restored.
#include "console/program_main.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "data/version.h"
#include "terminal.h"

namespace console {
namespace {

std::string program_label(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr) return "programa";
  std::string name = argv[0];
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

void report(const std::string& label, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", label.c_str(), message.c_str());
}

// Starts the program a suite path names, in place of this one. Returns only
// when it could not be started, with the terminal restored.
int start_other(const std::string& label, const std::string& path) {
  const std::string error = terminal::exec_suite_program(path);
  terminal::restore_terminal();
  report(label, error);
  return 1;
}

}  // namespace

int program_main(int argc, char** argv, const std::function<void(Console&)>& program) {
  const std::string label = program_label(argc, argv);
  // --version (or -V) prints the suite's version and ends before the screen
  // is touched, so it works from a pipe too. Any other argument is ignored
  // as before: the programs start one another without arguments.
  if (argc >= 2 && argv[1] != nullptr &&
      (std::string_view(argv[1]) == "--version" || std::string_view(argv[1]) == "-V")) {
    const std::string line = data::version_line(label) + "\n";
    const bool written = std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    if (!written) report(label, "no se puede escribir la salida estándar");
    return written ? 0 : 2;
  }
  terminal::take_handed_over_screen();
  if (!::isatty(0) || !::isatty(1)) {
    terminal::restore_terminal();
    report(label,
           "necesita una terminal: la entrada y la salida estándar deben ser una terminal "
           "de texto de 80 x 25 (no un archivo ni una tubería).");
    return 2;
  }
  if (std::optional<std::string> error = terminal::setup_terminal()) {
    terminal::restore_terminal();
    report(label, *error);
    return 2;
  }
  try {
    terminal::TerminalBackend backend;
    Console con(backend);
    // End, or a program that simply returns: the last frame stays visible
    // on the normal screen, as it did when a program ended on the console.
    auto end_here = [&] {
      con.present();
      terminal::restore_terminal(backend.final_paint(con.screen()));
      return 0;
    };
    try {
      program(con);
      return end_here();
    } catch (const EndProgram&) {
      return end_here();
    } catch (const FailedEnd& failed) {
      // The last frame stays; one line end takes the cursor below the row it
      // stands on, so neither the report nor the shell's prompt covers what
      // that row shows ("ZANFIRO" on row 25).
      end_here();
      std::fputs("\n", stdout);
      std::fflush(stdout);
      report(label, failed.message);
      return 1;
    }
  } catch (const StartProgram& start) {
    return start_other(label, start.path);
  } catch (const Fatal& fatal) {
    terminal::restore_terminal();
    report(label, fatal.message);
    return 1;
  } catch (const terminal::Interrupted&) {
    terminal::restore_terminal();
    return 130;
  } catch (const std::exception& e) {
    terminal::restore_terminal();
    report(label, std::string("error interno: ") + e.what());
    return 1;
  } catch (...) {
    terminal::restore_terminal();
    report(label, "error interno desconocido");
    return 1;
  }
}

}  // namespace console
