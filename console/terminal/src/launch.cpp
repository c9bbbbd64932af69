// Program paths of the suite mapped to the installed programs.
#include "console/terminal/launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace console::terminal {
namespace {

// Only `s` is folded to upper case, so `prefix` must already be in capitals; a lower-case letter
// in it would never match.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

bool is_letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<std::string> program_name(std::string_view path) {
  constexpr std::string_view kPrefix = "C:\\KZ\\";
  constexpr std::string_view kSuffix = ".EXE";
  // Prefix and suffix take 6 + 4 characters, so a path of 10 or fewer has no name between them.
  // Passing this test also keeps the two from overlapping and the unsigned subtractions below from
  // wrapping.
  if (path.size() <= kPrefix.size() + kSuffix.size()) return std::nullopt;
  if (!starts_with_nocase(path, kPrefix)) return std::nullopt;
  if (!starts_with_nocase(path.substr(path.size() - kSuffix.size()), kSuffix)) {
    return std::nullopt;
  }
  // "C:\KZ\QUERVANO.EXE" has 18 characters: 18 - 6 - 4 leaves the 8 of "QUERVANO".
  const std::string_view name =
      path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
  std::string lower;
  for (char c : name) {
    // Refusing dots and separators here keeps the result a single path component when find_program
    // appends it to the directory.
    if (!is_letter_or_digit(c)) return std::nullopt;
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

Launch find_program(std::string_view path, std::string_view kz_home, std::string_view exe_path) {
  const std::optional<std::string> name = program_name(path);
  if (!name) {
    return {{},
            "No se puede iniciar \"" + std::string(path) +
                "\": no es un programa del sistema (se espera C:\\KZ\\NOMBRE.EXE)."};
  }
  const std::string dir = suite_directory(kz_home, exe_path);
  const std::string file = dir + (dir.ends_with('/') ? "" : "/") + *name;
  struct stat st {};
  // st_mode is read only once stat has succeeded. The regular-file test is needed because
  // directories can carry execute permission too; stat follows symbolic links, so a link to an
  // executable file is accepted.
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(file.c_str(), X_OK) != 0) {
    return {{},
            "No se encontró el programa " + std::string(path) + ": se buscó " + file +
                " (no existe o no es ejecutable). Instale el programa o indique con "
                "KZ_HOME el directorio de los programas."};
  }
  return {file, {}};
}

}  // namespace console::terminal
