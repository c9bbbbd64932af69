// Matrix rows and the matrix printout. Rows are not ended: each starts with
// a column move to T, which begins a new line whenever the previous row left
// the position past T, so a row too long for the line simply continues on
// the next one.
#include "faults/matrix_report.h"

#include <algorithm>
#include <string>

#include "reports/utf8.h"

namespace faults {

namespace {

// Columns of a line, the same on screen and on paper.
constexpr int kLineColumns = 80;

// Column where a line of text stands centred in the 80 columns.
int centred_column(std::string_view text) {
  const int length = static_cast<int>(reports::to_u32(text).size());
  return std::max(1, (kLineColumns - length) / 2 + 1);
}

void add_lines(reports::Document& doc, int count) {
  if (count > 0) doc.add(reports::EmptyLines{count});
}

}  // namespace

// T = (80 - 8 * n) / 2 = 40 - 4 * n.
// Decided: from ten buses on, where 40 - 4 * n is below 1, rows start at
// column 1, because that is the widest start there is: a row then fills its
// line and continues on the next, nothing is cut, and the column move to 1
// still starts every row on a line of its own (after a row that ends exactly
// at column 80 the position stands past it, so no empty line is left).
int matrix_row_start(int n) { return std::max(1, 40 - 4 * n); }

std::vector<reports::Block> matrix_rows(const Matrix& matrix, int bus_count,
                                        std::string_view format, bool values_available) {
  std::vector<reports::Block> rows;
  if (!values_available) {
    rows.push_back(reports::Line{{reports::Column{centred_column(kRbusNotAvailableText)},
                                  reports::Text{std::string(kRbusNotAvailableText)}},
                                 false});
    return rows;
  }
  const int n = std::clamp(bus_count, 0, matrix.last_index());
  const int t = matrix_row_start(n);
  for (int i = 1; i <= n; ++i) {
    reports::Line row{{reports::Column{t}}, false};
    // An entry that overflowed single precision prints as "%DESBORDE"
    // (the data library's text for a value that is not a finite number).
    for (int j = 1; j <= n; ++j)
      row.items.push_back(reports::field(std::string(format), matrix(i, j)));
    rows.push_back(std::move(row));
  }
  return rows;
}

reports::Document matrix_report(const Matrix& matrix, int bus_count, TextAt heading,
                                const MatrixLayout& layout, bool values_available) {
  reports::Document doc;
  doc.add(reports::HeaderBlock{layout.header_empty_before, layout.header_empty_after});
  add_lines(doc, layout.empty_lines_before_heading);
  doc.add(reports::text_at(heading.column, std::string(heading.text)));
  add_lines(doc, layout.empty_lines_after_heading);
  for (reports::Block& row :
       matrix_rows(matrix, bus_count, layout.paper_format, values_available)) {
    doc.add(std::move(row));
  }
  add_lines(doc, layout.line_ends_after_rows);
  return doc;
}

}  // namespace faults
