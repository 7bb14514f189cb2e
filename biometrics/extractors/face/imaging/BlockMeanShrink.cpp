#include "biometrics/extractors/face/imaging/BlockMeanShrink.h"

#include "biometrics/extractors/face/imaging/ExactReciprocal.h"
#include "biometrics/extractors/face/imaging/ScratchArray.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <cstdint>

namespace {

using y::images::rowOf;

// Sums one result row's blocks: the n source rows from top, block after block.
void shrinkRow(const YImage& source, YUInt32 top, YUInt32 n, YUInt32 resultWidth, uint64_t* sums, YByte* out)
{
    std::fill_n(sums, resultWidth, uint64_t{0});
    for (YUInt32 dy = 0; dy < n; ++dy) {
        const YByte* row = rowOf(source, 0, top + dy);
        if (n == 2) {
            // Halving, the detection run's usual shrink, in a loop the compiler vectorises.
            for (YUInt32 bx = 0; bx < resultWidth; ++bx) sums[bx] += row[2 * size_t{bx}] + row[2 * size_t{bx} + 1];
            continue;
        }
        for (YUInt32 bx = 0; bx < resultWidth; ++bx) {
            const YByte* block = row + size_t{bx} * n;
            uint64_t sum = 0;
            for (YUInt32 dx = 0; dx < n; ++dx) sum += block[dx];
            sums[bx] += sum;
        }
    }
    const uint64_t blockSize = uint64_t{n} * n;
    if (blockSize > y::face::maxRegionPixels) {
        for (YUInt32 bx = 0; bx < resultWidth; ++bx) out[bx] = static_cast<YByte>((sums[bx] + blockSize / 2) / blockSize);
        return;
    }
    // (sum + blockSize / 2) / blockSize from the exact quotient of the sum and its
    // remainder, without a division per pixel.
    const YUInt64 reciprocal = y::face::reciprocalOf(blockSize);
    const uint64_t half = blockSize / 2;
    for (YUInt32 bx = 0; bx < resultWidth; ++bx) {
        const auto sum = static_cast<YUInt32>(sums[bx]);
        const YUInt32 quotient = y::face::divideByReciprocal(sum, reciprocal);
        const uint64_t remainder = sum - uint64_t{quotient} * blockSize;
        out[bx] = static_cast<YByte>(quotient + (remainder + half >= blockSize ? 1 : 0));
    }
}

} // namespace

YResult ShrinkByBlockMean(HYImage pImage, YUInt32 n, HYImage* ppResult)
{
    if (ppResult != nullptr) *ppResult = nullptr;
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(ppResult);
    if (n < 1) return y::raiseOutOfRange(L"n");
    const YImage& source = *y::images::imageOf(pImage);
    HYImage created = nullptr;
    Y_RETURN_IF_FAILED(YImageCreate(ypfGrayscale, source.width / n, source.height / n, 0, 0, 0, &created));
    y::images::ImageHolder result(created);
    const YImage& target = *y::images::imageOf(created);

    // One sum per block of a result row; the row sums never wrap for any n.
    ScratchArray<uint64_t> sums;
    Y_RETURN_IF_FAILED(sums.allocate(target.width));
    for (YUInt32 by = 0; by < target.height; ++by) {
        shrinkRow(source, by * n, n, target.width, sums.get(), rowOf(target, 0, by));
    }
    *ppResult = result.release();
    return 0;
}
