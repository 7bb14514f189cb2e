// Test helpers: images that free themselves, and images made and filled in one call.
#pragma once

#include "images/YImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ytest {

struct ImageFree {
    void operator()(YObject* image) const { YObjectFree(image); }
};
using Image = std::unique_ptr<YObject, ImageFree>;

inline YImage& fieldsOf(const Image& image) { return *reinterpret_cast<YImage*>(image.get()); }

// A new image with its own pixels; fails the test when creation fails.
inline Image makeImage(YPixelFormat format, YUInt32 width, YUInt32 height, YUInt32 stride = 0)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreate(format, width, height, stride, 0, 0, &handle), 0) << std::hex << format;
    return Image(handle);
}

// Row y of plane 0 (or of the plane given) as bytes.
inline YByte* rowBytes(const Image& image, YUInt32 y, YUInt32 plane = 0)
{
    const YImage& fields = fieldsOf(image);
    return static_cast<YByte*>(fields.planes[plane]) + size_t{y} * fields.stride;
}

// An image of the format whose rows hold the bytes given (row after row, rowSize bytes
// each); padding bytes stay as allocated.
inline Image imageWithRows(YPixelFormat format, YUInt32 width, YUInt32 height, const std::vector<YByte>& bytes,
                           size_t rowSize)
{
    Image image = makeImage(format, width, height);
    for (YUInt32 y = 0; y < height; ++y) std::copy_n(bytes.begin() + y * rowSize, rowSize, rowBytes(image, y));
    return image;
}

} // namespace ytest
