// The JSON face written as text straight from a model's parts and rows: no
// document is built, a row's keys are laid out from a plan made once per
// table. The text is the one the document tree (write_json_tree) gives;
// where a table's keys would make that tree differ from its plan, the
// tree writes the model instead.
#include "model_json.h"

#include <charconv>
#include <cstddef>
#include <deque>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json_text.h"

namespace kz::detail {

namespace {

using results::Cell;
using results::Column;
using results::Model;
using results::Part;
using results::Row;
using results::RowSource;
using results::Table;

// The text as it is written: two blanks a level, or all on one line.
struct Writer {
  std::string& out;
  bool indented;
  // Where each full piece of `out` goes as the rows are written, so that
  // a large document is neither held whole nor copied as it grows
  // (nullptr: `out` just grows).
  std::ostream* sink = nullptr;

  void spill() {
    constexpr std::size_t kPiece = 1 << 14;
    if (sink == nullptr || out.size() < kPiece) return;
    *sink << out;
    out.clear();
  }

  void line(int level) {
    if (!indented) return;
    // A line end and the blanks of the level, appended at once.
    static const std::string kLine = '\n' + std::string(64, ' ');
    const std::size_t blanks = static_cast<std::size_t>(2 * level);
    if (blanks < kLine.size()) {
      out.append(kLine, 0, blanks + 1);
    } else {
      out += '\n';
      out.append(blanks, ' ');
    }
  }
  // Before an item of the object or array at `depth`: its opening bracket
  // for the first item, a comma before any other.
  void item(bool& first, char open, int depth) {
    out += first ? open : ',';
    first = false;
    line(depth + 1);
  }
  // After the items: "{}" or "[]" when there were none.
  void close(bool first, char open, char close_bracket, int depth) {
    if (first) {
      out += open;
    } else {
      line(depth);
    }
    out += close_bracket;
  }
  // A key already quoted, and what stands between it and its value.
  void key(std::string_view quoted) {
    out += quoted;
    out += indented ? ": " : ":";
  }
};

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

// A defined cell's value at `depth`: what json_value(cell) gives, as
// json_text lays it out.
void write_value(Writer& w, const Cell& cell, int depth) {
  struct Visit {
    Writer& w;
    int depth;
    void operator()(std::monostate) const { w.out += "null"; }
    void operator()(long long v) const {
      char buf[24];
      w.out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    void operator()(float v) const { append_json_float(w.out, v); }
    void operator()(double v) const { append_json_double(w.out, v); }
    void operator()(const results::Pair& p) const {
      bool first = true;
      w.item(first, '[', depth);
      append_json_double(w.out, p.first);
      w.item(first, '[', depth);
      append_json_double(w.out, p.second);
      w.close(first, '[', ']', depth);
    }
    void operator()(const std::string& v) const { append_json_string(w.out, v); }
    void operator()(bool v) const { w.out += v ? "true" : "false"; }
  };
  std::visit(Visit{w, depth}, cell.value);
}

void write_value_or_null(Writer& w, const Cell& cell, int depth) {
  if (cell.defined()) {
    write_value(w, cell, depth);
  } else {
    w.out += "null";
  }
}

// ---------------------------------------------------------------- row plans

// A key of a row's object: a column's cell, or an object of the dotted
// keys that share a prefix ("max" of "max.3f.Ikss_kA"), in the order the
// tree makes them: each where its first column is.
struct Key {
  std::string name;
  std::string quoted_name;
  std::string quoted_reason;  // NAME_reason, for a column's undefined cell
  int column = -1;            // the column, or -1 for an object
  std::size_t first = 0;      // the first column in it: a shorter row leaves it out
  std::vector<Key> keys;      // an object's keys
};

struct Plan {
  const Table* table = nullptr;
  std::vector<Key> keys;
  struct Child {
    std::string quoted_key;
    const Plan* plan;
  };
  std::vector<Child> children;  // the nested tables, in the row after its keys
};

// The segments of an object path as object_in walks them ("a.b" is a
// then b; a trailing dot ends the path, an inner empty segment is the key
// "").
std::vector<std::string_view> path_segments(std::string_view path) {
  std::vector<std::string_view> out;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    out.push_back(path.substr(0, dot));
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return out;
}

Key* find_key(std::vector<Key>& keys, std::string_view name) {
  for (Key& k : keys) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

// False when two names of one object meet: two keys, a key and another's
// NAME_reason, or (in the row's own object) a nested table's key.
bool names_apart(const std::vector<Key>& keys, std::set<std::string>& names) {
  for (const Key& k : keys) {
    if (!names.insert(k.name).second) return false;
    if (k.column >= 0 && !names.insert(k.name + "_reason").second) return false;
    std::set<std::string> inner;
    if (k.column < 0 && !names_apart(k.keys, inner)) return false;
  }
  return true;
}

// The plans of the tables written as rows, each made once.
class Plans {
 public:
  explicit Plans(const Model& model) : model_(model) {}

  // The plan of `table`, with those of its nested tables; nullptr when its
  // layout is not one the plan writes as the tree would.
  const Plan* of(const Table& table) {
    for (const Plan& p : plans_) {
      if (p.table == &table) return &p;
    }
    // A table nested in itself has no plan (the tree would nest it for
    // as long as its rows do).
    for (const Table* t : making_) {
      if (t == &table) return nullptr;
    }
    making_.push_back(&table);
    Plan plan;
    const bool made = make(table, plan);
    making_.pop_back();
    if (!made) return nullptr;
    plans_.push_back(std::move(plan));
    return &plans_.back();
  }

 private:
  bool make(const Table& table, Plan& plan) {
    plan.table = &table;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const Column& c = table.columns[i];
      if ((c.faces & results::kJson) == 0) continue;
      const std::size_t dot = c.key.rfind('.');
      std::vector<Key>* level = &plan.keys;
      if (dot != std::string::npos) {
        for (std::string_view segment : path_segments(std::string_view(c.key).substr(0, dot))) {
          Key* k = find_key(*level, segment);
          if (k == nullptr) {
            Key object;
            object.name = std::string(segment);
            object.quoted_name = json_string(segment);
            object.first = i;
            level->push_back(std::move(object));
            k = &level->back();
          } else if (k->column >= 0) {
            return false;  // a value, and an object of the keys after it
          }
          level = &k->keys;
        }
      }
      const std::string name = dot == std::string::npos ? c.key : c.key.substr(dot + 1);
      if (find_key(*level, name) != nullptr) return false;  // given twice
      Key leaf;
      leaf.name = name;
      leaf.quoted_name = json_string(name);
      leaf.quoted_reason = json_string(name + "_reason");
      leaf.column = static_cast<int>(i);
      leaf.first = i;
      level->push_back(std::move(leaf));
    }
    std::set<std::string> names;
    if (!names_apart(plan.keys, names)) return false;
    for (const Table* child : children_of(model_, table.name)) {
      if (!names.insert(child->json_key).second) return false;
      const Plan* p = of(*child);
      if (p == nullptr) return false;
      plan.children.push_back({json_string(child->json_key), p});
    }
    return true;
  }

  const Model& model_;
  std::deque<Plan> plans_;  // a deque: a plan stays where it is as others are added
  std::vector<const Table*> making_;
};

// ---------------------------------------------------------------- rows

// The row's own keys (those of the columns it has) into the object at
// `depth`; an undefined cell as null, with NAME_reason after it when the
// cell gives a reason.
void write_keys(Writer& w, const std::vector<Key>& keys, const Row& row, int depth, bool& first) {
  for (const Key& k : keys) {
    if (k.first >= row.size()) continue;
    w.item(first, '{', depth);
    w.key(k.quoted_name);
    if (k.column < 0) {
      bool inner = true;
      write_keys(w, k.keys, row, depth + 1, inner);
      w.close(inner, '{', '}', depth + 1);
      continue;
    }
    const Cell& cell = row[static_cast<std::size_t>(k.column)];
    if (cell.defined()) {
      write_value(w, cell, depth + 1);
      continue;
    }
    w.out += "null";
    if (cell.reason.empty()) continue;
    w.item(first, '{', depth);
    w.key(k.quoted_reason);
    append_json_string(w.out, cell.reason);
  }
}

void write_rows(Writer& w, const Plan& plan, RowSource pull, int depth);

// One row at `depth`: its keys, then each nested table's rows under it.
void write_row(Writer& w, const Plan& plan, const Row& row, int depth) {
  bool first = true;
  write_keys(w, plan.keys, row, depth, first);
  for (const Plan::Child& child : plan.children) {
    w.item(first, '{', depth);
    w.key(child.quoted_key);
    write_rows(w, *child.plan, child.plan->table->rows_in(row), depth + 1);
  }
  w.close(first, '{', '}', depth);
}

// The array of the rows `pull` gives that the JSON face shows.
void write_rows(Writer& w, const Plan& plan, RowSource pull, int depth) {
  bool first = true;
  Row row;
  while (pull(row)) {
    if (!row_on(*plan.table, row, results::kJson)) continue;
    w.item(first, '[', depth);
    write_row(w, plan, row, depth + 1);
    w.spill();
  }
  w.close(first, '[', ']', depth);
}

// ---------------------------------------------------------------- the document

// The document's outline: the keys of the values and tables, merged into
// objects by their paths as the tree merges them (a key given again keeps
// its place and takes the new value), each table written when its place
// comes.
struct Node {
  enum class Kind { kNull, kObject, kCell, kText, kTable, kTexts };
  std::string name;
  Kind kind = Kind::kNull;
  Cell cell;         // kCell: defined
  std::string text;  // kText
  const Table* table = nullptr;
  const std::vector<std::string>* texts = nullptr;  // kTexts
  std::vector<Node> items;                          // kObject

  // obj[name]: the item of that name, added (null) when missing.
  Node& at(std::string_view key) {
    for (Node& n : items) {
      if (n.name == key) return n;
    }
    items.push_back(Node{});
    items.back().name = std::string(key);
    return items.back();
  }
  void become(Kind k) {
    kind = k;
    items.clear();
  }
  // The object at `path` (object_in): an item on the way that is not an
  // object becomes an empty one where it stands.
  Node& object_in(std::string_view path) {
    Node* o = this;
    for (std::string_view segment : path_segments(path)) {
      Node& inner = o->at(segment);
      if (inner.kind != Kind::kObject) inner.become(Kind::kObject);
      o = &inner;
    }
    return *o;
  }
  // put_cell: the cell, or null with NAME_reason after it when it has a
  // reason.
  void put_cell(const std::string& key, const Cell& c) {
    if (c.defined()) {
      Node& n = at(key);
      n.become(Kind::kCell);
      n.cell = c;
      return;
    }
    at(key).become(Kind::kNull);
    if (!c.reason.empty()) put_text(key + "_reason", std::string(c.reason));
  }
  void put_text(const std::string& key, std::string value) {
    Node& n = at(key);
    n.become(Kind::kText);
    n.text = std::move(value);
  }
};

// The values of the model (and, indented, its top-level tables) in the
// outline, after "study" and "method".
Node outline(const Model& model, bool with_tables) {
  Node doc;
  doc.kind = Node::Kind::kObject;
  doc.put_text("study", model.study);
  if (!model.method.empty()) doc.put_text("method", model.method);
  for (const Part& part : model.parts) {
    if ((part.faces & results::kJson) == 0) continue;
    if (const auto* v = std::get_if<results::Values>(&part.body)) {
      Node& o = doc.object_in(v->json_object);
      for (const results::Value& value : v->values) o.put_cell(value.key, value.value);
    } else if (const auto* t = std::get_if<Table>(&part.body); t && with_tables) {
      if (!t->parent.empty()) continue;
      Node& o = doc.object_in(t->json_object);
      if (!t->undefined_reason.empty()) {
        o.at(t->json_key).become(Node::Kind::kNull);
        o.put_text(t->json_key + "_reason", std::string(t->undefined_reason));
      } else {
        Node& n = o.at(t->json_key);
        n.become(Node::Kind::kTable);
        n.table = t;
      }
    }
  }
  if (model.json_warnings && with_tables) {
    Node& n = doc.at("warnings");
    n.become(Node::Kind::kTexts);
    n.texts = &model.warnings;
  }
  return doc;
}

void write_texts(Writer& w, const std::vector<std::string>& texts, int depth) {
  bool first = true;
  for (const std::string& t : texts) {
    w.item(first, '[', depth);
    append_json_string(w.out, t);
  }
  w.close(first, '[', ']', depth);
}

// A top-level table in its JSON form (table_json).
void write_table(Writer& w, Plans& plans, const Table& table, int depth) {
  Row row;
  RowSource pull = table.rows();
  switch (table.json_form) {
    case Table::JsonForm::kRecord: {
      // The keys are the rows' texts: they are merged as the tree merges
      // them (a key given again keeps its place).
      Node record;
      record.kind = Node::Kind::kObject;
      while (pull(row)) {
        if (row.size() >= 2 && row_on(table, row, results::kJson))
          record.put_cell(results::cell_text(row[0], results::kPlainForm), row[1]);
      }
      bool first = true;
      for (const Node& n : record.items) {
        w.item(first, '{', depth);
        w.key(json_string(n.name));
        if (n.kind == Node::Kind::kCell) {
          write_value(w, n.cell, depth + 1);
        } else if (n.kind == Node::Kind::kText) {
          append_json_string(w.out, n.text);
        } else {
          w.out += "null";
        }
      }
      w.close(first, '{', '}', depth);
      return;
    }
    case Table::JsonForm::kArrays: {
      bool first = true;
      while (pull(row)) {
        if (!row_on(table, row, results::kJson)) continue;
        w.item(first, '[', depth);
        bool inner = true;
        for (std::size_t i = 0; i < table.columns.size() && i < row.size(); ++i) {
          if ((table.columns[i].faces & results::kJson) == 0) continue;
          w.item(inner, '[', depth + 1);
          write_value_or_null(w, row[i], depth + 2);
        }
        w.close(inner, '[', ']', depth + 1);
      }
      w.close(first, '[', ']', depth);
      return;
    }
    case Table::JsonForm::kRows: break;
  }
  write_rows(w, *plans.of(table), std::move(pull), depth);
}

void write_node(Writer& w, Plans& plans, const Node& node, int depth) {
  switch (node.kind) {
    case Node::Kind::kNull: w.out += "null"; return;
    case Node::Kind::kCell: write_value(w, node.cell, depth); return;
    case Node::Kind::kText: append_json_string(w.out, node.text); return;
    case Node::Kind::kTexts: write_texts(w, *node.texts, depth); return;
    case Node::Kind::kTable: write_table(w, plans, *node.table, depth); return;
    case Node::Kind::kObject: {
      bool first = true;
      for (const Node& n : node.items) {
        w.item(first, '{', depth);
        w.key(json_string(n.name));
        write_node(w, plans, n, depth + 1);
      }
      w.close(first, '{', '}', depth);
      return;
    }
  }
}

// Every table of the outline written as rows has a plan.
bool planned(Plans& plans, const Node& node) {
  if (node.kind == Node::Kind::kTable && node.table->json_form == Table::JsonForm::kRows)
    return plans.of(*node.table) != nullptr;
  for (const Node& n : node.items) {
    if (!planned(plans, n)) return false;
  }
  return true;
}

// The streamed layout: the outline's values on the first line, the object
// left open; then each top-level table as "KEY":[ with its rows one to a
// line, in whatever JSON form it has (a nested table's rows one to a line
// inside its parent's row).
constexpr std::size_t kFlushAt = 1 << 16;

void write_rows_streamed(Writer& w, const Plan& plan, RowSource pull, std::ostream& out) {
  Row row;
  bool first = true;
  while (pull(row)) {
    if (!row_on(*plan.table, row, results::kJson)) continue;
    w.out += first ? "\n" : ",\n";
    first = false;
    bool none = true;
    write_keys(w, plan.keys, row, 0, none);
    if (plan.children.empty()) {
      w.close(none, '{', '}', 0);
    } else {
      // The row's object stays open for its nested tables (the first one
      // right after the brace when the row has no key of its own).
      if (none) w.out += '{';
      for (const Plan::Child& child : plan.children) {
        if (!none) w.out += ',';
        none = false;
        w.out += child.quoted_key;
        w.out += ":[";
        write_rows_streamed(w, *child.plan, child.plan->table->rows_in(row), out);
        w.out += "\n]";
      }
      w.out += '}';
    }
    if (w.out.size() >= kFlushAt) {
      out << w.out;
      w.out.clear();
    }
  }
}

bool write_streamed(const Model& model, std::ostream& out) {
  Plans plans(model);
  std::vector<const Plan*> tables;
  for (const Part& part : model.parts) {
    if ((part.faces & results::kJson) == 0) continue;
    const auto* t = std::get_if<Table>(&part.body);
    if (t == nullptr || !t->parent.empty()) continue;
    const Plan* p = plans.of(*t);
    if (p == nullptr) return false;
    tables.push_back(p);
  }
  std::string text;
  Writer w{text, false};
  write_node(w, plans, outline(model, false), 0);
  text.pop_back();  // the object stays open
  for (const Plan* p : tables) {
    text += ",\n";
    append_json_string(text, p->table->json_key);
    text += ":[";
    write_rows_streamed(w, *p, p->table->rows(), out);
    text += "\n]";
  }
  if (model.json_warnings) {
    text += ",\n\"warnings\":";
    write_texts(w, model.warnings, 0);
  }
  text += "}\n";
  out << text;
  return true;
}

bool write_indented(const Model& model, std::ostream& out) {
  Plans plans(model);
  const Node doc = outline(model, true);
  if (!planned(plans, doc)) return false;
  // Written as the rows come, a piece at a time, as the text face writes
  // its tables (-o stages the whole file and renames it only when every
  // part was written).
  std::string text;
  text.reserve((1 << 14) + (1 << 12));
  Writer w{text, true, &out};
  write_node(w, plans, doc, 0);
  text += '\n';
  out << text;
  return true;
}

}  // namespace

bool write_json_direct(const Model& model, std::ostream& out) {
  return model.json_layout == Model::JsonLayout::kStreamed ? write_streamed(model, out)
                                                           : write_indented(model, out);
}

}  // namespace kz::detail
