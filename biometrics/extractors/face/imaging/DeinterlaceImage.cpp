/*
 * Rebuilds the odd lines of a grayscale image from their even neighbours, inside the image's own
 * memory. The entry point checks the handle, then runs either the column or the row pass. Each
 * pass reads even lines and writes odd ones, so no written pixel is read again and no copy is
 * needed.
 */
#include "biometrics/extractors/face/imaging/DeinterlaceImage.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

namespace {

using y::images::rowOf;

inline YByte roundedUpMean(YByte a, YByte b) { return static_cast<YByte>((a + b + 1) >> 1); }

void deinterlaceRows(const YImage& image)
{
    // The bound keeps the row below inside the image: 5 rows change rows 1 and 3, 4 rows change
    // row 1 alone.
    for (YUInt32 y = 1; y + 1 < image.height; y += 2) {
        const YByte* above = rowOf(image, 0, y - 1);
        const YByte* below = rowOf(image, 0, y + 1);
        YByte* row = rowOf(image, 0, y);
        for (YUInt32 x = 0; x < image.width; ++x) row[x] = roundedUpMean(above[x], below[x]);
    }
}

void deinterlaceColumns(const YImage& image)
{
    for (YUInt32 y = 0; y < image.height; ++y) {
        YByte* row = rowOf(image, 0, y);
        for (YUInt32 x = 1; x + 1 < image.width; x += 2) row[x] = roundedUpMean(row[x - 1], row[x + 1]);
    }
}

} // namespace

YResult DeinterlaceImage(HYImage pImage, YBool vertically)
{
    Y_CHECK_HANDLE(pImage, YGrayscaleImageTypeDescriptor());
    const YImage& image = *y::images::imageOf(pImage);
    if (vertically) {
        deinterlaceColumns(image);
    } else {
        deinterlaceRows(image);
    }
    return 0;
}
