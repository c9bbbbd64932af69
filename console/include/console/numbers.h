// The number rendering, parsing and numeric helpers of the data library,
// under the console's names so that program code reads them as before.
#pragma once

#include "data/numbers.h"

namespace console {

using data::exp_of;
using data::format_field;
using data::format_using;
using data::int_part;
using data::is_finite;
using data::kNotANumberText;
using data::ln_of;
using data::nearest;
using data::nearest_int;
using data::parse_number;
using data::plain_number;
using data::plain_number_bare;
using data::power;
using data::root;
using data::shortest_number;

}  // namespace console
