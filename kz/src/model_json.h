// The two writers of a model's JSON face (write_json): the direct one,
// which writes the text straight from the parts and rows, and the document
// tree it is checked against and falls back on.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "results/model.h"

namespace kz::detail {

// Whether a row of `table` appears on `face` (its row_faces, and
// shown_on_human on the human faces).
bool row_on(const results::Table& table, const results::Row& row, results::Face face);

// The tables nested in the table `parent` (by name), with the JSON face.
std::vector<const results::Table*> children_of(const results::Model& model,
                                               const std::string& parent);

// The JSON face built as an nlohmann document, one object per row, and
// laid out by json_text.
void write_json_tree(const results::Model& model, std::ostream& out);

// The JSON face written as text as the rows are pulled, byte for byte what
// write_json_tree writes. Returns false, having written nothing, when a
// table's keys give a layout it does not write (a key that is both a value
// and an object of dotted keys, a key given twice, a key that meets
// another's KEY_reason or a nested table's key).
bool write_json_direct(const results::Model& model, std::ostream& out);

}  // namespace kz::detail
