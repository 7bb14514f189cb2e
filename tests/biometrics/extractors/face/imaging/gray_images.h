// Test helpers: 8-bit grayscale images made from rows of values or from a rule, and
// their pixels read back row by row.
#pragma once

#include "images/images.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace ytest {

using Rows = std::vector<std::vector<int>>;

// A grayscale image holding the rows given (all of one length).
inline Image grayImage(const Rows& rows)
{
    Image image = makeImage(ypfGrayscale, YUInt32(rows[0].size()), YUInt32(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) rowBytes(image, YUInt32(y))[x] = YByte(rows[y][x]);
    }
    return image;
}

// A width x height grayscale image whose pixel (x, y) is value(x, y).
inline Image grayImage(YUInt32 width, YUInt32 height, const std::function<int(YUInt32, YUInt32)>& value)
{
    Image image = makeImage(ypfGrayscale, width, height);
    for (YUInt32 y = 0; y < height; ++y) {
        for (YUInt32 x = 0; x < width; ++x) rowBytes(image, y)[x] = YByte(value(x, y));
    }
    return image;
}

// A width x height grayscale image of random levels from the seed.
inline Image randomGrayImage(YUInt32 width, YUInt32 height, unsigned seed)
{
    Image image = makeImage(ypfGrayscale, width, height);
    fillRandom(image, seed);
    return image;
}

// A width x height grayscale image of one level.
inline Image uniformImage(YUInt32 width, YUInt32 height, YByte level)
{
    Image image = makeImage(ypfGrayscale, width, height);
    for (YUInt32 y = 0; y < height; ++y) std::fill_n(rowBytes(image, y), width, level);
    return image;
}

// Progressive images whose lines change linearly: row y holds 2y (rowRamp) or column x
// holds 2x (columnRamp), so every line pair differs by 2.
inline Image rowRamp(YUInt32 width, YUInt32 height)
{
    return grayImage(width, height, [](YUInt32, YUInt32 y) { return int(2 * y); });
}
inline Image columnRamp(YUInt32 width, YUInt32 height)
{
    return grayImage(width, height, [](YUInt32 x, YUInt32) { return int(2 * x); });
}

// The image's pixels, row by row.
inline Rows rowsOf(const Image& image)
{
    const YImage& fields = fieldsOf(image);
    Rows rows(fields.height, std::vector<int>(fields.width));
    for (YUInt32 y = 0; y < fields.height; ++y) {
        for (YUInt32 x = 0; x < fields.width; ++x) rows[y][x] = rowBytes(image, y)[x];
    }
    return rows;
}

} // namespace ytest
