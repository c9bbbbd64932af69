/*
 * Maps an errno value to a short Spanish reason, giving related codes one text, such as ENOSPC and
 * EDQUOT for a full disk, while an unlisted code keeps its number: 22 gives "ERROR 22".
 */
#include "data/failure.h"

#include <cerrno>

namespace data {

std::string reason_of(int err) {
  switch (err) {
    case ENOENT: return "NO EXISTE";
    case ENOTDIR: return "NO EXISTE EL DIRECTORIO";
    case EACCES:
    case EPERM:
    case EROFS: return "SIN PERMISO";
    case ENOSPC:
    case EDQUOT: return "DISCO LLENO";
    case EISDIR: return "ES UN DIRECTORIO";
    case ELOOP: return "DEMASIADOS ENLACES SIMBOLICOS";
    case ENAMETOOLONG: return "NOMBRE DEMASIADO LARGO";
    case EBUSY:
    case EAGAIN: return "OCUPADO";
    case EIO: return "ERROR DE ENTRADA Y SALIDA";
    default: return "ERROR " + std::to_string(err);
  }
}

}  // namespace data
