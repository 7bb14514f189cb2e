#include "biometrics/extractors/finger_iris/ridges/WienerFilter.h"

#include "biometrics/extractors/finger_iris/ridges/BoxMean.h"
#include "biometrics/extractors/finger_iris/ridges/RoundedSqrt.h"
#include "core/YCheck.h"

#include <algorithm>
#include <cstdint>

namespace y::ridges {

namespace {

int64_t squaresAround(const YByte* const* p, int64_t x, int64_t y)
{
    int64_t sum = 0;
    for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
            const int64_t v = p[y + dy][x + dx];
            sum += v * v;
        }
    return sum;
}

// The mean deviation of the interior over (h - 1) * (w - 1), a divisor larger than the
// interior's pixel count; 0 where there is no interior row or column to divide by.
YInt32 noiseLevel(YInt32 w, YInt32 h, const YByte* const* deviation)
{
    if (w < 2 || h < 2) return 0;
    int64_t sum = 0;
    for (int64_t y = 1; y < int64_t{h} - 1; ++y)
        for (int64_t x = 1; x < int64_t{w} - 1; ++x) sum += deviation[y][x];
    return YInt32(sum / ((int64_t{h} - 1) * (int64_t{w} - 1)));
}

} // namespace

void LocalDeviation3x3(YInt32 w, YInt32 h, const YByte* const* source, const YByte* const* mean,
                       RowArray destination)
{
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            if (x == 0 || y == 0 || x == int64_t{w} - 1 || y == int64_t{h} - 1) {
                destination[y][x] = 0;
                continue;
            }
            const int64_t m = mean[y][x];
            const int64_t variance = squaresAround(source, x, y) / 9 - m * m;
            destination[y][x] = YByte(TableFloorSqrt(variance));
        }
}

YInt32 WienerFilter(YInt32 w, YInt32 h, const YByte* const* source, RowArray meanScratch,
                    RowArray deviationScratch, RowArray destination)
{
    if (source == nullptr || meanScratch == nullptr || deviationScratch == nullptr || destination == nullptr)
        return y::raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(BoxMean3x3To(w, h, source, meanScratch));
    LocalDeviation3x3(w, h, source, meanScratch, deviationScratch);
    const YInt32 noise = noiseLevel(w, h, deviationScratch);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const int64_t m = meanScratch[y][x];
            int64_t a = std::max<int64_t>(deviationScratch[y][x], noise);
            const int64_t c = (int64_t{source[y][x]} - m) * (a - noise);
            if (a == 0) a = 1;
            destination[y][x] = YByte(std::clamp<int64_t>(m + c / a, 0, 255));
        }
    return noise;
}

} // namespace y::ridges
