// Pixels moved between existing images and caller memory, the palette a conversion
// gives, and converters that read rows out of an image.
#include "images/YImageCopy.h"

#include "core/YCheck.h"
#include "images/YImageCopyInternal.h"
#include "images/pixels/YPalette.h"
#include "images/pixels/YPixelValuesInternal.h"

#include <cstring>

namespace {

using namespace y::images;

// Indices are copied as they are only between indexed images of the same format, range
// and palette; every other copy maps colours.
bool copyMatchesColors(const YImage& dst, const YImage& src)
{
    const YPixelFormat format = src.pixelFormat;
    // A source that is not indexed has no indices to keep, and indices of one format mean nothing
    // in another, so both cases ask for colour matching before value blocks or palettes are read.
    if (!isIndexed(format) || dst.pixelFormat != format) return true;
    if (!valuesEqual(dst.minValue, src.minValue, format) || !valuesEqual(dst.maxValue, src.maxValue, format)) {
        return true;
    }
    // The lengths are compared first, so memcmp runs only on palettes with the same number of
    // entries: 16 entries against 256 give true without an entry being read.
    return dst.paletteLength != src.paletteLength ||
           std::memcmp(dst.palette, src.palette, size_t{src.paletteLength} * valueSizeOf(format)) != 0;
}

} // namespace

extern "C" {

YResult YImageCopy(HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height, HYImage hDstImage,
                   YUInt32 dstLeft, YUInt32 dstTop)
{
    Y_RETURN_IF_FAILED(beginImageCall(hSrcImage, nullptr, L"hSrcImage"));
    Y_CHECK_HANDLE(hDstImage, YImageTypeDescriptor());
    const YImage& src = *imageOf(hSrcImage);
    const YImage& dst = *imageOf(hDstImage);
    // The copy does not scale, so one width and height serve both rectangles, and each is tested
    // against its own image. Nothing is clipped: 10 columns at dstLeft 95 of a destination 100
    // pixels wide would end at 105, so the call fails before a pixel moves.
    if (!rectInside(src, left, top, width, height) || !rectInside(dst, dstLeft, dstTop, width, height)) {
        return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    }
    // For an image copied onto itself, copyMatchesColors compares the value blocks and palette
    // with themselves and gives false for an indexed format, so the indices move unchanged.
    // Overlapping rectangles are left to copyRect.
    return copyRect(describeImage(dst, dstLeft, dstTop), describeImage(src, left, top), width, height,
                    copyMatchesColors(dst, src));
}

YResult YImageCopyToData(HYImage hImage, YPixelFormat pixelFormat, YInt32 stride, void* const* arPlanes)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    Y_CHECK_NOT_NULL(arPlanes);
    const YImage& image = *imageOf(hImage);
    // No buffer size is passed, so the planes must have room for image.height rows. The stride may
    // be negative: with -640, row 2 starts 1280 bytes before the plane pointer.
    return copyRect(describeMemory(pixelFormat, nullptr, nullptr, nullptr, 0, arPlanes, stride, 0, 0),
                    describeImage(image), image.width, image.height, true);
}

YResult YImageCopyRectToData(HYImage hImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height,
                             YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                             YUInt32 paletteLength, YInt32 stride, void* const* arPlanes, YUInt32 dstLeft,
                             YUInt32 dstTop, YBool matchColors)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YImage& image = *imageOf(hImage);
    if (!rectInside(image, left, top, width, height)) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    Y_CHECK_NOT_NULL(arPlanes);
    // dstLeft and dstTop have no limits to be tested against here, so the caller's planes must
    // reach as far as column dstLeft + width and row dstTop + height. Any nonzero matchColors
    // counts as true.
    return copyRect(
        describeMemory(pixelFormat, minValue, maxValue, palette, paletteLength, arPlanes, stride, dstLeft, dstTop),
        describeImage(image, left, top), width, height, matchColors != Y_FALSE);
}

YResult YImageConvertData(YPixelFormat dstPixelFormat, YInt32 dstStride, void* const* arDstPlanes,
                          YPixelFormat srcPixelFormat, YInt32 srcStride, const void* const* arSrcPlanes, YUInt32 width,
                          YUInt32 height)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(arDstPlanes);
    Y_CHECK_NOT_NULL(arSrcPlanes);
    return copyRect(describeMemory(dstPixelFormat, nullptr, nullptr, nullptr, 0, arDstPlanes, dstStride, 0, 0),
                    describeMemory(srcPixelFormat, nullptr, nullptr, nullptr, 0, arSrcPlanes, srcStride, 0, 0), width,
                    height, true);
}

YResult YImageConvertPalette(YPixelFormat dstPixelFormat, const void* dstMinValue, const void* dstMaxValue,
                             YPixelFormat srcPixelFormat, const void* srcMinValue, const void* srcMaxValue,
                             const void* srcPalette, YUInt32 srcPaletteLength, void** ppPalette,
                             YUInt32* pPaletteLength, YBool* pPaletteGiven)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(ppPalette);
    Y_CHECK_NOT_NULL(pPaletteLength);
    Y_CHECK_NOT_NULL(pPaletteGiven);
    // The NULL and 0 after the destination range take the place of a given destination palette, so
    // the result is derived from the source description.
    return YPaletteConvert(dstPixelFormat, dstMinValue, dstMaxValue, nullptr, 0, srcPixelFormat, srcMinValue,
                           srcMaxValue, srcPalette, srcPaletteLength, ppPalette, pPaletteLength, pPaletteGiven);
}

YResult YImageGetConvertedPalette(HYImage hImage, YPixelFormat dstPixelFormat, const void* dstMinValue,
                                  const void* dstMaxValue, void** ppPalette, YUInt32* pPaletteLength,
                                  YBool* pPaletteGiven)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YImage& image = *imageOf(hImage);
    // The called function clears the error record again, which loses nothing because the handle
    // check has already passed, and it tests the three output pointers.
    return YImageConvertPalette(dstPixelFormat, dstMinValue, dstMaxValue, image.pixelFormat, image.minValue,
                                image.maxValue, image.palette, image.paletteLength, ppPalette, pPaletteLength,
                                pPaletteGiven);
}

YResult YPixelConverterCreateFromImage(HYObject hImage, YPixelFormat dstPixelFormat, const void* dstMinValue,
                                       const void* dstMaxValue, const void* dstPalette, YUInt32 dstPaletteLength,
                                       void* const* arDstPlanes, YInt64 dstStride, YBool matchColors,
                                       YPixelConverter** ppConverter)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YImage& image = *imageOf(hImage);
    // The source side spans the full image width, but no height is passed, so whoever asks for
    // rows must keep the row number below image.height.
    return YPixelConverterCreate(dstPixelFormat, dstMinValue, dstMaxValue, dstPalette, dstPaletteLength, arDstPlanes,
                                 dstStride, image.pixelFormat, image.minValue, image.maxValue, image.palette,
                                 image.paletteLength, image.planes, image.stride, image.width, matchColors,
                                 ppConverter);
}

} // extern "C"
