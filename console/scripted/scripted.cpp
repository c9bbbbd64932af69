// Scripted backend: keys from a list, printer bytes and sounds captured,
// files in a temporary directory.
#include "console/scripted.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace console {

// Each character is turned into a key by itself, so "5\r\n" gives three keys: the character 5 and
// two Enters.
std::vector<Key> keys_from(std::string_view text) {
  std::vector<Key> keys;
  for (char32_t ch : to_u32(text)) {
    if (ch == U'\r' || ch == U'\n') {
      keys.push_back(Key::enter());
    } else if (ch == U'\b') {
      keys.push_back(Key::backspace());
    } else if (ch == U'\x1b') {
      keys.push_back(Key::other());
    } else {
      keys.push_back(Key::character(ch));
    }
  }
  return keys;
}

namespace {

// Records a printout only once it is accepted. A set failure is checked first, then the outside
// sink. Printer::finish empties its buffer before calling deliver, so a refused printout shows up
// neither among the printouts nor as unfinished.
class CapturePrinter : public PrinterSink {
 public:
  CapturePrinter(RunResult& result, const std::optional<std::string>& failure, PrinterSink* through)
      : result_(result), failure_(failure), through_(through) {}
  std::optional<std::string> deliver(const std::string& bytes) override {
    if (failure_) return failure_;
    if (through_ != nullptr) {
      if (std::optional<std::string> error = through_->deliver(bytes)) return error;
    }
    result_.printer += bytes;
    result_.printouts.push_back(bytes);
    return std::nullopt;
  }

 private:
  RunResult& result_;
  // Refers to the ScriptedRun's own setting, so a fail_printer call made while the program runs
  // counts from the next printout. The sink pointer is a copy, fixed when the run starts.
  const std::optional<std::string>& failure_;
  PrinterSink* through_;
};

// Holds the keys and the result by reference, so both must outlive it.
class ScriptedBackend : public Backend {
 public:
  ScriptedBackend(const std::vector<Key>& keys, RunResult& result, std::string dir,
                  const std::optional<std::string>& printer_failure, PrinterSink* through,
                  bool answer_pauses)
      : answer_pauses_(answer_pauses),
        keys_(keys),
        result_(result),
        dir_(std::move(dir)),
        printer_(result, printer_failure, through) {}
  void present(const Screen&) override { ++result_.presents; }
  Key read_key() override {
    // Unwinds through the program to ScriptedRun::run. Console::key presents the screen before
    // asking, so the frame waiting for the missing key is counted too.
    if (next_ >= keys_.size()) throw KeysRanOut{};
    return keys_[next_++];
  }
  Key read_pause_key() override {
    // Counted before a key is taken, so a pause that finds no key left is still included. In that
    // case the result's screen keeps the pause line, because Console had not yet restored what was
    // under it.
    ++result_.pauses;
    return answer_pauses_ ? Key::other() : read_key();
  }
  void sound(const SoundEvent& event) override { result_.sounds.push_back(event); }
  PrinterSink& printer_sink() override { return printer_; }
  std::string files_dir() const override { return dir_; }

 private:
  bool answer_pauses_;
  const std::vector<Key>& keys_;
  std::size_t next_ = 0;
  RunResult& result_;
  std::string dir_;
  CapturePrinter printer_;
};

}  // namespace

ScriptedRun::ScriptedRun() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kz-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a null
  // byte.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) std::abort();
  dir_ = name.data();
}

ScriptedRun::~ScriptedRun() {
  std::error_code ec;
  // With an error code the removal reports failure without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(dir_, ec);
}

void ScriptedRun::write_file(const std::string& name, std::string_view contents) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out << contents;
}

// A file that cannot be opened reads as an empty string; has_file tells it from an empty one.
std::string ScriptedRun::read_file(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool ScriptedRun::has_file(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

RunResult ScriptedRun::run(const std::function<void(Console&)>& program, std::string_view keys) {
  // The temporary key list lives until the call returns, as long as the backend refers to it.
  return run(program, keys_from(keys));
}

RunResult ScriptedRun::run(const std::function<void(Console&)>& program,
                           const std::vector<Key>& keys) {
  RunResult result;
  ScriptedBackend backend(keys, result, dir_.string(), printer_failure_, through_, answer_pauses_);
  // Declared outside the try block so that the screen and the pending printer bytes survive the
  // exceptions by which a program stops. Other exceptions pass on to the caller.
  Console con(backend);
  try {
    program(con);
    result.ended = RunResult::Ended::kEnd;
  } catch (const KeysRanOut&) {
    result.ended = RunResult::Ended::kKeysRanOut;
  } catch (const EndProgram&) {
    result.ended = RunResult::Ended::kEnd;
  } catch (const StartProgram& start) {
    result.ended = RunResult::Ended::kStartProgram;
    result.started = start.path;
  } catch (const Fatal& fatal) {
    result.ended = RunResult::Ended::kFatal;
    result.failure = fatal.message;
  } catch (const FailedEnd& failed) {
    result.ended = RunResult::Ended::kFailedEnd;
    result.failure = failed.message;
  }
  // As in the real program, a printout still unfinished when the run stops
  // never reaches the printer; the test sees its bytes apart.
  result.unfinished_printout = con.printer().pending();
  result.screen = con.screen();
  return result;
}

}  // namespace console
