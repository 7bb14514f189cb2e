// Building the padded integral image: one pass over the image rows, then the margins.
#include "biometrics/extractors/face/imaging/IntegralImage.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/YImageInternal.h"

#include <algorithm>

namespace {

using y::images::imageOf;
using y::images::rowOf;

// Rows 0..py hold 0 (the block is zero-filled); row py + 1 + y holds the sums up to image
// row y from column px + 1, and the px cells after column px + W repeat that column.
void fillImageRows(const YImage& image, size_t px, size_t py, size_t stride, YUInt32* cells)
{
    const size_t width = image.width;
    for (YUInt32 y = 0; y < image.height; ++y) {
        const YByte* pixels = rowOf(image, 0, y);
        const YUInt32* above = cells + (py + y) * stride + px + 1;
        YUInt32* row = cells + (py + y + 1) * stride + px + 1;
        YUInt32 runningSum = 0; // wraps with the cells
        for (size_t x = 0; x < width; ++x) {
            runningSum += pixels[x];
            row[x] = above[x] + runningSum;
        }
        std::fill_n(row + width, px, row[width - 1]);
    }
}

// The py rows below the image repeat its last row.
void fillBottomMargin(size_t height, size_t px, size_t py, size_t stride, YUInt32* cells)
{
    const YUInt32* lastRow = cells + (py + height) * stride;
    for (size_t r = 1; r <= py; ++r) {
        std::copy_n(lastRow + px + 1, stride - px - 1, cells + (py + height + r) * stride + px + 1);
    }
}

} // namespace

YResult IntegralImageCreate(HYImage pImage, YInt32 px, YInt32 py, YUInt32** ppIntegral)
{
    if (ppIntegral != nullptr) *ppIntegral = nullptr;
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(ppIntegral);
    if (px < 0) return y::raiseLessThanZero(L"px");
    if (py < 0) return y::raiseLessThanZero(L"py");

    const YImage& image = *imageOf(pImage);
    const YUInt64 stride = YUInt64{image.width} + 2 * YUInt64(px) + 1;
    const YUInt64 rows = YUInt64{image.height} + 2 * YUInt64(py) + 1;
    // Both factors are below 2^34, so the product cannot wrap in 64 bits.
    if (stride * rows > kIntegralImageMaxCells) return y::raise(Y_ERROR_OUT_OF_MEMORY);

    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocZeroed(static_cast<YSizeType>(stride * rows * sizeof(YUInt32)), &block));
    auto* cells = static_cast<YUInt32*>(block);
    fillImageRows(image, size_t(px), size_t(py), size_t(stride), cells);
    fillBottomMargin(image.height, size_t(px), size_t(py), size_t(stride), cells);
    *ppIntegral = cells;
    return 0;
}

void IntegralImageFree(YUInt32* pIntegral) { YMemFree(pIntegral); }
