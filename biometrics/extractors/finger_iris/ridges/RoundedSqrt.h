// Integer square roots of the ridge engine through five small byte tables, one per
// range of the argument: v itself below 256, then v >> 4, v >> 5, v >> 6 and v >> 7, so
// that each table entry stands for a band of arguments and one correction step makes
// the result exact.
#pragma once

#include "core/YTypes.h"

#include <cstdint>

namespace y::ridges {

// The table value for v (0 <= v < 65536): round(sqrt) of v below 256, else of the lower
// end of v's band (v >> 4 << 4, and so on), capped at 255. 255 for v >= 65536; 0 below 0.
YInt32 SqrtTableValue(int64_t v);

// min(255, the nearest integer to sqrt(v)); 0 for a negative v.
YInt32 RoundedSqrt(int64_t v);

// The tables' floor square root of a local variance (0 <= v <= 65025): the table value,
// less one when its square exceeds v; 0 for a negative v. Exact below 256; above, the
// band's rounding may leave it one below floor(sqrt(v)).
YInt32 TableFloorSqrt(int64_t v);

} // namespace y::ridges
