// The common creation steps that every function making an image ends in.
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "images/YImageInternal.h"
#include "images/pixels/YPalette.h"
#include "images/pixels/YPixelValuesInternal.h"

namespace y::images {
namespace {

// The stride the image takes, refused when a plane or all planes together would not
// fit in 32 bits.
YResult resolveImageStride(const ImageDescription& d, YUInt32* pStride)
{
    Y_RETURN_IF_FAILED(resolveStride(d.format, d.width, d.stride, pStride));
    YUInt32 size = 0;
    Y_RETURN_IF_FAILED(planeSize(*pStride, d.height, &size));
    return imageSize(d.format, *pStride, d.height, &size);
}

YResult createValueBlocks(YImage& image, const ImageDescription& d)
{
    Y_RETURN_IF_FAILED(createValueBlock(d.format, d.minValue, ValueBound::minimum, &image.minValue));
    return createValueBlock(d.format, d.maxValue, ValueBound::maximum, &image.maxValue);
}

YResult createPalette(YImage& image, const ImageDescription& d, const PaletteSource& source, bool* pPaletteGiven)
{
    YBool given = Y_FALSE;
    Y_RETURN_IF_FAILED(YPaletteConvert(d.format, image.minValue, image.maxValue, d.palette, d.paletteLength,
                                       source.format, source.minValue, source.maxValue, source.palette,
                                       source.paletteLength, &image.palette, &image.paletteLength, &given));
    if (pPaletteGiven != nullptr) *pPaletteGiven = given != Y_FALSE;
    return Y_OK;
}

// The given planes, taken as they are, or one block per plane owned by the image.
YResult attachPixels(YImage& image, const ImageDescription& d)
{
    const YUInt32 planeCount = planeCountOf(d.format);
    if (d.planes != nullptr) {
        for (YUInt32 k = 0; k < planeCount; ++k) {
            if (d.planes[k] == nullptr) return raise(Y_ERROR_ARGUMENT);
        }
        for (YUInt32 k = 0; k < planeCount; ++k) image.planes[k] = d.planes[k];
        image.ownsPixels = d.ownsPixels ? Y_TRUE : Y_FALSE;
        return Y_OK;
    }
    YUInt32 bytes = 0;
    Y_RETURN_IF_FAILED(planeSize(image.stride, image.height, &bytes));
    image.ownsPixels = Y_TRUE;
    // Zeroed, so that an image saved, copied or handed on before every pixel (and the
    // padding at the end of each row) is written carries no old heap contents.
    for (YUInt32 k = 0; k < planeCount; ++k) Y_RETURN_IF_FAILED(YMemAllocZeroed(bytes, &image.planes[k]));
    return Y_OK;
}

} // namespace

ImageDescription newImageDescription(YPixelFormat format, const void* minValue, const void* maxValue,
                                     const void* palette, YUInt32 paletteLength, YUInt32 width, YUInt32 height,
                                     YUInt32 stride, YSingle horzResolution, YSingle vertResolution)
{
    ImageDescription d;
    d.format = format;
    d.minValue = minValue;
    d.maxValue = maxValue;
    d.palette = palette;
    d.paletteLength = paletteLength;
    d.width = width;
    d.height = height;
    d.stride = stride;
    d.horzResolution = horzResolution;
    d.vertResolution = vertResolution;
    return d;
}

YResult checkImageCreation(const ImageDescription& description, const HYObject* pHImage)
{
    Y_RETURN_IF_FAILED(checkPixelFormat(description.format));
    if (description.width == 0 || description.height == 0) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    if (description.horzResolution < 0 || description.vertResolution < 0) {
        return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    }
    Y_CHECK_NOT_NULL(pHImage);
    return Y_OK;
}

YResult buildImage(const ImageDescription& description, const PaletteSource& source, HYObject* pImage,
                   bool* pPaletteGiven)
{
    YUInt32 stride = 0;
    Y_RETURN_IF_FAILED(resolveImageStride(description, &stride));

    HYObject instance = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(imageTypeFor(description.format), &instance));
    // Until the pixels are attached the image owns none, so an early free leaves the
    // caller's planes alone.
    ImageHolder holder(instance);
    YImage* image = imageOf(instance);
    image->pixelFormat = description.format;
    image->width = description.width;
    image->height = description.height;
    image->stride = stride;
    image->horzResolution = description.horzResolution;
    image->vertResolution = description.vertResolution;
    Y_RETURN_IF_FAILED(createValueBlocks(*image, description));
    Y_RETURN_IF_FAILED(createPalette(*image, description, source, pPaletteGiven));
    Y_RETURN_IF_FAILED(attachPixels(*image, description));
    *pImage = holder.release();
    return Y_OK;
}

YResult createImage(const ImageDescription& description, const PaletteSource& source, HYObject* pHImage,
                    bool* pPaletteGiven)
{
    Y_RETURN_IF_FAILED(checkImageCreation(description, pHImage));
    return buildImage(description, source, pHImage, pPaletteGiven);
}

} // namespace y::images
