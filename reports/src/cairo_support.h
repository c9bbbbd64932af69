// What the cairo writers of the library share.
#pragma once

#include <cairo.h>

namespace reports {

// A cairo write function that appends to the std::string `closure`.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length);

}  // namespace reports
