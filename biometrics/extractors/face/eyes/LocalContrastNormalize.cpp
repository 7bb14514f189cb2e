#include "biometrics/extractors/face/eyes/LocalContrastNormalize.h"

#include "biometrics/extractors/face/imaging/WindowSums.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

using y::images::imageOf;
using y::images::rowOf;

// Windows whose standard deviation is at most this many levels are left flat at 128:
// stretching them would only amplify noise.
constexpr YInt64 flatDeviation = 2;

YByte normalizedPixel(YInt64 value, const WindowSumAndSquares& window, YInt64 n)
{
    // n q and s^2 pass 64 bits for windows of more than about 2^24 pixels.
    using Wide = __int128;
    const YInt64 mean = YInt64(window.sum / uint64_t(n));
    const Wide n2 = Wide{n} * n;
    const auto variance = YInt64((Wide{n} * Wide(window.squares) - Wide(window.sum) * Wide(window.sum)) / n2);
    // The variance of 8-bit levels is at most 255^2 / 4.
    const YInt64 sd = RoundedIntegerSquareRoot(YUInt32(std::clamp<YInt64>(variance, 0, 255 * 255)));
    if (sd <= flatDeviation) return 128;
    return YByte(std::clamp<YInt64>((value - mean) * 255 / (6 * sd) + 128, 0, 255));
}

} // namespace

YUInt32 RoundedIntegerSquareRoot(YUInt32 value)
{
    // The floating root is within one of the true floor; correct it in integers (64-bit
    // squares, which cannot wrap for a 32-bit value).
    auto root = YUInt64(std::sqrt(double(value)));
    while (root > 0 && root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    // value lies between root^2 and (root + 1)^2; (root + 0.5)^2 = root^2 + root + 0.25.
    if (value - root * root > root) ++root;
    return YUInt32(root);
}

YResult LocalContrastNormalize(HYImage pSrcImage, YInt32 radius, HYImage pDstImage)
{
    Y_CHECK_HANDLE(pSrcImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_HANDLE(pDstImage, YGrayscaleImageTypeDescriptor());
    const YImage& source = *imageOf(pSrcImage);
    const YImage& destination = *imageOf(pDstImage);
    if (source.width != destination.width || source.height != destination.height) {
        return y::raiseInvalid(L"pDstImage");
    }
    if (source.width > YUInt32(INT32_MAX) || source.height > YUInt32(INT32_MAX)) return y::raiseInvalid(L"pSrcImage");
    const auto pixelAt = [&](int64_t x, int64_t y) { return WindowSumAndSquares::of(rowOf(source, 0, YUInt32(y))[x]); };
    return ForEachClippedWindowSum<WindowSumAndSquares>(
        YInt32(source.width), YInt32(source.height), radius, pixelAt,
        [&](int64_t x, int64_t y, const WindowSumAndSquares& window, int64_t n) {
            rowOf(destination, 0, YUInt32(y))[x] = normalizedPixel(rowOf(source, 0, YUInt32(y))[x], window, n);
        });
}
