// kz monofasica (being built).
#include <CLI/CLI.hpp>

#include "commands.h"

namespace kz {

Command monofasica_command() {
  return {"monofasica", [](CLI::App& sub) -> Runner {
            sub.description("(en construcción)");
            return []() -> Report { throw Failure(kExitBadInput, "todavía no disponible"); };
          }};
}

}  // namespace kz
