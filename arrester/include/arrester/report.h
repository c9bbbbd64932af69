// The surge-arrester results as data: one description of the items that the
// results screen shows and the report prints (the same items in the same
// order, each with its screen place and its report column), and the report
// as a pure function of a solved record.
#pragma once

#include <string_view>
#include <vector>

#include "arrester/core.h"
#include "reports/document.h"

namespace arrester {

// The unit after each distance: bracketed on the screen, without brackets
// on paper.
inline constexpr std::string_view kScreenDistanceUnit = "[m] DEL TRANSFORMADOR";
inline constexpr std::string_view kReportDistanceUnit = "m DEL TRANSFORMADOR";

// One item of the results: its row and column on the screen, its column in
// the report, and what it prints. An item whose line does not end is
// followed on the same line by the next one (the two margins, the two
// distances).
struct ResultItem {
  int row = 0;
  int screen_col = 0;
  int report_col = 0;
  reports::Line line;
};

std::vector<ResultItem> result_items(const ArresterData& data, std::string_view distance_unit);

// The printed report of a solved record: the start codes and title, two
// empty lines, condensed print off, then the result items at their report
// columns with one empty line under the heading.
reports::Document report(const ArresterData& data);

}  // namespace arrester
