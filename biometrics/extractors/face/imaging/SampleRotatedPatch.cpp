/*
 * Fills a destination grid with bilinear samples of a rotated rectangle. Both entry points
 * describe their pixels as a SampleSource and share samplePatch, which asks sampleAt for a value
 * at each position of the walk. A whole image is simply a held part at (0, 0) with its own size,
 * so both routes do the same arithmetic.
 */
#include "biometrics/extractors/face/imaging/SampleRotatedPatch.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cstdint>

namespace {

using y::images::imageOf;
using y::images::rowOf;

// The bilinear sample at (x, y), or 0 when its 2 x 2 neighbourhood is not inside the
// whole image or not inside the held part of it.
YByte sampleAt(const SampleSource& source, float x, float y)
{
    // Must precede the conversions below: negative, NaN and far positions end here.
    if (!SampleReadsImage(x, y, source.WholeWidth, source.WholeHeight)) return 0;
    const auto k = uint64_t(x); // x and y are non-negative: truncation is the floor
    const auto l = uint64_t(y);
    // Signed, so that a pixel left of the held part gives a negative column the test below
    // catches.
    const int64_t column = int64_t(k) - source.Left;
    const int64_t row = int64_t(l) - source.Top;
    const YImage* held = source.Held;
    if (held == nullptr || column < 0 || row < 0 || column + 1 >= int64_t{held->width} ||
        row + 1 >= int64_t{held->height}) {
        return 0;
    }
    // Taken from whole-image coordinates, so the weights do not depend on which part is held.
    const float fx = x - float(k);
    const float fy = y - float(l);
    const YByte* upper = rowOf(*held, 0, YUInt32(row)) + column;
    const YByte* lower = rowOf(*held, 0, YUInt32(row + 1)) + column;
    const float top = float(upper[0]) + float(upper[1] - upper[0]) * fx;
    const float bottom = float(lower[0]) + float(lower[1] - lower[0]) * fx;
    // With upper 10, 21, lower 30, 40, fx 0.5 and fy 0.25, top is 15.5, bottom 35 and the sample
    // 20.375, stored as 20.
    return YByte(std::trunc(top + (bottom - top) * fy));
}

void samplePatch(const SampleSource& source, const RotatedPatch& patch, const YImage& destination)
{
    ForEachPatchSamplePosition(patch, [&](YUInt32 column, YUInt32 row, float x, float y) {
        rowOf(destination, 0, row)[column] = sampleAt(source, x, y);
    });
}

} // namespace

YResult SampleRotatedPatch(HYImage pImage, YInt32 centerX, YInt32 centerY, YInt16 angle, YInt32 halfWidth,
                           YInt32 halfHeight, HYImage pDestination)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_HANDLE(pDestination, YGrayscaleImageTypeDescriptor());
    const YImage& image = *imageOf(pImage);
    const YImage& destination = *imageOf(pDestination);
    if (uint64_t{image.width} * image.height == 0) return y::raiseInvalid(L"pImage");
    const SampleSource source{&image, 0, 0, double(image.width), double(image.height)};
    // The grid size comes from the destination itself, so the walk cannot leave it.
    samplePatch(source, {centerX, centerY, angle, halfWidth, halfHeight, destination.width, destination.height},
                destination);
    return 0;
}

YResult SampleRotatedPatchFrom(const SampleSource& source, const RotatedPatch& patch, HYImage pDestination)
{
    Y_CHECK_HANDLE(pDestination, YGrayscaleImageTypeDescriptor());
    const YImage& destination = *imageOf(pDestination);
    // The walk runs over the patch's own size, so a smaller destination would be written past its
    // end.
    if (destination.width != patch.Width || destination.height != patch.Height) {
        return y::raiseInvalid(L"pDestination");
    }
    samplePatch(source, patch, destination);
    return 0;
}
