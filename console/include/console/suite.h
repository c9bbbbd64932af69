// Where the suite's programs are on this machine: the directory KZ_HOME
// names, otherwise the running program's own directory. The programs start
// one another from it, and the pdf: printer finds kz-completo there.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The suite directory: `kz_home` when non-empty, otherwise the directory of
// `exe_path` (the running program, from /proc/self/exe).
std::string suite_directory(std::string_view kz_home, std::string_view exe_path);

// The running program's file, from /proc/self/exe; empty when unknown.
std::string running_executable();

// The file of the suite's program `name`: in $KZ_HOME, else beside the
// running program.
std::string suite_program_file(std::string_view name);

}  // namespace console
