// The commands of kz, one source file each; cli.cpp lists them.
#pragma once

#include "kz/cli.h"

namespace kz {

Command trifasica_command();      // trifasica.cpp
Command monofasica_command();     // monofasica.cpp
Command malla_command();          // malla.cpp
Command apartarrayos_command();   // apartarrayos.cpp
Command informe_command();        // informe.cpp
Command cortocircuito_command();  // cortocircuito.cpp
Command proyecto_command();       // proyecto.cpp

}  // namespace kz
