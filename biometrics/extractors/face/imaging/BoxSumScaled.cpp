#include "biometrics/extractors/face/imaging/BoxSumScaled.h"

#include "biometrics/extractors/face/imaging/WindowSums.h"
#include "core/YErrors.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// (s x N + n / 2) / n for a partial window. 128 bits hold s x N for any radius: s is an
// int64 and N = (2r+1)^2 stays below 2^64.
int64_t scaledToFullWindow(int64_t sum, int64_t n, __int128 fullCount)
{
    const __int128 scaled = (__int128(sum) * fullCount + n / 2) / n;
    return int64_t(std::clamp<__int128>(scaled, std::numeric_limits<int64_t>::min(),
                                        std::numeric_limits<int64_t>::max()));
}

YInt32 saturatedInt32(int64_t value)
{
    return YInt32(std::clamp<int64_t>(value, std::numeric_limits<YInt32>::min(), std::numeric_limits<YInt32>::max()));
}

} // namespace

YResult BoxSumScaled(const YInt32* pSource, YInt32 columns, YInt32 rows, YInt32* pDestination, YInt32 radius)
{
    YErrorClear();
    const __int128 side = 2 * __int128(radius) + 1;
    const __int128 fullCount = side * side;
    const auto cellAt = [&](int64_t x, int64_t y) { return int64_t{pSource[y * columns + x]}; };
    return ForEachClippedWindowSum<int64_t>(columns, rows, radius, cellAt,
                                            [&](int64_t x, int64_t y, int64_t sum, int64_t n) {
                                                const int64_t value =
                                                    n == fullCount ? sum : scaledToFullWindow(sum, n, fullCount);
                                                pDestination[y * columns + x] = saturatedInt32(value);
                                            });
}
