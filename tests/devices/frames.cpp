/*
 * Recognises which way a numbered test frame was turned, and compares two images row by row.
 * orientationOf checks format and size first, because matches reads a fixed 4 x 3 block of gray
 * bytes, then tries the four turns. Both read the image's fields directly through its handle;
 * samePixels needs two non-null images.
 */
#include "frames.h"

#include "images/pixels/YPixelFormatInternal.h"
#include "scripted_camera.h"

#include <cstring>

namespace ytest {

namespace {

const YImage& fieldsOf(HYImage image) { return *reinterpret_cast<const YImage*>(image); }

YByte pixelAt(const YImage& image, YUInt32 x, YUInt32 y)
{
    return static_cast<const YByte*>(image.planes[0])[size_t{y} * image.stride + x];
}

// Whether the image is a numbered frame turned as orientation says.
bool matches(const YImage& image, int orientation)
{
    const YUInt32 w = fake::frameWidth, h = fake::frameHeight;
    // Bit 0 mirrors columns and bit 1 rows. Each mapping is its own inverse, so for halfTurn (3)
    // source pixel (0, 0) sits at (3, 2).
    auto sourceX = [&](YUInt32 x) { return (orientation & 1) != 0 ? w - 1 - x : x; };
    auto sourceY = [&](YUInt32 y) { return (orientation & 2) != 0 ? h - 1 - y : y; };
    // Where the source's pixel (0, 0) went.
    const YByte base = pixelAt(image, sourceX(0), sourceY(0));
    // The frame number is not needed: pixels must count up from base, wrapping at 256, so base 252
    // makes source pixel (0, 1) 0.
    for (YUInt32 y = 0; y < h; ++y)
        for (YUInt32 x = 0; x < w; ++x)
            if (pixelAt(image, x, y) != static_cast<YByte>(base + sourceY(y) * w + sourceX(x))) return false;
    return true;
}

} // namespace

Orientation orientationOf(HYImage image)
{
    if (image == nullptr) return Orientation::none;
    const YImage& fields = fieldsOf(image);
    if (fields.pixelFormat != ypfGrayscale || fields.width != fake::frameWidth || fields.height != fake::frameHeight)
        return Orientation::none;
    for (int orientation = 0; orientation < 4; ++orientation)
        if (matches(fields, orientation)) return static_cast<Orientation>(orientation);
    return Orientation::none;
}

bool samePixels(HYImage left, HYImage right)
{
    const YImage& a = fieldsOf(left);
    const YImage& b = fieldsOf(right);
    if (a.pixelFormat != b.pixelFormat || a.width != b.width || a.height != b.height) return false;
    // Rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2. Row padding beyond that
    // is not compared, so strides may differ.
    const size_t rowBytes = (size_t{y::images::bitsPerPixelOf(a.pixelFormat)} * a.width + 7) / 8;
    for (YUInt32 y = 0; y < a.height; ++y) {
        const auto* rowA = static_cast<const YByte*>(a.planes[0]) + size_t{y} * a.stride;
        const auto* rowB = static_cast<const YByte*>(b.planes[0]) + size_t{y} * b.stride;
        if (std::memcmp(rowA, rowB, rowBytes) != 0) return false;
    }
    return true;
}

} // namespace ytest
