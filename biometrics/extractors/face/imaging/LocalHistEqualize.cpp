#include "biometrics/extractors/face/imaging/LocalHistEqualize.h"

#include "biometrics/extractors/face/imaging/FilterTarget.h"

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

private:
    std::array<int64_t, 256> fine_{};
    std::array<int64_t, 16> coarse_{};
};

struct RowSpan {
    int64_t first;
    int64_t last;
};

// The rows of one column inside the window, entering or leaving the histogram.
template <typename Step>
void forColumn(const YByte* pixels, int64_t width, int64_t x, RowSpan rows, Step step)
{
    for (int64_t y = rows.first; y <= rows.last; ++y) step(pixels[y * width + x]);
}

YByte equalizedPixel(const WindowHistogram& histogram, YByte v, int64_t n)
{
    const int64_t rank = histogram.below(v) + histogram.same(v) / 2;
    return static_cast<YByte>(std::trunc(double(rank * 255) / double(n) + 0.5));
}

void equalizeRow(const YByte* pixels, int64_t width, int64_t height, int64_t r, int64_t y, YByte* out)
{
    const RowSpan rows{std::max<int64_t>(y - r, 0), std::min(y + r, height - 1)};
    const int64_t rowCount = rows.last - rows.first + 1;
    WindowHistogram histogram;
    const auto add = [&](YByte v) { histogram.add(v); };
    const auto remove = [&](YByte v) { histogram.remove(v); };
    for (int64_t x = 0; x <= std::min(r, width - 1); ++x) forColumn(pixels, width, x, rows, add);
    for (int64_t x = 0; x < width; ++x) {
        const int64_t columnCount = std::min(x + r, width - 1) - std::max<int64_t>(x - r, 0) + 1;
        out[y * width + x] = equalizedPixel(histogram, pixels[y * width + x], rowCount * columnCount);
        if (x + r + 1 < width) forColumn(pixels, width, x + r + 1, rows, add);
        if (x - r >= 0) forColumn(pixels, width, x - r, rows, remove);
    }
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
        for (int64_t y = 0; y < height; ++y) equalizeRow(pPixels, width, height, r, y, out);
        return YResult{0};
    });
}
