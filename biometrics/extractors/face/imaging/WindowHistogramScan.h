// The clipped (2r+1) x (2r+1) window of every pixel of an 8-bit plane, visited with a
// histogram that slides along each row: the columns entering the window are added and
// those leaving it removed, rows outside the image never counted. Shared by the local
// histogram equalisation and the flat-pixel count of the face quality.
#pragma once

#include "core/YTypes.h"

#include <algorithm>
#include <cstdint>

// Histogram has add(YByte) and remove(YByte) and a reset(); rowAt(y) gives the start of
// row y; visit(histogram, x, y, n) sees each pixel's window of n pixels.
template <typename Histogram, typename RowAt, typename Visit>
void ScanWindowHistograms(Histogram& histogram, int64_t width, int64_t height, int64_t r, RowAt rowAt, Visit visit)
{
    for (int64_t y = 0; y < height; ++y) {
        const int64_t firstRow = std::max<int64_t>(y - r, 0);
        const int64_t lastRow = std::min(y + r, height - 1);
        const int64_t rowCount = lastRow - firstRow + 1;
        const auto column = [&](int64_t x, bool entering) {
            for (int64_t row = firstRow; row <= lastRow; ++row) {
                const YByte v = rowAt(row)[x];
                if (entering) histogram.add(v);
                else histogram.remove(v);
            }
        };
        histogram.reset();
        for (int64_t x = 0; x <= std::min(r, width - 1); ++x) column(x, true);
        for (int64_t x = 0; x < width; ++x) {
            const int64_t columnCount = std::min(x + r, width - 1) - std::max<int64_t>(x - r, 0) + 1;
            visit(histogram, x, y, rowCount * columnCount);
            if (x + r + 1 < width) column(x + r + 1, true);
            if (x - r >= 0) column(x - r, false);
        }
    }
}
