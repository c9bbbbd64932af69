// kz informe: a printer file of printouts, as the programs have always
// written them (impresora.prn), turned into PDF or UTF-8 text looking like
// the pages the printer would have printed; each printout starts a page.
#include <CLI/CLI.hpp>
#include <cctype>
#include <ctime>
#include <memory>

#include "commands.h"
#include "data/bounded_file.h"
#include "data/text.h"
#include "reports/convert.h"

namespace kz {

namespace {

// Decided: a printer file up to 256 MB is read (years of printouts); a
// larger one, or anything that is not a regular file (a FIFO, a device,
// /dev/zero), is refused, so the command never waits or fills the memory.
// "-": the printout comes on the standard input (what the programs' pdf:
// printer setting hands over), read to its end or to the same 256 MB.
std::string read_printer_file(const std::string& path) {
  try {
    if (path == "-") return data::read_standard_input(data::kMaxPrinterFileBytes);
    return data::read_whole_file(path, data::kMaxPrinterFileBytes);
  } catch (const data::ReadFailure& failure) {
    const std::string what =
        path == "-" ? std::string("la entrada estándar")
                    : "el archivo de impresora \"" + data::shown_token(path, 100) + "\"";
    throw Failure(kExitBadInput,
                  "no se puede leer " + what + ": " + data::sentence_reason(failure));
  }
}

bool ends_with_ci(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
      return false;
  }
  return true;
}

}  // namespace

Command informe_command() {
  return {
      "informe", [](CLI::App& sub) -> Runner {
        sub.description(
            "Convierte un archivo de impresora (impresora.prn) en PDF o en texto UTF-8, "
            "como las páginas que la impresora habría impreso; cada impresión empieza "
            "una página. KZ_PAPEL=a4 o carta (por omisión) da el papel del PDF. "
            "ARCHIVO - es la entrada estándar.");
        sub.footer(
            "Ejemplos:\n  kz informe impresora.prn -o informe.pdf\n"
            "  kz informe impresora.prn -o informe.txt\n"
            "  kz informe impresora.prn          (el texto en la salida estándar)\n");
        auto file = std::make_shared<std::string>();
        sub.add_option("ARCHIVO", *file, "Archivo de impresora (- la entrada estándar)")
            ->required()
            ->type_name("ARCHIVO");
        auto program = std::make_shared<std::string>();
        sub.add_option("--programa", *program,
                       "El archivo es una sola impresión de este programa: su nombre "
                       "titula y firma el PDF")
            ->type_name("NOMBRE");
        CLI::App* app = &sub;
        return [file, program, app](const Request&) -> Report {
          // The form follows the name given to -o: .pdf or .txt;
          // without -o the text goes to the standard output.
          std::string output;
          if (const CLI::Option* o = app->get_option_no_throw("-o"); o != nullptr && o->count() > 0)
            output = o->as<std::string>();
          reports::Form form = reports::Form::kText;
          if (ends_with_ci(output, ".pdf")) {
            form = reports::Form::kPdf;
          } else if (!output.empty() && !ends_with_ci(output, ".txt")) {
            throw Failure(kExitBadInput,
                          "-o \"" + output + "\": el informe se escribe en un archivo .pdf o .txt");
          }
          const std::string bytes = read_printer_file(*file);
          reports::ConvertInfo info;
          info.created = std::time(nullptr);
          info.paper = reports::paper_from_environment();
          Report report;
          report.study = "informe";
          std::string out;
          // With --programa the bytes are one printout, made into the
          // file the program itself would have made of it.
          info.program = *program;
          if (program->empty()) info.creator = "kz informe";
          const std::optional<std::string> error =
              program->empty() ? reports::convert_printer_file(bytes, form, info, out)
                               : reports::convert_printout(bytes, form, info, out);
          if (error) throw Failure(kExitBadInput, "no se pudo hacer el informe: " + *error);
          report.verbatim = std::move(out);
          return report;
        };
      }};
}

}  // namespace kz
