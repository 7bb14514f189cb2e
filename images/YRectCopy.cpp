// The rectangle copy with conversion, and creating an image filled from pixels.
//
// Rows always start on a byte boundary for the conversion engine, so a sub-byte
// rectangle that starts inside a byte is read from that byte on, with the pixels before
// it converted too (the shift), and written through temporary rows that are merged into
// the destination pixel by pixel. Straight rectangles are converted into the destination
// directly.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/YImageCopyInternal.h"
#include "images/pixels/YPixelValuesInternal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace y::images {
namespace {

// The rows of a rectangle as the engine sees them: every plane's first row starts at the
// byte holding the rectangle's first pixel, shift pixels before it.
struct RowWindow {
    YUInt32 shift = 0;
    YUInt32 rowBytes = 0; // of shift + width pixels
    YByte* rows[maxPlaneCount] = {};
};

// Pointers move as addresses, so that a row pointer may step past either end of its
// memory after the last row.
YByte* offsetBy(void* pointer, YInt64 stride, uint64_t count)
{
    return reinterpret_cast<YByte*>(reinterpret_cast<uintptr_t>(pointer) +
                                    static_cast<uintptr_t>(stride) * static_cast<uintptr_t>(count));
}

YResult checkSide(const PixelDescription& d)
{
    Y_RETURN_IF_FAILED(checkPixelFormat(d.format));
    for (YUInt32 k = 0; k < planeCountOf(d.format); ++k) {
        if (d.planes[k] == nullptr) return raise(Y_ERROR_ARGUMENT);
    }
    return Y_OK;
}

YResult openWindow(const PixelDescription& d, YUInt32 width, RowWindow* window)
{
    const YUInt32 bits = bitsPerPixelOf(d.format);
    const uint64_t leftBits = uint64_t{d.left} * bits;
    window->shift = static_cast<YUInt32>(leftBits % 8 / bits);
    const uint64_t pixels = uint64_t{window->shift} + width;
    if (pixels > Y_SIZE_TYPE_MAX) return raiseGreaterThanSizeTypeMax(L"width * bitsPerPixel");
    Y_RETURN_IF_FAILED(minimalRowSize(d.format, static_cast<YUInt32>(pixels), &window->rowBytes));
    for (YUInt32 k = 0; k < planeCountOf(d.format); ++k) {
        window->rows[k] = offsetBy(d.planes[k], d.stride, d.top) + leftBits / 8;
    }
    return Y_OK;
}

// The bytes that height rows of a window touch in plane k, as [low, high).
struct ByteRange {
    uintptr_t low, high;
};

ByteRange rangeOf(const RowWindow& window, YUInt32 k, YInt64 stride, YUInt32 height)
{
    const auto first = reinterpret_cast<uintptr_t>(window.rows[k]);
    const auto last = reinterpret_cast<uintptr_t>(offsetBy(window.rows[k], stride, height - 1));
    return stride >= 0 ? ByteRange{first, last + window.rowBytes} : ByteRange{last, first + window.rowBytes};
}

bool windowsOverlap(const PixelDescription& dst, const RowWindow& dstWindow, const PixelDescription& src,
                    const RowWindow& srcWindow, YUInt32 height)
{
    for (YUInt32 i = 0; i < planeCountOf(dst.format); ++i) {
        const ByteRange d = rangeOf(dstWindow, i, dst.stride, height);
        for (YUInt32 k = 0; k < planeCountOf(src.format); ++k) {
            const ByteRange s = rangeOf(srcWindow, k, src.stride, height);
            if (d.low < s.high && s.low < d.high) return true;
        }
    }
    return false;
}

bool sameBlock(const void* a, const void* b, YPixelFormat format, ValueBound bound)
{
    if (a != nullptr && b != nullptr) return valuesEqual(a, b, format);
    return isDefaultValue(a != nullptr ? a : b, format, bound);
}

// A copy of a rectangle onto itself in the same format and range, keeping indices.
bool isIdentity(const PixelDescription& dst, const PixelDescription& src, bool matchColors)
{
    if (dst.format != src.format || dst.stride != src.stride || dst.left != src.left || dst.top != src.top) {
        return false;
    }
    for (YUInt32 k = 0; k < planeCountOf(dst.format); ++k) {
        if (dst.planes[k] != src.planes[k]) return false;
    }
    return sameBlock(dst.minValue, src.minValue, dst.format, ValueBound::minimum) &&
           sameBlock(dst.maxValue, src.maxValue, dst.format, ValueBound::maximum) &&
           (!isIndexed(dst.format) || !matchColors);
}

YResult createConverter(const PixelDescription& dst, YByte* const* dstRows, YInt64 dstStride,
                        const PixelDescription& src, const RowWindow& srcWindow, YUInt32 width, bool matchColors,
                        ConverterHolder& converter)
{
    void* dstPlanes[maxPlaneCount] = {};
    const void* srcPlanes[maxPlaneCount] = {};
    std::copy_n(dstRows, planeCountOf(dst.format), dstPlanes);
    std::copy_n(srcWindow.rows, planeCountOf(src.format), srcPlanes);
    YPixelConverter* created = nullptr;
    Y_RETURN_IF_FAILED(YPixelConverterCreate(dst.format, dst.minValue, dst.maxValue, dst.palette, dst.paletteLength,
                                             dstPlanes, dstStride, src.format, src.minValue, src.maxValue, src.palette,
                                             src.paletteLength, srcPlanes, src.stride, width,
                                             matchColors ? Y_TRUE : Y_FALSE, &created));
    converter.reset(created);
    return Y_OK;
}

YResult convertRows(YPixelConverter* converter, YUInt32 height)
{
    for (YUInt32 y = 0; y < height; ++y) Y_RETURN_IF_FAILED(YPixelConverterConvertRow(converter));
    return Y_OK;
}

// Pixels tempFirst.. of a converted row into pixels dstFirst.. of a destination row:
// whole bytes where both line up, then field by field, so that the destination's other
// pixels keep their values.
void mergeRow(YByte* dstRow, const YByte* temp, YUInt32 tempFirst, YUInt32 dstFirst, YUInt32 width, YUInt32 bits)
{
    if (bits >= 8) {
        std::memcpy(dstRow, temp + size_t{tempFirst} * (bits / 8), size_t{width} * (bits / 8));
        return;
    }
    size_t done = 0;
    if (dstFirst == 0 && tempFirst * bits % 8 == 0) {
        const size_t wholeBytes = size_t{width} * bits / 8;
        std::memcpy(dstRow, temp + tempFirst * bits / 8, wholeBytes);
        done = wholeBytes * 8 / bits;
    }
    for (size_t i = done; i < width; ++i) {
        writePackedPixel(dstRow, dstFirst + i, bits, readPackedPixel(temp, tempFirst + i, bits));
    }
}

// A destination stride that the engine would accept for rows of rowBytes.
YResult checkStride(YInt64 stride, YUInt32 rowBytes)
{
    if (stride != 0 && stride < rowBytes && stride > -YInt64{rowBytes}) return raise(Y_ERROR_ARGUMENT);
    return Y_OK;
}

YResult convertThroughTemporaryRows(const PixelDescription& dst, const RowWindow& dstWindow,
                                    const PixelDescription& src, const RowWindow& srcWindow, YUInt32 width,
                                    YUInt32 height, bool matchColors)
{
    Y_RETURN_IF_FAILED(checkStride(dst.stride, dstWindow.rowBytes));
    const YUInt32 pixels = srcWindow.shift + width;
    YUInt32 tempBytes = 0;
    Y_RETURN_IF_FAILED(minimalRowSize(dst.format, pixels, &tempBytes));
    const YUInt32 planeCount = planeCountOf(dst.format);
    YUInt32 allBytes = 0;
    Y_RETURN_IF_FAILED(imageSize(dst.format, tempBytes, 1, &allBytes));
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(allBytes, &block));
    BlockHolder temporary(block);
    YByte* tempRows[maxPlaneCount] = {};
    for (YUInt32 k = 0; k < planeCount; ++k) tempRows[k] = static_cast<YByte*>(block) + size_t{k} * tempBytes;

    ConverterHolder converter;
    Y_RETURN_IF_FAILED(createConverter(dst, tempRows, 0, src, srcWindow, pixels, matchColors, converter));
    const YUInt32 bits = bitsPerPixelOf(dst.format);
    for (YUInt32 y = 0; y < height; ++y) {
        Y_RETURN_IF_FAILED(YPixelConverterConvertRow(converter.get()));
        for (YUInt32 k = 0; k < planeCount; ++k) {
            mergeRow(offsetBy(dstWindow.rows[k], dst.stride, y), tempRows[k], srcWindow.shift, dstWindow.shift, width,
                     bits);
        }
    }
    return Y_OK;
}

YResult copyRows(const PixelDescription& dst, const PixelDescription& src, YUInt32 width, YUInt32 height,
                 bool matchColors)
{
    RowWindow srcWindow, dstWindow;
    Y_RETURN_IF_FAILED(openWindow(src, width, &srcWindow));
    Y_RETURN_IF_FAILED(openWindow(dst, width, &dstWindow));
    const bool straight =
        srcWindow.shift == 0 && dstWindow.shift == 0 && uint64_t{width} * bitsPerPixelOf(dst.format) % 8 == 0;
    if (!straight) {
        return convertThroughTemporaryRows(dst, dstWindow, src, srcWindow, width, height, matchColors);
    }
    ConverterHolder converter;
    Y_RETURN_IF_FAILED(createConverter(dst, dstWindow.rows, dst.stride, src, srcWindow, width, matchColors, converter));
    return convertRows(converter.get(), height);
}

// Copies the source rectangle's rows, from the byte holding its first pixel, into
// memory of its own and copies from there: source and destination then share nothing.
YResult copyFromSnapshot(const PixelDescription& dst, const PixelDescription& src, YUInt32 width, YUInt32 height,
                         bool matchColors)
{
    RowWindow window;
    Y_RETURN_IF_FAILED(openWindow(src, width, &window));
    YUInt32 snapshotBytes = 0;
    Y_RETURN_IF_FAILED(planeSize(window.rowBytes, height, &snapshotBytes));
    const YUInt32 planeCount = planeCountOf(src.format);
    BlockHolder blocks[maxPlaneCount];
    void* planes[maxPlaneCount] = {};
    for (YUInt32 k = 0; k < planeCount; ++k) {
        Y_RETURN_IF_FAILED(YMemAlloc(snapshotBytes, &planes[k]));
        blocks[k].reset(planes[k]);
        for (YUInt32 y = 0; y < height; ++y) {
            std::memcpy(static_cast<YByte*>(planes[k]) + size_t{y} * window.rowBytes,
                        offsetBy(window.rows[k], src.stride, y), window.rowBytes);
        }
    }
    PixelDescription snapshot = src;
    snapshot.planes = planes;
    snapshot.stride = window.rowBytes;
    snapshot.left = window.shift;
    snapshot.top = 0;
    return copyRows(dst, snapshot, width, height, matchColors);
}

bool sharesMemory(const PixelDescription& dst, const PixelDescription& src, YUInt32 width, YUInt32 height)
{
    RowWindow srcWindow, dstWindow;
    if (openWindow(src, width, &srcWindow) < 0 || openWindow(dst, width, &dstWindow) < 0) return false;
    return windowsOverlap(dst, dstWindow, src, srcWindow, height);
}

} // namespace

PixelDescription describeMemory(YPixelFormat format, const void* minValue, const void* maxValue, const void* palette,
                                YUInt32 paletteLength, const void* const* arPlanes, YInt64 stride, YUInt32 left,
                                YUInt32 top)
{
    PixelDescription d;
    d.format = format;
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.palette = palette;
    d.paletteLength = paletteLength;
    d.planes = const_cast<void* const*>(arPlanes);
    d.stride = stride;
    d.left = left;
    d.top = top;
    return d;
}

PixelDescription describeImage(const YImage& image, YUInt32 left, YUInt32 top)
{
    return describeMemory(image.pixelFormat, image.minValue, image.maxValue, image.palette, image.paletteLength,
                          image.planes, image.stride, left, top);
}

YResult copyRect(const PixelDescription& dst, const PixelDescription& src, YUInt32 width, YUInt32 height,
                 bool matchColors)
{
    Y_RETURN_IF_FAILED(checkSide(dst));
    Y_RETURN_IF_FAILED(checkSide(src));
    if (width == 0 || height == 0) return Y_OK;
    if (!sharesMemory(dst, src, width, height)) return copyRows(dst, src, width, height, matchColors);
    if (isIdentity(dst, src, matchColors)) return Y_OK;
    return copyFromSnapshot(dst, src, width, height, matchColors);
}

YResult createFromPixels(const ImageDescription& target, const PixelDescription& source, HYObject* pHImage)
{
    Y_RETURN_IF_FAILED(checkImageCreation(target, pHImage));
    HYObject handle = nullptr;
    bool paletteGiven = false;
    const PaletteSource paletteSource{source.format, source.minValue, source.maxValue, source.palette,
                                      source.paletteLength};
    Y_RETURN_IF_FAILED(buildImage(target, paletteSource, &handle, &paletteGiven));
    ImageHolder image(handle);
    Y_RETURN_IF_FAILED(copyRect(describeImage(*imageOf(handle)), source, target.width, target.height, paletteGiven));
    *pHImage = image.release();
    return Y_OK;
}

} // namespace y::images
