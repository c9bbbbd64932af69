// The Spanish reason for a failed system call, in the words of kz's
// sentences: the data library's reason in lower case, with its accents, and
// the reasons of the causes a command line meets beyond the programs' (a
// FIFO nobody reads, a reader gone), so that no bare error number shows and
// one cause always reads the same (a full disk is "disco lleno" for every
// file a run writes).
#pragma once

#include <cctype>
#include <cerrno>
#include <string>

#include "data/failure.h"

namespace kz {

inline std::string system_reason(int err) {
  switch (err) {
    case ENXIO: return "nadie lo lee (una FIFO sin lector) o el dispositivo no está";
    case EPIPE: return "el que leía la salida la cerró";
    case EEXIST: return "ya existe";
    case ELOOP: return "demasiados enlaces simbólicos";
    case EFBIG: return "el archivo sería demasiado grande";
    case EMFILE:
    case ENFILE: return "demasiados archivos abiertos";
    case ENOMEM: return "falta memoria";
    case ETXTBSY: return "el archivo está en uso";
    case EINVAL: return "el sistema no admite esa escritura";
    case ENODEV: return "el dispositivo no existe";
    default: break;
  }
  std::string reason = data::reason_of(err);
  if (reason.starts_with("ERROR ")) return "error del sistema número " + reason.substr(6);
  for (char& ch : reason) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return reason;
}

}  // namespace kz
