// The faces of a result model: text, JSON, CSV and HTML, each written from
// the model's parts as their rows are pulled, through the output layer's
// number and cell primitives.
#include "kz/model_output.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "json_text.h"
#include "model_json.h"
#include "reports/report.h"

namespace kz {

namespace {

using results::Cell;
using results::Column;
using results::Model;
using results::Note;
using results::Part;
using results::Row;
using results::RowSource;
using results::Table;
using results::Values;

bool on(const Part& part, results::Face face) { return (part.faces & face) != 0; }
bool on(const Column& column, results::Face face) { return (column.faces & face) != 0; }

using detail::children_of;
using detail::row_on;

// ---------------------------------------------------------------- JSON

// The JSON face as an nlohmann document: what the direct writer
// (model_json.cpp) is checked against, and what writes a model whose keys
// it leaves to the tree.

Json json_value(const Cell& cell) {
  struct Visit {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(long long v) const { return v; }
    Json operator()(float v) const { return json_number(v); }
    Json operator()(double v) const { return v; }
    Json operator()(const results::Pair& p) const { return Json::array({p.first, p.second}); }
    Json operator()(const std::string& v) const { return v; }
    Json operator()(bool v) const { return v; }
  };
  if (!cell.defined()) return nullptr;
  return std::visit(Visit{}, cell.value);
}

// obj[key] = the cell; undefined, null with KEY_reason beside it (when the
// cell has a reason).
void put_cell(Json& obj, const std::string& key, const Cell& cell) {
  if (cell.defined()) {
    obj[key] = json_value(cell);
    return;
  }
  obj[key] = nullptr;
  if (!cell.reason.empty()) obj[key + "_reason"] = std::string(cell.reason);
}

// The object at `path` ("network.positive": one object inside another),
// made when missing.
Json& object_in(Json& doc, std::string_view path) {
  Json* o = &doc;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    Json& inner = (*o)[std::string(path.substr(0, dot))];
    if (!inner.is_object()) inner = Json::object();
    o = &inner;
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return *o;
}

// One row as the JSON object of its JSON columns, with its nested tables.
Json row_json(const Model& model, const Table& table, const Row& row,
              const std::vector<const Table*>& children) {
  std::size_t keys = children.size();
  for (const Column& c : table.columns) keys += on(c, results::kJson) ? 2 : 0;
  Json o = json_object(keys);
  for (std::size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
    if (!on(table.columns[i], results::kJson)) continue;
    // A dotted key ("max.3f.Ikss_kA") stands in objects inside the row's.
    const std::string& key = table.columns[i].key;
    const std::size_t dot = key.rfind('.');
    if (dot == std::string::npos) {
      put_cell(o, key, row[i]);
    } else {
      put_cell(object_in(o, std::string_view(key).substr(0, dot)), key.substr(dot + 1), row[i]);
    }
  }
  for (const Table* child : children) {
    Json rows = Json::array();
    RowSource pull = child->rows_in(row);
    Row r;
    const auto grandchildren = children_of(model, child->name);
    while (pull(r)) {
      if (row_on(*child, r, results::kJson))
        rows.push_back(row_json(model, *child, r, grandchildren));
    }
    o[child->json_key] = std::move(rows);
  }
  return o;
}

// The whole of a top-level table's JSON value.
Json table_json(const Model& model, const Table& table) {
  Row row;
  RowSource pull = table.rows();
  switch (table.json_form) {
    case Table::JsonForm::kRecord: {
      Json o = Json::object();
      while (pull(row)) {
        if (row.size() >= 2 && row_on(table, row, results::kJson))
          put_cell(o, results::cell_text(row[0], results::kPlainForm), row[1]);
      }
      return o;
    }
    case Table::JsonForm::kArrays: {
      Json a = Json::array();
      while (pull(row)) {
        if (!row_on(table, row, results::kJson)) continue;
        Json r = Json::array();
        for (std::size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
          if (on(table.columns[i], results::kJson)) r.push_back(json_value(row[i]));
        }
        a.push_back(std::move(r));
      }
      return a;
    }
    case Table::JsonForm::kRows: break;
  }
  Json a = Json::array();
  const auto children = children_of(model, table.name);
  while (pull(row)) {
    if (row_on(table, row, results::kJson)) a.push_back(row_json(model, table, row, children));
  }
  return a;
}

void write_json_indented(const Model& model, std::ostream& out) {
  Json doc = Json::object();
  doc["study"] = model.study;
  if (!model.method.empty()) doc["method"] = model.method;
  for (const Part& part : model.parts) {
    if (!on(part, results::kJson)) continue;
    if (const auto* v = std::get_if<Values>(&part.body)) {
      Json& o = object_in(doc, v->json_object);
      for (const results::Value& value : v->values) put_cell(o, value.key, value.value);
    } else if (const auto* t = std::get_if<Table>(&part.body)) {
      if (!t->parent.empty()) continue;
      Json& o = object_in(doc, t->json_object);
      if (!t->undefined_reason.empty()) {
        o[t->json_key] = nullptr;
        o[t->json_key + "_reason"] = std::string(t->undefined_reason);
      } else {
        o[t->json_key] = table_json(model, *t);
      }
    }
  }
  if (model.json_warnings) doc["warnings"] = model.warnings;
  out << json_text(doc, 2) << '\n';
}

// The streamed layout: the opening values as one object left open on the
// first line, then each top-level table as "KEY":[ with its rows one to a
// line (a nested table's rows inside its parent's, one to a line).
void write_rows_streamed(const Model& model, const Table& table, RowSource pull,
                         std::ostream& out) {
  const auto children = children_of(model, table.name);
  Row row;
  bool first = true;
  while (pull(row)) {
    if (!row_on(table, row, results::kJson)) continue;
    out << (first ? "\n" : ",\n");
    first = false;
    if (children.empty()) {
      out << json_text(row_json(model, table, row, {}));
      continue;
    }
    // The row's own keys, then each nested table streamed inside it (the
    // first one after the brace when the row has no key of its own).
    const std::string head = json_text(row_json(model, table, row, {}));
    bool bare = head == "{}";
    out << std::string_view(head).substr(0, head.size() - 1);
    for (const Table* child : children) {
      std::string key(bare ? "" : ",");
      bare = false;
      detail::append_json_string(key, child->json_key);
      out << key << ":[";
      write_rows_streamed(model, *child, child->rows_in(row), out);
      out << "\n]";
    }
    out << '}';
  }
}

void write_json_streamed(const Model& model, std::ostream& out) {
  Json head = Json::object();
  head["study"] = model.study;
  if (!model.method.empty()) head["method"] = model.method;
  std::vector<const Table*> tables;
  for (const Part& part : model.parts) {
    if (!on(part, results::kJson)) continue;
    if (const auto* v = std::get_if<Values>(&part.body)) {
      Json& o = object_in(head, v->json_object);
      for (const results::Value& value : v->values) put_cell(o, value.key, value.value);
    } else if (const auto* t = std::get_if<Table>(&part.body); t && t->parent.empty()) {
      tables.push_back(t);
    }
  }
  const std::string text = json_text(head);
  out << std::string_view(text).substr(0, text.size() - 1);  // the object stays open
  const char* sep = ",\n";
  for (const Table* t : tables) {
    std::string key(sep);
    detail::append_json_string(key, t->json_key);
    out << key << ":[";
    write_rows_streamed(model, *t, t->rows(), out);
    out << "\n]";
  }
  if (model.json_warnings) out << sep << "\"warnings\":" << json_text(Json(model.warnings));
  out << "}\n";
}

// ---------------------------------------------------------------- CSV

void csv_cell(const Cell& cell, const Column& column, const CsvDialect& d, std::string& out) {
  const bool two = column.kind == results::Kind::kComplex && !column.key2.empty();
  if (std::holds_alternative<results::Pair>(cell.value)) {
    // Each number for itself: a part that is not finite is an empty field.
    const auto& p = std::get<results::Pair>(cell.value);
    out += shortest_text(p.first, d.decimal);
    out += two ? d.separator : ' ';
    out += shortest_text(p.second, d.decimal);
    return;
  }
  if (!cell.defined()) {
    if (two) out += d.separator;
    return;
  }
  struct Visit {
    std::string& out;
    const CsvDialect& d;
    bool as_json;
    void operator()(std::monostate) const {}
    void operator()(long long v) const { out += std::to_string(v); }
    void operator()(float v) const {
      out += as_json ? with_decimal(json_text(json_number(v))) : shortest_text(v, d.decimal);
    }
    void operator()(double v) const {
      out += as_json ? with_decimal(json_text(Json(v))) : shortest_text(v, d.decimal);
    }
    void operator()(const results::Pair&) const {}  // written above
    void operator()(const std::string& v) const { out += csv_field(v, d); }
    void operator()(bool v) const { out += v ? "true" : "false"; }
    // A number's JSON text with the dialect's decimal sign.
    std::string with_decimal(std::string text) const {
      std::replace(text.begin(), text.end(), '.', d.decimal);
      return text;
    }
  };
  std::visit(Visit{out, d, column.csv_as_json}, cell.value);
}

// ---------------------------------------------------------------- text

// The human columns of a table: (column index, part of a complex value).
struct HumanColumn {
  std::size_t index;
  int part;
  std::string_view heading;  // the column's own
};

std::vector<HumanColumn> human_columns(const Table& table, results::Face face) {
  std::vector<HumanColumn> out;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const Column& c = table.columns[i];
    if (!on(c, face)) continue;
    if (c.kind == results::Kind::kComplex && !c.heading2.empty()) {
      out.push_back({i, 1, c.heading});
      out.push_back({i, 2, c.heading2});
    } else {
      out.push_back({i, 0, c.heading});
    }
  }
  return out;
}

// The human text of a row's column `h` appended to `out` (nothing for a
// row shorter than the columns).
void append_column_text(std::string& out, const Table& table, const HumanColumn& h,
                        const Row& row) {
  if (h.index < row.size())
    results::append_cell_text(out, row[h.index], table.columns[h.index].form, h.part);
}

std::vector<std::string> row_texts(const Table& table, const std::vector<HumanColumn>& columns,
                                   const Row& row) {
  std::vector<std::string> out(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i)
    append_column_text(out[i], table, columns[i], row);
  return out;
}

// The parts of a fixed-width table on the text face: the whole table when
// it fits in kTextColumns, otherwise its key columns followed by as many of
// the others as fit, part after part; the two numbers of a complex value
// stay in one part.
std::vector<std::vector<HumanColumn>> text_parts(const Table& table,
                                                 const std::vector<HumanColumn>& columns) {
  // A column takes its width, or more for a value wider than that: the
  // widest number of the text forms ("-1.234567e-05") is 13 characters, and
  // a blank stands before each value, so 14 characters are counted for a
  // column of any smaller width.
  const std::size_t fit =
      static_cast<std::size_t>(results::kTextColumns / std::max(14, table.width));
  if (columns.size() <= fit) return {columns};
  std::vector<std::size_t> keys = table.text_keys;
  if (keys.empty() && !columns.empty()) keys.push_back(columns.front().index);
  std::vector<HumanColumn> key_columns, others;
  for (const HumanColumn& h : columns) {
    const bool key = std::find(keys.begin(), keys.end(), h.index) != keys.end();
    (key ? key_columns : others).push_back(h);
  }
  std::vector<std::vector<HumanColumn>> parts;
  std::size_t i = 0;
  while (i < others.size()) {
    std::vector<HumanColumn> part = key_columns;
    // At least one value (two for a complex one) in every part.
    while (i < others.size()) {
      const bool pair =
          others[i].part == 1 && i + 1 < others.size() && others[i + 1].index == others[i].index;
      const std::size_t take = pair ? 2 : 1;
      if (part.size() > key_columns.size() && part.size() + take > fit) break;
      for (std::size_t t = 0; t < take; ++t) part.push_back(others[i++]);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

// Fixed-width columns: each value right aligned in `width` characters
// (UTF-8 continuation bytes take no column), at least one blank before it.
// `line` is the caller's buffer, reused from row to row.
void fixed_cell(std::string& line, std::string_view value, int width) {
  int chars = 0;
  for (unsigned char ch : value) chars += (ch & 0xC0) != 0x80;
  line.append(static_cast<std::size_t>(std::max(1, width - chars)), ' ');
  line += value;
}

// The text face's output, kept in one buffer and handed to the stream a
// piece at a time (a few writes for a model, and a table of 10^5 rows is
// never held whole), and the buffers it reuses from table to table.
struct TextScratch {
  explicit TextScratch(std::ostream& stream) : out(stream) { text.reserve(kPiece + kPiece / 4); }
  static constexpr std::size_t kPiece = 1 << 14;
  // Hands the text over once a piece is full (or when `all`).
  void spill(bool all = false) {
    if (text.empty() || (!all && text.size() < kPiece)) return;
    out << text;
    text.clear();
  }
  std::ostream& out;
  std::string text;
  Row row;
  std::string cell, line;
  TextTable table{0};
};

void write_table_text(const Table& table, TextScratch& scratch) {
  std::string& out = scratch.text;
  if (!table.heading.empty()) out += text_heading(table.heading, table.minor_heading);
  const auto columns = human_columns(table, results::kText);
  RowSource pull = table.rows();
  Row& row = scratch.row;
  std::string& cell = scratch.cell;
  switch (table.layout) {
    case Table::TextLayout::kFixedWidth: {
      const auto parts = text_parts(table, columns);
      for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) {
          out += '\n';
          pull = table.rows();
        }
        for (const HumanColumn& h : parts[p]) fixed_cell(out, h.heading, table.width);
        out += '\n';
        while (pull(row)) {
          if (!row_on(table, row, results::kText)) continue;
          for (const HumanColumn& h : parts[p]) {
            cell.clear();
            append_column_text(cell, table, h, row);
            fixed_cell(out, cell, table.width);
          }
          out += '\n';
          scratch.spill();
        }
      }
      return;
    }
    case Table::TextLayout::kPairs: {
      std::vector<std::pair<std::string, std::string>> pairs;
      while (pull(row)) {
        if (!row_on(table, row, results::kText)) continue;
        auto texts = row_texts(table, columns, row);
        if (texts.size() >= 2) pairs.emplace_back(std::move(texts[0]), std::move(texts[1]));
      }
      out += text_pairs(pairs);
      return;
    }
    case Table::TextLayout::kColumns: break;
  }
  TextTable& text = scratch.table;
  text.reset(columns.size(), table.align);
  text.next_row();
  for (const HumanColumn& h : columns) text.add(h.heading);
  while (pull(row)) {
    if (!row_on(table, row, results::kText)) continue;
    text.next_row();
    for (const HumanColumn& h : columns) {
      const std::size_t start = text.buffer().size();
      append_column_text(text.buffer(), table, h, row);
      text.end_cell(start);
    }
  }
  text.append_to(out);
}

void write_values_text(const Values& values, std::string& out) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const results::Value& v : values.values) {
    std::string shown = results::cell_text(v.value, v.form);
    if (!v.unit.empty() && v.value.defined()) shown += " " + v.unit;
    pairs.emplace_back(v.label, std::move(shown));
  }
  out += text_pairs(pairs);
}

void write_note_text(const Note& note, std::string& out) {
  if (!note.heading.empty()) out += text_heading(note.heading, note.minor_heading);
  for (const std::string& line : note.lines_when_written ? note.lines_when_written() : note.lines) {
    out += line;
    out += '\n';
  }
}

// ---------------------------------------------------------------- HTML

std::string escaped(std::string_view text) { return reports::html_escaped(text); }

// Numbers are right aligned in their column, texts left aligned.
bool numeric(const Column& c) {
  return c.kind == results::Kind::kInteger || c.kind == results::Kind::kFloat ||
         c.kind == results::Kind::kComplex;
}

std::string heading_with_unit(std::string_view heading, const std::string& unit) {
  return unit.empty() ? escaped(heading) : escaped(heading) + " [" + escaped(unit) + "]";
}

constexpr const char* kStyle =
    "body{font-family:'DejaVu Sans',sans-serif;font-size:11pt;margin:1.5em;color:#000}"
    "h1{font-size:15pt}h2{font-size:12pt;margin-top:1.4em}"
    "table{border-collapse:collapse;margin:0.4em 0}"
    "th,td{border:1px solid #999;padding:0.15em 0.5em}"
    "th{background:#eee;text-align:center}"
    "td.n{text-align:right;font-family:'DejaVu Sans Mono',monospace}"
    "p.nota{margin:0.1em 0;white-space:pre-wrap}"
    "@media print{body{margin:0}table{page-break-inside:auto}tr{page-break-inside:avoid}"
    "thead{display:table-header-group}}"
    "@page{margin:15mm}";

void write_table_html(const Table& table, std::ostream& out) {
  if (!table.heading.empty()) out << "<h2>" << escaped(table.heading) << "</h2>\n";
  const auto columns = human_columns(table, results::kHtml);
  out << "<table>\n<thead><tr>";
  for (const HumanColumn& h : columns) {
    const Column& c = table.columns[h.index];
    out << "<th>" << heading_with_unit(h.heading, c.unit) << "</th>";
  }
  out << "</tr></thead>\n<tbody>\n";
  RowSource pull = table.rows();
  Row row;
  while (pull(row)) {
    if (!row_on(table, row, results::kHtml)) continue;
    const auto texts = row_texts(table, columns, row);
    std::string line = "<tr>";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const bool number = numeric(table.columns[columns[i].index]) &&
                          columns[i].index < row.size() && row[columns[i].index].text.empty() &&
                          !std::holds_alternative<std::string>(row[columns[i].index].value);
      line += number ? "<td class=\"n\">" : "<td>";
      line += escaped(texts[i]);
      line += "</td>";
    }
    line += "</tr>\n";
    out << line;
  }
  out << "</tbody>\n</table>\n";
}

}  // namespace

namespace detail {

bool row_on(const results::Table& table, const results::Row& row, results::Face face) {
  if (table.row_faces && (table.row_faces(row) & face) == 0) return false;
  const bool human = face == results::kText || face == results::kHtml || face == results::kReport;
  return !(human && table.shown_on_human && !table.shown_on_human(row));
}

std::vector<const results::Table*> children_of(const results::Model& model,
                                               const std::string& parent) {
  std::vector<const results::Table*> out;
  for (const results::Part& p : model.parts) {
    const auto* t = std::get_if<results::Table>(&p.body);
    if (t && !t->parent.empty() && t->parent == parent && on(p, results::kJson)) out.push_back(t);
  }
  return out;
}

void write_json_tree(const results::Model& model, std::ostream& out) {
  if (model.json_layout == results::Model::JsonLayout::kStreamed) {
    write_json_streamed(model, out);
  } else {
    write_json_indented(model, out);
  }
}

}  // namespace detail

// ---------------------------------------------------------------- the faces

void write_text(const results::Model& model, std::ostream& out) {
  TextScratch scratch(out);
  std::string& text = scratch.text;
  if (!model.title.empty()) text += text_heading(model.title);
  for (const results::Part& part : model.parts) {
    if (!on(part, results::kText)) continue;
    text += part.lead;
    if (const auto* v = std::get_if<results::Values>(&part.body)) {
      write_values_text(*v, text);
    } else if (const auto* t = std::get_if<results::Table>(&part.body)) {
      write_table_text(*t, scratch);
    } else {
      write_note_text(std::get<results::Note>(part.body), text);
    }
    scratch.spill();
  }
  scratch.spill(true);
}

void write_json(const results::Model& model, std::ostream& out) {
  if (!detail::write_json_direct(model, out)) detail::write_json_tree(model, out);
}

void write_csv(const results::Model& model, const results::Table& table, std::ostream& out,
               const CsvDialect& dialect) {
  (void)model;
  std::string line(dialect.bom ? kUtf8Bom : "");
  bool first = true;
  for (const results::Column& c : table.columns) {
    if (!on(c, results::kCsv)) continue;
    if (!first) line += dialect.separator;
    first = false;
    line += csv_field(c.csv_key.empty() ? c.key : c.csv_key, dialect);
    if (c.kind == results::Kind::kComplex && !c.key2.empty()) {
      line += dialect.separator;
      line += csv_field(c.key2, dialect);
    }
  }
  line += "\r\n";
  out << line;
  results::RowSource pull = table.rows();
  results::Row row;
  while (pull(row)) {
    if (!row_on(table, row, results::kCsv)) continue;
    line.clear();
    first = true;
    for (std::size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
      if (!on(table.columns[i], results::kCsv)) continue;
      if (!first) line += dialect.separator;
      first = false;
      csv_cell(row[i], table.columns[i], dialect, line);
    }
    line += "\r\n";
    out << line;
  }
}

void write_html(const results::Model& model, std::ostream& out) {
  out << "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << escaped(model.title.empty() ? model.study : model.title) << "</title>\n<style>" << kStyle
      << "</style>\n</head>\n<body>\n<h1>"
      << escaped(model.title.empty() ? model.study : model.title) << "</h1>\n";
  for (const results::Part& part : model.parts) {
    if (!on(part, results::kHtml)) continue;
    if (const auto* v = std::get_if<results::Values>(&part.body)) {
      out << "<table>\n<tbody>\n";
      for (const results::Value& value : v->values) {
        out << "<tr><th>" << escaped(value.label) << "</th><td class=\"n\">"
            << escaped(results::cell_text(value.value, value.form)) << "</td><td>"
            << escaped(value.unit) << "</td></tr>\n";
      }
      out << "</tbody>\n</table>\n";
    } else if (const auto* t = std::get_if<results::Table>(&part.body)) {
      write_table_html(*t, out);
    } else {
      const results::Note& note = std::get<results::Note>(part.body);
      if (!note.heading.empty()) out << "<h2>" << escaped(note.heading) << "</h2>\n";
      for (const std::string& line :
           note.lines_when_written ? note.lines_when_written() : note.lines)
        out << "<p class=\"nota\">" << escaped(line) << "</p>\n";
    }
  }
  if (!model.warnings.empty()) {
    out << "<h2>Avisos</h2>\n<ul>\n";
    for (const std::string& w : model.warnings) out << "<li>" << escaped(w) << "</li>\n";
    out << "</ul>\n";
  }
  out << "</body>\n</html>\n";
}

Report model_report(std::shared_ptr<const results::Model> model) {
  Report rep;
  rep.study = model->study;
  rep.html = true;
  rep.model = model;
  for (const results::Part& part : model->parts) {
    if (const auto* t = std::get_if<results::Table>(&part.body); t && on(part, results::kCsv))
      rep.stream_tables.push_back(t->name);
  }
  // The main table first: what a single output takes.
  const auto main = std::find(rep.stream_tables.begin(), rep.stream_tables.end(), model->csv_main);
  if (main != rep.stream_tables.end()) std::rotate(rep.stream_tables.begin(), main, main + 1);
  const std::string first = rep.stream_tables.empty() ? "" : rep.stream_tables.front();
  rep.stream = [model, first](std::ostream& out, Format format, const std::string& asked,
                              const CsvDialect& csv) {
    const std::string& name = asked.empty() ? first : asked;
    switch (format) {
      case Format::kTexto: write_text(*model, out); return;
      case Format::kJson: write_json(*model, out); return;
      case Format::kHtml: write_html(*model, out); return;
      case Format::kCsv: break;
    }
    for (const results::Part& part : model->parts) {
      const auto* t = std::get_if<results::Table>(&part.body);
      if (t && on(part, results::kCsv) && t->name == name) {
        write_csv(*model, *t, out, csv);
        return;
      }
    }
  };
  return rep;
}

}  // namespace kz
