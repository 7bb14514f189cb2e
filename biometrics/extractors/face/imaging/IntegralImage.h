// The padded integral image that the cascade classifier and the roll refinement scan.
//
// For an image of W x H pixels and margins px (left and right) and py (top and bottom)
// the block holds H + 2py + 1 rows of W + 2px + 1 cells, row after row. The cell in row R
// and column C is S(min(C - px - 1, W - 1), min(R - py - 1, H - 1)), where S(x, y) is the
// sum of the pixels in columns 0..x and rows 0..y (0 when x or y is negative). The first
// py + 1 rows and px + 1 columns hold 0 and the margins beyond the image repeat the last
// column and row, so a rectangle reaching up to the margins beyond the image sums only
// the pixels inside it, in the usual four reads.
//
// Cells are uint32 and wrap around: the four-read difference is still exact for every
// rectangle of at most 16,843,009 pixels (2^32 / 255), however large the image.
#pragma once

#include "core/YTypes.h"
#include "images/YImage.h"

// The largest number of cells a block may hold; larger blocks are refused with -4.
inline constexpr YUInt64 kIntegralImageMaxCells = YUInt64{1} << 28;

// A new integral image of the 8-bit grayscale image with margins px and py, freed with
// IntegralImageFree (or YMemFree). NULL pImage or ppIntegral -11, an image that is not
// 8-bit grayscale -10, a negative margin -12, more than 2^28 cells or no memory -4; on
// failure *ppIntegral is NULL.
YResult IntegralImageCreate(HYImage pImage, YInt32 px, YInt32 py, YUInt32** ppIntegral);

// Frees a block of IntegralImageCreate; NULL is allowed.
void IntegralImageFree(YUInt32* pIntegral);

// The sum of the pixels in columns left..right-1 and rows top..bottom-1 of the image,
// with coordinates in the image's own pixels (they may reach into the margins);
// stride is the block's row length W + 2px + 1.
inline YUInt32 IntegralImageRectSum(const YUInt32* pIntegral, YInt32 stride, YInt32 px, YInt32 py, YInt32 left,
                                    YInt32 top, YInt32 right, YInt32 bottom)
{
    const YUInt32* upper = pIntegral + static_cast<ptrdiff_t>(top + py) * stride;
    const YUInt32* lower = pIntegral + static_cast<ptrdiff_t>(bottom + py) * stride;
    return lower[right + px] - lower[left + px] - upper[right + px] + upper[left + px];
}
