/*
 * Queries the image for its pixels and layout, and the first query that fails ends the delivery
 * before the host's factory is called.
 */
#include "modules/common/CameraFrame.h"

#include "core/YCheck.h"

YResult CameraDeliverImage(HYImage image, HYImage* pHImage, CameraCreateImageProc createImage)
{
    void* pixels = nullptr;
    YPixelFormat format{};
    YUInt32 width = 0, height = 0, stride = 0;
    YSingle horizontal = 0, vertical = 0;
    Y_RETURN_IF_FAILED(YImageGetPixels(image, &pixels));
    Y_RETURN_IF_FAILED(YImageGetPixelFormat(image, &format));
    Y_RETURN_IF_FAILED(YImageGetWidth(image, &width));
    Y_RETURN_IF_FAILED(YImageGetHeight(image, &height));
    Y_RETURN_IF_FAILED(YImageGetStride(image, &stride));
    Y_RETURN_IF_FAILED(YImageGetHorzResolution(image, &horizontal));
    Y_RETURN_IF_FAILED(YImageGetVertResolution(image, &vertical));
    // The pixel pointer comes from image, so image must stay alive until createImage returns.
    return createImage(format, width, height, 0, horizontal, vertical, static_cast<YInt32>(stride), pixels, pHImage);
}
