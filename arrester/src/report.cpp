// The arrester results described once, for the screen and the report.
#include "arrester/report.h"

#include <string>
#include <utility>

namespace arrester {

using reports::Line;
using reports::plain;
using reports::Text;

std::vector<ResultItem> result_items(const ArresterData& data, std::string_view distance_unit) {
  const std::string unit(distance_unit);
  // A negative margin turns the heading into its denial, two columns to
  // the left so that it stays centred as the heading was; every number
  // below stays as computed.
  const bool yes = selectable(data);
  return {
      yes ? ResultItem{5, 29, 30, Line{{Text{"SE PUEDE SELECCIONAR:"}}}}
          : ResultItem{5, 27, 28, Line{{Text{"NO SE PUEDE SELECCIONAR:"}}}},
      {7, 12, 14, Line{{Text{"APARTARRAYOS"}}}},
      {8, 12, 14, Line{{Text{"CLASE:"}, Text{data.class_text}}}},
      {9, 12, 14, Line{{Text{"TIPO:"}, Text{data.type_text}}}},
      {11, 26, 27, Line{{Text{"CORRIENTE DE DESCARGA:"}, plain(data.Id1), Text{"[KA]"}}}},
      {12, 35, 36, Line{{Text{"NBI:"}, plain(data.NBI), Text{"[KV]"}}}},
      {13, 24, 25, Line{{Text{"FRECUENCIA DE OPERACION:"}, plain(data.f), Text{"[Hz]"}}}},
      // Each pair of values shares a line; the second one ends it.
      {15, 29, 30, Line{{Text{"MARGEN DE PROTECCION:"}}}},
      {16, 21, 22, Line{{plain(data.M1), Text{"%"}}, false}},
      {16, 48, 49, Line{{plain(data.M2), Text{"%"}}}},
      {18, 33, 34, Line{{Text{"INSTALACION A:"}}}},
      {19, 10, 11, Line{{plain(data.X1), Text{unit}}, false}},
      {19, 45, 46, Line{{plain(data.X2), Text{unit}}}},
  };
}

reports::Document report(const ArresterData& data) {
  reports::Document doc{{reports::StartCodes{"***** SELECCION DE APARTARRAYOS *****"},
                         reports::EmptyLines{2},
                         Line{{reports::Code{reports::PrinterCode::kCondensedOff}}}}};
  // Screen rows do not carry over to paper: the gaps between rows 9 and 11 or 13 and 15 vanish,
  // and only the item on row 7 gets an empty line before it. Moving that item to another screen
  // row would drop the line from the report.
  for (const ResultItem& item : result_items(data, kReportDistanceUnit)) {
    // The report leaves one empty line under its heading.
    if (item.row == 7) doc.blocks.emplace_back(std::in_place_type<reports::EmptyLines>, 1);
    // The column move has to precede the item's own texts and values. Passing on item.line.ends
    // keeps pairs together: M1 starts at column 22 and leaves the line open, so M2 follows at
    // column 49.
    std::vector<reports::Item> items{reports::Column{item.report_col}};
    items.insert(items.end(), item.line.items.begin(), item.line.items.end());
    doc.blocks.emplace_back(std::in_place_type<Line>, std::move(items), item.line.ends);
  }
  return doc;
}

}  // namespace arrester
