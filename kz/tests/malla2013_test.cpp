// kz malla --metodo 2013, --barrer and --grafica: the numbers are the
// 2013 core's, the design file's faults are listed with their codes, the
// sweeps of both methods mark their shortest safe design, and the default
// legacy study is untouched.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid2013/solve.h"
#include "kz_support.h"

namespace kz::test {
namespace {

using nlohmann::json;

// Takes the design from kz itself, so the tests below start from whatever the program offers its
// users. It uses EXPECT_EQ because ASSERT_EQ works only in functions returning void; after a
// failure the caller goes on with the output it got.
std::string template_2013() {
  const KzResult r = run_kz({"malla", "--plantilla", "--metodo", "2013"});
  EXPECT_EQ(r.code, 0) << r.err;
  return r.out;
}

// The template with some fields changed (a null value removes the field).
std::string design_with(const json& changes) {
  // The text goes through a JSON object, which holds a key once. A design with a repeated field
  // therefore cannot be made here, and the case that needs one spells out its text by hand.
  json d = json::parse(template_2013());
  for (const auto& [k, v] : changes.items()) {
    if (v.is_null()) {
      d.erase(k);
    } else {
      d[k] = v;
    }
  }
  return d.dump();
}

// Counts the places where `what` begins, overlapping ones included, since the search resumes one
// character after a hit: "aa" is found twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The README's schema block `name`.
json readme_schema(const std::string& name) {
  std::ifstream in(std::string(KZ_SOURCE_DIR) + "/README.md");
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  // The marker, the line break and the opening fence must stand in the README exactly like this; a
  // blank line between them would hide the block.
  const std::string mark = "<!-- kz-schema: " + name + " -->\n```json\n";
  const auto at = text.find(mark);
  if (at == std::string::npos) return nullptr;
  const auto from = at + mark.size();
  // The block runs from the end of the marker to the next fence; substr wants a length, hence the
  // subtraction of `from`.
  return json::parse(text.substr(from, text.find("```", from) - from));
}

// The same keys in output and schema, objects and first array items
// alike; a "_reason" beside its key and an empty schema object ({}) are
// free.
void same_keys(const json& schema, const json& out, const std::string& path) {
  if (schema.is_array()) {
    // An ASSERT in a helper leaves this call only. The callers further up the recursion, and the
    // test itself, go on after the failure is recorded.
    ASSERT_TRUE(out.is_array()) << path;
    if (!out.empty() && schema[0].is_object()) same_keys(schema[0], out[0], path + "[0]");
    return;
  }
  // A plain value in the schema ends the descent: its key has been checked by the caller, and
  // neither its type nor its value is compared. The README can thus show any sample value.
  if (!schema.is_object() || schema.empty()) return;
  ASSERT_TRUE(out.is_object()) << path;
  // Two passes are needed. This one finds documented keys that the output lacks, the next one
  // finds keys of the output that the schema does not mention.
  for (const auto& [k, v] : schema.items()) {
    EXPECT_TRUE(out.contains(k)) << path << "." << k << " is documented but missing";
    // The guard matters: operator[] on a const json object requires that the key exists.
    if (out.contains(k)) same_keys(v, out[k], path + "." + k);
  }
  for (const auto& [k, v] : out.items()) {
    // "_reason" has 7 characters, so "Tm_reason" is accepted without documentation if the same
    // object also holds "Tm". A reason without its value is reported.
    const bool reason = k.ends_with("_reason") && out.contains(k.substr(0, k.size() - 7));
    EXPECT_TRUE(reason || schema.contains(k)) << path << "." << k << " is not documented";
  }
}

// Writes the template to a file, studies it through kz and compares the result with a direct call
// of grid2013::solve on the same design. The JSON keys are then held against the README, and the
// text and CSV forms are sampled.
TEST(KzMalla2013, TemplateReadsBackAsTheCoresStudy) {
  TempDir dir;
  const std::string file = dir.write("d.json", template_2013());
  // Every field with its unit in the template.
  const json t = json::parse(dir.read("d.json"));
  EXPECT_EQ(t["_unidades"]["rho"], "Ω·m");
  EXPECT_EQ(t["_unidades"]["3I0"], "A");

  const KzResult r = run_kz({"malla", file, "--metodo", "2013", "--formato", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json out = json::parse(r.out);
  EXPECT_EQ(out["study"], "malla");
  EXPECT_EQ(out["method"], "2013");
  for (const char* key : {"design", "results", "gpr_below_touch", "safe", "warnings"}) {
    EXPECT_TRUE(out.contains(key)) << key;
  }
  // The standard's second example as the core solves it, to the last bit.
  grid2013::Design g;
  // These values must equal the template's. Whoever changes the template has to change them too,
  // or the exact comparisons below fail.
  g.Lx = g.Ly = 70;
  g.NT = g.NL = 11;
  g.h = 0.5;
  g.d = 0.01;
  g.Nr = 20;
  g.Lr = 7.5;
  g.dr = 0.016;
  g.rho = 400;
  g.surface = grid2013::SurfaceLayer{2500, 0.102};
  g.I_3I0 = 3180;
  g.Sf = 0.6;
  g.X_R = 16.2;
  g.tf = g.ts = 0.5;
  const grid2013::Results expected = grid2013::solve(g);
  const json& res = out["results"];
  // EXPECT_EQ on doubles is meant here: a number written to JSON and parsed again must give back
  // the same bits, so any rounding in the output shows up.
  EXPECT_EQ(res["Em"].get<double>(), expected.Em);
  EXPECT_EQ(res["Es"].get<double>(), expected.Es);
  EXPECT_EQ(res["Rg"].get<double>(), expected.Rg_sverak);
  // This result is optional in the core and may be dereferenced because the design has 20 rods.
  // The next test, without rods, expects null in its place.
  EXPECT_EQ(res["Rg_schwarz"].get<double>(), *expected.Rg_schwarz.value);
  EXPECT_EQ(res["E_touch"].get<double>(), expected.E_touch);
  EXPECT_EQ(res["A_kcmil"].get<double>(), expected.A_kcmil);
  EXPECT_EQ(out["safe"], expected.safe);
  // The template leaves Tm undefined, so the output keeps the key with null and puts the
  // explanation beside it under "Tm_reason".
  EXPECT_EQ(out["design"]["Tm"], nullptr);
  EXPECT_TRUE(out["design"].contains("Tm_reason"));
  same_keys(readme_schema("malla-2013"), out, "malla-2013");

  // Text and CSV carry the same study.
  const KzResult text = run_kz({"malla", file, "--metodo", "2013"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(text.out.find("MALLA DE TIERRA (IEEE Std 80-2013)"), std::string::npos);
  EXPECT_NE(text.out.find("LA MALLA ES SEGURA"), std::string::npos);
  const KzResult csv = run_kz({"malla", file, "--metodo", "2013", "--formato", "csv"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n")), "campo,valor,unidad");
  // The expected digits come from the JSON library's own dump, so the CSV must print the number in
  // the same form as the JSON output does. The line breaks around the row tie the match to a whole
  // line.
  EXPECT_NE(csv.out.find("\r\nEm," + json(expected.Em).dump() + ",V\r\n"), std::string::npos);
}

// Changes the template so that optional parts are absent and the current is small. Undefined
// values must come out as null with a reason, the warnings must name the unusual dimensions, and
// the low ground potential rise alone must make the grid safe.
TEST(KzMalla2013, UndefinedValuesWarningsAndTheGroundPotentialRiseShortCut) {
  TempDir dir;
  // No rods, no surface layer, a small current, 12 m spacing in one way.
  const std::string file = dir.write("d.json", design_with({{"Nr", nullptr},
                                                            {"Lr", nullptr},
                                                            {"dr", nullptr},
                                                            {"rods_on_perimeter", nullptr},
                                                            {"rho_s", nullptr},
                                                            {"hs", nullptr},
                                                            {"3I0", 100},
                                                            {"NT", 7},
                                                            {"h", 0.2}}));
  const KzResult r = run_kz({"malla", file, "--metodo", "2013", "--formato", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json out = json::parse(r.out);
  EXPECT_EQ(out["gpr_below_touch"], true);
  EXPECT_EQ(out["safe"], true);
  EXPECT_EQ(out["results"]["Rg_schwarz"], nullptr);
  EXPECT_EQ(out["results"]["Rg_schwarz_reason"], "sin picas");
  EXPECT_EQ(out["design"]["rho_s"], nullptr);
  // With no surface layer there is nothing to correct for, so the factor is 1.
  EXPECT_DOUBLE_EQ(out["results"]["Cs"].get<double>(), 1);
  const std::string warnings = out["warnings"].dump();
  EXPECT_NE(warnings.find("h = 0.2 m"), std::string::npos) << warnings;
  // The template's grid measures 70 m by 70 m with NL = 11, and NT is now 7: 70 / (7 - 1) = 11.67
  // m one way and 70 / (11 - 1) = 7 m the other.
  EXPECT_NE(warnings.find("Dx = 11.67 m, Dy = 7 m"), std::string::npos) << warnings;
  const KzResult text = run_kz({"malla", file, "--metodo", "2013"});
  EXPECT_NE(text.out.find("la malla es segura sin más comprobaciones"), std::string::npos);
  EXPECT_NE(text.out.find("AVISOS"), std::string::npos);
  EXPECT_EQ(text.out.find("nan"), std::string::npos);
}

// Runs a table of faulty designs and options. For each, kz must exit with 2, mention all the
// listed messages in one run and leave the directory as it was, even though an output file was
// asked for.
TEST(KzMalla2013, BadDesignsAndOptionsEndWithCodeTwoAndNoOutput) {
  // `file` is the text of the design, not a name. `options` are appended to the command line, and
  // each entry of `messages` must occur somewhere in the error output.
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> options;
    std::vector<std::string> messages;
  };
  // Several cases hold more than one fault on purpose: the reader has to go on after the first and
  // report them together. The second case, for instance, expects four messages from a single run.
  const Case cases[] = {
      {"not JSON", "{\"Lx\": 70,", {}, {"no es JSON válido"}},
      {"missing and mistyped fields",
       design_with({{"Lx", nullptr}, {"NT", 10.5}, {"material", "oro"}, {"rods_on_perimeter", 1}}),
       {},
       {"falta \"Lx\" (número en m", "\"NT\" debe ser un número entero",
        "\"material\" = \"oro\": no es un material",
        "\"rods_on_perimeter\" debe ser true o false"}},
      {"unknown and repeated",
       "{\"Lx\": 70, \"Lx\": 71, \"L\": 3}",
       {},
       {"\"Lx\" aparece más de una vez", "campo desconocido \"L\""}},
      {"rods without their length",
       design_with({{"Lr", nullptr}}),
       {},
       {"con \"Nr\" > 0 falta \"Lr\""}},
      {"layer half given", design_with({{"hs", nullptr}}), {}, {"\"rho_s\" y \"hs\" van juntos"}},
      {"core's check",
       design_with({{"Tm", 1500}, {"Sf", 0}}),
       {},
       {"Sf = 0: debe ser mayor que 0", "Tm = 1500 °C"}},
      // Finite but absurd values are refused with the field's name before
      // a formula overflows (they printed inf and declared the grid safe).
      {"outside the physical ranges",
       design_with({{"Lx", 1e308},
                    {"rho_s", 1e308},
                    {"h", 1e-300},
                    {"NT", 1000000000},
                    {"3I0", 1e7},
                    {"X_R", 1e5},
                    {"Tamb", -150}}),
       {},
       {"Lx = 1e+308 m: debe estar entre 0.1 y 10000 m",
        "rho_s = 1e+308 ohm·m: debe estar entre 0.01 y 1e+06 ohm·m",
        "h = 1e-300 m: debe estar entre 0.01 y 100 m", "NT = 1000000000: demasiados conductores",
        "3I0 = 1e+07 A: debe estar entre 1 y 1e+06 A", "X_R = 100000: debe ser a lo sumo 1000",
        "Tamb = -150 °C: no es una temperatura ambiente posible"}},
      {"beyond double range",
       "{\"Lx\": 1e309}",
       {},
       {"\"Lx\" = 1e309 (línea 1, columna 8): está fuera del alcance de los números"}},
      {"method", template_2013(), {"--metodo", "2000"}, {"--metodo: \"2000\" no es un método"}},
      {"sweep",
       template_2013(),
       {"--barrer", "NT=6:x", "--barrer", "H=1:2"},
       {"«NT=6:x»", "solo se pueden barrer NT, NL y Nr"}},
      {"picture", template_2013(), {"--grafica", "plano.gif"}, {"--grafica:", ".svg, .png o .pdf"}},
      {"picture in a missing directory",
       template_2013(),
       {"--grafica", "falta/plano.svg"},
       {"--grafica: no se puede escribir \"falta/plano.svg\": no existe"}},
      {"report in a missing directory",
       template_2013(),
       {"--informe", "falta/i.pdf"},
       {"--informe: no se puede escribir \"falta/i.pdf\": no existe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> args = {"malla", dir.write("d.json", c.file), "-o",
                                     dir.file("out.json")};
    // Adds the 2013 method unless the case brings its own. Just the first option is looked at, so
    // a case that sets --metodo must put it first.
    if (c.options.empty() || c.options[0] != "--metodo") {
      args.insert(args.end(), {"--metodo", "2013"});
    }
    args.insert(args.end(), c.options.begin(), c.options.end());
    const KzResult r = run_kz(args);
    EXPECT_EQ(r.code, 2);
    for (const std::string& m : c.messages) EXPECT_NE(r.err.find(m), std::string::npos) << r.err;
    // The design file alone may remain: no out.json, picture or report, whichever stage refused
    // the run.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"d.json"});
  }
}

// Sweeps three counts at once and checks that exactly one row is marked, that it is safe and that
// no safe row has less buried length. The text and CSV forms are then checked on smaller sweeps.
TEST(KzMalla2013, SweepMarksTheShortestSafeDesign) {
  TempDir dir;
  const std::string file = dir.write("d.json", template_2013());
  // Axes may follow one --barrer together or come with a --barrer of their own; this run uses both
  // forms.
  const KzResult r = run_kz({"malla", file, "--metodo", "2013", "--barrer", "NT=6:12", "NL=6:12",
                             "--barrer", "Nr=0:20:10", "--formato", "json"});
  ASSERT_EQ(r.code, 0) << r.err;
  const json out = json::parse(r.out);
  // Ranges include both ends: 6:12 gives 7 values and 0:20:10 gives 0, 10 and 20, so there are 7 ×
  // 7 × 3 = 147 rows.
  ASSERT_EQ(out["rows"].size(), 7u * 7u * 3u);
  EXPECT_EQ(out["axes"][2]["step"], 10);
  same_keys(readme_schema("malla-barrido"), out, "malla-barrido");
  const json* best = nullptr;
  for (const json& row : out["rows"]) {
    if (row["least_length_safe"] == true) {
      // `best` is still null at the first marked row, so this fails as soon as a second one turns
      // up. The pointer stays valid because `out` is const and outlives it.
      EXPECT_EQ(best, nullptr) << "two rows marked";
      best = &row;
    }
  }
  ASSERT_NE(best, nullptr);
  EXPECT_EQ((*best)["safe"], true);
  for (const json& row : out["rows"]) {
    // Unsafe rows are left out, as they may well be shorter. A safe row of equal length is
    // allowed.
    if (row["safe"] == true) {
      EXPECT_GE(row["LT"].get<double>(), (*best)["LT"].get<double>());
    }
  }
  const KzResult text = run_kz({"malla", file, "--metodo", "2013", "--barrer", "NT=6:12"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(count(text.out, "SEGURA *"), 1u);
  EXPECT_NE(text.out.find("la malla segura de menor longitud enterrada"), std::string::npos);
  // The design file may come after the axes.
  const KzResult after = run_kz({"malla", "--metodo", "2013", "--barrer", "NT=6:12", file});
  EXPECT_EQ(after.code, 0) << after.err;
  // --barrer accepts several values, so a file name after the axes must not be taken for one more
  // axis. Equal output shows that it was read as the design.
  EXPECT_EQ(after.out, text.out);
  const KzResult csv =
      run_kz({"malla", file, "--metodo", "2013", "--barrer", "NT=6:8", "--formato", "csv"});
  EXPECT_EQ(count(csv.out, "\r\n"), 4u);  // header and three designs
}

// Checks that leaving out --metodo means the legacy method, then that a legacy sweep gives the
// same figures as the single study at the template's own design.
TEST(KzMalla2013, LegacyMethodStaysTheDefaultAndSweepsThroughItsCore) {
  TempDir dir;
  const std::string file = dir.write("d.json", run_kz({"malla", "--plantilla"}).out);
  const KzResult plain = run_kz({"malla", file, "--formato", "json"});
  const KzResult legado = run_kz({"malla", file, "--metodo", "legado", "--formato", "json"});
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.out, legado.out);
  const json single = json::parse(plain.out);

  // NT=8:12:2 gives 8, 10 and 12, and Nr=29:29 is an axis with a single value. That makes three
  // rows, with NT = 10 at index 1.
  const KzResult swept =
      run_kz({"malla", file, "--barrer", "NT=8:12:2", "--barrer", "Nr=29:29", "--formato", "json"});
  ASSERT_EQ(swept.code, 0) << swept.err;
  const json out = json::parse(swept.out);
  EXPECT_EQ(out["method"], "legado");
  ASSERT_EQ(out["rows"].size(), 3u);
  // The template's own design (NT 10, the proposal of 29 electrodes) is the
  // middle row: the same numbers as the single study.
  const json& row = out["rows"][1];
  EXPECT_EQ(row["NT"], 10);
  // The sweep and the single legacy study name the same quantities differently: Em, Rg and LT here
  // are EM, RG and LTOT there.
  EXPECT_EQ(row["Em"], single["results"]["EM"]);
  EXPECT_EQ(row["Rg"], single["results"]["RG"]);
  EXPECT_EQ(row["LT"], single["results"]["LTOT"]);
  EXPECT_EQ(row["safe"], single["safe"]);
  // A legacy sweep of Nr has to start at 1 and refuses 0:4, whereas the 2013 sweep above accepts
  // Nr from 0.
  const KzResult zero = run_kz({"malla", file, "--barrer", "Nr=0:4"});
  EXPECT_EQ(zero.code, 2);
  EXPECT_NE(zero.err.find("barra Nr desde 1"), std::string::npos) << zero.err;
}

// Counts conductors and rods in the SVG by their colours, so the strings here must follow a change
// of colour in the drawing. Of the sweep's PDF only the signature is checked.
TEST(KzMalla2013, PicturesOfADesignAndOfASweep) {
  TempDir dir;
  const std::string file = dir.write("d.json", template_2013());
  ASSERT_EQ(run_kz({"malla", file, "--metodo", "2013", "--grafica", dir.file("plano.svg")}).code,
            0);
  const std::string svg = dir.read("plano.svg");
  EXPECT_EQ(count(svg, "stroke:rgb(80%,40%,0%)"), 22u);  // 11 + 11 conductors
  EXPECT_EQ(count(svg, "fill:rgb(10%,30%,70%)"), 20u);   // rods
  ASSERT_EQ(run_kz({"malla", file, "--metodo", "2013", "--barrer", "Nr=0:40:4", "--grafica",
                    dir.file("barrido.pdf")})
                .code,
            0);
  EXPECT_EQ(dir.read("barrido.pdf").substr(0, 5), "%PDF-");
  // The legacy design's plan: its electrodes in force (the proposal, 29).
  const std::string legacy = dir.write("legado.json", run_kz({"malla", "--plantilla"}).out);
  ASSERT_EQ(run_kz({"malla", legacy, "--grafica", dir.file("legado.svg")}).code, 0);
  const std::string lsvg = dir.read("legado.svg");
  EXPECT_EQ(count(lsvg, "stroke:rgb(80%,40%,0%)"), 20u);
  EXPECT_EQ(count(lsvg, "fill:rgb(10%,30%,70%)"), 29u);
}

// Asks for reports in PDF and text and reads the PDFs back with pdftotext, which must be
// installed: its exit status is asserted. A name ending in .doc must be refused without creating
// the file.
TEST(KzMalla2013, ReportFilesThroughTheReportBackEnds) {
  TempDir dir;
  const std::string file = dir.write("d.json", template_2013());
  // PDF: the study's report, then the plan (its caption is text of the
  // plan only) in the figures after it.
  ASSERT_EQ(run_kz({"malla", file, "--metodo", "2013", "--informe", dir.file("i.pdf")}).code, 0);
  const std::string pdf = dir.file("i.pdf");
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + pdf + ".txt'").c_str()), 0);
  const std::string text = dir.read("i.pdf.txt");
  EXPECT_NE(text.find("MALLA DE TIERRA (IEEE Std 80-2013)"), std::string::npos);
  EXPECT_NE(text.find("cláusula 16.5.1"), std::string::npos);
  EXPECT_NE(text.find("LA MALLA ES SEGURA"), std::string::npos);
  const auto plan = text.find("Plano de la malla: 70 m × 70 m");
  ASSERT_NE(plan, std::string::npos);
  // Compares positions in the extracted text: the plan's caption has to come after the verdict, so
  // the figures follow the study.
  EXPECT_GT(plan, text.find("LA MALLA ES SEGURA"));
  // A sweep's report ends with its plot; text reports are the text.
  ASSERT_EQ(run_kz({"malla", file, "--metodo", "2013", "--barrer", "NT=6:12", "--informe",
                    dir.file("b.pdf")})
                .code,
            0);
  ASSERT_EQ(
      std::system(("pdftotext '" + dir.file("b.pdf") + "' '" + dir.file("b.txt") + "'").c_str()),
      0);
  EXPECT_NE(dir.read("b.txt").find("Tensiones de malla y de paso del barrido"), std::string::npos);
  ASSERT_EQ(run_kz({"malla", file, "--metodo", "2013", "--informe", dir.file("i.txt")}).code, 0);
  EXPECT_NE(dir.read("i.txt").find("LA MALLA ES SEGURA"), std::string::npos);

  const KzResult bad = run_kz({"malla", file, "--metodo", "2013", "--informe", dir.file("i.doc")});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find(".pdf, .html o .txt"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("i.doc")));
}

TEST(KzMalla2013, PictureAndReportAreWrittenWithTheOutputOrNotAtAll) {
  // The 2013 design, a 2013 sweep and the legacy design, each with an
  // output that cannot be written: neither the picture nor the report is
  // left behind.
  TempDir dir;
  const std::string design = dir.write("d.json", template_2013());
  const std::string legacy = dir.write("l.json", run_kz({"malla", "--plantilla"}).out);
  const std::vector<std::vector<std::string>> runs = {
      {"malla", design, "--metodo", "2013", "--grafica", dir.file("p.svg"), "--informe",
       dir.file("i.txt")},
      {"malla", design, "--metodo", "2013", "--barrer", "NT=6:8", "--grafica", dir.file("p.png")},
      {"malla", legacy, "--grafica", dir.file("p.pdf")}};
  // Taken by value, because the output option is appended to the arguments.
  for (std::vector<std::string> args : runs) {
    // The last argument is the name of the picture or report, which labels the run; the trace is
    // set before -o is added, since that would make the labels alike.
    SCOPED_TRACE(args[args.size() - 1]);
    // The directory "falta" does not exist, so the main output cannot be opened although the
    // pictures and the report could be.
    args.insert(args.end(), {"-o", dir.file("falta/salida.json")});
    const KzResult r = run_kz(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("falta/salida.json"), std::string::npos) << r.err;
    // The full listing is compared, so a temporary file left in the directory would fail the test
    // as well as a finished picture.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.json", "l.json"}));
  }
  // With an output that can be written, all of them are there.
  ASSERT_EQ(run_kz({"malla", design, "--metodo", "2013", "--grafica", dir.file("p.svg"),
                    "--informe", dir.file("i.txt"), "-o", dir.file("salida.json")})
                .code,
            0);
  // This run stands last because its files stay in the shared directory and would upset the
  // listings compared in the loop.
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"d.json", "i.txt", "l.json", "p.svg", "salida.json"}));
}

// Goes through the real executable and a shell instead of run_kz, to cover the redirected template
// and the writing of output, picture and report in one command.
TEST(KzMalla2013, TheBinaryWritesAStudyAndItsPlan) {
  TempDir dir;
  const std::string kz = std::string(KZ_BIN_DIR) + "/kz";
  // With && the study runs only if the template was written. The redirection to `err` belongs to
  // the last command alone, so that file holds the messages of the study and not those of the
  // template.
  const std::string line = "cd '" + dir.path().string() + "' && " + kz +
                           " malla --plantilla --metodo 2013 > d.json && " + kz +
                           " malla d.json --metodo 2013 --formato json -o out.json "
                           "--grafica plano.png --informe informe.pdf 2> err";
  const int status = std::system(line.c_str());
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.read("err");
  EXPECT_EQ(json::parse(dir.read("out.json"))["method"], "2013");
  // A PNG file begins with a byte that is not text, followed by the letters "PNG", hence the
  // offset of 1.
  EXPECT_EQ(dir.read("plano.png").substr(1, 3), "PNG");
  EXPECT_EQ(dir.read("informe.pdf").substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace kz::test
