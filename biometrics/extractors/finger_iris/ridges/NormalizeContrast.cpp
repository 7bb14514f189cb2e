#include "biometrics/extractors/finger_iris/ridges/NormalizeContrast.h"

#include "biometrics/extractors/face/imaging/WindowSums.h"
#include "biometrics/extractors/finger_iris/ridges/RowRing.h"

#include <algorithm>

namespace y::ridges {

namespace {

YByte stretched(YInt32 value, YInt32 mean, YInt32 spread)
{
    const YInt32 lo = std::max(0, mean - spread);
    const YInt32 hi = std::min(255, mean + spread);
    if (lo == hi) return YByte(value);
    if (value <= lo) return 0;
    if (value >= hi) return 255;
    return YByte((value - lo) * 255 / (hi - lo));
}

} // namespace

YResult NormalizeContrast(YInt32 w, YInt32 h, const YByte* const* input, RowArray smoothed, YInt32 r)
{
    if (input == nullptr || smoothed == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (r < 0) return y::raiseLessThanZero(L"r");
    if (w <= 0 || h <= 0) return 0;
    // The smoothed rows are overwritten while later windows still need them.
    RowRing ring;
    Y_RETURN_IF_FAILED(ring.allocate(w, h, r));
    return ForEachClippedWindowSum<uint64_t>(
        w, h, r,
        [&](int64_t x, int64_t y) {
            const YInt32 d = YInt32{ring.row(y)[x]} - YInt32{input[y][x]};
            return uint64_t(d < 0 ? -d : d);
        },
        [&](int64_t x, int64_t y, uint64_t sum, int64_t n) {
            const YInt32 spread = YInt32(sum / uint64_t(n));
            smoothed[y][x] = stretched(input[y][x], ring.row(y)[x], spread);
        },
        [&](int64_t y) { ring.keep(y, smoothed[y]); });
}

} // namespace y::ridges
