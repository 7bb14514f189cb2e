#include "biometrics/extractors/face/imaging/ContrastStretch.h"

#include "biometrics/extractors/face/imaging/FilterTarget.h"
#include "biometrics/extractors/face/imaging/Rounding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace {

using Histogram = std::array<uint64_t, 256>;

struct StretchLevels {
    int low;
    int high; // below low when no level qualifies from the top
};

// The lowest level whose cumulative count reaches cut (255 when none does), and the
// highest level at or above it whose count from the top reaches cut.
StretchLevels levelsOf(const Histogram& histogram, uint64_t cut)
{
    int low = 0;
    uint64_t fromBottom = histogram[0];
    while (fromBottom < cut && low < 255) fromBottom += histogram[++low];
    int high = 255;
    for (uint64_t fromTop = 0; high >= low; --high) {
        fromTop += histogram[high];
        if (fromTop >= cut) break;
    }
    return {low, high};
}

// The grey level each level maps to.
std::array<YByte, 256> stretchTable(const StretchLevels& levels)
{
    std::array<YByte, 256> table;
    std::iota(table.begin(), table.end(), 0);
    if (levels.low >= levels.high) return table;
    const double scale = 255.0 / (levels.high - levels.low);
    for (int v = 0; v < 256; ++v) table[v] = ClampToByte(RoundHalfAwayFromZero(scale * (v - levels.low)));
    return table;
}

} // namespace

YResult ContrastStretch(BytePlane* pDestination, YInt32 width, YInt32 height, YByte* pPixels, YInt32 percent)
{
    if (percent < 0) return y::raiseLessThanZero(L"percent");
    YByte* out = nullptr;
    Y_RETURN_IF_FAILED(DestinationPixels(pDestination, width, height, &out));
    const size_t count = PlaneSampleCount(width, height);
    Histogram histogram{};
    for (size_t i = 0; i < count; ++i) ++histogram[pPixels[i]];
    // From 100 percent on no level pair qualifies and the image stays as it is; the
    // bound keeps the product within 64 bits.
    const uint64_t cut = (uint64_t{count} * uint64_t(std::min(percent, 100)) + 50) / 100;
    // A point operation: in place it needs no temporary.
    const std::array<YByte, 256> table = stretchTable(levelsOf(histogram, cut));
    if (out == nullptr) out = pPixels;
    for (size_t i = 0; i < count; ++i) out[i] = table[pPixels[i]];
    return 0;
}
