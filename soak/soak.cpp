// The random-key soak: each of the five programs runs in-process on the
// console with a backend that types random keys (menu letters, numbers,
// file names, Enter, Backspace, keys with no character) and checks every
// frame, every printout and every end-of-run report. A program that ends
// (or starts another, or fails) is started afresh until its keys are used
// up. It fails on "nan" or "inf" shown or printed, on a control byte in a
// report, on any other exception out of a program (a matrix access outside
// its table throws), and on a program that waits no key for 30 s (a hang);
// under the sanitizer build any memory fault stops it too.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "arrester/arrester.h"
#include "console/console.h"
#include "console/scripted.h"
#include "grid/grid.h"
#include "menu/main_menu.h"
#include "single_line/quervano.h"
#include "three_phase/bastelio.h"

namespace {

struct Program {
  const char* name;
  std::function<void(console::Console&)> run;
  // Percent of the plans that type a whole number answer: the grid and
  // arrester programs ask mostly numbers, so most of their keys do too, or
  // a pass would rarely get to its results.
  int number_share;
  // Percent of the plans that type a data-file name: the fault programs ask
  // one first, and a name typed at random names no file.
  int name_share;
};

// The data files a soak may open by name; the rest of the names it types
// are new files or missing ones.
const char* const kThreePhaseFile = "2,3\n0\n1\n0.01\n0.1\n1\n2\n0.02\n0.08\n0\n2\n0.01\n0.12\n";
const char* const kSequenceFile =
    "2,3\n0,1,0.01,0.1\n1,2,0.02,0.08\n0,2,0.01,0.12\n2,3\n0,1,0.03,0.3\n1,2,0.06,0.24\n"
    "0,2,0.03,0.36\n";
const char* const kNames[] = {"red.dat", "sec.dat", "nada.dat", "mal.dat", "NUEVO.DAT"};
const char* const kNumbers[] = {"0",   "1",   "2",     "3",     "15",    "30",    "0.01",  "0.1",
                                "-1",  "-5",  "1E-30", "1E+30", "3E38",  "1E-45", "100",   "13.8",
                                "115", "230", "0.5",   "60",    "10000", "2.5",   "99999", ".",
                                "1E",  "abc", "",      "7",     "1",     "3",     "3",     "2"};

// Where the run stands, for the hang report (written from a signal handler).
char g_where[160] = "starting";

void on_alarm(int) {
  const char head[] = "\nsoak: no key was asked for 30 s, a hang in ";
  (void)!::write(2, head, sizeof head - 1);
  (void)!::write(2, g_where, std::strlen(g_where));
  (void)!::write(2, "\n", 1);
  ::_exit(3);
}

struct KeysUsedUp {};

bool shows_not_a_number(std::string_view text) {
  return text.find("nan") != std::string_view::npos || text.find("inf") != std::string_view::npos;
}

class SoakBackend : public console::Backend, public console::PrinterSink {
 public:
  SoakBackend(const Program& program, std::uint64_t seed, long keys, std::string dir)
      : program_(program.name),
        number_share_(program.number_share),
        name_share_(program.name_share),
        random_(seed),
        left_(keys),
        dir_(std::move(dir)) {}

  // The cells are scanned row by row in place: a frame is checked at every
  // key, so this stays cheap even in the sanitizer build.
  void present(const console::Screen& screen) override {
    ++frames_;
    for (int row = 1; row <= console::kRows; ++row) {
      char line[console::kCols];
      for (int col = 1; col <= console::kCols; ++col) {
        const char32_t ch = screen.at(row, col).ch;
        line[col - 1] = ch < 0x80 ? static_cast<char>(ch) : '?';
      }
      if (shows_not_a_number(std::string_view(line, sizeof line)))
        fail("a frame shows nan or inf", screen.text_dump());
    }
  }

  console::Key read_key() override {
    if (queued_.empty()) plan();
    if (left_ <= 0) throw KeysUsedUp{};
    --left_;
    ++typed_;
    std::snprintf(g_where, sizeof g_where, "%s at key %ld", program_, typed_);
    ::alarm(30);
    const console::Key k = queued_.front();
    queued_.pop_front();
    history_.push_back(k);
    if (history_.size() > 120) history_.pop_front();
    return k;
  }

  void sound(const console::SoundEvent&) override {}
  console::PrinterSink& printer_sink() override { return *this; }
  std::string files_dir() const override { return dir_; }

  // One printout in ten fails, so the programs' retry paths are walked too.
  std::optional<std::string> deliver(const std::string& bytes) override {
    ++printouts_;
    if (shows_not_a_number(bytes)) fail("a printout shows nan or inf", bytes);
    if (std::uniform_int_distribution<int>(0, 9)(random_) == 0)
      return std::string("IMPRESORA APAGADA");
    return std::nullopt;
  }

  void check_report(const std::string& message) {
    for (unsigned char c : message)
      if (c < 0x20 || c == 0x7f) fail("a report holds a control byte", message);
    if (shows_not_a_number(message)) fail("a report shows nan or inf", message);
  }

  // Anything else thrown out of a program is a fault: an access outside a
  // matrix's table, a broken contract.
  [[noreturn]] void program_fault(const char* what) { fail("a program fault", what); }

  void start_run() { history_.clear(); }
  bool keys_left() const { return left_ > 0; }
  long frames() const { return frames_; }
  long printouts() const { return printouts_; }

 private:
  // The next few keys: one key, or a typed answer ended by Enter.
  void plan() {
    const int pick = std::uniform_int_distribution<int>(0, 99)(random_);
    auto type = [&](std::string_view text) {
      for (const console::Key& k : console::keys_from(text)) queued_.push_back(k);
    };
    const int share = std::uniform_int_distribution<int>(0, 99)(random_);
    if (share < name_share_) {
      // "A" first: at the data source menu it opens the file question, so
      // the whole name lands in the answer.
      type("A" +
           std::string(kNames[std::uniform_int_distribution<std::size_t>(
               0, std::size(kNames) - 1)(random_)]) +
           "\r");
    } else if (share < name_share_ + number_share_) {
      type(std::string(kNumbers[std::uniform_int_distribution<std::size_t>(
               0, std::size(kNumbers) - 1)(random_)]) +
           "\r");
    } else if (pick < 40) {
      queued_.push_back(console::Key::character(
          static_cast<char32_t>('A' + std::uniform_int_distribution<int>(0, 25)(random_))));
    } else if (pick < 55) {
      type(std::string(kNumbers[std::uniform_int_distribution<std::size_t>(
               0, std::size(kNumbers) - 1)(random_)]) +
           "\r");
    } else if (pick < 60) {
      type(std::string(kNames[std::uniform_int_distribution<std::size_t>(
               0, std::size(kNames) - 1)(random_)]) +
           "\r");
    } else if (pick < 70) {
      type(std::string(1, "0123456789.-E "[std::uniform_int_distribution<int>(0, 13)(random_)]));
    } else if (pick < 88) {
      queued_.push_back(console::Key::enter());
    } else if (pick < 94) {
      queued_.push_back(console::Key::backspace());
    } else if (pick < 97) {
      queued_.push_back(console::Key::other());
    } else {
      type(std::string(1, "ñ¿,;:/"[std::uniform_int_distribution<int>(0, 4)(random_)]));
    }
  }

  [[noreturn]] void fail(const char* what, std::string_view shown) {
    std::fprintf(stderr, "soak: %s: %s after key %ld\n", program_, what, typed_);
    std::fprintf(stderr, "the last keys of this run:");
    for (const console::Key& k : history_) {
      if (k.kind == console::Key::Kind::kEnter) {
        std::fprintf(stderr, " ⏎");
      } else if (k.kind == console::Key::Kind::kBackspace) {
        std::fprintf(stderr, " ⌫");
      } else if (k.kind == console::Key::Kind::kOther) {
        std::fprintf(stderr, " ␛");
      } else {
        std::fprintf(stderr, " %s", console::to_utf8(k.ch).c_str());
      }
    }
    std::fprintf(stderr, "\n%.*s\n", static_cast<int>(std::min<std::size_t>(shown.size(), 4000)),
                 shown.data());
    std::exit(1);
  }

  const char* program_;
  int number_share_;
  int name_share_;
  std::mt19937_64 random_;
  long left_;
  long typed_ = 0;
  long frames_ = 0;
  long printouts_ = 0;
  std::string dir_;
  std::deque<console::Key> queued_;
  std::deque<console::Key> history_;
};

// Runs one program until its keys are used up; returns the number of runs.
long soak(const Program& program, std::uint64_t seed, long keys, const std::string& dir) {
  SoakBackend backend(program, seed, keys, dir);
  long runs = 0, failures = 0;
  while (backend.keys_left()) {
    ++runs;
    backend.start_run();
    console::Console con(backend);
    try {
      program.run(con);
    } catch (const KeysUsedUp&) {
    } catch (const console::EndProgram&) {
    } catch (const console::StartProgram&) {
    } catch (const console::Fatal& f) {
      ++failures;
      backend.check_report(f.message);
    } catch (const console::FailedEnd& f) {
      ++failures;
      backend.check_report(f.message);
    } catch (const std::exception& e) {
      backend.program_fault(e.what());
    }
  }
  std::printf("soak %-8s %ld keys, %ld runs (%ld ended by a report), %ld frames, %ld printouts\n",
              program.name, keys, runs, failures, backend.frames(), backend.printouts());
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Random-key soak of the five programs"};
  long keys = 1000000;
  std::uint64_t seed = 1;
  std::vector<std::string> only;
  app.add_option("--keys", keys, "keys per program")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "seed of the random keys");
  app.add_option("--program", only, "only these programs (rezirir, bastelio, ...)");
  CLI11_PARSE(app, argc, argv);

  const Program programs[] = {
      {"rezirir", [](console::Console& c) { menu::run_main_menu(c); }, 0, 0},
      {"bastelio", three_phase::run_bastelio, 10, 10},
      {"quervano", single_line::run_quervano, 10, 15},
      {"vadozed", grid::run_vadozed, 70, 0},
      {"rozedo", arrester::run_rozedo, 60, 0},
  };
  struct sigaction alarm_action {};
  alarm_action.sa_handler = on_alarm;
  ::sigaction(SIGALRM, &alarm_action, nullptr);

  int index = 0;
  for (const Program& p : programs) {
    ++index;
    if (!only.empty() && std::find(only.begin(), only.end(), p.name) == only.end()) continue;
    // Each program gets its own fresh directory (a scripted run's, removed
    // at the end) with the data files, so that what one program writes
    // there cannot change another's soak: a seed gives the same keys and
    // the same runs whichever programs are soaked and in whichever build.
    console::ScriptedRun files;
    files.write_file("red.dat", kThreePhaseFile);
    files.write_file("sec.dat", kSequenceFile);
    files.write_file("mal.dat", "2,1\n\x1b[2J0\n1e\n");
    soak(p, seed * 1000003u + static_cast<std::uint64_t>(index), keys, files.dir().string());
  }
  ::alarm(0);
  return 0;
}
