// The result model's text forms and cells: what every face shows of a value.
#include "results/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/numbers.h"

namespace results {
namespace {

TEST(ResultCells, UndefinedWhenNotFiniteOrLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The float, double and pair constructors are each checked, because a NaN or an infinity can
  // reach a cell through any of them.
  EXPECT_TRUE(Cell(1.5f).defined());
  EXPECT_FALSE(Cell(nan).defined());
  EXPECT_FALSE(Cell(std::numeric_limits<double>::infinity()).defined());
  // One part that is not finite makes the whole pair undefined, although the other part here is
  // 1.0.
  EXPECT_FALSE(Cell(Pair{1.0, std::nan("")}).defined());
  const Cell left_out = Cell::undefined("no se dio");
  EXPECT_FALSE(left_out.defined());
  EXPECT_EQ(left_out.reason, "no se dio");
  // A reason can also travel with a computed value; it is kept when that value turns out to be
  // NaN.
  EXPECT_EQ(Cell(nan, "la resistencia es cero").reason, "la resistencia es cero");
}

TEST(ResultCells, TextFormsOfEachKind) {
  struct Case {
    Cell cell;
    TextForm form;
    // 0 for a cell shown whole; 1 or 2 picks the first or second number of a pair.
    int part;
    std::string text;
  };
  // The expected texts fix some easily lost details: 0.1f must print as "0.1", not with the extra
  // digits that widening to double brings (0.10000000149), negative zero loses its sign, and a
  // field form keeps trailing zeros (2.74400). The text for an undefined cell comes from the form,
  // so the same kind of cell gives "NO DEFINIDO" or "-".
  const Case cases[] = {
      {Cell(45.16129f), kPlainForm, 0, "45.16129"},
      {Cell(0.1f), kPlainForm, 0, "0.1"},
      {Cell(std::nanf("")), kPlainForm, 0, "NO DEFINIDO"},
      {Cell::undefined("no se dio"), TextForm{TextForm::Style::kPlain, 0, 0, "-"}, 0, "-"},
      {Cell(1.502316234), kSignificantForm, 0, "1.502316"},
      {Cell(-0.0), kSignificantForm, 0, "0"},
      {Cell(2.744f), field_form(4, 5), 0, "2.74400"},
      {Cell(3.0), fixed_form(1), 0, "3.0"},
      {Cell(Pair{8.5, -84.25}), kSignificantForm, 1, "8.5"},
      {Cell(Pair{8.5, -84.25}), kSignificantForm, 2, "-84.25"},
      {Cell(7), kPlainForm, 0, "7"},
      {Cell(true), kPlainForm, 0, "true"},
      {Cell("OXIDO DE ZINC"), kPlainForm, 0, "OXIDO DE ZINC"},
      {Cell(0.9f).shown_as("0.9 (dado)"), kPlainForm, 0, "0.9 (dado)"},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_text(c.cell, c.form, c.part), c.text) << c.text;
}

TEST(ResultRows, PulledOneAtATimeAndStartedAfresh) {
  Model m;
  Table t;
  t.name = "barras";
  const std::vector<Row> rows = {{1, 2.5}, {2, 3.5}};
  // The lambda holds its own copy of the rows, and each call makes a new source that starts at the
  // first row.
  t.rows = [rows] { return rows_of(rows); };
  m.add_table(std::move(t));
  // A fatal assertion, since the loop below dereferences the result; an unknown name gives null.
  ASSERT_NE(m.table("barras"), nullptr);
  EXPECT_EQ(m.table("otra"), nullptr);
  // The second pass would count 0 if the reading position were kept in the table instead of in the
  // source.
  for (int pass = 0; pass < 2; ++pass) {
    RowSource pull = m.table("barras")->rows();
    Row r;
    int n = 0;
    while (pull(r)) ++n;
    EXPECT_EQ(n, 2);
  }
}

// The field form is the screens' formatted field without its leading
// blanks, whatever the value: rounding to zero, no room for the "0",
// no room at all ("%"), no decimals.
TEST(ResultCells, FieldFormIsTheScreensFieldUnpadded) {
  // Among these, 0.999996 carries to 1.00000 at five decimals, and -0.004999 rounds to zero at two
  // while being negative.
  const double values[] = {0,         -0.0,      0.4,        -0.000004, 0.5,  -0.5,  2.744,
                           -2.744,    1234.5678, -1234.5678, 99999.99,  1e30, -1e30, 123456789,
                           -0.004999, 0.999996,  9.999996,   -99.5,     3.25, -0.125};
  const std::pair<int, int> fields[] = {{4, 5},  {3, 5},  {1, 2}, {0, 2}, {2, 0},
                                        {2, -1}, {1, -1}, {0, 0}, {6, 3}};
  for (const auto& [places, decimals] : fields) {
    for (const double v : values) {
      std::string screen = data::format_field(static_cast<float>(v), places, decimals);
      // If the field were all blanks, the search would return npos and the erase would leave an
      // empty string.
      screen.erase(0, screen.find_first_not_of(' '));
      // The screen field takes a float, so the double passed here must give the text of its
      // nearest float: 123456789 narrows to 123456792.
      EXPECT_EQ(number_text(v, field_form(places, decimals)), screen)
          << v << " " << places << "." << decimals;
      EXPECT_EQ(number_text(static_cast<float>(v), field_form(places, decimals)), screen);
    }
  }
}

// Rows made once and pulled by several tables: a group alone, the groups
// under each parent row, and every group in order.
TEST(ResultRows, GroupsHeldOncePulledByEachTable) {
  auto groups =
      std::make_shared<const RowGroups>(RowGroups{{3, {{3, 1}, {3, 2}}}, {5, {{5, 1}}}, {9, {}}});
  // Drains the source it is given, so every count needs a newly made one.
  auto count = [](RowSource pull) {
    Row r;
    int n = 0;
    while (pull(r)) ++n;
    return n;
  };
  EXPECT_EQ(count(rows_of(groups, 0)), 2);
  // The second argument is a position, not a key: 2 is the empty group of key 9, and 7, past the
  // end, gives no rows.
  EXPECT_EQ(count(rows_of(groups, 2)), 0);
  EXPECT_EQ(count(rows_of(groups, 7)), 0);
  Table nested;
  nest_rows(nested, groups);
  EXPECT_EQ(count(nested.rows()), 3);
  // Here the parent row's first cell selects the group by key: 5 finds one row, while an unknown
  // key or a row with no cells finds none.
  EXPECT_EQ(count(nested.rows_in(Row{5})), 1);
  EXPECT_EQ(count(nested.rows_in(Row{4})), 0);
  EXPECT_EQ(count(nested.rows_in(Row{})), 0);
  const auto rows = held_rows(std::vector<Row>{{1, 2.5}, {2, 3.5}});
  EXPECT_EQ(count(rows()), 2);
  EXPECT_EQ(count(rows()), 2);
}

}  // namespace
}  // namespace results
