// The command line's faces of a result model: text, JSON, CSV and HTML
// written from one description (results/model.h), each straight to a
// stream as the rows are pulled, and the report the output layer writes.
#pragma once

#include <iosfwd>
#include <memory>

#include "kz/output.h"
#include "results/model.h"

namespace kz {

// The text face: the title as a heading, then each part with the text face
// after its lead (a heading, then header values as "LABEL  value unit"
// lines, a table in its layout, or a note's lines).
void write_text(const results::Model& model, std::ostream& out);

// The JSON face: {"study", "method" (when the model has one), the parts
// with the JSON face in order, "warnings" (when asked)}, laid out as the
// model says, with a line end at the end.
void write_json(const results::Model& model, std::ostream& out);

// The CSV face of one table: its CSV columns as the header row, then its
// rows (a nested table: the rows under every row of its parent), RFC 4180
// with CRLF line ends.
void write_csv(const results::Model& model, const results::Table& table, std::ostream& out,
               const CsvDialect& dialect = kCsvPlain);

// The HTML face: one self-contained document (inline style, no script, no
// outside resource): the title, the header values and the tables with
// their units in the headings, the notes and the warnings.
void write_html(const results::Model& model, std::ostream& out);

// The report of a model for the output layer: every format written from
// the model as it streams (CSV: the first table with the CSV face to a
// single output, one file per such table into a directory).
Report model_report(std::shared_ptr<const results::Model> model);

}  // namespace kz
