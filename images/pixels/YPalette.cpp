// The palette of a new indexed image and the nearest palette entry to a colour.
#include "images/pixels/YPalette.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/pixels/YBuiltInPalettes.h"
#include "images/pixels/YChannelEncoding.h"
#include "images/pixels/YPixelConverter.h"
#include "images/pixels/YPixelFormatInternal.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace y::images {
namespace {

YResult allocatePalette(YPixelFormat format, YUInt32 length, void** ppPalette)
{
    const uint64_t bytes = (uint64_t{bitsPerChannelOf(format)} * channelCountOf(format) * length + 7) / 8;
    return YMemAllocZeroed(static_cast<YSizeType>(bytes), ppPalette); // at most 256 entries of 120 bytes
}

YResult checkLengths(YPixelFormat format, const void* palette, YUInt32 paletteLength, YPixelFormat srcFormat,
                     const void* srcPalette, YUInt32 srcPaletteLength)
{
    if (palette != nullptr && paletteLength == 0) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    if (paletteLength > maxPaletteLengthOf(format)) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    if (srcPalette == nullptr) {
        if (isIndexed(srcFormat) || srcPaletteLength != 0) return raise(Y_ERROR_ARGUMENT);
    } else if (srcPaletteLength == 0 || srcPaletteLength > maxPaletteLengthOf(srcFormat)) {
        return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    }
    return Y_OK;
}

// A palette derived for the image: the source's converted when it fits, otherwise the
// built-in one of the index size; entry by entry as one row, keeping gray levels.
YResult derivePalette(YPixelFormat format, const void* pMin, const void* pMax, YPixelFormat srcFormat,
                      const void* pSrcMin, const void* pSrcMax, const void* srcPalette, YUInt32 srcPaletteLength,
                      void** ppPalette, YUInt32* pLength)
{
    YPixelFormat entriesFormat = entryFormatOf(srcFormat);
    const void* entries = srcPalette;
    YUInt32 length = srcPaletteLength;
    if (srcPalette == nullptr || srcPaletteLength > maxPaletteLengthOf(format)) {
        const BuiltInPalette builtIn = builtInPalette(indexBitsOf(format), colourSpaceOf(srcFormat) == colourSpaceGray);
        if (builtIn.length == 0) return raise(Y_ERROR_NOT_IMPLEMENTED);
        entriesFormat = ypfRgb;
        entries = builtIn.entries;
        length = builtIn.length;
        pSrcMin = pSrcMax = nullptr;
    }
    void* palette = nullptr;
    Y_RETURN_IF_FAILED(allocatePalette(format, length, &palette));
    void* dstPlanes[1] = {palette};
    const void* srcPlanes[1] = {entries};
    YResult result = YPixelRowConvert(entryFormatOf(format), pMin, pMax, nullptr, 0, dstPlanes, entriesFormat, pSrcMin,
                                      pSrcMax, nullptr, 0, srcPlanes, length, Y_FALSE);
    if (result < 0) {
        YMemFree(palette);
        return result;
    }
    *ppPalette = palette;
    *pLength = length;
    return Y_OK;
}

template <typename T>
double squaredDistance(const YByte* entry, const YByte* value, YUInt32 channels)
{
    double sum = 0;
    for (YUInt32 k = 0; k < channels; ++k) {
        const double difference = static_cast<double>(loadElement<T>(entry + k * sizeof(T))) -
                                  static_cast<double>(loadElement<T>(value + k * sizeof(T)));
        sum += difference * difference;
    }
    return sum;
}

} // namespace
} // namespace y::images

using namespace y::images;

extern "C" {

YResult YPaletteConvert(YPixelFormat format, const void* pMin, const void* pMax, const void* palette,
                        YUInt32 paletteLength, YPixelFormat srcFormat, const void* pSrcMin, const void* pSrcMax,
                        const void* srcPalette, YUInt32 srcPaletteLength, void** ppPalette, YUInt32* pPaletteLength,
                        YBool* pPaletteGiven)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(ppPalette);
    Y_CHECK_NOT_NULL(pPaletteLength);
    Y_CHECK_NOT_NULL(pPaletteGiven);
    Y_RETURN_IF_FAILED(checkPixelFormat(format));
    if (srcFormat != 0) Y_RETURN_IF_FAILED(checkPixelFormat(srcFormat));
    Y_RETURN_IF_FAILED(checkLengths(format, palette, paletteLength, srcFormat, srcPalette, srcPaletteLength));
    if (!isIndexed(format)) {
        *ppPalette = nullptr;
        *pPaletteLength = 0;
        return Y_OK;
    }
    if (paletteLength != 0) {
        void* copy = nullptr;
        Y_RETURN_IF_FAILED(allocatePalette(format, paletteLength, &copy));
        if (palette != nullptr) std::memcpy(copy, palette, valueSizeOf(format) * paletteLength);
        *ppPalette = copy;
        *pPaletteLength = paletteLength;
        *pPaletteGiven = Y_TRUE;
        return Y_OK;
    }
    void* derived = nullptr;
    YUInt32 length = 0;
    Y_RETURN_IF_FAILED(derivePalette(format, pMin, pMax, srcFormat, pSrcMin, pSrcMax, srcPalette, srcPaletteLength,
                                     &derived, &length));
    *ppPalette = derived;
    *pPaletteLength = length;
    *pPaletteGiven = Y_FALSE;
    return Y_OK;
}

YResult YPaletteGetNearestIndex(const void* pValue, YPixelFormat format, const void* palette, YUInt32 paletteLength,
                                YUInt32* pIndex)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pValue);
    Y_CHECK_NOT_NULL(pIndex);
    if (paletteLength != 0) Y_CHECK_NOT_NULL(palette);
    const YPixelFormat entry = entryFormatOf(format);
    if (colourSpaceOf(entry) != colourSpaceRgb) return y::raise(Y_ERROR_NOT_IMPLEMENTED);
    const YUInt32 channels = alphaKindOf(entry) != alphaNone ? 4 : 3;
    const auto* entries = static_cast<const YByte*>(palette);
    const auto* value = static_cast<const YByte*>(pValue);
    YUInt32 best = 0;
    bool known = visitElementType(channelTypeOf(entry), bitsPerChannelOf(entry), [&](auto tag) {
        using T = typename decltype(tag)::type;
        double bestDistance = DBL_MAX;
        for (YUInt32 e = 0; e < paletteLength; ++e) {
            const double distance = squaredDistance<T>(entries + size_t{e} * channels * sizeof(T), value, channels);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = e;
            }
        }
    });
    if (!known) return y::raise(Y_ERROR_NOT_IMPLEMENTED);
    *pIndex = best;
    return Y_OK;
}

} // extern "C"
