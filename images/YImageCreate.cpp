// The public creation functions of the image object: images with their own pixel memory
// and images over the caller's memory or over a rectangle of another image.
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cstdint>

namespace {

using namespace y::images;

// The creation functions of the image object leave a NULL handle when the common steps
// fail; their own checks before those steps leave it untouched.
YResult createOrClear(const ImageDescription& description, HYImage* pHImage)
{
    // The empty PaletteSource means there is no source image to derive a palette from.
    YResult result = createImage(description, PaletteSource{}, pHImage);
    // A NULL pHImage can itself be the reason for the failure, so it is tested before the handle
    // is cleared.
    if (result < 0 && pHImage != nullptr) *pHImage = nullptr;
    return result;
}

// The general wrapper after the error record was cleared.
YResult wrap(ImageDescription d, void* const* arPlanes, YBool ownsPixels, HYImage* pHImage)
{
    // Stride 0 asks for the default stride only where the image allocates its own rows. Over
    // existing memory the row distance has to be stated, so 0 is refused.
    if (d.stride == 0) return y::raise(Y_ERROR_ARGUMENT);
    Y_CHECK_NOT_NULL(arPlanes);
    // The pixels already hold indices, which have no colours without their palette, so no built-in
    // one is substituted. YImageCreateWrapper and YImageCreateWrapperForRect pass no palette and
    // therefore fail here for an indexed format.
    if (isIndexed(d.format) && d.palette == nullptr) return y::raise(Y_ERROR_ARGUMENT);
    // The description was taken by value, so these changes stay local. The array may be a local of
    // the calling function, as in YImageCreateWrapper, because the image keeps the plane pointers
    // in its own planes array.
    d.planes = arPlanes;
    d.ownsPixels = ownsPixels != Y_FALSE;
    return createOrClear(d, pHImage);
}

// The rectangle wrapper after the error record was cleared: every plane pointer moves to
// pixel (left, top), which must start on a byte boundary.
YResult wrapRect(const ImageDescription& d, void* const* arPlanes, YUInt32 left, YUInt32 top, HYImage* pHImage)
{
    Y_CHECK_NOT_NULL(arPlanes);
    void* planes[Y_IMAGE_MAX_PLANE_COUNT] = {};
    // An invalid format has no planes to move; the creation steps refuse it.
    if (isValidPixelFormat(d.format)) {
        // The product is formed in 64 bits so that a large left cannot wrap. In 24-bit RGB, left
        // 10 gives 240 bits, which is 30 bytes.
        const uint64_t leftBits = uint64_t{left} * bitsPerPixelOf(d.format);
        // An image stores plain byte addresses and no bit offset, so a row cannot begin inside a
        // byte. In 1-bit gray, left 8 moves one byte on, while left 3 is refused.
        if (leftBits % 8 != 0) return y::raise(Y_ERROR_ARGUMENT);
        // With left 10, top 2 and a stride of 640 in 24-bit RGB, the offset is 30 + 1280 = 1310
        // bytes. The same offset applies to all planes.
        const uint64_t offset = leftBits / 8 + uint64_t{top} * d.stride;
        for (YUInt32 k = 0; k < planeCountOf(d.format); ++k) {
            // The test must come before the addition: a NULL plane moved by the offset would no
            // longer be NULL, and later checks could not recognise it.
            if (arPlanes[k] == nullptr) return y::raise(Y_ERROR_ARGUMENT);
            planes[k] = static_cast<YByte*>(arPlanes[k]) + offset;
        }
    }
    // A moved pointer is in general not the start of an allocation and cannot be freed, so the
    // image never owns these planes.
    return wrap(d, planes, Y_FALSE, pHImage);
}

} // namespace

extern "C" {

YResult YImageCreate(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride, YSingle horzResolution,
                     YSingle vertResolution, HYImage* pHImage)
{
    YErrorClear();
    return createOrClear(newImageDescription(pixelFormat, nullptr, nullptr, nullptr, 0, width, height, stride,
                                             horzResolution, vertResolution),
                         pHImage);
}

YResult YImageCreateEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                       YUInt32 paletteLength, YUInt32 width, YUInt32 height, YUInt32 stride, YSingle horzResolution,
                       YSingle vertResolution, HYImage* pHImage)
{
    YErrorClear();
    return createOrClear(newImageDescription(pixelFormat, minValue, maxValue, palette, paletteLength, width, height,
                                             stride, horzResolution, vertResolution),
                         pHImage);
}

YResult YImageCreateWrapper(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                            YSingle horzResolution, YSingle vertResolution, void* pixels, YBool ownsPixels,
                            HYImage* pHImage)
{
    YErrorClear();
    // One pointer describes one plane. Refusing planar formats here keeps later steps from reading
    // past the single entry of the local array.
    if (isPlanar(pixelFormat)) return y::raise(Y_ERROR_ARGUMENT);
    // wrap sees only the address of the local array, which is never NULL, so the pixel pointer
    // itself is tested here.
    Y_CHECK_NOT_NULL(pixels);
    void* planes[1] = {pixels};
    return wrap(newImageDescription(pixelFormat, nullptr, nullptr, nullptr, 0, width, height, stride, horzResolution,
                                    vertResolution),
                planes, ownsPixels, pHImage);
}

YResult YImageCreateWrapperEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                              YUInt32 paletteLength, YUInt32 width, YUInt32 height, YUInt32 stride,
                              YSingle horzResolution, YSingle vertResolution, void* const* arPlanes, YBool ownsPixels,
                              HYImage* pHImage)
{
    YErrorClear();
    return wrap(newImageDescription(pixelFormat, minValue, maxValue, palette, paletteLength, width, height, stride,
                                    horzResolution, vertResolution),
                arPlanes, ownsPixels, pHImage);
}

YResult YImageCreateWrapperForRect(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                                   YSingle horzResolution, YSingle vertResolution, void* pixels, YUInt32 left,
                                   YUInt32 top, HYImage* pHImage)
{
    YErrorClear();
    if (isPlanar(pixelFormat)) return y::raise(Y_ERROR_ARGUMENT);
    Y_CHECK_NOT_NULL(pixels);
    void* planes[1] = {pixels};
    // Width and height are those of the rectangle, while stride is the row distance of the whole
    // memory. The extent of that memory is not passed, so the caller must make sure that the
    // rectangle lies inside it.
    return wrapRect(newImageDescription(pixelFormat, nullptr, nullptr, nullptr, 0, width, height, stride,
                                        horzResolution, vertResolution),
                    planes, left, top, pHImage);
}

YResult YImageCreateWrapperForRectEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                                     const void* palette, YUInt32 paletteLength, YUInt32 width, YUInt32 height,
                                     YUInt32 stride, YSingle horzResolution, YSingle vertResolution,
                                     void* const* arPlanes, YUInt32 left, YUInt32 top, HYImage* pHImage)
{
    YErrorClear();
    return wrapRect(newImageDescription(pixelFormat, minValue, maxValue, palette, paletteLength, width, height, stride,
                                        horzResolution, vertResolution),
                    arPlanes, left, top, pHImage);
}

YResult YImageCreateWrapperForImageRectEx(HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height,
                                          YSingle horzResolution, YSingle vertResolution, HYImage* pHImage)
{
    YErrorClear();
    Y_CHECK_HANDLE(hSrcImage, YImageTypeDescriptor());
    const YImage* source = imageOf(hSrcImage);
    // Passing this test is not enough for formats below 8 bits: left 4 in a 1-bit image can lie
    // inside the source, yet wrapRect refuses it because 4 bits are not a whole byte.
    if (!rectInside(*source, left, top, width, height)) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // Keeping the source's stride makes each row of the view step over the pixels outside the
    // rectangle. The pixels are shared, so a write through either image shows in the other. A view
    // of a view also works, since its planes already point at its own first pixel.
    return wrapRect(newImageDescription(source->pixelFormat, source->minValue, source->maxValue, source->palette,
                                        source->paletteLength, width, height, source->stride, horzResolution,
                                        vertResolution),
                    source->planes, left, top, pHImage);
}

YResult YImageCreateWrapperForImageRect(HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height,
                                        HYImage* pHImage)
{
    YErrorClear();
    Y_CHECK_HANDLE(hSrcImage, YImageTypeDescriptor());
    const YImage* source = imageOf(hSrcImage);
    // The handle had to be checked above because the resolutions are read from the instance before
    // this call, which then repeats the check and tests the rectangle.
    return YImageCreateWrapperForImageRectEx(hSrcImage, left, top, width, height, source->horzResolution,
                                             source->vertResolution, pHImage);
}

} // extern "C"
