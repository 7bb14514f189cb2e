/*
 * Evens out local brightness and contrast by shifting and scaling each pixel according to the
 * statistics of the window around it. The window scan supplies the sum, sum of squares and clipped
 * pixel count, from which normalizedPixel derives mean and variance. Results go to a separate
 * buffer when working in place, because later windows still need the original pixels.
 */
#include "biometrics/extractors/face/imaging/LocalNormalize.h"

#include "biometrics/extractors/face/imaging/FilterTarget.h"
#include "biometrics/extractors/face/imaging/Rounding.h"
#include "biometrics/extractors/face/imaging/WindowSums.h"

#include <cmath>
#include <cstdint>

namespace {

YByte normalizedPixel(YByte value, const WindowSumAndSquares& window, int64_t count, YInt32 targetMean, YInt32 gain)
{
    const double n = double(count);
    const double mean = double(window.sum) / n;
    const double variance = double(window.squares) / n - mean * mean;
    // A uniform window gives exactly 0; the test also keeps rounding below 0 out of sqrt.
    if (!(variance > 0)) return ClampToByte(targetMean);
    const double sd = std::sqrt(variance);
    // The factor takes a spread of sd to sqrt(gain x sd), so contrast is compressed rather than
    // made equal. With mean 100, sd 16, gain 64 and target 128, the factor is 2 and a pixel of 110
    // becomes 148.
    return ClampToByte(targetMean + std::trunc((value - mean) * std::sqrt(gain / sd)));
}

} // namespace

YResult LocalNormalize(BytePlane* pDestination, YInt32 width, YInt32 height, YByte* pPixels, YInt32 radius,
                       YInt32 targetMean, YInt32 gain)
{
    if (radius < 0) return y::raiseLessThanZero(L"radius");
    YByte* destination = nullptr;
    Y_RETURN_IF_FAILED(DestinationPixels(pDestination, width, height, &destination));
    return FilterIntoOrInPlace(destination, width, height, pPixels, [&](YByte* out) {
        const auto pixelAt = [&](int64_t x, int64_t y) { return WindowSumAndSquares::of(pPixels[y * width + x]); };
        return ForEachClippedWindowSum<WindowSumAndSquares>(
            width, height, radius, pixelAt, [&](int64_t x, int64_t y, const WindowSumAndSquares& window, int64_t n) {
                const int64_t i = y * width + x;
                out[i] = normalizedPixel(pPixels[i], window, n, targetMean, gain);
            });
    });
}
