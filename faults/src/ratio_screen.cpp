/*
 * Lists ratios under a title, numbered in the order given, and ends with a note when they are
 * marked as understated.
 */
#include "faults/ratio_screen.h"

#include "console/screen_routines.h"
#include "faults/report_values.h"

namespace faults {

namespace pair = console::pair;

// An empty list still gives the title, and the note too if `understated` is set.
void show_ratio_screen(console::Console& con, const RatioLayout& layout,
                       const std::vector<Value>& ratios, bool understated) {
  console::start_screen(con);
  con.locate(3, layout.screen_title_col);
  con.println(ratio_title(layout));
  int k = 0;
  for (const Value& ratio : ratios) {
    con.color(pair::kTextFg, pair::kBaseBg);
    con.end_line();
    con.tab(33);
    con.print(layout.screen_label);
    // k is raised before printing, so the first ratio gets number 1.
    con.print(static_cast<float>(++k));
    con.color(pair::kAnswerFg, pair::kBaseBg);
    // The label and its number end past column 36: the ratio goes to the
    // next line.
    con.tab(36);
    console::show(con, reports::Line{{layout.value(ratio)}, false});
    con.end_line();
  }
  if (understated) {
    con.color(pair::kTextFg, pair::kBaseBg);
    con.end_line();
    console::show(con, understated_ratio_note_line(layout.ratio));
  }
}

}  // namespace faults
