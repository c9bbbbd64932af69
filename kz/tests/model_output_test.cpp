// The faces of a result model: one small model that uses every part of the
// description (values at the top and inside an object, a record, a table
// with a complex column and a nested table, undefined cells with their
// reasons, a table only the human faces show, a note, warnings) against its
// exact JSON, CSV, text and HTML, in both JSON layouts.
#include "kz/model_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>

#include "model_json.h"

namespace kz {
namespace {

using results::Cell;
using results::Column;
using results::Kind;
using results::Model;
using results::Pair;
using results::Row;
using results::Table;

constexpr const char* kNoBase = "el bus no tiene tensión base";

Model fixture() {
  Model m;
  m.study = "prueba";
  m.method = "complejo";
  m.title = "PRUEBA";
  m.add_values({"", {{"c", "Tensión previa", "p.u.", 1.1}, {"zf_pu", "Zf", "p.u.", Pair{0, 0.5}}}},
               results::kJson);
  m.add_values({"red", {{"bus_count", "BUSES", "", 2}}});

  Table design;
  design.name = "diseno";
  design.json_key = "design";
  design.json_form = Table::JsonForm::kRecord;
  design.heading = "DISEÑO";
  design.align = "lrl";
  design.columns = {{"campo", "CAMPO", "", Kind::kText},
                    {"valor", "VALOR"},
                    {"unidad", "UNIDAD", "", Kind::kText}};
  const std::vector<Row> record = {{"L", 70.5f, "m"},
                                   {"KT", Cell::undefined("no se dio").shown_as("-"), ""},
                                   {"Q", std::nanf(""), "A"}};
  design.rows = [record] { return results::rows_of(record); };
  m.add_table(std::move(design));

  Table buses;
  buses.name = "barras";
  buses.json_key = "buses";
  buses.heading = "BUSES";
  buses.columns = {
      {"bus", "BUS", "", Kind::kInteger},
      Column("z_pu", "R", "p.u.", Kind::kComplex, results::kSignificantForm).second("x_pu", "X"),
      {"kv", "KV", "kV", Kind::kFloat, results::kSignificantForm},
      {"ok", "BIEN", "", Kind::kBoolean}};
  const std::vector<Row> bus_rows = {{1, Pair{0.25, 1.5}, 115.0, true},
                                     {2, Pair{-0.0, 2}, Cell(NAN, kNoBase), false}};
  buses.rows = [bus_rows] { return results::rows_of(bus_rows); };
  m.add_table(std::move(buses));

  Table voltages;
  voltages.name = "voltajes";
  voltages.json_key = "voltages_pu";
  voltages.parent = "barras";
  voltages.columns = {
      {"fault_bus", "FALLA", "", Kind::kInteger, results::kPlainForm, results::kCsv},
      {"v", "V", "p.u.", Kind::kComplex, results::kSignificantForm}};
  voltages.rows = [] {
    return results::rows_of({{1, Pair{0.5, -10}}, {2, Pair{0.75, 0}}, {2, Pair{1, 5}}});
  };
  voltages.rows_in = [](const Row& parent) {
    const long long bus = std::get<long long>(parent[0].value);
    if (bus == 1) return results::rows_of({{1, Pair{0.5, -10}}});
    return results::rows_of({{2, Pair{0.75, 0}}, {2, Pair{1, 5}}});
  };
  m.add_table(std::move(voltages), results::kDataFaces);

  Table chosen;
  chosen.name = "seleccion";
  chosen.heading = "SELECCIÓN";
  chosen.layout = Table::TextLayout::kPairs;
  chosen.columns = {{"dato", "DATO", "", Kind::kText}, {"valor", "VALOR", "", Kind::kText}};
  chosen.rows = [] { return results::rows_of({{"CLASE:", "A&B"}, {"TIPO DE <X>:", "1"}}); };
  m.add_table(std::move(chosen), results::kHumanFaces);

  m.add_note({"COMENTARIOS", true, {"LA MALLA ES SEGURA"}});
  m.warnings = {"un aviso"};
  m.json_warnings = true;
  return m;
}

std::string json_of(const Model& m) {
  std::ostringstream out;
  write_json(m, out);
  return out.str();
}

TEST(ModelFaces, IndentedJson) {
  EXPECT_EQ(json_of(fixture()), R"({
  "study": "prueba",
  "method": "complejo",
  "c": 1.1,
  "zf_pu": [
    0.0,
    0.5
  ],
  "red": {
    "bus_count": 2
  },
  "design": {
    "L": 70.5,
    "KT": null,
    "KT_reason": "no se dio",
    "Q": null,
    "Q_reason": "sin valor"
  },
  "buses": [
    {
      "bus": 1,
      "z_pu": [
        0.25,
        1.5
      ],
      "kv": 115.0,
      "ok": true,
      "voltages_pu": [
        {
          "v": [
            0.5,
            -10.0
          ]
        }
      ]
    },
    {
      "bus": 2,
      "z_pu": [
        -0.0,
        2.0
      ],
      "kv": null,
      "kv_reason": "el bus no tiene tensión base",
      "ok": false,
      "voltages_pu": [
        {
          "v": [
            0.75,
            0.0
          ]
        },
        {
          "v": [
            1.0,
            5.0
          ]
        }
      ]
    }
  ],
  "warnings": [
    "un aviso"
  ]
}
)");
}

TEST(ModelFaces, StreamedJsonOneRowToALine) {
  Model m = fixture();
  m.json_layout = Model::JsonLayout::kStreamed;
  m.parts.erase(m.parts.begin() + 2);  // a record is no streamed table
  EXPECT_EQ(json_of(m),
            "{\"study\":\"prueba\",\"method\":\"complejo\",\"c\":1.1,\"zf_pu\":[0.0,0.5],"
            "\"red\":{\"bus_count\":2},\n"
            "\"buses\":[\n"
            "{\"bus\":1,\"z_pu\":[0.25,1.5],\"kv\":115.0,\"ok\":true,\"voltages_pu\":[\n"
            "{\"v\":[0.5,-10.0]}\n]},\n"
            "{\"bus\":2,\"z_pu\":[-0.0,2.0],\"kv\":null,\"kv_reason\":\"el bus no tiene tensión "
            "base\",\"ok\":false,\"voltages_pu\":[\n"
            "{\"v\":[0.75,0.0]},\n{\"v\":[1.0,5.0]}\n]}\n],\n"
            "\"warnings\":[\"un aviso\"]}\n");
}

// A dotted key puts its cell in objects inside the row's object, an
// undefined one with its reason beside it there; CSV names it as given.
TEST(ModelFaces, DottedKeysNestInTheRow) {
  Model m;
  m.study = "prueba";
  Table t;
  t.name = "barras";
  t.json_key = "buses";
  t.columns = {{"bus", "BUS", "", Kind::kText},
               Column("max.3f.I_kA", "I", "kA").csv("max_3f_I_kA"),
               Column("max.1f.I_kA", "I", "kA").csv("max_1f_I_kA"),
               {"min.3f.I_kA", "I", "kA"}};
  t.rows = [] {
    return results::rows_of({{"B1", 2.5, Cell::undefined("sin camino de secuencia cero"), 2.0}});
  };
  m.add_table(std::move(t));
  EXPECT_EQ(json_of(m), R"({
  "study": "prueba",
  "buses": [
    {
      "bus": "B1",
      "max": {
        "3f": {
          "I_kA": 2.5
        },
        "1f": {
          "I_kA": null,
          "I_kA_reason": "sin camino de secuencia cero"
        }
      },
      "min": {
        "3f": {
          "I_kA": 2.0
        }
      }
    }
  ]
}
)");
  std::ostringstream csv;
  write_csv(m, *m.table("barras"), csv);
  EXPECT_EQ(csv.str(), "bus,max_3f_I_kA,max_1f_I_kA,min.3f.I_kA\r\nB1,2.5,,2\r\n");
}

TEST(ModelFaces, CsvOfEachTable) {
  const Model m = fixture();
  auto csv = [&m](const char* name) {
    std::ostringstream out;
    write_csv(m, *m.table(name), out);
    return out.str();
  };
  EXPECT_EQ(csv("diseno"), "campo,valor,unidad\r\nL,70.5,m\r\nKT,,\r\nQ,,A\r\n");
  EXPECT_EQ(csv("barras"), "bus,z_pu,x_pu,kv,ok\r\n1,0.25,1.5,115,true\r\n2,0,2,,false\r\n");
  EXPECT_EQ(csv("voltajes"), "fault_bus,v\r\n1,0.5 -10\r\n2,0.75 0\r\n2,1 5\r\n");
  // The report hands the CSV tables in order, the human-only one left out.
  const Report rep = model_report(std::make_shared<const Model>(fixture()));
  EXPECT_EQ(rep.stream_tables, (std::vector<std::string>{"diseno", "barras", "voltajes"}));
  EXPECT_TRUE(rep.html);
}

TEST(ModelFaces, Text) {
  std::ostringstream out;
  write_text(fixture(), out);
  EXPECT_EQ(out.str(),
            "PRUEBA\n"
            "======\n"
            "\n"
            "BUSES  2\n"
            "\n"
            "DISEÑO\n"
            "------\n"
            "CAMPO        VALOR  UNIDAD\n"
            "L             70.5  m\n"
            "KT               -\n"
            "Q      NO DEFINIDO  A\n"
            "\n"
            "BUSES\n"
            "-----\n"
            "BUS     R    X           KV   BIEN\n"
            "1    0.25  1.5          115   true\n"
            "2       0    2  NO DEFINIDO  false\n"
            "\n"
            "SELECCIÓN\n"
            "---------\n"
            "CLASE:        A&B\n"
            "TIPO DE <X>:  1\n"
            "\n"
            "COMENTARIOS\n"
            "-----------\n"
            "LA MALLA ES SEGURA\n");
}

TEST(ModelFaces, HtmlIsOneEscapedDocumentWithUnitsInTheHeadings) {
  std::ostringstream out;
  write_html(fixture(), out);
  const std::string html = out.str();
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"es\">"));
  EXPECT_TRUE(html.ends_with("</body>\n</html>\n"));
  EXPECT_NE(html.find("<th>KV [kV]</th>"), std::string::npos);
  EXPECT_NE(html.find("<td>A&amp;B</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>TIPO DE &lt;X&gt;:</td>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"n\">NO DEFINIDO</td>"), std::string::npos);
  EXPECT_NE(html.find("<li>un aviso</li>"), std::string::npos);
  // Nothing from outside and nothing to run.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("src="), std::string::npos);
  EXPECT_EQ(html.find("href="), std::string::npos);
  // Every element opened is closed, in order (the void <meta> aside).
  std::vector<std::string> open;
  const std::regex tag("<(/?)([a-z0-9]+)[^>]*>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::string name = (*it)[2];
    if (name == "meta") continue;
    if ((*it)[1] == "/") {
      ASSERT_FALSE(open.empty()) << name;
      ASSERT_EQ(open.back(), name);
      open.pop_back();
    } else {
      open.push_back(name);
    }
  }
  EXPECT_TRUE(open.empty());
}

// ---------------------------------------------------------------- the direct JSON writer

// The JSON face is written straight from the rows; the document tree it
// replaced stays the reference: every model below, in both layouts, comes
// out of the two byte for byte.
std::string tree_json(const Model& m) {
  std::ostringstream out;
  detail::write_json_tree(m, out);
  return out.str();
}

Table rows_table(std::string name, std::string key, std::vector<Column> columns,
                 std::vector<Row> rows) {
  Table t;
  t.name = std::move(name);
  t.json_key = std::move(key);
  t.columns = std::move(columns);
  t.rows = results::held_rows(std::move(rows));
  return t;
}

Model named(const char* study) {
  Model m;
  m.study = study;
  return m;
}

// Values and tables merged into objects by their paths; a key given again
// keeps its place; a value where an object is wanted becomes the object in
// its place, and the other way round; a table that has no value.
Model merged_objects() {
  Model m = named("fusion");
  m.method = "legado";
  m.add_values({"", {{"network", "", "", 5}, {"c", "", "", 1.0}}}, results::kJson);
  m.add_values({"network", {{"bus_count", "", "", 3}}}, results::kJson);
  Table elements =
      rows_table("elementos", "elements", {{"id", "ID", "", Kind::kInteger}}, {{1}, {2}});
  elements.json_object = "network";
  m.add_table(std::move(elements));
  m.add_values({"network.positive", {{"r", "", "", 0.5f}}}, results::kJson);
  Table y = rows_table("ybus", "YBUS", {{"1", "1"}, {"2", "2"}},
                       {{1.5f, -0.5f}, {Cell::undefined("sin valor"), 2.0f}});
  y.json_object = "matrices";
  y.json_form = Table::JsonForm::kArrays;
  m.add_table(std::move(y));
  Table r;
  r.name = "rbus";
  r.json_key = "RBUS";
  r.json_object = "matrices";
  r.undefined_reason = "la matriz no tiene inversa";
  m.add_table(std::move(r), results::kJson);
  m.add_values({"", {{"study", "", "", "otra"}, {"c", "", "", 1.1}, {"extra", "", "", true}}},
               results::kJson);
  m.add_values({"extra.inner", {{"k", "", "", 1}}}, results::kJson);
  m.add_values({"", {{"extra", "", "", Cell(NAN, "")}}}, results::kJson);
  m.json_warnings = true;  // none: an empty array
  return m;
}

// Dotted keys in first-appearance order, the path's odd segments as the
// tree walks them, undefined cells with and without a reason, rows shorter
// and longer than the columns, a column off the JSON face, a long key deep
// in the row.
Model dotted_rows() {
  Model m = named("puntos");
  m.add_table(rows_table(
      "barras", "buses",
      {{"bus", "BUS", "", Kind::kInteger},
       {"max.3f.Ikss_kA", "I"},
       {"csv_only", "C", "", Kind::kFloat, results::kPlainForm, results::kCsv},
       {"max.1f.Ikss_kA", "I"},
       {"min.3f.Ikss_kA", "I"},
       {"a..b", "A"},
       {".top", "T"},
       {"tail.", "E"},
       {"max.3f.ip_kA", "P"},
       {"hondo.b.c.d.e.f.g.h.i.j.k.l.m.una_clave_de_nombre_largo_en_lo_hondo_de_la_fila", "H"}},
      {{1, 2.5f, 9.0, Cell::undefined("sin camino de secuencia cero"), 2.0, 1.0, 2.0, 3.0, 4.0,
        Cell::undefined("sin valor")},
       {2, Cell(NAN, ""), 9.0, 1.5f},
       {3},
       {},
       {4, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, Pair{1, 2}, "de sobra"}}));
  return m;
}

// Tables nested two deep, rows off the JSON face, rows the human faces
// hide, rows with no key of their own, empty tables.
Model nested_rows() {
  Model m = named("anidadas");
  Table faults = rows_table("fallas", "faults",
                            {{"bus", "BUS", "", Kind::kInteger},
                             {"i", "I", "", Kind::kFloat, results::kPlainForm, results::kCsv}},
                            {{1, 1.0}, {2, 2.0}, {3, 3.0}, {4, 4.0}});
  faults.row_faces = [](const Row& row) -> results::Faces {
    return std::get<long long>(row[0].value) == 3 ? results::kCsv : results::kAllFaces;
  };
  faults.shown_on_human = [](const Row& row) { return std::get<long long>(row[0].value) == 1; };
  m.add_table(std::move(faults));
  Table v;
  v.name = "voltajes";
  v.json_key = "voltages";
  v.parent = "fallas";
  v.columns = {{"fault_bus", "F", "", Kind::kInteger, results::kPlainForm, results::kCsv},
               Column("v", "V", "p.u.", Kind::kComplex).second("a", "A")};
  results::nest_rows(
      v, {{1, {{1, Pair{1, 0}}, {1, Pair{0.5, -30}}, {1, Pair{0.25, 5}}}}, {2, {{2, Pair{0, 0}}}}});
  v.row_faces = [](const Row& row) -> results::Faces {
    return std::get<Pair>(row[1].value).second == -30 ? results::kCsv : results::kAllFaces;
  };
  m.add_table(std::move(v), results::kDataFaces);
  Table e;
  e.name = "elementos";
  e.json_key = "elements";
  e.parent = "voltajes";
  e.columns = {{"fault_bus", "F", "", Kind::kInteger, results::kPlainForm, results::kCsv}};
  e.rows_in = [](const Row& parent) {
    return results::rows_of(std::vector<Row>(std::get<long long>(parent[0].value), Row{7}));
  };
  m.add_table(std::move(e), results::kDataFaces);
  Table hidden = rows_table("oculta", "hidden", {{"x", "X"}}, {{1.0}});
  hidden.parent = "fallas";
  m.add_table(std::move(hidden), results::kCsv);  // no JSON face: not nested in the JSON
  m.add_table(rows_table("vacia", "empty", {{"x", "X"}}, {}));
  m.add_table(rows_table("nada", "nothing", {{"x", "X", "", Kind::kFloat, {}, results::kText}},
                         {{1.0}, {2.0}}));
  m.add_values({"", {{"after", "", "", 1}}}, results::kJson);
  return m;
}

// A record whose keys come again, meet a KEY_reason, or are empty; a
// matrix with an undefined cell and a row with no JSON cell; a matrix
// without rows.
Model records_and_arrays() {
  Model m = named("registro");
  Table rec = rows_table("diseno", "design", {{"campo", "C", "", Kind::kText}, {"valor", "V"}},
                         {{"L", 70.5f},
                          {"KT", Cell::undefined("no se dio")},
                          {"L", 71.0f},
                          {"KT_reason", "dado"},
                          {"", 1},
                          {"solo"},
                          {2.5, Cell(NAN, "")},
                          {"KT", 3.0}});
  rec.json_form = Table::JsonForm::kRecord;
  rec.row_faces = [](const Row& row) -> results::Faces {
    return row.size() > 1 && std::holds_alternative<std::string>(row[1].value) ? results::kCsv
                                                                               : results::kAllFaces;
  };
  m.add_table(std::move(rec));
  Table empty_rec = rows_table("vacio", "none", {{"campo", "C"}, {"valor", "V"}}, {});
  empty_rec.json_form = Table::JsonForm::kRecord;
  empty_rec.json_object = "records";
  m.add_table(std::move(empty_rec));
  Table a =
      rows_table("matriz", "M",
                 {{"fila", "F", "", Kind::kInteger, {}, results::kText}, {"1", "1"}, {"2", "2"}},
                 {{1, 1.0, Cell::undefined("x")}, {2}, {3, Pair{1, 2}, "t"}});
  a.json_form = Table::JsonForm::kArrays;
  m.add_table(std::move(a));
  Table b = rows_table("vacia", "N", {{"1", "1"}}, {});
  b.json_form = Table::JsonForm::kArrays;
  m.add_table(std::move(b));
  return m;
}

// Texts to escape (quotes, control bytes, UTF-8, bytes that are not UTF-8)
// in values, keys, cells and warnings; texts longer than a piece of the
// output; numbers at the ends of their ranges.
Model texts_and_numbers() {
  Model m = named("tex\"to\\");
  m.method = "ñ\t";
  m.add_values({"obj\xff", {{"k\x01", "", "", "a\nb\x80z\xc3"}, {"é", "", "", "ü"}}},
               results::kJson);
  const float fmin = std::numeric_limits<float>::denorm_min();
  const float fmax = std::numeric_limits<float>::max();
  const double dmin = std::numeric_limits<double>::denorm_min();
  const double dmax = std::numeric_limits<double>::max();
  m.add_table(rows_table(
      "numeros", "núm\"eros",
      {{"f", "F"}, {"d", "D"}, {"i", "I", "", Kind::kInteger}, {"t\x7f", "T", "", Kind::kText}},
      {{0.1f, 0.1, 0LL, "\x1f"},
       {-0.0f, -0.0, std::numeric_limits<long long>::min(), "\xe2\x82"},
       {1e-7f, 1e-5, std::numeric_limits<long long>::max(), "\xe2\x82\xac"},
       {fmin, dmin, -1, ""},
       {fmax, dmax, 1, "x"},
       {1e15f, 1e15, 2, "y"},
       {123456789.0f, 1e16, 3, "z"},
       {9.999999e-5f, 0.000099999, 4, "w"},
       {-1.5e-45f, -2.5e-308, 5, "v"},
       {33554432.0f, 123456789012345.6, 6, "u"},
       {1e10f, 1e-4, 7, std::string(70000, 't')},
       {-1e-4f, 5e-324, 8, std::string(70000, 'e') + "\n"}}));
  Table p = rows_table("pares", "pairs", {Column("z", "Z", "", Kind::kComplex)},
                       {{Pair{dmax, -dmin}}, {Pair{-0.0, 1e-300}}, {Pair{NAN, 1}}});
  m.add_table(std::move(p));
  m.warnings = {"aviso \"uno\"", "\xc0\xaf", ""};
  m.json_warnings = true;
  return m;
}

const std::vector<std::pair<const char*, std::function<Model()>>> kDirectModels = {
    {"every part", fixture},
    {"merged objects", merged_objects},
    {"dotted rows", dotted_rows},
    {"nested rows", nested_rows},
    {"records and arrays", records_and_arrays},
    {"texts and numbers", texts_and_numbers},
};

TEST(DirectJson, SameTextAsTheTreeInBothLayouts) {
  for (const auto& [what, make] : kDirectModels) {
    for (const auto layout : {Model::JsonLayout::kIndented, Model::JsonLayout::kStreamed}) {
      Model m = make();
      m.json_layout = layout;
      // The tree streams a table that has no value as rows: it has none.
      for (results::Part& part : m.parts) {
        if (auto* t = std::get_if<Table>(&part.body); t && !t->undefined_reason.empty())
          t->rows = results::held_rows(std::vector<Row>{});
      }
      std::ostringstream direct;
      ASSERT_TRUE(detail::write_json_direct(m, direct)) << what;
      EXPECT_EQ(direct.str(), tree_json(m))
          << what << (layout == Model::JsonLayout::kStreamed ? ", streamed" : ", indented");
    }
  }
}

// A row with no key of its own over nested rows opens its object with the
// nested table's key, and the streamed layout stays JSON.
TEST(DirectJson, StreamedRowWithOnlyNestedRows) {
  Model m = named("s");
  m.json_layout = Model::JsonLayout::kStreamed;
  m.add_table(
      rows_table("p", "parents", {{"id", "ID", "", Kind::kInteger, {}, results::kCsv}}, {{1}}));
  Table c = rows_table("c", "children", {{"x", "X", "", Kind::kInteger}}, {});
  c.parent = "p";
  c.rows_in = [](const Row&) { return results::rows_of({{5}}); };
  m.add_table(std::move(c));
  EXPECT_EQ(json_of(m), "{\"study\":\"s\",\n\"parents\":[\n{\"children\":[\n{\"x\":5}\n]}\n]}\n");
  EXPECT_EQ(tree_json(m), json_of(m));
}

// Keys that make a tree the row plan does not follow: the direct writer
// declines, and the tree writes the model.
TEST(DirectJson, KeysTheTreeMergesAreLeftToTheTree) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> clashes = {
      {"a value, then an object", {"a", "a.b"}},
      {"an object, then a value", {"a.b", "a"}},
      {"a key twice", {"x", "y", "x"}},
      {"a dotted key twice", {"o.x", "o..x"}},
      {"a key and another's reason", {"x", "x_reason"}},
      {"a nested key and another's reason", {"o.x_reason", "o.x"}},
      {"a column and the nested table", {"kids"}},
  };
  for (const auto& [what, keys] : clashes) {
    for (const auto layout : {Model::JsonLayout::kIndented, Model::JsonLayout::kStreamed}) {
      Model m = named("choque");
      m.json_layout = layout;
      std::vector<Column> columns;
      Row row;
      for (const std::string& k : keys) {
        columns.push_back({k, k});
        row.push_back(Cell::undefined("r"));
      }
      m.add_table(rows_table("t", "rows", columns, {row, {}}));
      Table kids = rows_table("k", "kids", {{"v", "V"}}, {});
      kids.parent = "t";
      kids.rows_in = [](const Row&) { return results::rows_of({{1.0}}); };
      m.add_table(std::move(kids));
      std::ostringstream direct;
      EXPECT_FALSE(detail::write_json_direct(m, direct)) << what;
      EXPECT_EQ(direct.str(), "") << what;
      EXPECT_EQ(json_of(m), tree_json(m)) << what;
    }
  }
  // A table nested in itself has no plan either (and no rows here).
  Model m = named("ciclo");
  Table t = rows_table("t", "rows", {{"v", "V"}}, {});
  t.parent = "t";
  m.add_table(std::move(t));
  m.add_table(rows_table("u", "top", {{"v", "V"}}, {}));
  std::ostringstream direct;
  m.parts[1].faces = results::kJson;
  Table& top = std::get<Table>(m.parts[1].body);
  top.name = "t";
  EXPECT_FALSE(detail::write_json_direct(m, direct));
  EXPECT_EQ(json_of(m), "{\n  \"study\": \"ciclo\",\n  \"top\": []\n}\n");
}

}  // namespace
}  // namespace kz
