// New images copied or converted from the caller's pixel memory, the host image factory
// among them. The caller's pixels are only read; the new image owns its memory.
#include "images/YImageCopy.h"

#include "core/YCheck.h"
#include "images/YImageCopyInternal.h"

namespace {

using namespace y::images;

// The checks every caller-memory function makes after its own first ones.
YResult checkStrideAndHandle(YInt32 srcStride, const HYImage* pHImage)
{
    // Only zero is refused: srcStride is signed, and a negative value goes on to describeMemory
    // unchanged. The stride comes before the handle variable, so a call with both wrong reports
    // the stride.
    if (srcStride == 0) return y::raise(Y_ERROR_ARGUMENT);
    Y_CHECK_NOT_NULL(pHImage);
    return Y_OK;
}

// The one-plane forms refuse a planar format and NULL pixels first.
YResult checkOnePlane(YPixelFormat pixelFormat, const void* srcPixels)
{
    // The caller wraps srcPixels in an array of one entry, which a format with several planes
    // would need more of. YImageCreateFromDataRectEx takes such formats.
    if (isPlanar(pixelFormat)) return y::raise(Y_ERROR_ARGUMENT);
    Y_CHECK_NOT_NULL(srcPixels);
    return Y_OK;
}

// Puts the same format, value bounds and palette into both the new image's description and the
// source's, so the two sides differ only in stride and position. The error record must be cleared
// and the plane array checked before this is called.
YResult copyFromData(YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                     YUInt32 paletteLength, YUInt32 width, YUInt32 height, YUInt32 stride, YSingle horzResolution,
                     YSingle vertResolution, YInt32 srcStride, const void* const* arSrcPlanes, YUInt32 left,
                     YUInt32 top, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(checkStrideAndHandle(srcStride, pHImage));
    // width and height appear only in the new image's description and set how much is read; left
    // and top apply only to the source. Caller memory carries no size of its own, so nothing here
    // can compare the rectangle with it: the caller must supply planes that cover left + width
    // pixels and top + height rows.
    return createFromPixels(
        newImageDescription(pixelFormat, minValue, maxValue, palette, paletteLength, width, height, stride,
                            horzResolution, vertResolution),
        describeMemory(pixelFormat, minValue, maxValue, palette, paletteLength, arSrcPlanes, srcStride, left, top),
        pHImage);
}

} // namespace

extern "C" {

// Neither clears the error record nor checks anything itself, as the rectangle form does both.
YResult YImageCreateFromData(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                             YSingle horzResolution, YSingle vertResolution, YInt32 srcStride, const void* srcPixels,
                             HYImage* pHImage)
{
    return YImageCreateFromDataRect(pixelFormat, width, height, stride, horzResolution, vertResolution, srcStride,
                                    srcPixels, 0, 0, pHImage);
}

YResult YImageCreateFromDataRect(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                                 YSingle horzResolution, YSingle vertResolution, YInt32 srcStride,
                                 const void* srcPixels, YUInt32 left, YUInt32 top, HYImage* pHImage)
{
    // Comes before the first check, so that a failure recorded afterwards belongs to this call.
    YErrorClear();
    Y_RETURN_IF_FAILED(checkOnePlane(pixelFormat, srcPixels));
    // Lives only until this function returns, so the array may be used during the call but must
    // not be kept by the new image.
    const void* planes[1] = {srcPixels};
    return copyFromData(pixelFormat, nullptr, nullptr, nullptr, 0, width, height, stride, horzResolution,
                        vertResolution, srcStride, planes, left, top, pHImage);
}

YResult YImageCreateFromDataEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                               const void* palette, YUInt32 paletteLength, YUInt32 width, YUInt32 height,
                               YUInt32 stride, YSingle horzResolution, YSingle vertResolution, YInt32 srcStride,
                               const void* const* arSrcPlanes, HYImage* pHImage)
{
    return YImageCreateFromDataRectEx(pixelFormat, minValue, maxValue, palette, paletteLength, width, height, stride,
                                      horzResolution, vertResolution, srcStride, arSrcPlanes, 0, 0, pHImage);
}

// arSrcPlanes needs one entry for each plane of pixelFormat. Only the array pointer is tested in
// this function, not its entries.
YResult YImageCreateFromDataRectEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                                   const void* palette, YUInt32 paletteLength, YUInt32 width, YUInt32 height,
                                   YUInt32 stride, YSingle horzResolution, YSingle vertResolution, YInt32 srcStride,
                                   const void* const* arSrcPlanes, YUInt32 left, YUInt32 top, HYImage* pHImage)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(arSrcPlanes);
    return copyFromData(pixelFormat, minValue, maxValue, palette, paletteLength, width, height, stride, horzResolution,
                        vertResolution, srcStride, arSrcPlanes, left, top, pHImage);
}

// The one function here whose two descriptions differ in format: srcStride steps through rows of
// srcPixelFormat, stride through rows of pixelFormat. Value bounds and palette are unset on both
// sides.
YResult YImageCreateFromDataConverted(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                                      YSingle horzResolution, YSingle vertResolution, YPixelFormat srcPixelFormat,
                                      YInt32 srcStride, const void* const* arSrcPlanes, HYImage* pHImage)
{
    YErrorClear();
    // The order is stride, plane array, handle variable, while YImageCreateFromDataRectEx tests
    // the array first. Sharing checkStrideAndHandle would therefore change which error is reported
    // when several arguments are wrong.
    if (srcStride == 0) return y::raise(Y_ERROR_ARGUMENT);
    Y_CHECK_NOT_NULL(arSrcPlanes);
    Y_CHECK_NOT_NULL(pHImage);
    return createFromPixels(newImageDescription(pixelFormat, nullptr, nullptr, nullptr, 0, width, height, stride,
                                                horzResolution, vertResolution),
                            describeMemory(srcPixelFormat, nullptr, nullptr, nullptr, 0, arSrcPlanes, srcStride, 0, 0),
                            pHImage);
}

} // extern "C"
