#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"

#include "biometrics/extractors/face/imaging/WindowSums.h"
#include "biometrics/extractors/finger_iris/ridges/RowRing.h"

namespace y::ridges {

namespace {

// The mean of every clipped window of source into destination, which may be the source:
// the rows are read from copies taken as they enter the window.
YResult ClippedWindowMean(YInt32 w, YInt32 h, const YByte* const* source, RowArray destination, YInt32 r)
{
    if (source == nullptr || destination == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (r < 0) return y::raiseLessThanZero(L"r");
    if (w <= 0 || h <= 0) return 0;
    RowRing ring;
    Y_RETURN_IF_FAILED(ring.allocate(w, h, r));
    return ForEachClippedWindowSum<uint64_t>(
        w, h, r, [&](int64_t x, int64_t y) { return uint64_t{ring.row(y)[x]}; },
        [&](int64_t x, int64_t y, uint64_t sum, int64_t n) { destination[y][x] = YByte(sum / uint64_t(n)); },
        [&](int64_t y) { ring.keep(y, source[y]); });
}

} // namespace

YResult BoxMean(YInt32 w, YInt32 h, RowArray image, YInt32 r) { return ClippedWindowMean(w, h, image, image, r); }

YResult BoxMean3x3(YInt32 w, YInt32 h, RowArray image) { return ClippedWindowMean(w, h, image, image, 1); }

YResult BoxMean3x3To(YInt32 w, YInt32 h, const YByte* const* source, RowArray destination)
{
    return ClippedWindowMean(w, h, source, destination, 1);
}

} // namespace y::ridges
