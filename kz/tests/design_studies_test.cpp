// The grid and arrester worked examples run twice, through the scripted
// screens and through kz: every number the screens and the printed report
// show must be the plain-number text of kz's JSON value, digit for digit.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "arrester/arrester.h"
#include "console/scripted.h"
#include "data/numbers.h"
#include "grid/grid.h"
#include "kz_support.h"

namespace kz::test {
namespace {

using nlohmann::json;

// Ends each answer with a carriage return, so {"50", "60"} becomes "50\r60\r". An empty answer
// still sends its return, which is how a case accepts a screen's default without shifting the
// answers after it.
std::string lines(std::initializer_list<std::string> answers) {
  std::string keys;
  for (const std::string& a : answers) keys += a + "\r";
  return keys;
}

// The number that follows `label` in `text` from `from` on, as printed (a
// plain number, its blanks trimmed); advances `from` past it.
std::string number_after(const std::string& text, const std::string& label, std::size_t& from) {
  // Searching from the caller's position lets a label that occurs twice be read twice: "KI=" gives
  // KI the first time and KIS the second. The checks must therefore run in the order the text
  // prints its values.
  const std::size_t at = text.find(label, from);
  // The returned sentence can't equal a number's text, so the caller's comparison fails and names
  // the label. `from` stays where it was, and the labels that follow are still looked for.
  if (at == std::string::npos) return "(no está " + label + ")";
  // Line ends count as blanks here, so a value printed on the line below its label is found too.
  std::size_t b = text.find_first_not_of(" \r\n", at + label.size());
  std::size_t e = text.find_first_of(" \r\n", b);
  from = e;
  return text.substr(b, e - b);
}

// ---------------------------------------------------------------- grid

struct GridCase {
  const char* what;
  // These strings go unquoted into the JSON and are typed unchanged on the screens, so a value
  // must be a valid number in both places.
  std::map<std::string, std::string> values;  // as typed, and as the JSON holds them
  // Without a value the design file has no KM field and screen B gets a bare return.
  std::optional<std::string> KM;              // typed on screen B, KM in the design file
  // The design file's own fields in place of the typed ones (an empty
  // value leaves the field out).
  std::map<std::string, std::string> file_only = {};
};

const std::map<std::string, std::string> kSafe = {
    {"L", "50"},     {"W", "50"},   {"NT", "10"}, {"NL", "10"},     {"H", "0.5"},
    {"XR", "10"},    {"F", "60"},   {"KT", "3"},  {"ICC", "3000"},  {"FC", "1"},
    {"TAMB", "40"},  {"TF", "1"},   {"J", "2"},   {"DC", "0.0112"}, {"RS", "2"},
    {"RHOS", "100"}, {"HS", "0.1"}, {"LR", "3"},  {"BR", "0.016"}};

// Changes win over the base, and a key the base lacks is added, as T, TM and RHO are for the case
// that replaces options with values. The base is taken by value, so kSafe itself stays as it is.
std::map<std::string, std::string> with(std::map<std::string, std::string> base,
                                        const std::map<std::string, std::string>& changes) {
  for (const auto& [k, v] : changes) base[k] = v;
  return base;
}

// Built from kSafe when the program starts, so it has to stay below it: objects in one source file
// are initialised in the order they are defined.
const std::map<std::string, std::string> kUnsafe = with(kSafe, {{"L", "70"},
                                                                {"W", "70"},
                                                                {"NT", "8"},
                                                                {"NL", "8"},
                                                                {"KT", "7"},
                                                                {"ICC", "10000"},
                                                                {"RHOS", "3000"}});

// Screens 1 to 6 with every answer typed and the electrode proposal kept.
std::string grid_inputs(const GridCase& c) {
  // at() throws when a case lacks an answer, which is better than typing an empty one and silently
  // taking a default.
  const auto& v = c.values;
  std::string keys = lines({v.at("L"), v.at("W"), v.at("NT"), v.at("NL"), v.at("H")}) + "\rx" +
                     lines({v.at("XR"), v.at("F"), v.at("KT")}) +
                     lines({v.at("ICC"), v.at("FC"), v.at("TAMB"), v.at("TF")}) +
                     lines({v.at("J"), v.at("DC"), v.at("RS")});
  // The resistivity is typed just for option 5, as in the case with RS 5 and RHO 250. Sending it
  // for another option would push the later answers into the wrong questions.
  if (v.at("RS") == "5") keys += lines({v.at("RHO")});
  return keys + lines({v.at("RHOS"), v.at("HS"), v.at("LR"), v.at("BR")});
}

// Applies file_only over the typed values before writing. With KT "" and T "0.1" the file has no
// KT and holds "T": 0.1, while the screens still get KT 3. Fields come out in the map's key order,
// not the order of the screens.
std::string grid_json(const GridCase& c) {
  std::string s = "{";
  for (const auto& [k, v] : with(c.values, c.file_only)) {
    if (!v.empty()) s += "\"" + k + "\": " + v + ", ";
  }
  if (c.KM) s += "\"KM\": " + *c.KM + ", ";
  // Drops the comma and blank after the last field, so at least one field must have been written.
  s.resize(s.size() - 2);
  return s + "}";
}

// Report labels in the order the report prints them, and the kz key (in
// "design" or "results") of the number after each.
const std::vector<std::pair<std::string, std::string>> kGridReport = {
    {"LONGITUD DEL TERRENO=", "L"},
    {"ANCHO DEL TERRENO=", "W"},
    {"PROFUNDIDAD DE LA MALLA=", "H"},
    {"GROSOR DE LA CAPA DE GRAVA=", "HS"},
    {"T O T A L =", "LTOT"},
    {"(APERTURA INTERRUPTORES)", "T"},
    {"FACTOR DE DECREMENTO:", "DF"},
    {"CORRIENTE INICIAL:", "ICC"},
    {"FACTOR DE CRECIMIENTO:", "FC"},
    {"TEMPERATURA AMBIENTE:", "TAMB"},
    {"CORRIENTE CORREGIDA:", "IG"},
    {"(FUSION DE LA MALLA):", "TF"},
    {"EN EL CONDUCTOR:", "TM"},
    {"POR ONDERDONK:", "MCM"},
    {"DEL CALIBRE USADO:", "DC"},
    {"MEDIA DEL TERRENO :", "RHO"},
    {"RESISTENCIA A TIERRA DE LA MALLA", "RSV"},
    {"RESISTENCIA DE LA MALLA:", "RG"},
    {"KM=", "KM"},
    {"KI=", "KI"},
    {"VOLTAJE DE TOQUE DE MALLA=", "EM"},
    {"LA ROCA ES DE", "RHOS"},
    {"Vpaso/tierra=", "VPT"},
    {"Vpaso/roca=", "VPR"},
    {"Vtoque/tierra=", "VTT"},
    {"Vtoque/roca=", "VTR"},
    {"CS=", "CS"},
    {"Lseguridad/tierra=", "LSE"},
    {"Lseguridad/roca=", "LSR"},
    {"KS=", "KS"},
    {"KI=", "KIS"},
    {"VOLTAJE DE PASO DE MALLA=", "ES"},
};

// The line of intermediate values under the waiting notice (screen 6).
const std::vector<std::pair<std::string, std::string>> kGridIntermediate = {
    {"C1=", "C1"}, {"C2=", "C2"}, {"K1=", "K1"},   {"K2=", "K2"},
    {"R1=", "R1"}, {"R2=", "R2"}, {"R12=", "R12"}, {"RG2=", "RG"}};

// Looks in "design" first and in "results" second; a key held by both gives the design's value.
// The result is text, so the callers compare printed digits with no tolerance.
std::string value_text(const json& out, const std::string& key) {
  const json& v = out["design"].contains(key) ? out["design"][key] : out["results"][key];
  if (!v.is_number()) return "(sin número " + key + ")";
  return data::plain_number_bare(as_float(v));
}

TEST(KzMalla, WorkedExamplesGiveTheScreensNumbers) {
  // The fourth case checks that options and direct values agree: the screens choose KT 3, J 2 and
  // RS 2, the file gives T 0.1, TM 450 and RHO 100, and the report must show the same numbers for
  // both.
  const GridCase cases[] = {
      {"seguro", kSafe, std::nullopt},
      {"inseguro", kUnsafe, std::nullopt},
      {"inseguro con KM dado", kUnsafe, "0.5"},
      {"T, TM y RHO en lugar de sus opciones",
       kSafe,
       std::nullopt,
       {{"KT", ""}, {"T", "0.1"}, {"J", ""}, {"TM", "450"}, {"RS", ""}, {"RHO", "100"}}},
      {"resistividad escrita", with(kSafe, {{"RS", "5"}, {"RHO", "250"}}), std::nullopt},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const KzResult r = run_kz({"malla", dir.write("d.json", grid_json(c)), "--formato", "json"});
    // Unsafe grids must also exit with 0; the verdict is in the JSON. Stopping here on failure
    // avoids parsing the output of a run that gave none.
    ASSERT_EQ(r.code, 0) << r.err;
    const json out = json::parse(r.out);

    console::ScriptedRun screens;
    const std::string inputs = grid_inputs(c);
    // The keys end at the waiting notice, so the returned screen still holds the intermediate
    // values. The second run starts again with the same keys and goes on to the printout.
    const console::RunResult at_wait =
        screens.run([](console::Console& con) { grid::run_vadozed(con); }, inputs);
    // The two rows are joined so that one search position can move through the values in order.
    const std::string wait_line = console::to_utf8(console::to_u32(at_wait.screen.row_text(24))) +
                                  console::to_utf8(console::to_u32(at_wait.screen.row_text(25)));
    std::size_t from = 0;
    for (const auto& [label, key] : kGridIntermediate) {
      EXPECT_EQ(number_after(wait_line, label, from), value_text(out, key)) << key;
    }

    const std::string results = lines({c.KM.value_or("")}) + "\rx" + "xxxx";
    const console::RunResult printed = screens.run(
        [](console::Console& con) { grid::run_vadozed(con); }, inputs + "x" + results + "3\r");
    ASSERT_EQ(printed.printouts.size(), 1u);
    const std::string& report = printed.printouts[0];
    // The position belonged to the waiting line; the report is another text and is read from its
    // start.
    from = 0;
    for (const auto& [label, key] : kGridReport) {
      EXPECT_EQ(number_after(report, label, from), value_text(out, key)) << key;
    }
    const bool unsafe = report.find("LA MALLA NO ES SEGURA") != std::string::npos;
    EXPECT_EQ(out["safe"].get<bool>(), !unsafe);
    EXPECT_EQ(out["results"]["UNSAFE"].get<bool>(), unsafe);
    // Equality checks both directions: a flag set without its sentence fails, and so does a
    // sentence without its flag.
    for (const auto& [flag, text] : std::vector<std::pair<std::string, std::string>>{
             {"FT", "VOLTAJE DE TOQUE DE MALLA > VOLTAJE DE TOQUE CON ROCA"},
             {"FS", "VOLTAJE DE PASO DE MALLA > VOLTAJE DE PASO CON ROCA"},
             {"FL", "LONGITUD DE SEGURIDAD > LONGITUD DE LA MALLA"},
             {"FR", "RESISTENCIA DE LA MALLA > 10"}}) {
      EXPECT_EQ(out["results"][flag].get<bool>(), report.find(text) != std::string::npos) << flag;
    }
  }
}

// ---------------------------------------------------------------- arrester

struct ArresterCase {
  const char* what;
  // Answers in the order the screens ask them; an empty answer takes the
  // screen's default, and the design file leaves that field out.
  std::vector<std::pair<std::string, std::string>> answers;
};

// Keys up to screen B's pause (Va and Id shown), and the rest up to the
// closing menu.
std::pair<std::string, std::string> arrester_keys(const ArresterCase& c) {
  // Answers are looked up by name, so the key order is fixed below and not by the case. A name the
  // case lacks becomes a bare return, like an empty answer.
  std::map<std::string, std::string> v(c.answers.begin(), c.answers.end());
  auto a = [&v](const char* k) { return v.count(k) ? v.at(k) : std::string(); };
  // The blanks outside lines() are single keys without a return. The second part opens with the
  // one that leaves screen B's pause, so the two parts joined replay the whole session.
  return {
      lines({a("Vn"), a("Vm"), a("f"), a("NBI"), a("g")}) + " " +
          lines({a("c"), a("d"), a("class"), a("type")}),
      " " +
          lines({a("Vn1"), a("Vn2"), a("Id1"), a("Id2"), a("Vi1"), a("Vi2"), a("Vd1"), a("Vd2")}) +
          " "};
}

std::string arrester_json(const ArresterCase& c) {
  json j = json::object();
  for (const auto& [k, v] : c.answers) {
    if (v.empty()) continue;
    // Class and type are text; the other answers are parsed so that they enter the file as
    // numbers, "342.2" as 342.2.
    if (k == "class" || k == "type") {
      j[k] = v;
    } else {
      j[k] = json::parse(v);
    }
  }
  return j.dump();
}

TEST(KzApartarrayos, WorkedExamplesGiveTheScreensNumbers) {
  const ArresterCase cases[] = {
      {"margen y distancia negativos",
       {{"Vn", "230"},
        {"Vm", "245"},
        {"f", "60"},
        {"NBI", "1050"},
        {"g", "2"},
        {"c", "1"},
        {"d", "2"},
        {"class", "ESTACION"},
        {"type", "OXIDO METALICO"},
        {"Vn1", "192"},
        {"Vn2", "900"},
        {"Id1", "10"},
        {"Id2", "10"},
        {"Vi1", "500"},
        {"Vi2", "590"},
        {"Vd1", "1200"},
        {"Vd2", "530"}}},
      {"valores por omisión de g, c y d",
       {{"Vn", "115"},
        {"Vm", "123"},
        {"f", "50"},
        {"NBI", "900"},
        {"g", ""},
        {"c", ""},
        {"d", ""},
        {"class", "DISTRIBUCION"},
        {"type", "SIC"},
        {"Vn1", "192"},
        {"Vn2", "96"},
        {"Id1", "5"},
        {"Id2", "10"},
        {"Vi1", "400"},
        {"Vi2", "300"},
        {"Vd1", "600"},
        {"Vd2", "342.2"}}},
  };
  for (const ArresterCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const KzResult r =
        run_kz({"apartarrayos", dir.write("a.json", arrester_json(c)), "--formato", "json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const json out = json::parse(r.out);
    const json data = out["data"];
    auto shown = [&data](const char* key) { return data::plain_number_bare(as_float(data[key])); };

    console::ScriptedRun screens;
    const auto [to_b, rest] = arrester_keys(c);
    // Va and Id are read from screen B, so this run stops at its pause.
    const console::RunResult b = screens.run(arrester::run_rozedo, to_b);
    const std::string b_text = b.screen.text_dump();
    std::size_t from = 0;
    EXPECT_EQ(number_after(b_text, "DEL APARTARRAYOS:", from), shown("Va"));
    EXPECT_EQ(number_after(b_text, "DESCARGA:", from), shown("Id"));

    const console::RunResult printed = screens.run(arrester::run_rozedo, to_b + rest + "3\r");
    ASSERT_EQ(printed.printouts.size(), 1u);
    const std::string& report = printed.printouts[0];
    // "%" and "TRANSFORMADOR" are too general to find alone: they work because the search resumes
    // after the previous number, so M2 is read after the first "%" that follows M1. Keep these
    // checks in this order.
    from = 0;
    EXPECT_EQ(number_after(report, "DESCARGA:", from), shown("Id1"));
    EXPECT_EQ(number_after(report, "NBI:", from), shown("NBI"));
    EXPECT_EQ(number_after(report, "OPERACION:", from), shown("f"));
    EXPECT_EQ(number_after(report, "PROTECCION:", from), shown("M1"));
    EXPECT_EQ(number_after(report, "%", from), shown("M2"));
    EXPECT_EQ(number_after(report, "INSTALACION A:", from), shown("X1"));
    EXPECT_EQ(number_after(report, "TRANSFORMADOR", from), shown("X2"));
    for (const char* text : {"class", "type"}) {
      EXPECT_NE(report.find(data[text].get<std::string>()), std::string::npos) << text;
    }
    // The verdict is the report's heading: not selectable with a negative
    // margin, with the reason naming it; the text output heads the same.
    const bool refused = report.find("NO SE PUEDE SELECCIONAR:") != std::string::npos;
    // This text is also part of the refusal heading, so it holds for both verdicts and proves that
    // a heading was printed; the longer text above decides which one.
    EXPECT_NE(report.find("SE PUEDE SELECCIONAR:"), std::string::npos);
    EXPECT_EQ(out["selectable"], !refused);
    EXPECT_EQ(out.contains("selectable_reason"), refused);
    if (refused) {
      EXPECT_NE(out["selectable_reason"].get<std::string>().find("M1"), std::string::npos);
    }
    // Reads the design file written above again, now with the default text output. A refusal exits
    // with 0 here too.
    const KzResult text = run_kz({"apartarrayos", dir.path().string() + "/a.json"});
    ASSERT_EQ(text.code, 0) << text.err;
    // The leading line break ties the refusal to the start of a line.
    EXPECT_EQ(text.out.find("\nNO SE PUEDE SELECCIONAR\n") != std::string::npos, refused)
        << text.out;
    EXPECT_NE(text.out.find("SE PUEDE SELECCIONAR\n"), std::string::npos) << text.out;
  }
}

}  // namespace
}  // namespace kz::test
