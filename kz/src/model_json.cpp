// The JSON face written as text straight from a model's parts and rows: no
// document is built, a row's keys are laid out from a plan made once per
// table. The text is the one the document tree (write_json_tree) gives;
// where a table's keys would make that tree differ from its plan, the
// tree writes the model instead.
#include "model_json.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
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

// A piece of text made once and written often (a key with the blanks of
// its line and ": "): a short one is kept in place, padded, and written
// with one copy of a fixed size.
class Piece {
 public:
  static constexpr std::size_t kCopy = 48;

  Piece() = default;
  // The parts one after the other.
  Piece(std::initializer_list<std::string_view> parts) { assign(parts); }
  void assign(std::initializer_list<std::string_view> parts) {
    size_ = 0;
    for (const std::string_view p : parts) size_ += p.size();
    char* to = short_;
    if (size_ > kCopy) {
      long_.resize(size_);
      to = long_.data();
    }
    for (const std::string_view p : parts) {
      std::memcpy(to, p.data(), p.size());
      to += p.size();
    }
  }
  // The room it takes to be written.
  std::size_t room() const { return size_ < kCopy ? kCopy : size_; }
  // Written at `at`, which has room() bytes; returns its end.
  char* put(char* at) const {
    if (size_ <= kCopy) {
      std::memcpy(at, short_, kCopy);
    } else {
      std::memcpy(at, long_.data(), size_);
    }
    return at + size_;
  }

 private:
  std::size_t size_ = 0;
  char short_[kCopy] = {};
  std::string long_;
};

// A line's end and the blanks of `level` (two a level).
std::string line_text(int level) {
  return '\n' + std::string(2 * static_cast<std::size_t>(level), ' ');
}

// The text as it is written: two blanks a level, or all on one line. It
// is made in a buffer of its own, which goes to the stream each time it
// fills, so that a large document is neither held whole nor copied as it
// grows; a piece is written straight into the buffer where room() has
// made room for it, and done() keeps it.
class Writer {
 public:
  Writer(std::ostream& sink, bool indented_)
      : indented(indented_),
        sink_(sink),
        size_(kSize),
        buf_(std::make_unique_for_overwrite<char[]>(kSize)),
        at_(buf_.get()),
        end_(at_ + kSize) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  const bool indented;

  // At least `n` bytes to write at the pointer returned.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) make_room(n);
    return at_;
  }
  // The text written up to `end`.
  void done(char* end) { at_ = end; }
  // The last character written taken back (before anything else is).
  void take_back() { --at_; }

  void put(char c) { *room(1) = c, ++at_; }
  void put(std::string_view text) {
    char* at = room(text.size());
    std::memcpy(at, text.data(), text.size());
    at_ = at + text.size();
  }
  void put(const Piece& piece) { at_ = piece.put(room(piece.room())); }
  void number(long long v) {
    char* const at = room(24);
    at_ = std::to_chars(at, at + 24, v).ptr;
  }
  void number(float v) { at_ = put_json_float(room(kJsonNumberRoom), v); }
  void number(double v) { at_ = put_json_double(room(kJsonNumberRoom), v); }

  // A JSON string (append_json_string's text).
  void string(std::string_view text) {
    // Printable ASCII is copied as it is checked; anything else is
    // written again by append_json_string.
    char* const at = room(text.size() + 2);
    char* t = at;
    *t++ = '"';
    for (const char c : text) {
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
        std::string escaped;
        append_json_string(escaped, text);
        put(escaped);
        return;
      }
      *t++ = c;
    }
    *t++ = '"';
    at_ = t;
  }

  // A line's end and the blanks of `level` (nothing on one line).
  void line(int level) {
    if (!indented) return;
    static const Piece kLines[] = {{line_text(0)}, {line_text(1)}, {line_text(2)}, {line_text(3)},
                                   {line_text(4)}, {line_text(5)}, {line_text(6)}, {line_text(7)}};
    if (level < static_cast<int>(std::size(kLines))) {
      put(kLines[level]);
    } else {
      put(line_text(level));
    }
  }
  // Before an item of the object or array at `depth`: its opening bracket
  // for the first item, a comma before any other.
  void item(bool& first, char open, int depth) {
    put(first ? open : ',');
    first = false;
    line(depth + 1);
  }
  // After the items: "{}" or "[]" when there were none.
  void close(bool first, char open, char close_bracket, int depth) {
    if (first) {
      put(open);
    } else {
      line(depth);
    }
    put(close_bracket);
  }
  // A key, and what stands between it and its value.
  void key(std::string_view name) {
    string(name);
    put(indented ? std::string_view(": ") : std::string_view(":"));
  }

  // What was written, to the stream.
  void flush() {
    sink_.write(buf_.get(), at_ - buf_.get());
    at_ = buf_.get();
  }

 private:
  // Four pages: a larger buffer costs a short run more in pages first
  // touched than it saves in writes.
  static constexpr std::size_t kSize = 1 << 14;

  void make_room(std::size_t n) {
    flush();
    if (n > size_) {
      size_ = n;
      buf_ = std::make_unique_for_overwrite<char[]>(n);
      at_ = buf_.get();
      end_ = at_ + n;
    }
  }

  std::ostream& sink_;
  std::size_t size_;
  std::unique_ptr<char[]> buf_;
  char* at_;
  char* end_;
};

// A defined cell's value at `depth`: what json_value(cell) gives, as
// json_text lays it out.
void write_value(Writer& w, const Cell& cell, int depth) {
  const Cell::Value& v = cell.value;
  switch (v.index()) {
    case 1: w.number(*std::get_if<long long>(&v)); return;
    case 2: w.number(*std::get_if<float>(&v)); return;
    case 3: w.number(*std::get_if<double>(&v)); return;
    case 4: {
      const results::Pair& p = *std::get_if<results::Pair>(&v);
      bool first = true;
      w.item(first, '[', depth);
      w.number(p.first);
      w.item(first, '[', depth);
      w.number(p.second);
      w.close(first, '[', ']', depth);
      return;
    }
    case 5: w.string(*std::get_if<std::string>(&v)); return;
    case 6: w.put(*std::get_if<bool>(&v) ? std::string_view("true") : "false"); return;
    default: w.put("null"); return;
  }
}

void write_value_or_null(Writer& w, const Cell& cell, int depth) {
  if (cell.defined()) {
    write_value(w, cell, depth);
  } else {
    w.put("null");
  }
}

// ---------------------------------------------------------------- row plans

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_json_string(out, text);
  return out;
}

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
  // Laid out for the object the key stands in: the line, its blanks and
  // "NAME": (for NAME_reason too), and an object's closing line.
  Piece lead;
  Piece reason_lead;
  Piece close;
  std::size_t room = 0;  // for its separator, its lead and a number
};

struct Plan {
  const Table* table = nullptr;
  std::vector<Key> keys;
  struct Child {
    std::string quoted_key;
    Plan* plan;
    Piece lead;  // as a key's
  };
  std::vector<Child> children;  // the nested tables, in the row after its keys
  // What the pieces are laid out for: the depth of the rows' array and
  // the layout (-1: not yet).
  int depth = -1;
  bool indented = false;
  Piece item_lead;    // before a row: its line
  Piece row_close;    // a row's closing line and "}"
  Piece array_close;  // the array's closing line and "]"
  // The row each pull fills, kept from one array of the rows to the next
  // (a nested table has one under each row of its parent), so that a
  // source that fills its cells in place keeps them. No plan is written
  // inside itself.
  Row row;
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

// A name of an object: a key, or a key's NAME_reason.
struct Name {
  std::string_view key;
  bool reason = false;

  bool operator==(const Name& other) const {
    if (reason == other.reason) return key == other.key;
    constexpr std::string_view kReason = "_reason";
    const std::string_view whole = reason ? other.key : key;  // the one without the suffix
    const std::string_view base = reason ? key : other.key;
    return whole.size() == base.size() + kReason.size() && whole.starts_with(base) &&
           whole.ends_with(kReason);
  }
};

// `name` added to the names of an object; false when it is there already.
bool add_name(std::vector<Name>& names, Name name) {
  for (const Name& n : names) {
    if (n == name) return false;
  }
  names.push_back(name);
  return true;
}

// False when two names of one object meet: two keys, a key and another's
// NAME_reason, or (in the row's own object) a nested table's key.
bool names_apart(const std::vector<Key>& keys, std::vector<Name>& names) {
  names.reserve(names.size() + 2 * keys.size());
  for (const Key& k : keys) {
    if (!add_name(names, {k.name})) return false;
    if (k.column >= 0 && !add_name(names, {k.name, true})) return false;
    std::vector<Name> inner;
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
  Plan* of(const Table& table) {
    for (Plan& p : plans_) {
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
    plan.keys.reserve(table.columns.size());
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
    std::vector<Name> names;
    if (!names_apart(plan.keys, names)) return false;
    for (const Table* child : children_of(model_, table.name)) {
      if (!add_name(names, {child->json_key})) return false;
      Plan* p = of(*child);
      if (p == nullptr) return false;
      plan.children.push_back({json_string(child->json_key), p, Piece()});
    }
    return true;
  }

  const Model& model_;
  std::deque<Plan> plans_;  // a deque: a plan stays where it is as others are added
  std::vector<const Table*> making_;
};

// ---------------------------------------------------------------- rows

// The pieces of `keys`, the keys of an object at `depth`.
void lay_out(std::vector<Key>& keys, int depth, bool indented) {
  const std::string line = indented ? line_text(depth + 1) : std::string();
  const std::string_view colon = indented ? ": " : ":";
  for (Key& k : keys) {
    k.lead.assign({line, k.quoted_name, colon});
    k.reason_lead.assign({line, k.quoted_reason, colon});
    k.close.assign({line, "}"});
    k.room = 1 + k.lead.room() + kJsonNumberRoom;
    lay_out(k.keys, depth + 1, indented);
  }
}

// The pieces of `plan` for an array of its rows at `depth`.
void lay_out(Plan& plan, int depth, bool indented) {
  if (plan.depth == depth && plan.indented == indented) return;
  plan.depth = depth;
  plan.indented = indented;
  const auto line = [indented](int level) { return indented ? line_text(level) : std::string(); };
  const std::string row_line = line(depth + 1);
  plan.item_lead.assign({row_line});
  plan.row_close.assign({row_line, "}"});
  plan.array_close.assign({line(depth), "]"});
  lay_out(plan.keys, depth + 1, indented);
  const std::string key_line = line(depth + 2);
  for (Plan::Child& child : plan.children)
    child.lead.assign({key_line, child.quoted_key, indented ? ": " : ":"});
}

// The row's own keys (those of the columns it has) into the object at
// `depth`, as `keys` are laid out; an undefined cell as null, with
// NAME_reason after it when the cell gives a reason.
void write_keys(Writer& w, const std::vector<Key>& keys, const Row& row, int depth, bool& first) {
  for (const Key& k : keys) {
    if (k.first >= row.size()) continue;
    char* at = w.room(k.room);
    *at = first ? '{' : ',';
    first = false;
    at = k.lead.put(at + 1);
    if (k.column < 0) {
      w.done(at);
      bool inner = true;
      write_keys(w, k.keys, row, depth + 1, inner);
      if (inner) {
        w.put("{}");
      } else {
        w.put(k.close);
      }
      continue;
    }
    // The numbers of most cells written here and now, the rest as
    // write_value writes them.
    const Cell& cell = row[static_cast<std::size_t>(k.column)];
    const Cell::Value& v = cell.value;
    if (const float* f = std::get_if<float>(&v); f != nullptr && std::isfinite(*f)) {
      w.done(put_json_float(at, *f));
      continue;
    }
    if (const long long* i = std::get_if<long long>(&v)) {
      // Most are the numbers of buses and elements: below 100.
      if (*i >= 0 && *i < 100) {
        const auto n = static_cast<int>(*i);
        if (n >= 10) *at++ = static_cast<char>('0' + n / 10);
        *at++ = static_cast<char>('0' + n % 10);
        w.done(at);
      } else {
        w.done(std::to_chars(at, at + 24, *i).ptr);
      }
      continue;
    }
    w.done(at);
    if (cell.defined()) {
      write_value(w, cell, depth + 1);
      continue;
    }
    w.put("null");
    if (cell.reason.empty()) continue;
    w.put(',');
    w.put(k.reason_lead);
    w.string(cell.reason);
  }
}

void write_rows(Writer& w, Plan& plan, RowSource pull, int depth);

// One row at `depth`: its keys, then each nested table's rows under it.
void write_row(Writer& w, const Plan& plan, const Row& row, int depth) {
  bool first = true;
  write_keys(w, plan.keys, row, depth, first);
  for (const Plan::Child& child : plan.children) {
    char* at = w.room(1 + child.lead.room());
    *at = first ? '{' : ',';
    first = false;
    w.done(child.lead.put(at + 1));
    write_rows(w, *child.plan, child.plan->table->rows_in(row), depth + 1);
  }
  if (first) {
    w.put("{}");
  } else {
    w.put(plan.row_close);
  }
}

// The array at `depth` of the rows `pull` gives that the JSON face shows.
void write_rows(Writer& w, Plan& plan, RowSource pull, int depth) {
  lay_out(plan, depth, w.indented);
  bool first = true;
  Row& row = plan.row;
  while (pull(row)) {
    if (!row_on(*plan.table, row, results::kJson)) continue;
    char* at = w.room(1 + plan.item_lead.room());
    *at = first ? '[' : ',';
    first = false;
    w.done(plan.item_lead.put(at + 1));
    write_row(w, plan, row, depth + 1);
  }
  if (first) {
    w.put("[]");
  } else {
    w.put(plan.array_close);
  }
}

// ---------------------------------------------------------------- the document

// The document's outline: the keys of the values and tables, merged into
// objects by their paths as the tree merges them (a key given again keeps
// its place and takes the new value), each table written when its place
// comes. The cells and texts are the model's own (or, for a record, kept
// by the writer) and outlive the outline.
struct Node {
  enum class Kind { kNull, kObject, kCell, kText, kTable, kTexts };
  std::string name;
  Kind kind = Kind::kNull;
  const Cell* cell = nullptr;  // kCell: defined
  std::string_view text;       // kText
  const Table* table = nullptr;
  const std::vector<std::string>* texts = nullptr;  // kTexts
  std::vector<Node> items;                          // kObject

  // obj[name]: the item of that name, added (null) when missing.
  Node& at(std::string_view key) {
    for (Node& n : items) {
      // The sizes and first bytes first: most names differ there.
      if (n.name.size() == key.size() && (key.empty() || (n.name[0] == key[0] && n.name == key)))
        return n;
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
      n.cell = &c;
      return;
    }
    at(key).become(Kind::kNull);
    if (!c.reason.empty()) put_text(key + "_reason", c.reason);
  }
  void put_text(const std::string& key, std::string_view value) {
    Node& n = at(key);
    n.become(Kind::kText);
    n.text = value;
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
        o.put_text(t->json_key + "_reason", t->undefined_reason);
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
    w.string(t);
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
      // them (a key given again keeps its place). The rows' values are
      // kept, the row being made again at each pull.
      std::deque<Cell> values;
      Node record;
      record.kind = Node::Kind::kObject;
      while (pull(row)) {
        if (row.size() < 2 || !row_on(table, row, results::kJson)) continue;
        values.push_back(row[1]);
        record.put_cell(results::cell_text(row[0], results::kPlainForm), values.back());
      }
      bool first = true;
      for (const Node& n : record.items) {
        w.item(first, '{', depth);
        w.key(n.name);
        if (n.kind == Node::Kind::kCell) {
          write_value(w, *n.cell, depth + 1);
        } else if (n.kind == Node::Kind::kText) {
          w.string(n.text);
        } else {
          w.put("null");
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
    case Node::Kind::kNull: w.put("null"); return;
    case Node::Kind::kCell: write_value(w, *node.cell, depth); return;
    case Node::Kind::kText: w.string(node.text); return;
    case Node::Kind::kTexts: write_texts(w, *node.texts, depth); return;
    case Node::Kind::kTable: write_table(w, plans, *node.table, depth); return;
    case Node::Kind::kObject: {
      bool first = true;
      for (const Node& n : node.items) {
        w.item(first, '{', depth);
        w.key(n.name);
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
void write_rows_streamed(Writer& w, Plan& plan, RowSource pull) {
  lay_out(plan, 0, false);
  Row& row = plan.row;
  bool first = true;
  while (pull(row)) {
    if (!row_on(*plan.table, row, results::kJson)) continue;
    w.put(first ? std::string_view("\n") : ",\n");
    first = false;
    bool none = true;
    write_keys(w, plan.keys, row, 0, none);
    if (plan.children.empty()) {
      w.put(none ? std::string_view("{}") : "}");
      continue;
    }
    // The row's object stays open for its nested tables (the first one
    // right after the brace when the row has no key of its own).
    if (none) w.put('{');
    for (const Plan::Child& child : plan.children) {
      if (!none) w.put(',');
      none = false;
      w.put(child.quoted_key);
      w.put(":[");
      write_rows_streamed(w, *child.plan, child.plan->table->rows_in(row));
      w.put("\n]");
    }
    w.put('}');
  }
}

bool write_streamed(const Model& model, std::ostream& out) {
  Plans plans(model);
  std::vector<Plan*> tables;
  for (const Part& part : model.parts) {
    if ((part.faces & results::kJson) == 0) continue;
    const auto* t = std::get_if<Table>(&part.body);
    if (t == nullptr || !t->parent.empty()) continue;
    Plan* p = plans.of(*t);
    if (p == nullptr) return false;
    tables.push_back(p);
  }
  Writer w(out, false);
  write_node(w, plans, outline(model, false), 0);
  w.take_back();  // the object stays open
  for (Plan* p : tables) {
    w.put(",\n");
    w.string(p->table->json_key);
    w.put(":[");
    write_rows_streamed(w, *p, p->table->rows());
    w.put("\n]");
  }
  if (model.json_warnings) {
    w.put(",\n\"warnings\":");
    write_texts(w, model.warnings, 0);
  }
  w.put("}\n");
  w.flush();
  return true;
}

bool write_indented(const Model& model, std::ostream& out) {
  Plans plans(model);
  const Node doc = outline(model, true);
  if (!planned(plans, doc)) return false;
  // Written as the rows come, a piece at a time, as the text face writes
  // its tables (-o stages the whole file and renames it only when every
  // part was written).
  Writer w(out, true);
  write_node(w, plans, doc, 0);
  w.put('\n');
  w.flush();
  return true;
}

}  // namespace

bool write_json_direct(const Model& model, std::ostream& out) {
  return model.json_layout == Model::JsonLayout::kStreamed ? write_streamed(model, out)
                                                           : write_indented(model, out);
}

}  // namespace kz::detail
