// The UTF-8 text form of printed pages: the same lines, LF line ends, code
// page 437 shown as Unicode, control codes gone; a double-width character
// is followed by a blank, so the columns still line up in a monospace
// editor. Condensed characters take one column each like the others.
#pragma once

#include <string>
#include <vector>

#include "reports/page.h"

namespace reports {

// Each page's lines in order, each ended by LF. Decided: the blanks at the
// end of a line are left out (they print nothing and editors flag them);
// a character printed over another (after a CR) takes its place.
std::string render_text(const std::vector<Page>& pages);

}  // namespace reports
