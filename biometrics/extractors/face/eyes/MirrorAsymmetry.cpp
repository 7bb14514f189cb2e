/*
 * Averages the absolute differences between pixels at equal distances left and right of a column,
 * after checking that the whole span lies inside the image; 0 means a perfect mirror.
 */
#include "biometrics/extractors/face/eyes/MirrorAsymmetry.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cstdint>
#include <cstdlib>

YResult MirrorAsymmetry(HYImage pImage, YInt32 firstRow, YInt32 lastRow, YInt32 axisColumn, YInt32 reach,
                        YDouble* pValue)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    const YImage& image = *y::images::imageOf(pImage);
    if (firstRow < 0 || int64_t{firstRow} >= image.height) return y::raiseOutOfRange(L"firstRow");
    if (lastRow < firstRow || int64_t{lastRow} >= image.height) return y::raiseOutOfRange(L"lastRow");
    if (reach < 1) return y::raiseOutOfRange(L"reach");
    // The 64-bit sums keep an extreme axis or reach from overflowing before it is refused.
    if (int64_t{axisColumn} - reach < 0 || int64_t{axisColumn} + reach >= image.width) {
        return y::raiseOutOfRange(L"axisColumn");
    }
    uint64_t total = 0;
    for (YInt32 y = firstRow; y <= lastRow; ++y) {
        const YByte* axis = y::images::rowOf(image, 0, YUInt32(y)) + axisColumn;
        // One row with reach 2 and pairs (10, 14) and (20, 14) totals 4 + 6, a mean of 5.
        for (YInt32 d = 1; d <= reach; ++d) total += YUInt32(std::abs(int{axis[-d]} - int{axis[d]}));
    }
    *pValue = double(total) / (double(int64_t{lastRow} - firstRow + 1) * double(reach));
    return 0;
}
