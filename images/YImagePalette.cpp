// The palette of an indexed image: its length, the whole palette and single entries.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/YImageInternal.h"

#include <cstdint>
#include <cstring>

namespace {

using namespace y::images;

// Entries are counted as packed bits and the total is rounded up to whole bytes: 256 entries of
// three 8-bit channels are 6144 bits, so 768 bytes. The 64-bit factor keeps the product from
// wrapping at 32 bits.
size_t paletteBytes(YPixelFormat format, YUInt32 length)
{
    return (uint64_t{length} * bitsPerChannelOf(format) * channelCountOf(format) + 7) / 8;
}

// Palette access on an image without palette is refused.
YResult requirePalette(const YImage& image)
{
    return image.palette != nullptr ? Y_OK : y::raise(Y_ERROR_INVALID_OPERATION);
}

// The entry functions: the handle, the value pointer, then the palette and the index.
YResult locateEntry(HYImage hImage, YUInt32 index, const void* pValue, YByte** ppEntry)
{
    // Once this has returned Y_OK, callers may use the handle again without checking it; on
    // failure the caller's entry pointer is not written.
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    Y_CHECK_NOT_NULL(pValue);
    const YImage* image = imageOf(hImage);
    Y_RETURN_IF_FAILED(requirePalette(*image));
    if (index >= image->paletteLength) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    *ppEntry = static_cast<YByte*>(image->palette) + size_t{index} * valueSizeOf(image->pixelFormat);
    return Y_OK;
}

} // namespace

extern "C" {

YResult YImageGetPaletteLength(HYImage hImage, YUInt32* pValue)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    Y_CHECK_NOT_NULL(pValue);
    *pValue = imageOf(hImage)->paletteLength;
    return Y_OK;
}

// Hands out the image's own block, not a copy: YImageSetPalette frees it, so a pointer kept across
// that call dangles. An image without palette gives null and Y_OK here.
YResult YImageGetPalette(HYImage hImage, void** pValue)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    Y_CHECK_NOT_NULL(pValue);
    *pValue = imageOf(hImage)->palette;
    return Y_OK;
}

YResult YImageCopyPalette(HYImage hImage, void* pPalette)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YImage* image = imageOf(hImage);
    Y_RETURN_IF_FAILED(requirePalette(*image));
    if (image->paletteLength != 0) Y_CHECK_NOT_NULL(pPalette);
    std::memcpy(pPalette, image->palette, paletteBytes(image->pixelFormat, image->paletteLength));
    return Y_OK;
}

// The new length may be smaller than the old one. Pixels are not touched, so stored indices can
// end up beyond the palette; YImageGetPixel reads those as entry 0.
YResult YImageSetPalette(HYImage hImage, const void* pPalette, YUInt32 paletteLength)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    Y_CHECK_NOT_NULL(pPalette);
    YImage* image = imageOf(hImage);
    Y_RETURN_IF_FAILED(requirePalette(*image));
    if (paletteLength == 0 || paletteLength > maxPaletteLengthOf(image->pixelFormat)) {
        return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    }
    const size_t bytes = paletteBytes(image->pixelFormat, paletteLength);
    void* copy = nullptr;
    // Allocating and copying before the free lets pPalette point into the image's present palette,
    // and a failed allocation leaves the old palette in place.
    Y_RETURN_IF_FAILED(YMemAlloc(static_cast<YSizeType>(bytes), &copy));
    std::memcpy(copy, pPalette, bytes);
    YMemFree(image->palette);
    image->palette = copy;
    image->paletteLength = paletteLength;
    return Y_OK;
}

YResult YImageGetPaletteEntry(HYImage hImage, YUInt32 index, void* pValue)
{
    YByte* entry = nullptr;
    Y_RETURN_IF_FAILED(locateEntry(hImage, index, pValue, &entry));
    std::memcpy(pValue, entry, valueSizeOf(imageOf(hImage)->pixelFormat));
    return Y_OK;
}

YResult YImageSetPaletteEntry(HYImage hImage, YUInt32 index, const void* pValue)
{
    YByte* entry = nullptr;
    Y_RETURN_IF_FAILED(locateEntry(hImage, index, pValue, &entry));
    // Changes the live palette, so pixels holding this index change colour without being written.
    std::memcpy(entry, pValue, valueSizeOf(imageOf(hImage)->pixelFormat));
    return Y_OK;
}

} // extern "C"
