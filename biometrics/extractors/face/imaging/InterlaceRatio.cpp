/*
 * Scores how well the two fields of a region fit together, by comparing their smoothed difference
 * with the brightness slope across the lines. The image entry point clips the rectangle and calls
 * the region function, which splits the pixels into two fields, smooths each and reduces them to
 * one ratio. The split lays columns out as contiguous lines when working vertically, so the later
 * steps need not know the direction.
 */
#include "biometrics/extractors/face/imaging/InterlaceRatio.h"

#include "biometrics/extractors/face/imaging/BoxSumScaled.h"
#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Fields hold lineCount lines of lineLength cells, line after line.
struct FieldShape {
    int64_t lineCount;
    int64_t lineLength;
};

constexpr int64_t kMinFieldLines = 15;
constexpr int64_t kSmoothingRadius = 2;
constexpr int kSmoothingPasses = 3;
// Cells nearer the fields' edges than this are shaped by the clipped smoothing windows.
constexpr int64_t kMargin = 7;

// The even field takes lines 0, 2, 4, ... of the region, the odd field lines 1, 3, 5, ...
void splitFields(const YByte* pixels, int64_t stride, bool vertically, FieldShape shape, YInt32* even, YInt32* odd)
{
    for (int64_t line = 0; line < shape.lineCount; ++line) {
        for (int64_t position = 0; position < shape.lineLength; ++position) {
            const int64_t cell = line * shape.lineLength + position;
            // Line and position swap roles here: a field line is an image column, so position
            // steps down the rows and 2 * line picks the column.
            if (vertically) {
                const YByte* row = pixels + position * stride;
                even[cell] = row[2 * line];
                odd[cell] = row[2 * line + 1];
            } else {
                even[cell] = pixels[2 * line * stride + position];
                odd[cell] = pixels[(2 * line + 1) * stride + position];
            }
        }
    }
}

// Three passes of the scaled box sum, alternating between the field and the spare
// array; the result ends in the spare array.
YResult smooth(YInt32* field, YInt32* spare, FieldShape shape)
{
    // The second pass writes back into field, so the unsmoothed samples are lost once this
    // returns.
    YInt32* from = field;
    YInt32* to = spare;
    for (int pass = 0; pass < kSmoothingPasses; ++pass) {
        Y_RETURN_IF_FAILED(BoxSumScaled(from, YInt32(shape.lineLength), YInt32(shape.lineCount), to,
                                        YInt32(kSmoothingRadius)));
        std::swap(from, to);
    }
    static_assert(kSmoothingPasses % 2 == 1, "the smoothed field ends in the spare array");
    return 0;
}

// Each term is exact in 64 bits; the totals are doubles so that no region can overflow them.
float consistencyRatio(const YInt32* even, const YInt32* odd, FieldShape shape)
{
    double gradient = 0; // G
    double mismatch = 0; // E
    const int64_t length = shape.lineLength;
    // Three passes of radius 2 reach 6 cells and the central difference one more, which makes up
    // the margin of 7 and keeps p - length and p + length inside the array.
    for (int64_t line = kMargin; line < shape.lineCount - kMargin; ++line) {
        const YInt32* c = even + line * length;
        const YInt32* d = odd + line * length;
        for (int64_t p = kMargin; p < length - kMargin; ++p) {
            const int64_t along = int64_t{c[p + 1]} - c[p - 1];
            const int64_t across = int64_t{c[p + length]} - c[p - length];
            // across spans two field lines, which are four image lines, while d and c lie one
            // image line apart; the factor 4 puts both on the same scale. On a ramp rising 1 per
            // line, across is 4 and between is 4 x 1, so the mismatch is 0.
            const int64_t between = 4 * (int64_t{d[p]} - c[p]);
            gradient += double(16 * (along * along + across * across));
            mismatch += double((between - across) * (between - across));
        }
    }
    // Each term is a non-negative multiple of 16, so below 1 means exactly 0: flat fields, or
    // lines under 15 cells that the inner loop skips. Returning here avoids dividing by 0.
    if (gradient < 1) return 1.0f;
    return 2.0f * std::sqrt(float(mismatch / gradient)) - 0.5f;
}

} // namespace

YResult InterlaceRatioOfRegion(YInt32 top, YInt32 bottom, YInt32 left, YInt32 right, const YByte* pPixels,
                               YInt32 stride, YSingle* pValue, YBool vertically)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pPixels);
    Y_CHECK_NOT_NULL(pValue);
    // Widening before subtracting avoids 32-bit overflow, and reversed bounds become size 0, which
    // the line count test below catches.
    const int64_t height = std::max<int64_t>(int64_t{bottom} - top, 0);
    const int64_t width = std::max<int64_t>(int64_t{right} - left, 0);
    // Across columns the lines run down the region, cut to an even number of rows.
    const FieldShape shape = vertically ? FieldShape{width / 2, height & ~int64_t{1}} : FieldShape{height / 2, width};
    // Two image lines make one field line, so 29 rows give 14 and stop here, while 30 or 31 give
    // 15 and the 31st row is unused. A vertical region one row high has its length rounded down to
    // 0.
    if (shape.lineCount < kMinFieldLines || shape.lineLength == 0) {
        *pValue = 1.0f;
        return 0;
    }

    const uint64_t cells = uint64_t(shape.lineCount * shape.lineLength);
    ScratchArray<YInt32> even, odd, evenSmoothed, oddSmoothed;
    Y_RETURN_IF_FAILED(even.allocate(cells));
    Y_RETURN_IF_FAILED(odd.allocate(cells));
    Y_RETURN_IF_FAILED(evenSmoothed.allocate(cells));
    Y_RETURN_IF_FAILED(oddSmoothed.allocate(cells));
    const YByte* region = pPixels + int64_t{top} * stride + left;
    splitFields(region, stride, vertically != Y_FALSE, shape, even.get(), odd.get());
    // The smoothed fields land in the second arrays, and those are what the ratio must read.
    Y_RETURN_IF_FAILED(smooth(even.get(), evenSmoothed.get(), shape));
    Y_RETURN_IF_FAILED(smooth(odd.get(), oddSmoothed.get(), shape));
    *pValue = consistencyRatio(evenSmoothed.get(), oddSmoothed.get(), shape);
    return 0;
}

YResult InterlaceRatio(HYImage pImage, YInt32 x, YInt32 y, YInt32 width, YInt32 height, YSingle* pValue,
                       YBool vertically)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    const YImage& image = *y::images::imageOf(pImage);
    // The upper limit is also capped at the largest YInt32, so the narrowing cast cannot change
    // the value.
    const auto inImage = [](int64_t value, YUInt32 limit) {
        return YInt32(std::clamp<int64_t>(value, 0, std::min<int64_t>(limit, std::numeric_limits<YInt32>::max())));
    };
    const YInt32 top = inImage(y, image.height);
    const YInt32 left = inImage(x, image.width);
    // A negative start counts twice: y = -3 with height 20 ends at -3 + 20 - 3 = 14, not 17. The
    // outer maximum turns a reversed region into an empty one.
    const YInt32 bottom = std::max(top, inImage(int64_t{y} + height + std::min(y, 0), image.height));
    const YInt32 right = std::max(left, inImage(int64_t{x} + width + std::min(x, 0), image.width));
    // On success the call has already stored the ratio, so *pValue is overwritten just on failure.
    if (InterlaceRatioOfRegion(top, bottom, left, right, static_cast<const YByte*>(image.planes[0]),
                               YInt32(image.stride), pValue, vertically) < 0) {
        *pValue = 0.0f;
    }
    return 0;
}
