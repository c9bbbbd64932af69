// kz as a command: bad use and bad input with their exit codes and
// messages, the output files written whole or not at all, the templates
// read back, and the JSON of every study against the README's schemas.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <fstream>
#include <regex>
#include <sstream>

#include "kz/output.h"
#include "kz_support.h"
#include "report_pages.h"

namespace kz::test {
namespace {

using nlohmann::json;

// Checks kz from the outside: arguments go in, and the exit code, the two output streams and the
// files left on disk are compared with what is expected. Grid and arrester inputs start from the
// templates that kz itself prints, so a broken template makes many tests fail at once. Bad input
// is a table of cases run by one loop, each case in a temporary directory of its own. Number and
// table formatting is tested directly, and the last test walks JSON output recursively beside the
// schema blocks of README.md.
std::string grid_template() { return run_kz({"malla", "--plantilla"}).out; }
std::string arrester_template() { return run_kz({"apartarrayos", "--plantilla"}).out; }

// The grid template with some fields changed (a null value removes one).
std::string grid_with(const json& changes) {
  json j = json::parse(grid_template());
  for (const auto& [k, v] : changes.items()) {
    if (v.is_null()) {
      // Removal lets a case switch between alternatives. Adding "TM" to the template's "J" is
      // refused as giving both, so the case that wants "TM" = 30 accepted sets "J" to null.
      j.erase(k);
    } else {
      j[k] = v;
    }
  }
  return j.dump();
}

// Unlike grid_with, this sets every listed field as given, so a null would stay in the design as a
// null.
std::string arrester_with(const json& changes) {
  json j = json::parse(arrester_template());
  for (const auto& [k, v] : changes.items()) j[k] = v;
  return j.dump();
}

struct BadCase {
  // Names the case in a failure message, since all cases fail on the same lines of the loop.
  const char* what;
  // "@" stands for the file written from `file`, "data:NAME" for a file of
  // tests/data, and a name starting with "out" for a file of the run's
  // directory.
  std::vector<std::string> args;
  // The content of the input file, not its path. It is written when the arguments contain "@" and
  // ignored otherwise.
  std::string file;
  // The table expects 2 for bad use, bad input or output that cannot be written, and 1 for
  // readable input whose study has no solution.
  int code;
  std::vector<std::string> says;  // each must appear on standard error
};

TEST(KzCommand, BadUseAndBadInputEndWithTheirCodeAndMessage) {
  const BadCase cases[] = {
      {"no command", {}, "", 2, {"falta el comando", "apartarrayos o informe)"}},
      {"unknown command", {"flujo"}, "", 2, {"\"flujo\" no es un comando"}},
      {"unknown option", {"malla", "@", "--nada"}, grid_template(), 2, {"--nada"}},
      {"unknown format",
       {"malla", "@", "--formato", "xml"},
       grid_template(),
       2,
       {"\"xml\" no es un formato"}},
      {"missing file", {"malla", "no-existe.json"}, "", 2, {"no-existe.json", "no existe"}},
      {"no file at all", {"apartarrayos"}, "", 2, {"falta el archivo de diseño"}},
      {"not JSON", {"malla", "@"}, "{\"L\": 50,\n \"W\": }", 2, {"no es JSON válido: línea 2"}},
      {"not an object", {"malla", "@"}, "[1, 2]", 2, {"no es un objeto JSON"}},
      {"every missing field at once",
       {"malla", "@"},
       "{}",
       2,
       {"(19 errores)", "falta \"L\" (número en m: longitud del terreno)",
        "falta \"BR\" (número en m", "falta \"KT\" o \"T\"", "falta \"J\" o \"TM\"",
        "falta \"RS\" o \"RHO\""}},
      {"choice and value together",
       {"malla", "@"},
       grid_with({{"T", 0.5}, {"TM", 300}}),
       2,
       {"(2 errores)", "se dieron \"KT\" y \"T\" juntos", "se dieron \"J\" y \"TM\" juntos"}},
      {"typed resistivity without its value",
       {"malla", "@"},
       grid_with({{"RS", 5}}),
       2,
       {"\"RS\" = 5 pide el valor: falta \"RHO\""}},
      {"wrong types and limits listed together",
       {"malla", "@"},
       grid_with({{"L", "50"}, {"NT", 1.5}, {"KT", 12}, {"H", 0}, {"Lx", 1}}),
       2,
       {"(5 errores)", "\"L\" debe ser un número, no un texto (número en m",
        "\"NT\" = 1.5: debe ser un entero de 2 o más", "\"KT\" = 12: elija una opción de 1 a 9",
        "\"H\" = 0: debe ser mayor que 0", "campo desconocido \"Lx\""}},
      {"lists, objects and logical values are not numbers",
       {"malla", "@"},
       grid_with({{"L", {50}}, {"W", {{"m", 50}}}, {"H", true}}),
       2,
       {"\"L\" debe ser un número, no una lista o un objeto",
        "\"W\" debe ser un número, no una lista o un objeto",
        "\"H\" debe ser un número, no un valor lógico"}},
      {"repeated field",
       {"malla", "@"},
       "{\"L\": 50, \"L\": 60}",
       2,
       {"\"L\" aparece más de una vez"}},
      {"number beyond single precision",
       {"malla", "@"},
       grid_with({{"ICC", 1e39}}),
       2,
       {"\"ICC\": 1e+39 no cabe en precisión sencilla"}},
      {"arrester text as a number",
       {"apartarrayos", "@"},
       arrester_with({{"class", 3}}),
       2,
       {"\"class\" debe ser un texto"}},
      {"arrester text with control characters",
       {"apartarrayos", "@"},
       arrester_with({{"class", "X\x1b[2J"}, {"type", "A\nB"}}),
       2,
       {"\"class\" tiene caracteres de control", "\"type\" tiene caracteres de control"}},
      {"arrester rating voltage zero",
       {"apartarrayos", "@"},
       arrester_with({{"Vn1", 0}}),
       2,
       {"\"Vn1\" = 0: no puede ser cero"}},
      {"arrester condition outside its list",
       {"apartarrayos", "@"},
       arrester_with({{"g", 7}, {"c", 3}}),
       2,
       {"\"g\" = 7: elija una condición de 1 a 4", "\"c\" = 3: elija 1 o 2"}},
      {"grid step without a value",
       {"malla", "@", "-o", "out.json"},
       grid_with({{"J", nullptr}, {"TM", 30}}),
       1,
       {"la malla no tiene solución", "el paso 6 (calibre del conductor) no tiene valor"}},
      {"grid resistance not above 0",
       {"malla", "@"},
       grid_with({{"RS", 1}}),
       1,
       {"el paso 12 (resistencia de la malla con electrodos) no tiene valor"}},
      {"output cannot be written",
       {"malla", "@", "-o", "out/falta/x.json"},
       grid_template(),
       2,
       {"no se puede escribir", "out/falta/x.json"}},
      {"network file missing",
       {"trifasica", "out-no-existe.dat"},
       "",
       2,
       {"No se puede abrir el archivo de datos", "out-no-existe.dat"}},
      {"option without its value",
       {"trifasica", "data:red2.dat", "--kva"},
       "",
       2,
       {"--kva: falta su valor (KVA)"}},
      {"a sweep without its axis",
       {"malla", "@", "--barrer"},
       grid_template(),
       2,
       {"--barrer: falta su valor (NOMBRE=DESDE:HASTA[:PASO])"}},
      {"network file not named", {"trifasica", "--todas"}, "", 2, {"RED: falta"}},
      {"network beyond the limits", {"trifasica", "@"}, "16,0\n", 2, {"línea 1", "16"}},
      {"network value not a number",
       {"trifasica", "@"},
       "2,1\n0\n1\nabc\n0.1\n",
       2,
       {"línea 4", "abc"}},
      {"sequence file beyond the limits", {"monofasica", "@"}, "11,0\n1,0\n", 2, {"línea 1", "11"}},
      {"fault bus outside the network",
       {"trifasica", "data:red2.dat", "--barra", "3"},
       "",
       2,
       {"--barra 3: debe ser un bus de 1 a 2"}},
      {"fault bus not a number",
       {"trifasica", "data:red2.dat", "--barra", "dos"},
       "",
       2,
       {"--barra dos: no es un número"}},
      {"fault bus beyond the smaller sequence network",
       {"monofasica", "data:sec10.dat", "--barra", "9"},
       "",
       2,
       {"--barra 9: debe ser un entero de 1 a 8"}},
      {"base not positive",
       {"trifasica", "data:red2.dat", "--barra", "1", "--kva", "0", "--kv", "115"},
       "",
       2,
       {"--kva 0: debe ser positivo"}},
      {"base without its voltage",
       {"monofasica", "data:sec1.dat", "--todas", "--kva", "100"},
       "",
       2,
       {"--kva y --kv van juntos"}},
      {"bases without a fault bus",
       {"trifasica", "data:red2.dat", "--kva", "1", "--kv", "1"},
       "",
       2,
       {"piden un bus de falla"}},
      {"one bus and every bus",
       {"trifasica", "data:red2.dat", "--todas", "--barra", "1"},
       "",
       2,
       {"--barra y --todas no se pueden dar juntos"}},
      {"pivot too small",
       {"trifasica", "data:aislada.dat", "--todas", "-o", "out.json"},
       "",
       1,
       {"aislada.dat\" no tiene solución: el bus 2 no tiene camino al bus 0 (la referencia)"}},
      {"a case file without the complex method",
       {"trifasica", "data:caso.m", "--todas"},
       "",
       2,
       {"no es un número", "Un archivo .m se lee con --metodo complejo."}},
      {"a case file is no sequence file",
       {"monofasica", "data:caso.m", "--todas"},
       "",
       2,
       {"no es un número. Corrija el archivo.\n"}},
      {"zero sequence without a path to bus 0",
       {"monofasica", "@", "--todas"},
       "2,2\n0,1,3,4\n1,2,3,4\n2,1\n0,1,3,4\n",
       1,
       {"la red de secuencia cero de \"",
        "\" no tiene solución: el bus 2 no tiene camino al bus 0"}},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
      if (a == "@") {
        args.push_back(dir.write("entrada", c.file));
      } else if (a.starts_with("data:")) {
        args.push_back(std::string(KZ_SOURCE_DIR) + "/kz/tests/data/" + a.substr(5));
      } else if (a.starts_with("out") || a == "no-existe.json") {
        args.push_back(dir.file(a));
      } else {
        args.push_back(a);
      }
    }
    const KzResult r = run_kz(args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "");
    for (const std::string& s : c.says)
      EXPECT_NE(r.err.find(s), std::string::npos) << s << "\n" << r.err;
    // Nothing is left behind but the input: no result, no temporary file.
    for (const std::string& name : dir.names()) EXPECT_EQ(name, "entrada");
  }
}

// What a message quotes of the input (a field name, a file name, a
// command word) is escaped and cut: no escape sequence reaches the
// terminal, and a megabyte-long name is not echoed whole.
TEST(KzCommand, InputEchoedInMessagesIsEscapedAndCut) {
  TempDir dir;
  json design = json::parse(grid_template());
  design["\x1b]0;titulo\x07"] = 1;
  design[std::string(1000000, 'k')] = 2;
  const std::string file = dir.write("d.json", design.dump());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"malla", file},
                                               {"malla", dir.file("falta\x1b[2J.json")},
                                               {"mal\x1b[2Jla"},
                                               {"malla", file, "--formato", "\x1b[2J"}}) {
    const KzResult r = run_kz(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err.substr(0, 300);
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 20000u);
    EXPECT_NE(r.err.find("\\x1B"), std::string::npos) << r.err.substr(0, 300);
  }
}

TEST(KzCommand, HelpInSpanishWithAnExampleForEveryCommand) {
  for (const char* flag : {"-h", "--ayuda", "--help"}) {
    const KzResult top = run_kz({flag});
    EXPECT_EQ(top.code, 0);
    EXPECT_NE(top.out.find("Uso: kz"), std::string::npos) << top.out;
  }
  // The list comes from the program itself, so a new command is tested here without a change and
  // must bring its own example.
  for (const Command& c : commands()) {
    const std::string command(c.name);
    const KzResult r = run_kz({command, "--ayuda"});
    EXPECT_EQ(r.code, 0) << command;
    EXPECT_NE(r.out.find("Uso: kz " + command), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("Ejemplo")), std::string::npos) << r.out;
    // Two blanks before "kz" tell an example line from the usage line, where a single blank
    // follows "Uso:".
    EXPECT_NE(r.out.find("  kz " + command + " "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Options"), std::string::npos) << r.out;
    // Every option's description starts in the same column, counted in
    // characters, names with "Ñ" or "É" included.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      // Just option lines and the two operands have a description column to check. Headings, prose
      // and examples are passed over.
      if (!line.starts_with("  -") && !line.starts_with("  DISEÑO") && !line.starts_with("  RED"))
        continue;
      // The search starts at 2 to step over the indent, so the first double blank found is the gap
      // between the name and its description.
      const std::size_t gap = line.find("  ", 2);
      if (gap == std::string::npos) continue;  // the description is on the next line
      const std::size_t start = line.find_first_not_of(' ', gap);
      std::size_t column = 0;
      // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and add nothing
      // here. "DISEÑO" is seven bytes but six columns.
      for (std::size_t i = 0; i < start; ++i)
        column += (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80 ? 0 : 1;
      // The column counts from 0, so 34 characters stand before the description.
      EXPECT_EQ(column, 34u) << command << ": " << line;
    }
  }
}

TEST(KzCommand, TemplatesReadBackAsTheirStudy) {
  struct Case {
    const char* command;
    const char* record;  // where the output holds the template's fields
  };
  for (const Case& c : {Case{"malla", "design"}, Case{"apartarrayos", "data"}}) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    // Writing the template through "-o" also tests that path, and the same file is then given back
    // as input.
    const KzResult t = run_kz({c.command, "--plantilla", "-o", dir.file("plantilla.json")});
    ASSERT_EQ(t.code, 0) << t.err;
    const json fields = json::parse(dir.read("plantilla.json"));
    const KzResult r = run_kz({c.command, dir.file("plantilla.json"), "--formato", "json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const json out = json::parse(r.out);
    EXPECT_EQ(out["study"], c.command);
    // The loop goes over the template's fields, so the output may hold further ones without
    // failing.
    for (const auto& [name, value] : fields.items()) {
      // A null gives nothing to compare with, and the study may have put a value in that field.
      if (value.is_null()) continue;
      // nlohmann::json compares numbers by value, so an integer 50 in the template equals 50.0 in
      // the output.
      EXPECT_EQ(out[c.record][name], value) << name;
    }
  }
  // The grid template is the safe worked example: its proposal of 29
  // electrodes, its mesh factor, and the verdict.
  TempDir dir;
  const KzResult r = run_kz({"malla", dir.write("d.json", grid_template()), "--formato", "json"});
  const json out = json::parse(r.out);
  EXPECT_EQ(out["design"]["NE"], 29);
  // Exact equality works because the output's shortest digits and this literal are the same
  // decimal, which parses to the same double.
  EXPECT_EQ(out["results"]["KM"], 0.7000369);
  EXPECT_EQ(out["safe"], true);
}

TEST(KzCommand, ResultsGoWholeToAFileOrOneFilePerTableToADirectory) {
  TempDir dir;
  const std::string design = dir.write("d.json", grid_template());
  // The final "/" asks for a directory. It does not exist yet, so the run has to create it.
  KzResult r = run_kz({"malla", design, "--formato", "csv", "-o", dir.file("csv") + "/"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string results = dir.read("csv/resultados.csv");
  // The heading row takes 18 characters, its line end 2 and "NE," 3, which makes the 23 compared.
  EXPECT_EQ(results.substr(0, 23), "campo,valor,unidad\r\nNE,");
  // The line ends on both sides pin the whole row, and the comma before the last one is the empty
  // unit of a factor without dimension.
  EXPECT_NE(results.find("\r\nKM,0.7000369,\r\n"), std::string::npos);
  EXPECT_NE(results.find("\r\nUNSAFE,false,\r\n"), std::string::npos);
  EXPECT_NE(dir.read("csv/diseno.csv").find("\r\nRHO,100,Ω·m\r\n"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "csv")) {
    names.push_back(e.path().filename().string());
  }
  // A directory iterator gives names in no fixed order, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"diseno.csv", "resultados.csv"}));

  // To standard output only the main table; a file is replaced whole.
  r = run_kz({"malla", design, "--formato", "csv"});
  EXPECT_EQ(r.out, results);
  dir.write("salida.txt", "anterior");
  r = run_kz({"malla", design, "-o", dir.file("salida.txt")});
  ASSERT_EQ(r.code, 0);
  // The file must hold the same bytes that a run without "-o" sends to standard output, with
  // nothing of the old text left.
  EXPECT_EQ(dir.read("salida.txt"), run_kz({"malla", design}).out);
}

// Output names that are not plain files: a link leads to the file that is
// replaced (the link stays, the file keeps its mode), a FIFO or device takes
// the output as a stream and stays what it is, and a standard output that
// cannot take the results is a failure, not a run that wrote everything.
TEST(KzCommand, OutputThroughLinksFifosAndAFailingStandardOutput) {
  TempDir dir;
  const std::string design = dir.write("d.json", grid_template());
  // Taken from standard output, this text is the reference for the link and FIFO runs below.
  const std::string expected = run_kz({"malla", design}).out;

  dir.write("real.txt", "anterior");
  ASSERT_EQ(::chmod(dir.file("real.txt").c_str(), 0600), 0);
  // The target is relative, so it has to be resolved from the directory of the link and not from
  // the one the test runs in.
  std::filesystem::create_symlink("real.txt", dir.path() / "link.txt");
  KzResult r = run_kz({"malla", design, "-o", dir.file("link.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.txt"));
  EXPECT_EQ(dir.read("real.txt"), expected);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("real.txt").c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The run has to come back with an error. A blocking open for writing would wait for a reader
  // and hang the test here.
  r = run_kz({"malla", design, "-o", fifo});  // nobody reads it
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("no se puede escribir \"" + fifo + "\""), std::string::npos) << r.err;
  // With O_NONBLOCK a FIFO opens for reading at once, even with no writer. Nobody drains it during
  // the run, so the whole output must fit in the pipe's buffer.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  r = run_kz({"malla", design, "-o", fifo});
  EXPECT_EQ(r.code, 0) << r.err;
  // The 16 spare bytes make output that is too long show up as a difference instead of being cut
  // to the expected size.
  std::string got(expected.size() + 16, '\0');
  const ssize_t n = ::read(reader, got.data(), got.size());
  ::close(reader);
  // A failed read returns -1, which would become a huge size if cast directly. It gives an empty
  // string here, and the comparison then fails plainly.
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(got, expected);
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // The exact list also shows that neither the replaced file nor the FIFO left a temporary file
  // beside it.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.json", "fifo", "link.txt", "real.txt"}));

  // A new file, and a picture beside it, get the mode the umask leaves.
  const mode_t old_mask = ::umask(027);
  r = run_kz({"malla", design, "-o", dir.file("nuevo.txt"), "--grafica", dir.file("plano.svg")});
  ::umask(old_mask);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"nuevo.txt", "plano.svg"}) {
    ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0);
    // A new file asks for 0666, and the umask 027 takes away group write and everything for
    // others: 0640. A private temporary file of mode 0600 moved into place would fail this.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
    // Removed so that the list of names at the end of the streamed runs can be the same as above.
    std::filesystem::remove(dir.file(name));
  }

  // The same for a study written piece by piece (the complex method).
  const std::vector<std::string> complex = {
      "trifasica", std::string(KZ_SOURCE_DIR) + "/kz/tests/data/red15.dat",
      "--metodo",  "complejo",
      "--todas",   "--formato",
      "json"};
  const std::string streamed = run_kz(complex).out;
  // An empty reference would match an empty output file, so the comparisons below would prove
  // nothing.
  ASSERT_FALSE(streamed.empty());
  std::vector<std::string> to_link = complex;
  to_link.insert(to_link.end(), {"-o", dir.file("link.txt")});
  r = run_kz(to_link);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.txt"));
  // This file last held the grid's text, so the match shows that the streamed study replaced it
  // through the link.
  EXPECT_EQ(dir.read("real.txt"), streamed);
  ASSERT_EQ(::stat(dir.file("real.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::vector<std::string> to_fifo = complex;
  to_fifo.insert(to_fifo.end(), {"-o", fifo});
  // The first reader was closed above, so the FIFO again has none and the streamed study must fail
  // as the other did.
  EXPECT_EQ(run_kz(to_fifo).code, 2);  // nobody reads it
  const int reader2 = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader2, 0);
  r = run_kz(to_fifo);
  EXPECT_EQ(r.code, 0) << r.err;
  // The earlier resize shortened the buffer, so it is filled again to the new length with the same
  // 16 spare bytes.
  got.assign(streamed.size() + 16, '\0');
  const ssize_t n2 = ::read(reader2, got.data(), got.size());
  ::close(reader2);
  got.resize(n2 > 0 ? static_cast<std::size_t>(n2) : 0);
  EXPECT_EQ(got, streamed);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.json", "fifo", "link.txt", "real.txt"}));

  std::ostringstream err;
  // A stream without a buffer has badbit set from the start. It is passed to kz::run directly
  // because the test needs to supply its own output stream.
  std::ostream broken(nullptr);  // every write fails, as on a full disk
  EXPECT_EQ(kz::run({"malla", design}, broken, err), 2);
  EXPECT_NE(err.str().find("no se puede escribir la salida estándar"), std::string::npos)
      << err.str();
  // Help that cannot be written counts as a failure too, although help otherwise ends with 0.
  EXPECT_EQ(kz::run({"malla", "--ayuda"}, broken, err), 2);
}

TEST(KzCommand, FaultStudyTablesAsCsvFiles) {
  TempDir dir;
  const std::string red = std::string(KZ_SOURCE_DIR) + "/kz/tests/data/red15.dat";
  // Both runs share these options, so the CSV files and the JSON describe the same study and can
  // be compared value by value.
  const std::vector<std::string> study = {"trifasica", red,    "--todas", "--kva",
                                          "100000",    "--kv", "115",     "--matrices"};
  std::vector<std::string> csv = study;
  csv.insert(csv.end(), {"--formato", "csv", "-o", dir.file("t") + "/"});
  ASSERT_EQ(run_kz(csv).code, 0);
  std::vector<std::string> as_json = study;
  as_json.insert(as_json.end(), {"--formato", "json"});
  const json out = json::parse(run_kz(as_json).out);
  auto lines = [&dir](const std::string& name) {
    std::vector<std::string> rows;
    std::istringstream in(dir.read("t/" + name + ".csv"));
    // getline splits at the line feed and leaves the carriage return, which is why the expected
    // rows below end in one.
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  };
  // A header and one row per bus, per bus and fault, per element and fault.
  struct Expected {
    const char* name;
    std::size_t rows;
  };
  // The network has 15 buses and 30 elements, so with every bus faulted there are 15 x 15 = 225
  // voltages and 30 x 15 = 450 contributions.
  for (const Expected& e :
       {Expected{"barras", 15}, Expected{"fallas", 15}, Expected{"voltajes", 15 * 15},
        Expected{"contribuciones", 30 * 15}, Expected{"ybus", 15}, Expected{"zbus", 15},
        Expected{"gbus", 15}, Expected{"rbus", 15}}) {
    EXPECT_EQ(lines(e.name).size(), e.rows + 1) << e.name;
  }
  // Indexes count from 0, so this is the fault at bus 7, and the next line takes its element 4.
  const json& f = out["faults"][6];
  const json& c = f["contributions"][3];
  // Row 1 + 6 x 30 + 3 = 184 lies past the header, six faults of 30 elements and three elements of
  // the seventh. The JSON numbers are narrowed to float first, so they print with the digits the
  // CSV used.
  EXPECT_EQ(lines("contribuciones")[1 + 6 * 30 + 3],
            "7,4," + c["from"].dump() + "," + c["to"].dump() + "," +
                shortest_text(as_float(c["pu"])) + "," + shortest_text(as_float(c["ka"])) + "\r");
  EXPECT_EQ(lines("fallas")[7].substr(0, 2), "7,");
  EXPECT_EQ(lines("barras")[0], "bus,x_r,fault_current_pu\r");
}

TEST(KzOutput, JsonTextShortestDigitsInNlohmannsLayout) {
  // The double nearest a float's shortest decimal, which nlohmann's printer
  // writes with 17 digits.
  EXPECT_EQ(json_text(json_number(-0.06606683f)), "-0.06606683");
  EXPECT_EQ(json_text(Json(0.30000000000000004)), "0.30000000000000004");
  // Significant digits of a number's text: no sign, point, exponent or
  // leading zero.
  const auto digits_of = [](std::string_view text) {
    std::string digits;
    for (const char ch : text.substr(0, text.find('e'))) {
      if (std::isdigit(static_cast<unsigned char>(ch)) && (ch != '0' || !digits.empty()))
        digits += ch;
    }
    return digits;
  };
  for (float v : {0.1f, 3.14159274f, 1.17549435e-38f, 3.40282347e38f, -2.5e-7f, -0.06606683f, 1e-4f,
                  1e-5f, 123456.7f}) {
    char shortest[32];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, v).ptr;
    const std::string text = json_text(json_number(v));
    EXPECT_EQ(static_cast<float>(std::stod(text)), v) << text;
    EXPECT_EQ(digits_of(text), digits_of(std::string_view(shortest, end - shortest))) << text;
  }
  // Where nlohmann's digits are already the shortest, the text is its own,
  // layout included.
  Json j = Json::object();
  j["a"] = Json::array({0.0, -0.0, 1.0, 100000.0, 0.0001, 1e-5, 1e15, 1e14, 123456789012345.0,
                        2.5e-7, 3e20, -1.5, 1e100, 1e-100});
  j["b"] = Json::object();
  j["c"] = Json::array();
  j["d"] = {{"x", nullptr}, {"y", true}, {"z", "t\"e\nxt"}, {"n", -3}, {"u", 7u}};
  j["e"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(json_text(j, 2), j.dump(2));
  EXPECT_EQ(json_text(j), j.dump());
  // Bytes that are not UTF-8 do not stop the writer.
  EXPECT_EQ(json_text(Json(std::string("a\xff"))), "\"a\xef\xbf\xbd\"");
  // Texts and keys, plain or needing escapes, as nlohmann writes them.
  for (const std::string& text :
       {std::string(""), std::string("fault_current_pu"),
        std::string(" ~!#$%&'()*+,-./:;<=>?@[]^_`{|}"), std::string("a\"b"), std::string("a\\b"),
        std::string("\x7f"), std::string("\x1f\t\b\f\r"), std::string(1, '\0'),
        std::string("ÓXIDO DE ZINC ñ µs"), std::string("\xc3"), std::string("x\xff\xfe")}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(json_text(Json(text)),
              Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
    Json keyed = Json::object();
    keyed[text] = 1;
    EXPECT_EQ(json_text(keyed), keyed.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

TEST(KzOutput, NumbersCsvAndTables) {
  // Shortest round-trip forms, never the double's digits.
  EXPECT_EQ(json_number(0.1f).dump(), "0.1");
  EXPECT_EQ(json_number(1e-7f).dump(), "1e-07");
  EXPECT_EQ(json_number(16777216.0f).dump(), "16777216.0");
  for (float v : {0.1f, 3.14159274f, 1.17549435e-38f, 3.40282347e38f, -2.5e-7f}) {
    EXPECT_EQ(static_cast<float>(json::parse(json_number(v).dump()).get<double>()), v);
  }
  // CSV: no exponent where a reader does not expect one (a base of
  // 100000 kVA), the exponent form for the very small and very large.
  struct Csv {
    double value;
    const char* single;
    const char* twice;
  };
  for (const Csv& c : {Csv{100000, "100000", "100000"}, Csv{0.1, "0.1", "0.1"},
                       Csv{1.5e-5, "0.000015", "0.000015"}, Csv{2.5e-7, "2.5e-07", "2.5e-07"},
                       Csv{3e20, "3e+20", "3e+20"}, Csv{-0.0, "0", "0"},
                       Csv{0.30000000000000004, "0.3", "0.30000000000000004"}}) {
    EXPECT_EQ(shortest_text(static_cast<float>(c.value)), c.single) << c.value;
    EXPECT_EQ(shortest_text(c.value), c.twice) << c.value;
  }
  EXPECT_EQ(shortest_text(std::numeric_limits<double>::infinity()), "");
  for (double v : {123456.789, 1e-5, 9.99e14, 0.007}) {
    const std::string text = shortest_text(v);
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(std::stod(text), v) << text;
  }
  Json obj = Json::object();
  put_number(obj, "x_r", std::numeric_limits<float>::quiet_NaN(), "RBUS no disponible");
  EXPECT_EQ(obj.dump(), "{\"x_r\":null,\"x_r_reason\":\"RBUS no disponible\"}");

  const Table t{"t", {"a", "b,c"}, {{1LL, std::string("di \"x\"")}, {std::monostate{}, 0.5f}}};
  EXPECT_EQ(csv_text(t), "a,\"b,c\"\r\n1,\"di \"\"x\"\"\"\r\n,0.5\r\n");
  // For a spreadsheet in a Spanish locale: the mark first, ";" between
  // fields (a comma in a text needs no quotes then), decimal commas.
  EXPECT_EQ(csv_text(t, kCsvExcel),
            "\xEF\xBB\xBF"
            "a;b,c\r\n1;\"di \"\"x\"\"\"\r\n;0,5\r\n");
  EXPECT_EQ(csv_field("a;b", kCsvExcel), "\"a;b\"");
  EXPECT_EQ(shortest_text(2.5e-7, ','), "2,5e-07");
  // Free text that a spreadsheet would run as a formula is shown as text;
  // numbers, also negative ones written as text, stay as they are.
  const Table f{"f",
                {"v"},
                {{std::string("=1+2")},
                 {std::string("+A1")},
                 {std::string("-A1")},
                 {std::string("@SUM(A1,B1)")},
                 {std::string("-0.5")},
                 {std::string("+3e-07")},
                 {-0.5f},
                 {std::string("a=b")}}};
  EXPECT_EQ(csv_text(f),
            "v\r\n'=1+2\r\n'+A1\r\n'-A1\r\n\"'@SUM(A1,B1)\"\r\n-0.5\r\n+3e-07\r\n-0.5\r\na=b\r\n");
  EXPECT_EQ(text_table({"BUS", "X/R"}, {{"1", "8.960903"}, {"10", "NO DEFINIDO"}}),
            "BUS          X/R\n"
            "1       8.960903\n"
            "10   NO DEFINIDO\n");
  // Widths in characters, not bytes (two accented cells on one line); a
  // short row filled, a long one cut to the headings; trailing blanks cut.
  EXPECT_EQ(text_table({"A", "B", "C"}, {{"ñáé", "óú"}, {"x", "y", "z", "w"}, {"", "", ""}}, "ll"),
            "A    B   C\n"
            "ñáé  óú\n"
            "x    y   z\n"
            "\n");
}

// kz hands a run to kz-completo when an argument is a report option: every
// option add_report_options gives is one, in both spellings, and nothing
// else is.
TEST(ReportOptions, EveryOneIsKnownToTheHandOver) {
  CLI::App app;
  ReportRequest request;
  add_report_options(app, request);
  std::size_t named = 0;
  for (const CLI::Option* o : app.get_options()) {
    for (const std::string& name : o->get_lnames()) {
      if (name == "help") continue;
      ++named;
      EXPECT_TRUE(report_option("--" + name)) << name;
      EXPECT_TRUE(report_option("--" + name + "=x")) << name;
    }
  }
  EXPECT_GT(named, 0u);
  for (const char* other : {"--informes", "--formato", "informe", "--proyect", "-o", "--todas"})
    EXPECT_FALSE(report_option(other)) << other;
}

// ---------------------------------------------------------------- schemas

// The README's schema block of `study`.
json documented_schema(const std::string& study) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/README.md");
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  // The mark includes the opening fence, so the JSON starts right after it and runs to the next
  // fence.
  const std::string mark = "<!-- kz-schema: " + study + " -->\n```json\n";
  const std::size_t at = text.find(mark);
  // A README that cannot be opened gives empty text and ends here too. The caller tests for the
  // null before using the schema.
  if (at == std::string::npos) return nullptr;
  const std::size_t from = at + mark.size();
  return json::parse(text.substr(from, text.find("```", from) - from));
}

// Every key of `out` documented with its type, and (when `whole`) every
// documented key present; `path` names the place for the message.
void expect_matches(const json& schema, const json& out, const std::string& path, bool whole) {
  if (schema.is_object()) {
    ASSERT_TRUE(out.is_object()) << path;
    for (const auto& [k, v] : schema.items()) {
      // A documented KEY_reason stands only where its KEY is null or false.
      const bool reason = k.ends_with("_reason");
      if (whole && !reason) {
        EXPECT_TRUE(out.contains(k)) << path << "." << k << " is documented but missing";
      }
    }
    for (const auto& [k, v] : out.items()) {
      const bool reason = k.size() > 7 && k.ends_with("_reason") &&
                          out.contains(k.substr(0, k.size() - 7)) &&
                          out[k.substr(0, k.size() - 7)].is_null();
      if (reason) continue;
      if (!schema.contains(k)) {
        ADD_FAILURE() << path << "." << k << " is not documented";
        continue;
      }
      expect_matches(schema[k], v, path + "." + k, whole);
    }
  } else if (schema.is_array()) {
    ASSERT_TRUE(out.is_array()) << path;
    for (std::size_t i = 0; i < out.size(); ++i) {
      expect_matches(schema[0], out[i], path + "[" + std::to_string(i) + "]", whole);
    }
  } else {
    const std::string type = schema.get<std::string>();
    if (type == "number") {
      EXPECT_TRUE(out.is_number() || (out.is_null())) << path;
    } else if (type == "integer") {
      EXPECT_TRUE(out.is_number_integer()) << path;
    } else if (type == "boolean") {
      EXPECT_TRUE(out.is_boolean()) << path;
    } else if (type == "string") {
      EXPECT_TRUE(out.is_string()) << path;
    } else {
      EXPECT_EQ(out, schema) << path;  // a fixed value ("study": "malla")
    }
  }
}

TEST(KzSchema, OutputKeysMatchTheReadme) {
  struct Case {
    const char* study;
    std::string file;
    std::vector<std::string> options;
    bool whole;  // every documented key is asked for
  };
  const std::string red = std::string(KZ_SOURCE_DIR) + "/kz/tests/data/red2.dat";
  const std::string sec = std::string(KZ_SOURCE_DIR) + "/kz/tests/data/sec10.dat";
  const std::vector<std::string> bases = {"--todas", "--kva", "100000", "--kv", "115"};
  // The dense three-phase schema documents the matrices as well, so its complete run needs this
  // option besides the bases.
  std::vector<std::string> with_matrices = bases;
  with_matrices.push_back("--matrices");
  // Cases marked true ask for enough to produce every documented key. The shorter ones check that
  // a partial output adds no key outside the schema.
  const Case cases[] = {
      {"trifasica", "", with_matrices, true},
      {"trifasica", "", {"--barra", "1"}, false},
      {"trifasica", "", {}, false},
      {"monofasica", "", bases, true},
      {"monofasica", "", {"--barra", "2"}, false},
      {"malla", grid_with({{"KM", 0.5}, {"KI", 2}}), {}, true},
      {"malla", grid_with({{"KT", nullptr}, {"T", 0.1}}), {}, false},
      {"apartarrayos", arrester_template(), {}, true},
      {"trifasica-complejo", "", {"--metodo", "complejo", "--todas", "--barra", "5"}, true},
      {"monofasica-complejo",
       "",
       {"--metodo", "complejo", "--barra", "1", "--kva", "1000", "--kv", "13.8"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.study);
    const json schema = documented_schema(c.study);
    // Stopping here keeps a missing block from being walked as a schema, where null is neither an
    // object, an array nor a type name.
    ASSERT_FALSE(schema.is_null()) << "no schema block for " << c.study << " in README.md";
    TempDir dir;
    // "trifasica-complejo": the command trifasica under its complex method.
    const std::string study = std::string(c.study).substr(0, std::string(c.study).find('-'));
    // study differs from c.study just when a suffix was cut off, so that test picks the complex
    // method's inputs. The conditional evaluates one branch, so a file is written for the grid and
    // arrester cases alone.
    const std::string input = study != c.study && study == "trifasica"
                                  ? std::string(KZ_SOURCE_DIR) + "/network/tests/data/case9.m"
                              : study != c.study
                                  ? std::string(KZ_SOURCE_DIR) + "/kz/tests/data/sec1.dat"
                              : study == "trifasica"  ? red
                              : study == "monofasica" ? sec
                                                      : dir.write("in", c.file);
    std::vector<std::string> args = {study, input, "--formato", "json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const KzResult r = run_kz(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // The full name with its suffix picks the schema, while the run above used the command name
    // without it.
    expect_matches(schema, json::parse(r.out), c.study, c.whole);
  }
}

}  // namespace
}  // namespace kz::test

namespace kz::test {
namespace {

// The fields of one CSV line (RFC 4180 quotes).
std::size_t csv_field_count(const std::string& line) {
  std::size_t fields = 1;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++fields;
  }
  return fields;
}

// Every study's example through every face of its result model: the JSON
// names its study, each CSV table has as many fields in each row as in its
// header, and the HTML is one document whose elements all close, in order,
// with nothing to run and nothing from outside.
TEST(KzFaces, EveryStudyExampleInEveryFace) {
  const std::string examples = std::string(KZ_SOURCE_DIR) + "/examples/";
  struct Case {
    std::vector<std::string> args;  // a word ending in a file of the example: its path
    std::size_t csv_tables;
  };
  const Case cases[] = {
      {{"apartarrayos", "apartarrayos/apartarrayos.json"}, 1},
      {{"malla", "malla/malla.json"}, 2},
      {{"malla", "malla-2013/diseno.json", "--metodo", "2013"}, 3},
      {{"malla", "malla-barrido/diseno.json", "--metodo", "2013", "--barrer", "NT=4:8:2"}, 1},
      {{"malla", "malla/malla.json", "--barrer", "NT=6:8"}, 1},
      {{"trifasica", "dos-buses/red.dat", "--barra", "2", "--kva", "100000", "--kv", "115",
        "--matrices"},
       8},
      {{"monofasica", "secuencias/secuencias.dat", "--todas", "--kva", "100000", "--kv", "115"}, 3},
      {{"trifasica", "caso9/case9.m", "--metodo", "complejo", "--todas", "--barra", "5"}, 4},
      {{"monofasica", "monofasica-compleja/lista.csv", "--metodo", "complejo", "--barra", "2"}, 4},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args[1] = examples + args[1];
    const std::string what = args[0] + " " + c.args[1];
    auto with = [&args](std::vector<std::string> more) {
      std::vector<std::string> all = args;
      all.insert(all.end(), more.begin(), more.end());
      return all;
    };
    const KzResult js = run_kz(with({"--formato", "json"}));
    ASSERT_EQ(js.code, 0) << what << js.err;
    EXPECT_EQ(json::parse(js.out).at("study"), args[0]) << what;

    TempDir dir;
    ASSERT_EQ(run_kz(with({"--formato", "csv", "-o", dir.path().string() + "/"})).code, 0);
    EXPECT_EQ(dir.names().size(), c.csv_tables) << what;
    for (const std::string& name : dir.names()) {
      std::istringstream in(dir.read(name));
      std::string line;
      ASSERT_TRUE(std::getline(in, line)) << what << " " << name;
      const std::size_t fields = csv_field_count(line);
      while (std::getline(in, line)) {
        ASSERT_TRUE(line.ends_with('\r')) << what << " " << name;
        EXPECT_EQ(csv_field_count(line), fields) << what << " " << name << ": " << line;
      }
    }

    const KzResult html = run_kz(with({"--formato", "html"}));
    ASSERT_EQ(html.code, 0) << what << html.err;
    EXPECT_TRUE(html.out.starts_with("<!DOCTYPE html>")) << what;
    for (const char* outside : {"<script", "src=", "href=", "@import", "url("})
      EXPECT_EQ(html.out.find(outside), std::string::npos) << what << " " << outside;
    std::vector<std::string> open;
    const std::regex tag("<(/?)([a-z0-9]+)[^>]*>");
    for (auto it = std::sregex_iterator(html.out.begin(), html.out.end(), tag);
         it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[2];
      if (name == "meta") continue;
      if ((*it)[1] == "/") {
        ASSERT_FALSE(open.empty()) << what << " " << name;
        ASSERT_EQ(open.back(), name) << what;
        open.pop_back();
      } else {
        open.push_back(name);
      }
    }
    EXPECT_TRUE(open.empty()) << what;
  }
}

}  // namespace
}  // namespace kz::test
