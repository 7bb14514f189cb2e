// Indexed views that share an image's pixels, and the test that decides when they can.
#include "images/YIndexedView.h"

#include "core/YCheck.h"
#include "images/YImageCopy.h"
#include "images/YImageInternal.h"
#include "images/pixels/YPalette.h"
#include "images/pixels/YPixelValuesInternal.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace y::images;

// reversed is set only together with shared.
struct ViewCheck {
    bool shared = false;
    bool reversed = false;
};

// A given block (NULL: the format's default) equals the image's block.
bool blockMatches(const void* given, const void* imageBlock, YPixelFormat format, ValueBound bound)
{
    return given != nullptr ? valuesEqual(given, imageBlock, format) : isDefaultValue(imageBlock, format, bound);
}

bool isPlainGray(YPixelFormat format)
{
    return colourSpaceOf(format) == colourSpaceGray && alphaKindOf(format) == alphaNone &&
           channelTypeOf(format) == channelUnsigned;
}

ViewCheck checkIndexedView(YPixelFormat format, const YImage& image, const void* pMin, const void* pMax)
{
    ViewCheck check;
    const YPixelFormat imageFormat = image.pixelFormat;
    // With the same format and range the stored pixels mean the same, so this case does not ask
    // for an indexed format.
    if (format == imageFormat && blockMatches(pMin, image.minValue, format, ValueBound::minimum) &&
        blockMatches(pMax, image.maxValue, format, ValueBound::maximum)) {
        check.shared = true;
        return check;
    }
    if (!isIndexed(format)) return check;
    if (isIndexed(imageFormat)) {
        // Only the index width has to agree. Entry format and range may differ, because
        // createSharedView converts the palette for the view.
        check.shared = indexBitsOf(imageFormat) == indexBitsOf(format);
        return check;
    }
    // The gray value itself becomes the index, so 4-bit gray needs 4-bit indices.
    if (!isPlainGray(imageFormat) || bitsPerChannelOf(imageFormat) != indexBitsOf(format)) return check;
    // The default range lets gray values serve as indices directly. With minimum and maximum
    // exchanged, for 8 bits 255 and 0, they run downwards and the palette has to be turned round.
    // Any other range cannot be shared.
    if (isDefaultValue(image.minValue, imageFormat, ValueBound::minimum) &&
        isDefaultValue(image.maxValue, imageFormat, ValueBound::maximum)) {
        check.shared = true;
    } else if (isDefaultValue(image.minValue, imageFormat, ValueBound::maximum) &&
               isDefaultValue(image.maxValue, imageFormat, ValueBound::minimum)) {
        check.shared = true;
        check.reversed = true;
    }
    return check;
}

// Swaps entries from both ends inwards: of 5 entries, 0 and 4, then 1 and 3 change places and 2
// stays. Lengths 0 and 1 do nothing.
void reversePalette(YImage& view)
{
    const YUInt32 size = valueSizeOf(view.pixelFormat);
    auto* entries = static_cast<YByte*>(view.palette);
    for (YUInt32 i = 0; i < view.paletteLength / 2; ++i) {
        std::swap_ranges(entries + size_t{i} * size, entries + size_t{i + 1} * size,
                         entries + size_t{view.paletteLength - 1 - i} * size);
    }
}

// The view over the image's planes, with the palette derived from the image's values.
YResult createSharedView(const YImage& image, YPixelFormat format, const void* minBlock, const void* maxBlock,
                         bool reversed, HYObject* pView)
{
    void* palette = nullptr;
    YUInt32 paletteLength = 0;
    YBool given = Y_FALSE;
    Y_RETURN_IF_FAILED(YPaletteConvert(format, minBlock, maxBlock, nullptr, 0, image.pixelFormat, image.minValue,
                                       image.maxValue, image.palette, image.paletteLength, &palette, &paletteLength,
                                       &given));
    // Frees the converted palette on every way out, also when createImage fails.
    BlockHolder paletteHolder(palette);
    ImageDescription d = newImageDescription(format, nullptr, nullptr, palette, paletteLength, image.width,
                                             image.height, image.stride, image.horzResolution, image.vertResolution);
    // The planes are borrowed, which is why the description takes the image's own stride;
    // ownsPixels must be false or two images would claim the same memory.
    d.planes = image.planes;
    d.ownsPixels = false;
    HYObject view = nullptr;
    Y_RETURN_IF_FAILED(createImage(d, PaletteSource{}, &view));
    // Works on the view's palette, so the image's own is untouched.
    if (reversed) reversePalette(*imageOf(view));
    *pView = view;
    return Y_OK;
}

// A copy of the image converted into the format with the given range, which then takes
// the format's default range.
YResult createConvertedView(HYImage hImage, YPixelFormat format, const void* minBlock, const void* maxBlock,
                            HYImage* pView)
{
    const YImage& image = *imageOf(hImage);
    HYImage handle = nullptr;
    Y_RETURN_IF_FAILED(YImageCreateFromImageEx(format, minBlock, maxBlock, nullptr, 0, 0, image.horzResolution,
                                               image.vertResolution, hImage, &handle));
    const YImage& copy = *imageOf(handle);
    // Only the range blocks change, not the pixels: after a conversion to a range ending at 100, a
    // pixel of 100 stays 100 but is now measured against the default range.
    writeDefaultValue(format, ValueBound::minimum, copy.minValue);
    writeDefaultValue(format, ValueBound::maximum, copy.maxValue);
    *pView = handle;
    return Y_OK;
}

YResult createValueBlocks(YPixelFormat format, const void* pMin, const void* pMax, BlockHolder& minBlock,
                          BlockHolder& maxBlock)
{
    void* block = nullptr;
    // Each block goes into its holder at once, so a failure on the second does not leak the first.
    Y_RETURN_IF_FAILED(createValueBlock(format, pMin, ValueBound::minimum, &block));
    minBlock.reset(block);
    Y_RETURN_IF_FAILED(createValueBlock(format, pMax, ValueBound::maximum, &block));
    maxBlock.reset(block);
    return Y_OK;
}

// The indexed format with 24-bit RGB entries whose indices have the bits.
YPixelFormat indexedRgbFormat(YUInt32 indexBits)
{
    // The code is one more than the base-2 logarithm of the index width: 1, 2, 4 and 8 bits give
    // 1, 2, 3 and 4, placed from bit 24 up.
    YUInt32 code = 1;
    while ((1u << (code - 1)) < indexBits) ++code;
    return (code << 24) | ypfRgb;
}

} // namespace

extern "C" {

YResult YImageCheckIndexedView(YPixelFormat format, HYImage hImage, const void* pMin, const void* pMax, YBool* pShared,
                               YBool* pReversed)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    Y_CHECK_NOT_NULL(pShared);
    Y_CHECK_NOT_NULL(pReversed);
    // An impossible view is an answer, not an error: both flags become Y_FALSE and the call
    // returns Y_OK.
    const ViewCheck check = checkIndexedView(format, *imageOf(hImage), pMin, pMax);
    *pShared = check.shared ? Y_TRUE : Y_FALSE;
    *pReversed = check.reversed ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YImageCreateIndexedView(HYImage hImage, YPixelFormat pixelFormat, const void* pMin, const void* pMax,
                                YBool requireShared, YBool allowShared, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    Y_CHECK_NOT_NULL(pHImage);
    Y_RETURN_IF_FAILED(checkPixelFormat(pixelFormat));
    BlockHolder minBlock, maxBlock;
    Y_RETURN_IF_FAILED(createValueBlocks(pixelFormat, pMin, pMax, minBlock, maxBlock));
    const YImage& image = *imageOf(hImage);
    const ViewCheck check = checkIndexedView(pixelFormat, image, minBlock.get(), maxBlock.get());
    // allowShared counts only while requireShared is 0. Both 0 converts even where sharing would
    // work; requireShared alone is enough to share.
    if ((!requireShared && !allowShared) || (!check.shared && !requireShared)) {
        return createConvertedView(hImage, pixelFormat, minBlock.get(), maxBlock.get(), pHImage);
    }
    if (!check.shared) return y::raise(Y_ERROR_ARGUMENT);
    return createSharedView(image, pixelFormat, minBlock.get(), maxBlock.get(), check.reversed, pHImage);
}

YResult YImageCreateGrayIndexedView(HYImage hImage, const void* pMin, const void* pMax, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YPixelFormat format = imageOf(hImage)->pixelFormat;
    const YUInt32 bits = bitsPerChannelOf(format);
    // Tested before pHImage, so an unsuitable image is reported even when that pointer is null.
    if (colourSpaceOf(format) != colourSpaceGray || bits > 8) return y::raise(Y_ERROR_ARGUMENT);
    // requireShared is set, so a range that is neither the default nor its reverse gives an error
    // here, never a converted copy.
    return YImageCreateIndexedView(hImage, indexedRgbFormat(bits), pMin, pMax, Y_TRUE, Y_TRUE, pHImage);
}

} // extern "C"
