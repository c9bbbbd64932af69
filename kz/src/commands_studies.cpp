// The commands the quick `kz` runs itself: the studies, which need no
// library that is slow to load (see main.cpp).
#include "commands.h"

namespace kz {

const std::vector<Command>& commands() {
  static const std::vector<Command> list = {
      trifasica_command(),    monofasica_command(),    malla_command(),
      apartarrayos_command(), cortocircuito_command(), proyecto_command(),
  };
  return list;
}

}  // namespace kz
