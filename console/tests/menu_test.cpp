// Menus as data: keys and dispatch derived from the items, the two ways of
// drawing them, and tables that cannot be a menu.
#include "console/menu.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console/scripted.h"

namespace console {
namespace {

enum class Next { kOne, kTwo, kThree };

// An item is drawn as its first three texts joined together. The second one holds the key letter,
// with blanks before it as spacing, and the last field is the value returned for that key.
constexpr MenuItem<Next> kRow[] = {
    {{}, "I", "MPRIMIR", Next::kOne},
    {{}, "    C", "REAR", Next::kTwo},
    {"MENU ", "  S", "EGUIR", Next::kThree},
};

TEST(Menu, KeysAndChoicesComeFromTheItems) {
  // The capitals come first in item order, then the same letters in lower case, so either case
  // chooses an item.
  EXPECT_EQ(menu_keys(std::span<const MenuItem<Next>>(kRow)), "ICSics");
  struct Row {
    const char* keys;
    Next chosen;
  };
  // The x belongs to no item: it is passed over and the s after it decides.
  for (const Row& r : {Row{"i", Next::kOne}, Row{"C", Next::kTwo}, Row{"xs", Next::kThree}}) {
    SCOPED_TRACE(r.keys);
    ScriptedRun run;
    Next chosen = Next::kOne;
    run.run([&](Console& c) { chosen = choose(c, kRow); }, r.keys);
    EXPECT_EQ(chosen, r.chosen);
  }
}

TEST(Menu, ColumnAndRowDrawTheItemsLikeSingleItems) {
  ScriptedRun run;
  RunResult drawn = run.run(
      [](Console& c) {
        draw_menu_column(c, {3, 10}, kRow);
        draw_menu_row(c, {25, 5}, kRow);
      },
      "");
  RunResult by_hand = run.run(
      [](Console& c) {
        draw_menu_item(c, 3, 10, {}, "I", "MPRIMIR");
        draw_menu_item(c, 4, 10, {}, "    C", "REAR");
        draw_menu_item(c, 5, 10, "MENU ", "  S", "EGUIR");
        c.locate(25, 5);
        draw_menu_item_inline(c, {}, "I", "MPRIMIR");
        draw_menu_item_inline(c, {}, "    C", "REAR");
        draw_menu_item_inline(c, "MENU ", "  S", "EGUIR");
        c.end_line();
      },
      "");
  EXPECT_EQ(drawn.screen, by_hand.screen);
  // Index 4 is column 5, where the row starts. The three items take 8, 9 and 13 characters with
  // nothing added between them.
  EXPECT_EQ(drawn.screen.row_text(25).substr(4, 30), "IMPRIMIR    CREARMENU   SEGUIR");
}

// A label of blanks has no letter, a small letter does not count as one, and "I" and "  I" clash
// because leading blanks are ignored.
TEST(Menu, TablesWithoutALetterOrWithOneLetterTwiceAreRefused) {
  const std::string_view no_letter[] = {"I", "   "};
  const std::string_view lower[] = {"i"};
  const std::string_view twice[] = {"I", "  I"};
  EXPECT_THROW(menu_keys(no_letter), std::logic_error);
  EXPECT_THROW(menu_keys(lower), std::logic_error);
  EXPECT_THROW(menu_keys(twice), std::logic_error);
  EXPECT_EQ(menu_letter("    S"), 'S');
}

}  // namespace
}  // namespace console
