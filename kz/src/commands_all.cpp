// Every command of kz, in the order the help lists them: the list of the
// complete program (kz-completo) and of the tests.
#include "commands.h"

namespace kz {

const std::vector<Command>& commands() {
  static const std::vector<Command> list = {
      trifasica_command(),     monofasica_command(), malla_command(),   apartarrayos_command(),
      cortocircuito_command(), proyecto_command(),   informe_command(),
  };
  return list;
}

}  // namespace kz
