// Test helpers: images that free themselves, made and filled in one call, and their
// pixels read back through the generic accessor.
#pragma once

#include "images/YImage.h"
#include "images/YImagePixels.h"
#include "images/pixels/YPixelFormatInternal.h"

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

// Every row's minimal bytes and the padding after them filled from a fixed seed.
inline void fillRandom(const Image& image, unsigned seed)
{
    const YImage& fields = fieldsOf(image);
    const YUInt32 planeCount = y::images::planeCountOf(fields.pixelFormat);
    unsigned state = seed * 2654435761u + 1;
    for (YUInt32 k = 0; k < planeCount; ++k) {
        for (size_t i = 0; i < size_t{fields.stride} * fields.height; ++i) {
            state = state * 1103515245u + 12345u;
            static_cast<YByte*>(fields.planes[k])[i] = static_cast<YByte>(state >> 16);
        }
    }
}

// The generic pixel value at (x, y) as bytes.
inline std::vector<YByte> pixelAt(const Image& image, YUInt32 x, YUInt32 y)
{
    YByte value[120] = {};
    EXPECT_EQ(YImageGetPixel(image.get(), x, y, value), 0);
    return std::vector<YByte>(value, value + y::images::valueSizeOf(fieldsOf(image).pixelFormat));
}

// All pixel values of an image, row by row.
inline std::vector<std::vector<YByte>> pixelsOf(const Image& image)
{
    std::vector<std::vector<YByte>> pixels;
    for (YUInt32 y = 0; y < fieldsOf(image).height; ++y) {
        for (YUInt32 x = 0; x < fieldsOf(image).width; ++x) pixels.push_back(pixelAt(image, x, y));
    }
    return pixels;
}

} // namespace ytest
