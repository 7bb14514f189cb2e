// New images made from an image: converted copies of the whole image or a rectangle,
// exact clones and crops.
#include "images/YImageCopy.h"

#include "core/YCheck.h"
#include "images/YImageCopyInternal.h"

namespace {

using namespace y::images;

// The rectangle form's own check, after the handle's.
YResult checkRect(HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height)
{
    // Touching the edge is allowed: in an image 100 pixels wide, left 60 with width 40 gives 100
    // and passes, left 61 fails. A zero width or height is not refused by this test. The handle
    // must have been checked already, because the image is read here.
    if (!rectInside(*imageOf(hSrcImage), left, top, width, height)) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    return Y_OK;
}

// width and height serve as both the new image's size and the size of the source rectangle, so
// pixels map one to one without scaling. The rectangle is not tested again, so callers taking one
// from outside must run checkRect first.
YResult convertRect(YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                    YUInt32 paletteLength, YUInt32 stride, YSingle horzResolution, YSingle vertResolution,
                    HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height, HYImage* pHImage)
{
    const ImageDescription d = newImageDescription(pixelFormat, minValue, maxValue, palette, paletteLength, width,
                                                   height, stride, horzResolution, vertResolution);
    // The source side gets only the corner of the rectangle; its format and pixels come from the
    // image itself.
    return createFromPixels(d, describeImage(*imageOf(hSrcImage), left, top), pHImage);
}

// The rectangle is built from the source's own size, starting at 0, 0, so it lies inside by
// construction and checkRect is not needed.
YResult convertWhole(YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                     YUInt32 paletteLength, YUInt32 stride, YSingle horzResolution, YSingle vertResolution,
                     HYImage hSrcImage, HYImage* pHImage)
{
    const YImage& source = *imageOf(hSrcImage);
    return convertRect(pixelFormat, minValue, maxValue, palette, paletteLength, stride, horzResolution, vertResolution,
                       hSrcImage, 0, 0, source.width, source.height, pHImage);
}

} // namespace

extern "C" {

YResult YImageCreateFromImage(YPixelFormat pixelFormat, YUInt32 stride, HYImage hSrcImage, HYImage* pHImage)
{
    // Must come before imageOf is used on the handle. The name is passed because the default,
    // hImage, would not match this function's argument.
    Y_RETURN_IF_FAILED(beginImageCall(hSrcImage, nullptr, L"hSrcImage"));
    const YImage& source = *imageOf(hSrcImage);
    // The source's value blocks and palette are not put into the new image's description, even
    // when pixelFormat equals the source's format; YImageClone does pass them.
    return convertWhole(pixelFormat, nullptr, nullptr, nullptr, 0, stride, source.horzResolution, source.vertResolution,
                        hSrcImage, pHImage);
}

// Unlike YImageCreateFromImage, takes both resolutions from the caller, so the source's are
// ignored.
YResult YImageCreateFromImageWithResolution(YPixelFormat pixelFormat, YUInt32 stride, YSingle horzResolution,
                                            YSingle vertResolution, HYImage hSrcImage, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hSrcImage, nullptr, L"hSrcImage"));
    return convertWhole(pixelFormat, nullptr, nullptr, nullptr, 0, stride, horzResolution, vertResolution, hSrcImage,
                        pHImage);
}

YResult YImageCreateFromImageEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                                const void* palette, YUInt32 paletteLength, YUInt32 stride, YSingle horzResolution,
                                YSingle vertResolution, HYImage hSrcImage, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hSrcImage, nullptr, L"hSrcImage"));
    return convertWhole(pixelFormat, minValue, maxValue, palette, paletteLength, stride, horzResolution, vertResolution,
                        hSrcImage, pHImage);
}

YResult YImageCreateFromImageRect(YPixelFormat pixelFormat, YUInt32 stride, HYImage hSrcImage, YUInt32 left,
                                  YUInt32 top, YUInt32 width, YUInt32 height, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hSrcImage, nullptr, L"hSrcImage"));
    // Runs after the handle check because it reads the source's width and height.
    Y_RETURN_IF_FAILED(checkRect(hSrcImage, left, top, width, height));
    const YImage& source = *imageOf(hSrcImage);
    return convertRect(pixelFormat, nullptr, nullptr, nullptr, 0, stride, source.horzResolution, source.vertResolution,
                       hSrcImage, left, top, width, height, pHImage);
}

YResult YImageCreateFromImageRectWithResolution(YPixelFormat pixelFormat, YUInt32 stride, YSingle horzResolution,
                                                YSingle vertResolution, HYImage hSrcImage, YUInt32 left, YUInt32 top,
                                                YUInt32 width, YUInt32 height, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hSrcImage, nullptr, L"hSrcImage"));
    Y_RETURN_IF_FAILED(checkRect(hSrcImage, left, top, width, height));
    return convertRect(pixelFormat, nullptr, nullptr, nullptr, 0, stride, horzResolution, vertResolution, hSrcImage,
                       left, top, width, height, pHImage);
}

// The most general form: format, bounds, palette, stride, resolutions and rectangle all come from
// the caller, and only the pixels and their description come from the source.
YResult YImageCreateFromImageRectEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                                    const void* palette, YUInt32 paletteLength, YUInt32 stride, YSingle horzResolution,
                                    YSingle vertResolution, HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width,
                                    YUInt32 height, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hSrcImage, nullptr, L"hSrcImage"));
    Y_RETURN_IF_FAILED(checkRect(hSrcImage, left, top, width, height));
    return convertRect(pixelFormat, minValue, maxValue, palette, paletteLength, stride, horzResolution, vertResolution,
                       hSrcImage, left, top, width, height, pHImage);
}

// Describes the new image with the source's own values, down to the stride, so rows keep their
// length including padding. The description names no planes, so the clone gets pixel memory of its
// own even when the source uses planes it does not own.
YResult YImageClone(HYImage hImage, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YImage& source = *imageOf(hImage);
    return convertWhole(source.pixelFormat, source.minValue, source.maxValue, source.palette, source.paletteLength,
                        source.stride, source.horzResolution, source.vertResolution, hImage, pHImage);
}

YResult YImageCrop(HYImage hImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    // Tested before the rectangle, so a NULL pHImage is reported even if the rectangle lies
    // outside too. The other rectangle functions check the rectangle first and pass pHImage on.
    Y_CHECK_NOT_NULL(pHImage);
    Y_RETURN_IF_FAILED(checkRect(hImage, left, top, width, height));
    const YImage& source = *imageOf(hImage);
    // Stride 0 leaves the row length to be resolved for the cropped width; passing source.stride
    // would keep rows as long as the source's, however narrow the crop. The palette is also left
    // out, unlike in YImageClone, while the value bounds are carried over.
    return convertRect(source.pixelFormat, source.minValue, source.maxValue, nullptr, 0, 0, source.horzResolution,
                       source.vertResolution, hImage, left, top, width, height, pHImage);
}

} // extern "C"
