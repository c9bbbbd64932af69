// kz trifasica (being built).
#include <CLI/CLI.hpp>

#include "commands.h"

namespace kz {

Command trifasica_command() {
  return {"trifasica", [](CLI::App& sub) -> Runner {
            sub.description("(en construcción)");
            return []() -> Report { throw Failure(kExitBadInput, "todavía no disponible"); };
          }};
}

}  // namespace kz
