#include "biometrics/extractors/face/imaging/BoxMeanFilter.h"

#include "biometrics/extractors/face/imaging/FilterTarget.h"
#include "biometrics/extractors/face/imaging/WindowSums.h"

YResult BoxMeanFilter(YInt32 width, YInt32 height, YByte* pSource, YByte* pDestination, YInt32 radius)
{
    if (radius < 0) return y::raiseLessThanZero(L"radius");
    return FilterIntoOrInPlace(pDestination, width, height, pSource, [&](YByte* out) {
        const auto pixelAt = [&](int64_t x, int64_t y) { return uint64_t{pSource[y * width + x]}; };
        return ForEachClippedWindowSum<uint64_t>(width, height, radius, pixelAt,
                                                 [&](int64_t x, int64_t y, uint64_t sum, int64_t n) {
                                                     out[y * width + x] = static_cast<YByte>(sum / uint64_t(n));
                                                 });
    });
}
