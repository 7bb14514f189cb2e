/*
 * Turns a measured and a desired size into a whole enlarging or shrinking factor and makes the
 * image resampled by it. ResampleByIntegerFactor takes the scaling from IntegerScalingOf, lowers
 * an enlarging factor to the pixel limit and passes it to ResampleByScaling, which clones, repeats
 * pixels or averages blocks. The limit is applied only on that path, so a direct caller of
 * ResampleByScaling must bound N itself.
 */
#include "biometrics/extractors/face/imaging/ResampleByIntegerFactor.h"

#include "biometrics/extractors/face/imaging/BlockMeanShrink.h"
#include "core/YCheck.h"
#include "images/YImageCopy.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using y::images::imageOf;
using y::images::rowOf;

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The largest n whose n x n enlargement of a width x height image stays within the
// result limit (at least 1).
YUInt32 largestEnlargement(const YImage& image)
{
    const double pixels = double(image.width) * double(image.height);
    // The root is only a first guess, and the two loops correct its rounding in exact integers.
    // For 4000 x 3000 pixels, sqrt(67108864 / 12000000) is about 2.36, so n is 2.
    auto n = uint64_t(std::sqrt(double(kResampleMaxResultPixels) / pixels));
    while (n > 1 && uint64_t{image.width} * n * image.height * n > kResampleMaxResultPixels) --n;
    while (uint64_t{image.width} * (n + 1) * image.height * (n + 1) <= kResampleMaxResultPixels) ++n;
    // An image already above the limit comes out as 0 and is raised to 1, which leads to a clone.
    return YUInt32(std::max<uint64_t>(n, 1));
}

// floor(ratio) as a factor of at most 2^32 - 1; ratio is positive.
YUInt32 wholeFactor(double ratio) { return YUInt32(std::min(std::floor(ratio), double(UINT32_MAX))); }

// Every source pixel repeated into an n x n block.
YResult enlarge(const YImage& source, YUInt32 n, HYImage* ppResult)
{
    HYImage created = nullptr;
    Y_RETURN_IF_FAILED(YImageCreate(ypfGrayscale, source.width * n, source.height * n, 0, 0, 0, &created));
    const YImage& target = *imageOf(created);
    for (YUInt32 y = 0; y < source.height; ++y) {
        const YByte* in = rowOf(source, 0, y);
        YByte* first = rowOf(target, 0, y * n);
        for (YUInt32 x = 0; x < source.width; ++x) std::fill_n(first + size_t{x} * n, n, in[x]);
        // The finished row is copied n - 1 times; target.width bytes leave any stride padding
        // alone.
        for (YUInt32 copy = 1; copy < n; ++copy) std::memcpy(rowOf(target, 0, y * n + copy), first, target.width);
    }
    *ppResult = created;
    return 0;
}

YResult checkSize(double size, const YWChar* name)
{
    // Rejecting zero, infinity and NaN here keeps the later divisions meaningful.
    return std::isfinite(size) && size > 0 ? 0 : y::raiseOutOfRange(name);
}

} // namespace

YResult IntegerScalingOf(YDouble current, YDouble desired, IntegerScaling* pScaling)
{
    Y_CHECK_NOT_NULL(pScaling);
    Y_RETURN_IF_FAILED(checkSize(current, L"current"));
    Y_RETURN_IF_FAILED(checkSize(desired, L"desired"));
    const bool enlarging = current < desired - kEpsilon;
    // A shrink within eps below desired gives a ratio under 1: that is a plain copy too.
    pScaling->Enlarging = enlarging;
    // From 40 to 100 the ratio 2.5 enlarges by 2; from 100 to 40 it shrinks by 2.
    pScaling->N = enlarging ? wholeFactor(desired / current) : std::max<YUInt32>(wholeFactor(current / desired), 1);
    return 0;
}

YResult ResampleByScaling(HYImage pImage, const IntegerScaling& scaling, HYImage* ppResult)
{
    // Tested before the direction, since 60 to 100 gives N = 1 with Enlarging set.
    if (scaling.N == 1) return YImageClone(pImage, ppResult);
    if (scaling.Enlarging) return enlarge(*imageOf(pImage), scaling.N, ppResult);
    return ShrinkByBlockMean(pImage, scaling.N, ppResult);
}

YResult ResampleByIntegerFactor(HYImage pImage, YDouble current, YDouble desired, HYImage* ppResult, YDouble* pFactor)
{
    // Cleared before the checks so that a rejected argument still leaves NULL.
    if (ppResult != nullptr) *ppResult = nullptr;
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(ppResult);
    Y_CHECK_NOT_NULL(pFactor);
    IntegerScaling scaling;
    Y_RETURN_IF_FAILED(IntegerScalingOf(current, desired, &scaling));
    // Lowered before resampling, so the reported factor matches the image made.
    if (scaling.Enlarging) scaling.N = std::min(scaling.N, largestEnlargement(*imageOf(pImage)));
    Y_RETURN_IF_FAILED(ResampleByScaling(pImage, scaling, ppResult));
    *pFactor = ScalingFactor(scaling);
    return 0;
}
