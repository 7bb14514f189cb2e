// The image types, their free routine and the attribute getters.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/YImageInternal.h"

#include <cstring>

namespace {

using namespace y::images;

// Shared by all four image types below, so it must cope with every pixel format. The minimum,
// maximum and palette buffers always belong to the image, while the planes are freed only when
// ownsPixels is set; otherwise the pixel memory is left to whoever holds it.
void freeImage(HYObject hObject)
{
    YImage* image = imageOf(hObject);
    YMemFree(image->minValue);
    YMemFree(image->maxValue);
    YMemFree(image->palette);
    if (image->ownsPixels) {
        // The pixel format decides how many entries of planes are in use, so it must still match
        // the allocation when the image is freed.
        for (YUInt32 k = 0; k < planeCountOf(image->pixelFormat); ++k) YMemFree(image->planes[k]);
    }
    // Must come last, since the steps above read the image's fields.
    YObjectFreeInstance(hObject);
}

// The entry of every attribute getter: the image handle, then its output pointer.
YResult checkImageAndValue(HYImage hImage, const void* pValue, const YWChar* valueName = L"pValue")
{
    // The handle is checked first, so its error is the one returned when both arguments are bad.
    // On any failure the getters return before writing their output.
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    if (pValue == nullptr) return y::raiseNull(valueName);
    return Y_OK;
}

} // namespace

// The three format types name YImage as their parent and share its structure and free routine;
// they differ in type only.
Y_DEFINE_TYPE(YImage, YObjectTypeDescriptor, Y_FALSE, YImage, freeImage, 0, nullptr, nullptr)
Y_DEFINE_TYPE(YGrayscaleImage, YImageTypeDescriptor, Y_FALSE, YImage, freeImage, 0, nullptr, nullptr)
Y_DEFINE_TYPE(YRgbImage, YImageTypeDescriptor, Y_FALSE, YImage, freeImage, 0, nullptr, nullptr)
Y_DEFINE_TYPE(YMonochromeImage, YImageTypeDescriptor, Y_FALSE, YImage, freeImage, 0, nullptr, nullptr)

namespace y::images {

HYType imageTypeFor(YPixelFormat format)
{
    switch (format) {
    case ypfGrayscale: return YGrayscaleImageTypeDescriptor();
    case ypfRgb: return YRgbImageTypeDescriptor();
    case ypfMonochrome: return YMonochromeImageTypeDescriptor();
    // An unlisted format gets the general image type instead of an error, so a result from here
    // does not prove that the format is valid.
    default: return YImageTypeDescriptor();
    }
}

YResult beginImageCall(HYObject hImage, HYType expectedType, const YWChar* name)
{
    // Clearing first keeps an error left by an earlier call from being taken for this one's. A
    // NULL expectedType stands for the general image type.
    YErrorClear();
    return checkHandle(hImage, expectedType != nullptr ? expectedType : YImageTypeDescriptor(), name);
}

} // namespace y::images

extern "C" {

YResult YImageGetPixelFormat(HYImage hImage, YPixelFormat* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    *pValue = imageOf(hImage)->pixelFormat;
    return Y_OK;
}

YResult YImageGetWidth(HYImage hImage, YUInt32* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    *pValue = imageOf(hImage)->width;
    return Y_OK;
}

YResult YImageGetHeight(HYImage hImage, YUInt32* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    *pValue = imageOf(hImage)->height;
    return Y_OK;
}

YResult YImageGetStride(HYImage hImage, YUInt32* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    *pValue = imageOf(hImage)->stride;
    return Y_OK;
}

YResult YImageGetPlaneSize(HYImage hImage, YUInt32* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    const YImage* image = imageOf(hImage);
    // Computed on every call from the stride, so any padding at the end of a row counts. The
    // helper writes the output itself and its result is passed on, so this getter can fail even
    // after the arguments have passed.
    return planeSize(image->stride, image->height, pValue);
}

YResult YImageGetSize(HYImage hImage, YUInt32* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    const YImage* image = imageOf(hImage);
    // Unlike the plane size, this also depends on the pixel format.
    return imageSize(image->pixelFormat, image->stride, image->height, pValue);
}

YResult YImageGetHorzResolution(HYImage hImage, YSingle* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    *pValue = imageOf(hImage)->horzResolution;
    return Y_OK;
}

YResult YImageGetVertResolution(HYImage hImage, YSingle* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    *pValue = imageOf(hImage)->vertResolution;
    return Y_OK;
}

YResult YImageGetMinValue(HYImage hImage, void* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    const YImage* image = imageOf(hImage);
    // The number of bytes depends on the pixel format and the caller's buffer size is not passed
    // in, so the caller must learn the format first and provide enough room. The value is copied
    // and stays usable after the image is freed.
    std::memcpy(pValue, image->minValue, valueSizeOf(image->pixelFormat));
    return Y_OK;
}

YResult YImageGetMaxValue(HYImage hImage, void* pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    const YImage* image = imageOf(hImage);
    // The same buffer rule holds as for the minimum value.
    std::memcpy(pValue, image->maxValue, valueSizeOf(image->pixelFormat));
    return Y_OK;
}

YResult YImageGetPixels(HYImage hImage, void** pValue)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, pValue));
    const YImage* image = imageOf(hImage);
    // A planar image has no single pixel block, so the call is refused and the output left
    // unwritten; YImageGetPlanes serves those formats. For the others the caller gets the image's
    // own pointer, not a copy.
    if (isPlanar(image->pixelFormat)) return y::raise(Y_ERROR_INVALID_OPERATION);
    *pValue = image->planes[0];
    return Y_OK;
}

YResult YImageGetPlanes(HYImage hImage, void** arPlanes)
{
    Y_RETURN_IF_FAILED(checkImageAndValue(hImage, arPlanes, L"arPlanes"));
    const YImage* image = imageOf(hImage);
    // The array needs room for as many pointers as the format has planes; entries beyond that are
    // not touched. The pointers lead into the image's pixel memory, so writing through them
    // changes the image.
    for (YUInt32 k = 0; k < planeCountOf(image->pixelFormat); ++k) arPlanes[k] = image->planes[k];
    return Y_OK;
}

} // extern "C"
