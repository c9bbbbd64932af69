// The suite's version, set in one place: project(... VERSION) in the top
// CMakeLists.txt. Every program's --version, kz --version / -V and the
// reports' footers show it.
#pragma once

#include <string_view>

namespace data {

// "MAJOR.MINOR.PATCH", for example "1.0.0".
std::string_view suite_version();

// The line a program's --version prints: "NAME (suite de diseño de
// subestaciones) VERSION".
std::string version_line(std::string_view program);

}  // namespace data
