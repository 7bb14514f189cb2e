#include "biometrics/extractors/face/imaging/LocalHistEqualize.h"

#include "biometrics/extractors/face/imaging/FilterTarget.h"
#include "biometrics/extractors/face/imaging/WindowHistogramScan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// The histogram of a window that slides along a row, with a coarse histogram of 16-level
// groups beside it so that counting the pixels below a level takes at most 30 additions.
class WindowHistogram {
public:
    void add(YByte v)
    {
        ++fine_[v];
        ++coarse_[v >> 4];
    }
    void remove(YByte v)
    {
        --fine_[v];
        --coarse_[v >> 4];
    }
    int64_t below(YByte v) const
    {
        int64_t count = 0;
        for (int group = 0; group < (v >> 4); ++group) count += coarse_[group];
        for (int level = v & ~15; level < v; ++level) count += fine_[level];
        return count;
    }
    int64_t same(YByte v) const { return fine_[v]; }
    void reset()
    {
        fine_.fill(0);
        coarse_.fill(0);
    }

private:
    std::array<int64_t, 256> fine_{};
    std::array<int64_t, 16> coarse_{};
};

YByte equalizedPixel(const WindowHistogram& histogram, YByte v, int64_t n)
{
    const int64_t rank = histogram.below(v) + histogram.same(v) / 2;
    return static_cast<YByte>(std::trunc(double(rank * 255) / double(n) + 0.5));
}

} // namespace

YResult LocalHistEqualize(BytePlane* pDestination, YInt32 width, YInt32 height, YByte* pPixels, YInt32 radius)
{
    if (radius < 0) return y::raiseLessThanZero(L"radius");
    YByte* destination = nullptr;
    Y_RETURN_IF_FAILED(DestinationPixels(pDestination, width, height, &destination));
    // A window reaching past both sides already covers the whole line.
    const int64_t r = std::min<int64_t>(radius, std::max(width, height));
    return FilterIntoOrInPlace(destination, width, height, pPixels, [&](YByte* out) {
        WindowHistogram histogram;
        const auto rowAt = [&](int64_t y) { return pPixels + y * int64_t{width}; };
        ScanWindowHistograms(histogram, width, height, r, rowAt,
                             [&](const WindowHistogram& window, int64_t x, int64_t y, int64_t n) {
                                 const int64_t at = y * width + x;
                                 out[at] = equalizedPixel(window, pPixels[at], n);
                             });
        return YResult{0};
    });
}
