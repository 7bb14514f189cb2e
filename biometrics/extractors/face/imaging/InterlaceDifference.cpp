/*
 * Measures how strongly neighbouring lines of a region differ, as a rounded mean of absolute pixel
 * differences. The entry point clips the region to the image and hands it to the row or the column
 * walker. Both return a sum with its pair count, and the division happens once at the end, so
 * rounding occurs a single time.
 */
#include "biometrics/extractors/face/imaging/InterlaceDifference.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using y::images::rowOf;

// The sum and count stay in 64 bits for any region an image allows.
struct DifferenceTotal {
    uint64_t sum = 0;
    uint64_t count = 0;
};

struct Region {
    int64_t left, top, right, bottom; // right and bottom exclusive
};

DifferenceTotal rowPairDifferences(const YImage& image, const Region& region)
{
    DifferenceTotal total;
    for (int64_t y = region.top; y + 1 < region.bottom; y += 2) {
        const YByte* first = rowOf(image, 0, YUInt32(y));
        const YByte* second = rowOf(image, 0, YUInt32(y + 1));
        for (int64_t x = region.left; x < region.right; ++x) total.sum += std::abs(second[x] - first[x]);
        // A region starting right of the image has right below left; the maximum keeps that
        // negative width from becoming a huge unsigned count.
        total.count += uint64_t(std::max<int64_t>(region.right - region.left, 0));
    }
    return total;
}

DifferenceTotal columnPairDifferences(const YImage& image, const Region& region)
{
    DifferenceTotal total;
    for (int64_t y = region.top; y < region.bottom; ++y) {
        const YByte* row = rowOf(image, 0, YUInt32(y));
        for (int64_t x = region.left; x + 1 < region.right - 1; x += 2) {
            total.sum += std::abs(row[x] - row[x + 1]);
            ++total.count;
        }
    }
    return total;
}

} // namespace

YResult InterlaceDifference(HYImage pImage, YInt32 x, YInt32 y, YInt32 width, YInt32 height, YInt32* pValue,
                            YBool vertically)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    const YImage& image = *y::images::imageOf(pImage);
    const int64_t left = std::max(x, 0);
    const int64_t top = std::max(y, 0);
    // left and top are 64-bit, so adding the size cannot overflow. A start beyond the image gives
    // an inverted region, for which the loops add nothing.
    const Region region{left, top, std::min<int64_t>(left + width, image.width),
                        std::min<int64_t>(top + height, image.height)};
    // Half the count is added before dividing to round to nearest: sum 7 over 2 pairs gives (7 +
    // 1) / 2 = 4. A count of 0 skips the division.
    const DifferenceTotal total = vertically ? columnPairDifferences(image, region) : rowPairDifferences(image, region);
    *pValue = total.count == 0 ? 0 : YInt32((total.sum + total.count / 2) / total.count);
    return 0;
}
