// The screen conventions every program shares: menu items, choice by key,
// error answer, questions, keep-or-replace questions, pauses, exit dialogs,
// the printed header block and the printer start codes. Places, texts and
// keys come from the calling program; the differences between programs are
// parameters here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"

namespace console {

struct Place {
  int row = 1;
  int col = 1;
};

// The colour roles' numbers one by one (console/colours.h names the roles).
namespace pair {
inline constexpr int kBaseFg = role::kTitle.fg, kBaseBg = role::kTitle.bg;
inline constexpr int kTextFg = role::kText.fg;
inline constexpr int kAnswerFg = role::kAnswer.fg;
inline constexpr int kHighlightFg = role::kHighlight.fg, kMenuBg = role::kMenu.bg;
inline constexpr int kMenuFg = role::kMenu.fg;
inline constexpr int kErrorFg = role::kError.fg;
}  // namespace pair

inline constexpr std::string_view kErrorText = "HA COMETIDO UN ERROR, VUELVA A INTENTARLO";
inline constexpr std::string_view kPauseText = "OPRIMA CUALQUIER TECLA PARA CONTINUAR";
inline constexpr std::string_view kMainMenuPath = "C:\\KZ\\REZIRIR.EXE";
inline constexpr std::string_view kFaultsPath = "C:\\KZ\\BASTELIO.EXE";
inline constexpr std::string_view kSingleLinePath = "C:\\KZ\\QUERVANO.EXE";
inline constexpr std::string_view kGridPath = "C:\\KZ\\VADOZED.EXE";
inline constexpr std::string_view kArresterPath = "C:\\KZ\\ROZEDO.EXE";

// Program start, common form: colours 14 on 9 and a cleared (blue) screen.
void start_screen(Console& con);

// Menu item: lead in 0 on 7 (if any), highlighted part in 20 on 7, rest in
// 0 on 7, line ended; colours left at 0 on 7.
void draw_menu_item(Console& con, int row, int col, std::string_view lead,
                    std::string_view highlighted, std::string_view rest);
// The same but staying on the line, for items drawn side by side.
void draw_menu_item_inline(Console& con, std::string_view lead, std::string_view highlighted,
                           std::string_view rest);

// Where and how an invalid key is answered.
struct ErrorAnswer {
  Place place{24, 19};
  std::string_view text = kErrorText;
  bool set_colours = true;  // false: printed in the colours in force
};

// Error tone (120 Hz, 3 ticks), then the message at its place, line ended.
void error_answer(Console& con, const ErrorAnswer& error = {});

// Waits for a key of `keys` (upper-case letters, then the same in lower
// case); invalid keys get the error answer (and `redraw`, when given, runs
// before the next key is read). Returns the item number 1..n after the short
// beep.
int choose_by_key(Console& con, std::string_view keys, const ErrorAnswer& error = {},
                  const std::function<void()>& redraw = {});

// Position of a key in an accepted-keys string (1-based), 0 when absent.
// Keys without a character are never found.
int key_position(std::string_view keys, const Key& key);

// Ask question: "¿" in 15 on 9, the text in 3 on 9, then line input in 15 on
// 9. The number form takes an optional check (see Console::input_number).
float ask_number(Console& con, int row, int col, std::string_view text,
                 const NumberCheck& check = {});
std::string ask_text(Console& con, int row, int col, std::string_view text);
// The name of a new data file, asked with ask_text at `place`. When the
// name is already there, "EL ARCHIVO YA EXISTE. ¿REEMPLAZARLO? (S/N)" stands
// at `confirm` in the text colours and one key answers: S (or s) takes the
// name and the file is to be replaced; N (or n) takes the question away and
// asks for the name again at the same place, its answer place empty; any
// other key gets the error tone and the question stays.
inline constexpr std::string_view kReplaceQuestion = "EL ARCHIVO YA EXISTE. ¿REEMPLAZARLO? (S/N)";
std::string ask_new_file_name(Console& con, Place place, std::string_view text, Place confirm);
// The same where the cursor stands (questions that follow one another down
// the screen).
float ask_number_here(Console& con, std::string_view text, const NumberCheck& check = {});

// Keep-or-replace: label, current value (plain number) and unit on one line
// at the label place; the answer read at the answer place; 0 or empty keeps
// the current value. Colours are those in force.
float keep_or_replace(Console& con, Place label_place, std::string_view label, float current,
                      std::string_view unit, Place answer_place, const NumberCheck& check = {});
// The answer half alone, where the cursor stands: line input, 0 or empty
// keeps `current`; `check` applies to the value that results.
float keep_answer(Console& con, float current, const NumberCheck& check = {});

// Pause line (fault programs): "OPRIMA CUALQUIER TECLA PARA CONTINUAR" in
// 0 on 7 at the place, line ended, then any key.
void pause_line(Console& con, Place place);
// Key pause (grid and arrester programs): cursor to row 25, column 1, any key.
void key_pause(Console& con);

// Exit dialog variants.
enum class ExitVariant {
  kThreePhase,     // common form, errors at 24/19, items kept, "S" ends as is
  kSingleLine,     // " PROGRAMA" on the same line, "?", "S" clears to black
  kGridOrArrester  // common form, errors at 17/10, items redrawn
};
[[noreturn]] void exit_dialog(Console& con, ExitVariant variant);

// The closing question of the grid and arrester programs: the screen
// cleared (kept as it stands after a printout that did not go out, so its
// message stays), 14 on 9, the line input with `prompt` at row 14, column
// 25, the screen cleared again and the answer taken to its nearest integer.
// 1 returns (the caller repeats its pass); 3 calls `print`, which returns
// true when the printout went out and otherwise leaves its message at the
// error place; any other answer opens the exit dialog (grid or arrester
// variant). After a printout that went out the program ends when
// `end_after_printout`, otherwise the question is asked again.
struct ClosingQuestion {
  std::string_view prompt;
  bool end_after_printout = false;
};
void closing_question(Console& con, const ClosingQuestion& question,
                      const std::function<bool()>& print);

// Printed header block: `empty_before` empty lines, the three header lines,
// then one more empty line when `empty_after`.
void print_header_block(Console& con, int empty_before, bool empty_after);

// Printer start codes: byte 14, ESC "E", the title line (ended). The empty
// lines and byte 18 that follow are each program's.
void printer_start_codes(Console& con, std::string_view title);

// Ends a printout; when the printer failed, the message is shown at `place`
// in 31 on 9 and false is returned (the caller's menu takes the next key).
bool finish_printout(Console& con, Place place = {24, 19});

// A printer-failure message made to fit `room` columns: one that ends with
// a path or command in parentheses keeps its start and the file name, and
// loses the middle of the path to "…"; any other is cut at `room`.
std::string fit_printer_message(std::string_view message, std::size_t room);

// A report document on the printer: rendered (reports::render_printer),
// added to the current printout and finished as finish_printout does.
bool print_document(Console& con, const reports::Document& doc, Place place = {24, 19});

// Plays a document, or one block of it, into an Output from its current
// position: on the screen in the colours in force (printer codes show
// nothing), on the printer with its codes. A screen that shows the table
// its printout prints draws it from the same reports::Table this way.
void show(Output& out, const reports::Document& doc);
void show(Output& out, const reports::Block& block);

}  // namespace console
