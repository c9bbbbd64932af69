// How a command is added to kz:
//   1. Write kz/src/NAME.cpp with `Command NAME_command()`: its `add` gives
//      the subcommand its Spanish description, an example in the footer and
//      its own options, and returns the runner that reads a data file, calls
//      the study's core and builds a Report (JSON object, text, tables).
//      Bad input throws Failure(kExitBadInput, ...), a study with no solution
//      Failure(kExitNoSolution, ...); nothing is written before the runner
//      returns.
//   2. Declare it in kz/src/commands.h and add it to the list of
//      kz/src/commands_all.cpp (and of commands_studies.cpp when it needs no
//      library that is slow to load; see kz/src/main.cpp).
//   3. Add the file to kz_cli (or, with such a library, beside informe.cpp)
//      in kz/CMakeLists.txt, and its JSON keys to the README's "kz" section.
// --formato, -o and -h/--ayuda/--help are added here to every command;
// -V/--version to kz itself.
#include "kz/cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <regex>
#include <sstream>
#include <utility>

#include "commands.h"
#include "data/text.h"
#include "data/version.h"
#include "progress_line.h"
#include "renderers.h"
#include "report_pages.h"
#include "results/model.h"

namespace kz {

namespace {

// CLI11's own messages in Spanish: its fixed phrases replaced by ours.
std::string spanish(std::string message) {
  static const std::pair<std::string_view, std::string_view> kPhrases[] = {
      {"The following arguments were not expected: ", "argumentos no esperados: "},
      {"The following argument was not expected: ", "argumento no esperado: "},
      {"A subcommand is required",
       "falta el comando (trifasica, monofasica, malla, apartarrayos o informe)"},
      {" is required", ": falta, es obligatorio"},
      {"Expected exactly 1 arguments to ", "falta el valor de "},
      {" excludes ", " no se puede dar junto con "},
      {" requires ", " necesita también "},
      {"Could not convert: ", "valor no válido: "},
      {", got 0", ""},
  };
  // "--kva: 1 required KVA missing": the option's value is missing.
  // The type name may hold any sign ("NOMBRE=DESDE:HASTA[:PASO]").
  static const std::regex kMissingValue(": [0-9]+ required (\\S+) missing");
  message = std::regex_replace(message, kMissingValue, ": falta su valor ($1)");
  for (const auto& [english, ours] : kPhrases) {
    for (std::size_t at = message.find(english); at != std::string::npos;
         at = message.find(english, at + ours.size())) {
      message.replace(at, english.size(), ours);
    }
  }
  // Decided: a message of CLI11 that none of the phrases above translates
  // is never shown in English: the option it names (its first word, when
  // that is an option) and a Spanish sentence stand in its place.
  static const std::regex kEnglish(
      "\\b(required|missing|[Ee]xpected|arguments?|[Cc]ould|[Vv]alue|must|least|most|allowed|"
      "[Oo]ption|[Tt]oo|[Mm]any|[Nn]ot|[Ii]nvalid|[Uu]nknown|[Ee]rror)\\b");
  if (std::regex_search(message, kEnglish)) {
    const std::size_t colon = message.find(':');
    const bool named = message.starts_with("-") && colon != std::string::npos;
    return (named ? message.substr(0, colon) + ": " : std::string()) +
           "los argumentos no se entienden";
  }
  return message;
}

// CLI11 pads the left column of the help by bytes, so a name holding "Ñ"
// or "É" (two bytes, one column) would leave its description one column
// short of the others: the padding counts each UTF-8 character once.
class ColumnFormatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* opt, bool is_positional) const override {
    const std::string name = make_option_name(opt, is_positional) + make_option_opts(opt);
    std::size_t continuation = 0;
    for (const unsigned char c : name) continuation += (c & 0xC0) == 0x80 ? 1 : 0;
    std::stringstream out;
    CLI::detail::format_help(out, name, make_option_desc(opt), column_width_ + continuation);
    return out.str();
  }
};

void spanish_help(CLI::App& app) {
  app.formatter(std::make_shared<ColumnFormatter>());
  auto f = app.get_formatter();
  f->label("Usage", "Uso");
  f->label("OPTIONS", "OPCIONES");
  f->label("SUBCOMMAND", "COMANDO");
  f->label("SUBCOMMANDS", "COMANDOS");
  f->label("Positionals", "Argumentos");
  f->label("REQUIRED", "OBLIGATORIO");
  f->label("TEXT", "TEXTO");
  f->label("Needs", "Necesita");
  f->label("Excludes", "Excluye");
  f->column_width(34);
  app.option_defaults()->group("Opciones");
}

struct Shared {
  std::string format = "texto";
  std::string output;
  bool csv_excel = false;  // --csv-excel: CSV as a Spanish spreadsheet opens it
};

// A message as it reaches the terminal: every line escaped and cut
// (data::shown_text), whatever part of the input a sentence quotes.
std::string terminal_safe(const std::string& message) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = message.find('\n', start);
    out += data::shown_text(std::string_view(message).substr(start, nl - start), 2000);
    if (nl == std::string::npos) return out;
    out += '\n';
    start = nl + 1;
  }
}

// The face of the result model a format writes.
results::Face face_of(Format format) {
  switch (format) {
    case Format::kTexto: return results::kText;
    case Format::kJson: return results::kJson;
    case Format::kCsv: return results::kCsv;
    case Format::kHtml: return results::kHtml;
  }
  return results::kText;
}

Format parse_format(const std::string& name) {
  if (name == "texto") return Format::kTexto;
  if (name == "json") return Format::kJson;
  if (name == "csv") return Format::kCsv;
  if (name == "html") return Format::kHtml;
  throw Failure(kExitBadInput,
                "--formato: \"" + name + "\" no es un formato; use texto, json, csv o html");
}

}  // namespace

void footer_when_shown(CLI::App& sub, std::function<std::string()> text, std::string last_line) {
  sub.footer(std::move(text));
  sub.footer(std::move(last_line));
}

namespace {

int run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool progress_on_terminal, bool with_help) {
  CLI::App app{
      "kz: los estudios de la subestación desde la línea de órdenes, sin terminal.\n"
      "Cada estudio lee un archivo de datos y escribe sus resultados en texto, "
      "JSON o CSV."};
  app.name("kz");
  if (with_help) {
    spanish_help(app);
    app.set_help_flag("-h,--ayuda,--help", "Muestra esta ayuda")->group("Opciones");
    app.set_version_flag("-V,--version", data::version_line("kz"), "Muestra la versión de la suite")
        ->group("Opciones");
  }
  app.require_subcommand(1);
  app.footer(
      "Ejemplo:\n  kz trifasica RED.DAT --todas --formato json -o red.json\n"
      "Ayuda de un comando: kz COMANDO --ayuda");

  // A first word that names no command: CLI11 would only say that a
  // command is missing.
  const bool named = !args.empty() && !args[0].starts_with("-");
  if (named) {
    bool known = false;
    std::string names;
    for (const Command& command : commands()) {
      known = known || args[0] == command.name;
      names += (names.empty() ? "" : ", ") + std::string(command.name);
    }
    if (!known) {
      err << "kz: \"" << data::shown_text(args[0]) << "\" no es un comando de kz (" << names
          << ")\n(kz --ayuda muestra el uso)\n";
      return kExitBadInput;
    }
  }

  // Only the command named is set up: building every command's options and
  // help texts took a tenth of a study's run. kz's own help sets up all.
  Shared shared;
  ReportRequest report_request;
  std::vector<std::pair<CLI::App*, Runner>> runners;
  for (const Command& command : commands()) {
    if (named && args[0] != command.name) continue;
    CLI::App* sub = app.add_subcommand(std::string(command.name));
    sub->group("Comandos");
    if (with_help) {
      spanish_help(*sub);
      sub->get_help_ptr()->group("Opciones");
    }
    Runner runner = command.add(*sub);
    sub->add_option("--formato", shared.format,
                    "Formato de salida: texto (por omisión), json, csv o html")
        ->type_name("FORMATO");
    sub->add_flag("--csv-excel", shared.csv_excel,
                  "CSV para una hoja de cálculo en español: \";\" entre campos, coma "
                  "decimal y marca UTF-8 al principio (implica --formato csv)");
    sub->add_option("-o", shared.output,
                    "Archivo de salida, o DIRECTORIO/ (CSV: un archivo por tabla); "
                    "por omisión la salida estándar")
        ->type_name("ARCHIVO");
    // Every study gives its report pages; informe converts printer files.
    // kz, without renderers, hands every run with a report option over.
    if (command.name != "informe" && renderers::available())
      add_report_options(*sub, report_request);
    runners.emplace_back(sub, std::move(runner));
  }

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << "\n";
    out.flush();
    if (!out) {
      err << "kz: no se puede escribir la salida estándar\n";
      return kExitBadInput;
    }
    return kExitDone;
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    out.flush();
    if (!out) {
      err << "kz: no se puede escribir la salida estándar\n";
      return kExitBadInput;
    }
    return kExitDone;
  } catch (const CLI::ParseError& e) {
    err << "kz: " << terminal_safe(spanish(e.what()))
        << "\n(kz --ayuda o kz COMANDO --ayuda muestran el uso)\n";
    return kExitBadInput;
  }

  try {
    Format format = parse_format(shared.format);
    for (auto& [sub, runner] : runners) {
      if (!sub->parsed()) continue;
      if (shared.csv_excel) {
        if (sub->count("--formato") > 0 && format != Format::kCsv) {
          throw Failure(kExitBadInput, "--csv-excel es una forma de CSV: no va con --formato " +
                                           shared.format + " (quite uno de los dos)");
        }
        format = Format::kCsv;
      }
      // The files a command reads are its positional arguments (or stand
      // among the values of an option such as --barrer); an option whose
      // value is an ARCHIVO names a file it writes. No output may take the
      // place of an input.
      std::vector<std::string> inputs;
      for (const CLI::Option* opt : sub->get_options()) {
        if (!opt->get_positional() && opt->get_type_name() == "ARCHIVO") continue;
        for (const std::string& value : opt->results()) inputs.push_back(value);
      }
      Request request;
      request.format = format;
      if (report_request.path.empty()) request.faces = face_of(format);
      if (!shared.output.empty()) {
        request.output = shared.output;
        check_output(shared.output, inputs);
      }
      data::Progress progress;
      request.progress = &progress;
      // Each line is cleared when its scope ends, before any message.
      std::optional<Report> report;
      {
        const ProgressLine line(progress, STDERR_FILENO, progress_on_terminal);
        report.emplace(runner(request));
      }
      if (!report_request.path.empty()) {
        report_request.command = sub->get_name();
        if (const CLI::Option* m = sub->get_option_no_throw("--metodo"); m && m->count() > 0)
          report_request.method = m->as<std::string>();
        // The input file: the command's first positional argument given.
        for (const CLI::Option* o : sub->get_options()) {
          if (o->get_positional() && o->count() > 0) {
            report_request.input = o->as<std::string>();
            break;
          }
        }
        add_report_file(*report, report_request);
      }
      if (shared.csv_excel) report->csv = kCsvExcel;
      for (const std::string& w : report->warnings)
        err << "kz: aviso: " << terminal_safe(w) << "\n";
      {
        // Rows written to the terminal are their own progress.
        const bool rows_on_terminal = !request.output && ::isatty(STDOUT_FILENO) == 1;
        const ProgressLine line(progress, STDERR_FILENO, progress_on_terminal && !rows_on_terminal);
        write_report(*report, format, request.output, out, inputs);
      }
      for (const std::string& f : report->failures) err << "kz: " << terminal_safe(f) << "\n";
      const int code = report->failures.empty() ? kExitDone : kExitNoSolution;
      if (!with_help) {
        // kz's own study run ends here, its output written and flushed:
        // the model and the option parser are left to the system to free
        // rather than taken apart one allocation at a time.
        out.flush();
        err.flush();
        std::fflush(nullptr);
        std::_Exit(code);
      }
      return code;
    }
  } catch (const Failure& f) {
    err << "kz: " << terminal_safe(f.what()) << "\n";
    return f.code();
  }
  return kExitBadInput;
}

}  // namespace

// Every failure ends with a Spanish sentence and exit 1 or 2: what no
// reader or study foresaw (running out of memory, a library's exception)
// is caught here, and its English text never reaches the user.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        bool progress_on_terminal, bool with_help) {
  try {
    return run_command(args, out, err, progress_on_terminal, with_help);
  } catch (const std::bad_alloc&) {
    err << "kz: no hay memoria suficiente en esta máquina para este estudio; "
           "pruebe con un archivo menor o con menos barras\n";
  } catch (...) {
    err << "kz: falla interna: el estudio no pudo terminar\n";
  }
  return kExitNoSolution;
}

}  // namespace kz
