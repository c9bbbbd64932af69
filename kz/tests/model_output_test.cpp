// The faces of a result model: one small model that uses every part of the
// description (values at the top and inside an object, a record, a table
// with a complex column and a nested table, undefined cells with their
// reasons, a table only the human faces show, a note, warnings) against its
// exact JSON, CSV, text and HTML, in both JSON layouts.
#include "kz/model_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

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

}  // namespace
}  // namespace kz
