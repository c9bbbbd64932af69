// Playing a Document: every block comes down to text, column moves, line
// ends and printer codes, worked out here once for every target.
#include "reports/document.h"

#include <span>

#include "data/numbers.h"

namespace reports {

Line text_at(int column, std::string utf8) { return Line{{Column{column}, Text{std::move(utf8)}}}; }

Line text_line(std::string utf8) { return Line{{Text{std::move(utf8)}}}; }

// The line is left open, so the code takes effect on whatever the next block prints there.
Line code(PrinterCode c) { return Line{{Code{c}}, false}; }

namespace {

// The check must precede the cast, because a negative count turned into size_t would ask for an
// enormous string.
void blanks(Player& p, int n) {
  if (n > 0) p.text(std::string(static_cast<std::size_t>(n), ' '));
}

// The column is read again after the line end, which must have put the player back at 1. From
// column 35, a move to 30 ends the line and prints 29 blanks; from column 30 it prints nothing.
void move_to(Player& p, int n) {
  if (p.column() > n) p.line_end();
  if (p.column() < n) blanks(p, n - p.column());
}

void number(Player& p, const Number& v) {
  // This is tested first, so an undefined value prints its text even when it has a format.
  if (!v.defined) {
    p.text(v.undefined_text);
  } else if (v.format.empty()) {
    p.text(data::plain_number(v.value));
  } else {
    const float one[] = {v.value};
    p.text(data::format_using(v.format, one));
  }
}

struct ItemPlayer {
  Player& p;
  void operator()(const Text& t) const { p.text(t.utf8); }
  void operator()(const Column& c) const { move_to(p, c.n); }
  void operator()(const Blanks& b) const { blanks(p, b.count); }
  void operator()(const Number& n) const { number(p, n); }
  void operator()(const Numbers& n) const { p.text(data::format_using(n.format, n.values)); }
  void operator()(const Code& c) const { p.code(c.code); }
};

void empty_lines(Player& p, int n) {
  for (int i = 0; i < n; ++i) p.line_end();
}

struct BlockPlayer {
  Player& p;
  void operator()(const Line& line) const {
    for (const Item& item : line.items) std::visit(ItemPlayer{p}, item);
    if (line.ends) p.line_end();
  }
  void operator()(const EmptyLines& e) const { empty_lines(p, e.count); }
  void operator()(const HeaderBlock& h) const {
    empty_lines(p, h.empty_before);
    move_to(p, 21);
    p.text(kHeaderLines[0]);
    p.line_end();
    move_to(p, 30);
    p.text(kHeaderLines[1]);
    p.line_end();
    // The previous call ended the second header line; this one makes the empty line before the
    // third.
    p.line_end();
    move_to(p, 20);
    p.text(kHeaderLines[2]);
    p.line_end();
    if (h.empty_after) p.line_end();
  }
  void operator()(const StartCodes& s) const {
    p.code(PrinterCode::kDoubleWidthLine);
    p.code(PrinterCode::kEmphasizedOn);
    p.text(s.title);
    p.line_end();
  }
  void operator()(const ValueLine& v) const {
    if (v.column > 0) move_to(p, v.column);
    p.text(v.label);
    number(p, v.value);
    p.text(v.unit);
    p.line_end();
  }
  void operator()(const Table& t) const {
    for (const std::vector<Cell>& row : t.rows) {
      // The loop runs over the columns, not the cells, which is why surplus cells are ignored.
      for (std::size_t c = 0; c < t.columns.size(); ++c) {
        const TableColumn& col = t.columns[c];
        if (const Column* m = std::get_if<Column>(&col.position)) {
          move_to(p, m->n);
        } else {
          blanks(p, std::get<Blanks>(col.position).count);
        }
        // The move has already been made, so a later Column cell keeps its place. A later Blanks
        // cell starts further left, since the missing cell added no width.
        if (c >= row.size()) continue;
        if (const float* v = std::get_if<float>(&row[c])) {
          // A float cell counts as defined; an undefined value has to arrive as a text cell.
          number(p, col.format.empty() ? plain(*v) : field(col.format, *v));
        } else {
          p.text(std::get<std::string>(row[c]));
        }
      }
      p.line_end();
    }
  }
  void operator()(const PageBreak&) const {
    // The form feed stands at the start of a line: a line in progress is
    // ended first, so nothing of it moves onto the next page.
    if (p.column() > 1) p.line_end();
    p.code(PrinterCode::kFormFeed);
  }
};

}  // namespace

void play(const Block& block, Player& player) { std::visit(BlockPlayer{player}, block); }

// Nothing is carried between blocks except the player's own position, which is how a Line with
// `ends` false is continued by the next block.
void play(const Document& doc, Player& player) {
  for (const Block& b : doc.blocks) play(b, player);
}

}  // namespace reports
