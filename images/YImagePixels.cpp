// Generic pixel access for every pixel format, and palette-index access.
#include "images/YImagePixels.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"
#include "images/pixels/YPalette.h"

#include <cstring>

namespace y::images {

// Coordinates are unsigned, so the upper bounds are enough; an image of width or height 0 refuses
// every pixel. With both out of range the error names x.
YResult checkPixelCoordinates(const YImage& image, YUInt32 x, YUInt32 y)
{
    if (x >= image.width) {
        return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"x is greater than or equal to image width", L"x");
    }
    if (y >= image.height) {
        return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"y is greater than or equal to image height", L"y");
    }
    return Y_OK;
}

} // namespace y::images

namespace {

using namespace y::images;

YResult beginPixelCall(HYImage hImage, YUInt32 x, YUInt32 y, const void* pValue)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    Y_CHECK_NOT_NULL(pValue);
    return checkPixelCoordinates(*imageOf(hImage), x, y);
}

// Indices sit in plane 0, at 8 bits one byte each; smaller ones go through the packed reader. The
// result can lie beyond the palette, so code that looks up an entry must check it.
YUInt32 readIndex(const YImage& image, YUInt32 x, YUInt32 y)
{
    const YByte* row = rowOf(image, 0, y);
    const YUInt32 bits = indexBitsOf(image.pixelFormat);
    return bits == 8 ? row[x] : readPackedPixel(row, x, bits);
}

// Does no range check: at 8 bits the cast would cut 256 to 0. Callers pass an index from the
// palette search or one already tested against the palette length.
void writeIndex(const YImage& image, YUInt32 x, YUInt32 y, YUInt32 index)
{
    YByte* row = rowOf(image, 0, y);
    const YUInt32 bits = indexBitsOf(image.pixelFormat);
    if (bits == 8) {
        row[x] = static_cast<YByte>(index);
    } else {
        writePackedPixel(row, x, bits, index);
    }
}

// Channel k of pixel (x, y) of a planar image, and the whole pixel of an interleaved
// one of 8 bits or more.
YByte* channelAddress(const YImage& image, YUInt32 plane, YUInt32 x, YUInt32 y)
{
    return rowOf(image, plane, y) + size_t{x} * bytesPerChannelOf(image.pixelFormat);
}

YByte* pixelAddress(const YImage& image, YUInt32 x, YUInt32 y)
{
    // At 24 bits, x = 5 gives byte 15. Below 8 bits the division would give 0 and every x the
    // row's first byte, so those formats must not come here.
    return rowOf(image, 0, y) + size_t{x} * (bitsPerPixelOf(image.pixelFormat) / 8);
}

// Gathers the channels without gaps: with 2-byte channels, plane 2 lands at byte 4 of the value.
// The byte copy asks no alignment of the caller's buffer.
void getPlanarPixel(const YImage& image, YUInt32 x, YUInt32 y, YByte* value)
{
    const YUInt32 bytes = bytesPerChannelOf(image.pixelFormat);
    for (YUInt32 k = 0; k < planeCountOf(image.pixelFormat); ++k) {
        std::memcpy(value + k * bytes, channelAddress(image, k, x, y), bytes);
    }
}

void setPlanarPixel(const YImage& image, YUInt32 x, YUInt32 y, const YByte* value)
{
    const YUInt32 bytes = bytesPerChannelOf(image.pixelFormat);
    for (YUInt32 k = 0; k < planeCountOf(image.pixelFormat); ++k) {
        std::memcpy(channelAddress(image, k, x, y), value + k * bytes, bytes);
    }
}

} // namespace

extern "C" {

YResult YImageGetPixel(HYImage hImage, YUInt32 x, YUInt32 y, void* pValue)
{
    Y_RETURN_IF_FAILED(beginPixelCall(hImage, x, y, pValue));
    const YImage& image = *imageOf(hImage);
    const YPixelFormat format = image.pixelFormat;
    auto* value = static_cast<YByte*>(pValue);
    const YUInt32 bits = bitsPerPixelOf(format);
    // Indexed formats are tested first because their value is a palette entry, not the stored
    // bits; the last branch is left with interleaved pixels of 8 bits or more.
    if (isIndexed(format)) {
        const YUInt32 index = readIndex(image, x, y);
        // A 4-bit pixel can hold 12 while the palette has 10 entries; entry 0 is then read instead
        // of memory past the palette.
        const YUInt32 entry = index < image.paletteLength ? index : 0;
        const YUInt32 size = valueSizeOf(format);
        std::memcpy(value, static_cast<const YByte*>(image.palette) + size_t{entry} * size, size);
    } else if (isPlanar(format)) {
        getPlanarPixel(image, x, y, value);
    } else if (bits < 8) {
        *value = static_cast<YByte>(readPackedPixel(rowOf(image, 0, y), x, bits));
    } else {
        std::memcpy(value, pixelAddress(image, x, y), bits / 8);
    }
    return Y_OK;
}

YResult YImageSetPixel(HYImage hImage, YUInt32 x, YUInt32 y, const void* pValue)
{
    Y_RETURN_IF_FAILED(beginPixelCall(hImage, x, y, pValue));
    const YImage& image = *imageOf(hImage);
    const YPixelFormat format = image.pixelFormat;
    const auto* value = static_cast<const YByte*>(pValue);
    const YUInt32 bits = bitsPerPixelOf(format);
    if (isIndexed(format)) {
        YUInt32 index = 0;
        Y_RETURN_IF_FAILED(YPaletteGetNearestIndex(value, format, image.palette, image.paletteLength, &index));
        writeIndex(image, x, y, index);
    } else if (isPlanar(format)) {
        setPlanarPixel(image, x, y, value);
    } else if (bits < 8) {
        // At 2 bits the limit is 1 << 2 = 4: 3 is stored, 4 is refused and the pixel keeps its
        // value.
        if (*value >= (1u << bits)) return y::raise(Y_ERROR_ARGUMENT);
        writePackedPixel(rowOf(image, 0, y), x, bits, *value);
    } else {
        std::memcpy(pixelAddress(image, x, y), value, bits / 8);
    }
    return Y_OK;
}

YResult YImageGetPixelIndex(HYImage hImage, YUInt32 x, YUInt32 y, YUInt32* pValue)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YImage& image = *imageOf(hImage);
    // beginPixelCall is not used here since it would test the value pointer before the palette.
    if (image.palette == nullptr) return y::raise(Y_ERROR_INVALID_OPERATION);
    Y_CHECK_NOT_NULL(pValue);
    Y_RETURN_IF_FAILED(checkPixelCoordinates(image, x, y));
    *pValue = readIndex(image, x, y);
    return Y_OK;
}

YResult YImageSetPixelIndex(HYImage hImage, YUInt32 x, YUInt32 y, YUInt32 value)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YImage& image = *imageOf(hImage);
    if (image.palette == nullptr) return y::raise(Y_ERROR_INVALID_OPERATION);
    Y_RETURN_IF_FAILED(checkPixelCoordinates(image, x, y));
    // The palette length is the limit, not the bit width: with 10 entries at 4 bits, 10 to 15 are
    // refused although they would fit.
    if (value >= image.paletteLength) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    writeIndex(image, x, y, value);
    return Y_OK;
}

} // extern "C"
