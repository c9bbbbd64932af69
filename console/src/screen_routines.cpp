// The shared screen conventions: menus, error answers, questions, pauses,
// exit dialogs and the starts of printed reports.
#include "console/screen_routines.h"

#include <algorithm>

#include "console/numbers.h"
#include "data/text.h"

namespace console {

void start_screen(Console& con) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.clear();
}

void draw_menu_item_inline(Console& con, std::string_view lead, std::string_view highlighted,
                           std::string_view rest) {
  if (!lead.empty()) {
    con.color(pair::kMenuFg, pair::kMenuBg);
    con.print(lead);
  }
  con.color(pair::kHighlightFg, pair::kMenuBg);
  con.print(highlighted);
  con.color(pair::kMenuFg, pair::kMenuBg);
  con.print(rest);
}

void draw_menu_item(Console& con, int row, int col, std::string_view lead,
                    std::string_view highlighted, std::string_view rest) {
  con.locate(row, col);
  draw_menu_item_inline(con, lead, highlighted, rest);
  con.end_line();
}

void error_answer(Console& con, const ErrorAnswer& error) {
  con.tone(120, 3);
  con.locate(error.place.row, error.place.col);
  if (error.set_colours) con.color(pair::kErrorFg, pair::kBaseBg);
  con.println(error.text);
}

int key_position(std::string_view keys, const Key& key) {
  // Characters from 0x80 up are refused before the cast to char, which could turn them into an
  // unrelated byte. 0 means no match, so positions count from 1.
  if (key.kind != Key::Kind::kChar || key.ch >= 0x80) return 0;
  std::size_t p = keys.find(static_cast<char>(key.ch));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int choose_by_key(Console& con, std::string_view keys, const ErrorAnswer& error,
                  const std::function<void()>& redraw) {
  // keys lists the items' letters twice, in the same order, so it needs an even length of at least
  // two. With "MSms" there are 2 items, and 's' at position 4 gives (3 % 2) + 1 = 2, the same as
  // 'S' at position 2.
  const int items = static_cast<int>(keys.size() / 2);
  while (true) {
    Key k = con.key();
    int p = key_position(keys, k);
    if (p == 0) {
      error_answer(con, error);
      if (redraw) redraw();
      continue;
    }
    con.beep();
    return ((p - 1) % items) + 1;
  }
}

namespace {
// Leaves the answer colours set, so the input that follows starts in them.
void question_text(Console& con, std::string_view text) {
  con.color(pair::kAnswerFg, pair::kBaseBg);
  con.print("¿");
  con.color(pair::kTextFg, pair::kBaseBg);
  con.print(text);
  con.color(pair::kAnswerFg, pair::kBaseBg);
}
}  // namespace

float ask_number(Console& con, int row, int col, std::string_view text, const NumberCheck& check) {
  con.locate(row, col);
  return ask_number_here(con, text, check);
}

float ask_number_here(Console& con, std::string_view text, const NumberCheck& check) {
  question_text(con, text);
  return con.input_number({}, check);
}

std::string ask_text(Console& con, int row, int col, std::string_view text) {
  con.locate(row, col);
  question_text(con, text);
  return con.input_text({});
}

namespace {

// Blanks a whole row in the title colours (the colours of a cleared screen).
void blank_row(Console& con, int row) {
  con.color(pair::kBaseFg, pair::kBaseBg);
  con.locate(row, 1);
  con.print(std::string(kCols, ' '));
}

}  // namespace

std::string ask_new_file_name(Console& con, Place place, std::string_view text, Place confirm) {
  while (true) {
    std::string name = ask_text(con, place.row, place.col, text);
    // A name not yet in use is accepted at once; only an existing file leads to the replace
    // question.
    if (!con.file_exists(name)) return name;
    con.locate(confirm.row, confirm.col);
    con.color(pair::kTextFg, pair::kBaseBg);
    con.print(kReplaceQuestion);
    int answer = 0;
    while (answer == 0) {
      // Both cases of S stand at odd positions (1 and 3) and both of N at even ones (2 and 4), so
      // the odd test below means yes. Other keys only sound the tone and wait again.
      answer = key_position("SNsn", con.key());
      if (answer == 0) con.tone(120, 3);
    }
    blank_row(con, confirm.row);
    if (answer % 2 == 1) return name;
    // After a no, the old question and answer are blanked too, because the loop asks again on the
    // same row.
    blank_row(con, place.row);
  }
}

float keep_or_replace(Console& con, Place label_place, std::string_view label, float current,
                      std::string_view unit, Place answer_place, const NumberCheck& check) {
  con.locate(label_place.row, label_place.col);
  con.print(label);
  con.print(current);
  con.println(unit);
  con.locate(answer_place.row, answer_place.col);
  return keep_answer(con, current, check);
}

float keep_answer(Console& con, float current, const NumberCheck& check) {
  // The check applies to the value that results, so a kept value is not
  // refused but a first-pass 0 kept as 0 can be.
  NumberCheck on_result;
  if (check) {
    // 0 stands for "keep": with current 5, an answer of 0 is checked as 5 and an answer of 7 as 7.
    // The lambda holds references to check and current, so it must not be used after this call.
    on_result = [&](float answer) { return check(answer != 0.0f ? answer : current); };
  }
  float answer = con.input_number({}, on_result);
  return answer != 0.0f ? answer : current;
}

void pause_line(Console& con, Place place) {
  con.locate(place.row, place.col);
  con.color(pair::kMenuFg, pair::kMenuBg);
  con.println(kPauseText);
  con.key();
}

void key_pause(Console& con) {
  con.locate(25, 1);
  con.key();
}

void exit_dialog(Console& con, ExitVariant variant) {
  const bool single_line = variant == ExitVariant::kSingleLine;
  const bool redraw_items = variant == ExitVariant::kGridOrArrester;
  // The single-line program clears in its question colours; the common
  // form clears in the base colours of every screen, then sets 3 on 9.
  con.color(single_line ? pair::kTextFg : pair::kBaseFg, pair::kBaseBg);
  con.clear();
  con.color(pair::kTextFg, pair::kBaseBg);
  con.locate(10, 10);
  if (single_line) {
    con.print("¿DESEA SALIR DEL");
    con.color(pair::kBaseFg, pair::kBaseBg);
    con.println(" PROGRAMA");
    con.color(pair::kTextFg, pair::kBaseBg);
    con.locate(11, 10);
    con.println("O REGRESAR AL MENU PRINCIPAL?");
  } else {
    con.println("¿DESEA SALIR DEL");
    con.color(pair::kBaseFg, pair::kBaseBg);
    // The println above has left row 10, so the cursor is put back. The 16 characters from column
    // 10 end at column 25, which leaves one blank before this word at 27.
    con.locate(10, 27);
    con.println("PROGRAMA");
    con.color(pair::kTextFg, pair::kBaseBg);
    con.locate(11, 10);
    con.println("O REGRESAR AL MENU PRINCIPAL");
  }
  auto items = [&con] {
    draw_menu_item(con, 15, 15, {}, "M", "ENU PRINCIPAL");
    draw_menu_item(con, 16, 15, {}, "S", "ALIR");
  };
  items();
  ErrorAnswer error;
  // Row 17 is just below the two items. The other variants keep the default place and do not
  // redraw the items after a wrong key.
  if (redraw_items) error.place = {17, 10};
  int choice = choose_by_key(con, "MSms", error,
                             redraw_items ? std::function<void()>(items) : std::function<void()>());
  // Choice 1 is M or m; choice 2, S or s, goes straight on to the end of the program.
  if (choice == 1) con.start_program(kMainMenuPath);
  if (single_line) {
    con.color(0, 0);
    con.clear();
  }
  con.end();
}

namespace {

// The console's outputs as a target of reports::play.
class OutputPlayer : public reports::Player {
 public:
  // Keeps only a reference, so the player must not outlive the output; show() makes one for each
  // call.
  explicit OutputPlayer(Output& out) : out_(out) {}
  int column() const override { return out_.column(); }
  void text(std::string_view utf8) override { out_.print(utf8); }
  void line_end() override { out_.end_line(); }
  void code(reports::PrinterCode c) override { out_.code(c); }

 private:
  Output& out_;
};

}  // namespace

void show(Output& out, const reports::Document& doc) {
  OutputPlayer player(out);
  reports::play(doc, player);
}

void show(Output& out, const reports::Block& block) {
  OutputPlayer player(out);
  reports::play(block, player);
}

void closing_question(Console& con, const ClosingQuestion& question,
                      const std::function<bool()>& print) {
  // True after a failed printout: the next pass then skips the clear, so a message print() left on
  // the screen can still be read while the question is asked again.
  bool keep_screen = false;
  while (true) {
    if (!keep_screen) con.clear();
    con.color(pair::kBaseFg, pair::kBaseBg);
    con.locate(14, 25);
    const float answer = con.input_number(question.prompt);
    con.clear();
    const int choice = nearest_int(answer);
    if (choice == 1) return;
    // Only 1 and 3 are answers of their own; any other number opens the exit dialog. This relies
    // on exit_dialog() not coming back, since control would go on to print().
    if (choice != 3) exit_dialog(con, ExitVariant::kGridOrArrester);
    const bool printed = print();
    // Without end_after_printout, a successful printout clears the screen and asks the question
    // again.
    if (printed && question.end_after_printout) con.end();
    keep_screen = !printed;
  }
}

void print_header_block(Console& con, int empty_before, bool empty_after) {
  show(con.printer(), reports::HeaderBlock{empty_before, empty_after});
}

void printer_start_codes(Console& con, std::string_view title) {
  show(con.printer(), reports::StartCodes{std::string(title)});
}

bool print_document(Console& con, const reports::Document& doc, Place place) {
  // The whole document is handed over first; finish_printout() then reports whether it could be
  // printed.
  con.printer().put_rendered(reports::render_printer(doc));
  return finish_printout(con, place);
}

std::string fit_printer_message(std::string_view message, std::size_t room) {
  // Lengths are counted in code points, not UTF-8 bytes, so that an accented letter or "…" takes
  // one place of room.
  std::u32string u = to_u32(message);
  if (u.size() <= room) return std::string(message);
  const std::size_t open = u.rfind(U" (");
  if (u.back() == U')' && open != std::u32string::npos) {
    const std::u32string prefix = u.substr(0, open + 2);
    // The 3 takes off " (" and the closing ")": "AB (/x/y)" has 9 characters and open 2, so the
    // path is the 4 characters "/x/y".
    const std::u32string path = u.substr(open + 2, u.size() - open - 3);
    // Room for the path between "(" and ")", the "…" included.
    if (prefix.size() + 1 + 2 <= room) {
      // The test above keeps this from wrapping below zero. With room 40 and a prefix of 10, avail
      // is 29; a name of 11, its slash included, leaves 29 - 1 - 11 = 17 characters of the path's
      // start before the "…".
      const std::size_t avail = room - prefix.size() - 1;
      const std::size_t slash = path.rfind(U'/');
      const std::u32string name = slash == std::u32string::npos ? path : path.substr(slash);
      std::u32string shown;
      if (name.size() + 1 <= avail) {
        shown = path.substr(0, avail - 1 - name.size()) + U"…" + name;
      } else {
        // The file name alone is too long: its middle goes as well.
        shown = to_u32(data::shorten_middle(to_utf8(path), avail));
      }
      return to_utf8(prefix + shown + U")");
    }
  }
  // Reached when there is no path in parentheses at the end or its prefix leaves too little room:
  // the end is simply cut off.
  u.resize(room);
  return to_utf8(u);
}

bool finish_printout(Console& con, Place place) {
  std::optional<std::string> error = con.finish_printout();
  // No error text means success, and the screen is left untouched.
  if (!error) return true;
  con.tone(120, 3);
  con.locate(place.row, place.col);
  con.color(pair::kErrorFg, pair::kBaseBg);
  // Counts the columns from place.col to the right edge, both included: column 10 of 80 gives 71.
  // The minimum of 1 keeps the cast from turning a negative number into a huge one.
  const std::size_t room = static_cast<std::size_t>(std::max(1, kCols - place.col + 1));
  con.print(fit_printer_message(*error, room));
  return false;
}

}  // namespace console
