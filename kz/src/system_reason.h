// The Spanish reason for a failed system call, as kz's messages give it.
#pragma once

#include <cerrno>
#include <string>

namespace kz {

inline std::string system_reason(int err) {
  switch (err) {
    case ENOENT: return "no existe";
    case ENOTDIR: return "no existe el directorio";
    case EACCES:
    case EPERM:
    case EROFS: return "sin permiso";
    case ENOSPC:
    case EDQUOT: return "disco lleno";
    case EISDIR: return "es un directorio";
    case ENAMETOOLONG: return "nombre demasiado largo";
    case EIO: return "error de entrada y salida";
    default: return "error " + std::to_string(err);
  }
}

}  // namespace kz
