// libFuzzer target: `kz informe`'s conversion of a printer file to text,
// on the fuzzed bytes as a whole printer file and as one printout. It
// gives text or a reason, and the text holds no byte that would act on a
// terminal (an escape or a control code of the printer).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reports/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(bytes), size);
  reports::ConvertInfo info;
  for (const bool whole : {true, false}) {
    std::string out;
    const auto error = whole ? reports::convert_printer_file(file, reports::Form::kText, info, out)
                             : reports::convert_printout(file, reports::Form::kText, info, out);
    if (error) continue;
    for (unsigned char c : out)
      if ((c < 0x20 && c != '\n' && c != '\f') || c == 0x7f) std::abort();
  }
  return 0;
}
