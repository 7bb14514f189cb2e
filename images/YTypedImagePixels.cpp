// Typed pixel access of the three subtypes: a byte per gray pixel, an RGB triple per
// RGB pixel, a bit per monochrome pixel. Each function accepts only its own subtype.
#include "images/YImagePixels.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

namespace {

using namespace y::images;

// Reads and writes single pixels and the minimum and maximum values of gray, RGB and monochrome
// images. Each call checks the handle against its own subtype first, then a value pointer if it
// takes one, then the coordinates, so with several bad arguments the earliest check decides the
// error. Gray and RGB pixels are reached by byte address through locateTypedPixel; monochrome
// pixels go through the packed-pixel helpers, because a byte address alone does not single out one
// bit.
constexpr YUInt32 monochromeBits = 1;

// The type check must come first: it is what lets callers use imageOf on the handle and read the
// image's memory in the layout of that subtype.
YResult beginTypedCall(HYImage hImage, HYType type, const void* pValue)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage, type));
    Y_CHECK_NOT_NULL(pValue);
    return Y_OK;
}

// The handle, the value pointer, then the coordinates; the address of the pixel's byte.
YResult locateTypedPixel(HYImage hImage, HYType type, YUInt32 x, YUInt32 y, const void* pValue, YByte** ppPixel,
                         YUInt32 bytesPerPixel)
{
    Y_RETURN_IF_FAILED(beginTypedCall(hImage, type, pValue));
    const YImage& image = *imageOf(hImage);
    // Checked before the address is formed, so a failure leaves *ppPixel as it was. The offset is
    // computed in size_t: x = 5 at 3 bytes per pixel lies 15 bytes into the row.
    Y_RETURN_IF_FAILED(checkPixelCoordinates(image, x, y));
    *ppPixel = rowOf(image, 0, y) + size_t{x} * bytesPerPixel;
    return Y_OK;
}

// Takes three consecutive bytes, so it serves both a pixel inside a row and the image's minimum
// and maximum blocks.
YRgb rgbAt(const void* block)
{
    const auto* bytes = static_cast<const YByte*>(block);
    return YRgb{bytes[0], bytes[1], bytes[2]};
}

} // namespace

extern "C" {

// The limit is stored behind an untyped pointer; reading it as one byte is right only because the
// gray type was checked.
YResult YGrayscaleImageGetMinValue(HYGrayscaleImage hImage, YByte* pValue)
{
    Y_RETURN_IF_FAILED(beginTypedCall(hImage, YGrayscaleImageTypeDescriptor(), pValue));
    *pValue = *static_cast<const YByte*>(imageOf(hImage)->minValue);
    return Y_OK;
}

YResult YGrayscaleImageGetMaxValue(HYGrayscaleImage hImage, YByte* pValue)
{
    Y_RETURN_IF_FAILED(beginTypedCall(hImage, YGrayscaleImageTypeDescriptor(), pValue));
    *pValue = *static_cast<const YByte*>(imageOf(hImage)->maxValue);
    return Y_OK;
}

YResult YGrayscaleImageGetPixel(HYGrayscaleImage hImage, YUInt32 x, YUInt32 y, YByte* pValue)
{
    YByte* pixel = nullptr;
    Y_RETURN_IF_FAILED(locateTypedPixel(hImage, YGrayscaleImageTypeDescriptor(), x, y, pValue, &pixel, 1));
    *pValue = *pixel;
    return Y_OK;
}

YResult YGrayscaleImageSetPixel(HYGrayscaleImage hImage, YUInt32 x, YUInt32 y, YByte value)
{
    YByte* pixel = nullptr;
    // The address of the parameter is never null, so the pointer check passes and the setter can
    // share the getter's path.
    Y_RETURN_IF_FAILED(locateTypedPixel(hImage, YGrayscaleImageTypeDescriptor(), x, y, &value, &pixel, 1));
    *pixel = value;
    return Y_OK;
}

YResult YRgbImageGetMinValue(HYRgbImage hImage, YRgb* pValue)
{
    Y_RETURN_IF_FAILED(beginTypedCall(hImage, YRgbImageTypeDescriptor(), pValue));
    *pValue = rgbAt(imageOf(hImage)->minValue);
    return Y_OK;
}

YResult YRgbImageGetMaxValue(HYRgbImage hImage, YRgb* pValue)
{
    Y_RETURN_IF_FAILED(beginTypedCall(hImage, YRgbImageTypeDescriptor(), pValue));
    *pValue = rgbAt(imageOf(hImage)->maxValue);
    return Y_OK;
}

YResult YRgbImageGetPixel(HYRgbImage hImage, YUInt32 x, YUInt32 y, YRgb* pValue)
{
    YByte* pixel = nullptr;
    Y_RETURN_IF_FAILED(locateTypedPixel(hImage, YRgbImageTypeDescriptor(), x, y, pValue, &pixel, 3));
    *pValue = rgbAt(pixel);
    return Y_OK;
}

YResult YRgbImageSetPixel(HYRgbImage hImage, YUInt32 x, YUInt32 y, const YRgb* pValue)
{
    YByte* pixel = nullptr;
    Y_RETURN_IF_FAILED(locateTypedPixel(hImage, YRgbImageTypeDescriptor(), x, y, pValue, &pixel, 3));
    // This byte order must match the one in which rgbAt reads the pixel back.
    pixel[0] = pValue->red;
    pixel[1] = pValue->green;
    pixel[2] = pValue->blue;
    return Y_OK;
}

// Whatever nonzero byte is stored is reported as 1, so 255 gives 1.
YResult YMonochromeImageGetMinValue(HYMonochromeImage hImage, YInt32* pValue)
{
    Y_RETURN_IF_FAILED(beginTypedCall(hImage, YMonochromeImageTypeDescriptor(), pValue));
    *pValue = *static_cast<const YByte*>(imageOf(hImage)->minValue) != 0 ? 1 : 0;
    return Y_OK;
}

YResult YMonochromeImageGetMaxValue(HYMonochromeImage hImage, YInt32* pValue)
{
    Y_RETURN_IF_FAILED(beginTypedCall(hImage, YMonochromeImageTypeDescriptor(), pValue));
    *pValue = *static_cast<const YByte*>(imageOf(hImage)->maxValue) != 0 ? 1 : 0;
    return Y_OK;
}

YResult YMonochromeImageGetPixel(HYMonochromeImage hImage, YUInt32 x, YUInt32 y, YInt32* pValue)
{
    Y_RETURN_IF_FAILED(beginTypedCall(hImage, YMonochromeImageTypeDescriptor(), pValue));
    const YImage& image = *imageOf(hImage);
    Y_RETURN_IF_FAILED(checkPixelCoordinates(image, x, y));
    *pValue = static_cast<YInt32>(readPackedPixel(rowOf(image, 0, y), x, monochromeBits));
    return Y_OK;
}

YResult YMonochromeImageSetPixel(HYMonochromeImage hImage, YUInt32 x, YUInt32 y, YInt32 value)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage, YMonochromeImageTypeDescriptor()));
    const YImage& image = *imageOf(hImage);
    Y_RETURN_IF_FAILED(checkPixelCoordinates(image, x, y));
    // Any nonzero value sets the bit, so both 1 and -5 store 1.
    writePackedPixel(rowOf(image, 0, y), x, monochromeBits, value != 0 ? 1 : 0);
    return Y_OK;
}

} // extern "C"
