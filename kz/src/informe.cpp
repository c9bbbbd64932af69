// kz informe: a printer file of printouts, as the programs have always
// written them (impresora.prn), turned into PDF or UTF-8 text looking like
// the pages the printer would have printed; each printout starts a page.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <memory>

#include "commands.h"
#include "reports/convert.h"
#include "system_reason.h"

namespace kz {

namespace {

// Decided: a printer file up to 256 MB is read (years of printouts); a
// larger one, or anything that is not a regular file (a FIFO, a device,
// /dev/zero), is refused, so the command never waits or fills the memory.
constexpr off_t kMaxPrinterFile = off_t{256} << 20;

// "-": the printout comes on the standard input (what the programs' pdf:
// printer setting hands over), read to its end or to the same 256 MB.
std::string read_standard_input() {
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      throw Failure(kExitBadInput, "no se puede leer la entrada estándar: " + system_reason(errno));
    }
    if (n == 0) return bytes;
    if (static_cast<off_t>(bytes.size()) + n > kMaxPrinterFile)
      throw Failure(kExitBadInput, "la entrada estándar es demasiado grande (más de 256 MB)");
    bytes.append(buf, static_cast<std::size_t>(n));
  }
}

std::string read_printer_file(const std::string& path) {
  if (path == "-") return read_standard_input();
  auto fail = [&path](const std::string& why) -> Failure {
    return Failure(kExitBadInput,
                   "no se puede leer el archivo de impresora \"" + path + "\": " + why);
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw fail(system_reason(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    throw fail(err != 0 ? system_reason(err) : std::string("no es un archivo normal"));
  }
  if (st.st_size > kMaxPrinterFile) {
    ::close(fd);
    throw fail("es demasiado grande (más de 256 MB)");
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw fail(system_reason(err));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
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
