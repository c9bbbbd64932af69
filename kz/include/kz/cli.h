// The command line `kz`: one subcommand per study. A command declares its
// options on its own CLI11 subcommand and hands back the function that runs
// the study once the options are read; the shared part adds --formato and
// -o, reads the arguments, runs the chosen command, writes its report and
// turns failures into exit codes.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/progress.h"
#include "kz/output.h"

namespace CLI {
class App;
}

namespace kz {

// Exit codes of every command.
// Whether `arg` gives the long option `option` (alone, or as option=value).
inline bool names_option(std::string_view arg, std::string_view option) {
  return arg.starts_with(option) && (arg.size() == option.size() || arg[option.size()] == '=');
}

inline constexpr int kExitDone = 0;        // the study ran and all was written
inline constexpr int kExitNoSolution = 1;  // the data have no solution
inline constexpr int kExitBadInput = 2;    // bad use or bad input

// A run that cannot go on: its exit code and the Spanish sentence written on
// standard error.
class Failure : public std::runtime_error {
 public:
  Failure(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// What the run asks of a command besides its own options: the format
// written (a command may build only that part of its Report) and the -o
// path, when given.
struct Request {
  Format format = Format::kTexto;
  std::optional<std::string> output;
  // The run's progress, which a long study reports its stages to (shown on
  // a terminal's standard error, see progress_line.h).
  data::Progress* progress = nullptr;
  // The faces this run writes (results::Face bits): its format's, or every
  // face when a report is asked for too. A study may leave out of its
  // model the parts that none of them shows (the text of each fault in a
  // JSON run).
  unsigned faces = ~0u;
};

// Runs the study with the options as read; a Failure ends the run.
using Runner = std::function<Report(const Request&)>;

// One subcommand: `add` declares its description, its example and its
// options on `sub` and returns its runner (which reads those options).
struct Command {
  std::string_view name;
  std::function<Runner(CLI::App& sub)> add;
};

// Gives `sub` the footer text() + line end + `last_line`, with text() made
// only when the help is shown (a command's field list is long to build and
// most runs never show it). CLI11 joins a footer function's text, a line
// end and the footer's own string in that order.
void footer_when_shown(CLI::App& sub, std::function<std::string()> text, std::string last_line);

// The commands of kz, in the order the help lists them (commands.cpp).
const std::vector<Command>& commands();

// The whole program on `args` (without the program name): output on `out`,
// messages on `err`; returns the exit code. With `progress_on_terminal`
// (standard error is a terminal) a stage that takes over a second shows
// its progress on descriptor 2; never while the output itself goes to the
// terminal. Without `with_help` the run sets up only what parses a study
// (no help flags, no --version, no help texts): kz's own study runs, whose
// help and version are answered before (main.cpp).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        bool progress_on_terminal = false, bool with_help = true);

}  // namespace kz
