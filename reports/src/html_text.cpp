// The HTML text of a string, apart from the report writers: kz's HTML
// face (--formato html) uses it without linking the drawing libraries.
#include "reports/report.h"

namespace reports {

std::string html_escaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace reports
