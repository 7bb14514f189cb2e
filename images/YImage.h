/* The image object: one picture in memory, a rectangle of pixels in one pixel format
 * with the value range of its channels, an optional palette, a row stride and a
 * resolution, and its three typed subtypes.
 *
 * The subtype of every image follows its exact pixel format: 0x301001 (8-bit gray) is a
 * YGrayscaleImage, 0x303003 (24-bit RGB) a YRgbImage, 0x1001 (1-bit gray) a
 * YMonochromeImage, every other format a plain YImage.
 *
 * Every function returns a YResult and clears the calling thread's error record on entry
 * (the type descriptor getters excepted). Images are freed with YObjectFree. */
#ifndef VIGILUX_IMAGES_YIMAGE_H
#define VIGILUX_IMAGES_YIMAGE_H

#include "core/YObject.h"
#include "images/pixels/YPixelFormat.h"

#define Y_IMAGE_MAX_PLANE_COUNT 16

/* The instance behind an image handle: (YImage*)hImage.
 *
 * The fields are public because callers outside the library read the format, the value
 * blocks, the size, the stride and the pixel address straight from the instance, and the
 * face extractor builds eye views by moving planes[0] and changing width (and height) of
 * a wrapper image that does not own its pixels. Every function of the image library
 * therefore reads these fields afresh on each call and keeps nothing derived from them;
 * pixel access, copies, crops, mirrors, rotation, wrappers over an image's rectangle and
 * the indexed views all address pixels through planes, stride, width and height as they
 * stand. Whoever changes them keeps the object's rules: width and height at least 1, a
 * stride of at least the minimal row size, every plane holding height rows of stride
 * bytes, and ownsPixels 0 for memory the image must not free. */
typedef struct YImage_ {
    YObject base;
    YPixelFormat pixelFormat; /* always valid */
    void* minValue;           /* owned value block, value size bytes */
    void* maxValue;           /* owned value block */
    void* palette;            /* owned; NULL when the format is not indexed */
    YUInt32 paletteLength;    /* 0 without palette */
    YUInt32 width;            /* pixels per row, at least 1 */
    YUInt32 height;           /* rows, at least 1 */
    YUInt32 stride;           /* bytes from one row to the next */
    YSingle horzResolution;   /* pixels per inch, 0 when not stated */
    YSingle vertResolution;
    void* planes[Y_IMAGE_MAX_PLANE_COUNT]; /* the first plane-count entries are used */
    YBool ownsPixels;                      /* the planes are freed with the image */
} YImage;

typedef HYObject HYImage;
typedef HYObject HYGrayscaleImage;
typedef HYObject HYRgbImage;
typedef HYObject HYMonochromeImage;

Y_BEGIN_C_DECLS

HYType YImageTypeDescriptor(void);
HYType YGrayscaleImageTypeDescriptor(void);
HYType YRgbImageTypeDescriptor(void);
HYType YMonochromeImageTypeDescriptor(void);

/* Creation. Stride 0 gives the default stride (rows padded to 4 bytes); resolutions are
 * 0 or more. Value blocks may be NULL for the format's defaults. An indexed format
 * without a given palette gets the built-in palette of its index size; a given palette
 * length with a NULL palette leaves zero-filled entries for the caller to fill.
 * A failure of the common creation checks stores NULL in *pHImage. */
YResult YImageCreate(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride, YSingle horzResolution,
                     YSingle vertResolution, HYImage* pHImage);
YResult YImageCreateEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                       YUInt32 paletteLength, YUInt32 width, YUInt32 height, YUInt32 stride, YSingle horzResolution,
                       YSingle vertResolution, HYImage* pHImage);

/* Images over the caller's pixel memory, which must hold height rows of stride bytes
 * per plane. With ownsPixels the image frees the planes with YMemFree. */
YResult YImageCreateWrapper(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                            YSingle horzResolution, YSingle vertResolution, void* pixels, YBool ownsPixels,
                            HYImage* pHImage);
YResult YImageCreateWrapperEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                              YUInt32 paletteLength, YUInt32 width, YUInt32 height, YUInt32 stride,
                              YSingle horzResolution, YSingle vertResolution, void* const* arPlanes, YBool ownsPixels,
                              HYImage* pHImage);
/* Pixel (0, 0) of the new image is pixel (left, top) of the caller's memory; never owned. */
YResult YImageCreateWrapperForRect(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                                   YSingle horzResolution, YSingle vertResolution, void* pixels, YUInt32 left,
                                   YUInt32 top, HYImage* pHImage);
YResult YImageCreateWrapperForRectEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                                     const void* palette, YUInt32 paletteLength, YUInt32 width, YUInt32 height,
                                     YUInt32 stride, YSingle horzResolution, YSingle vertResolution,
                                     void* const* arPlanes, YUInt32 left, YUInt32 top, HYImage* pHImage);
/* A view of a rectangle of another image's pixels; it must be freed before the source. */
YResult YImageCreateWrapperForImageRect(HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height,
                                        HYImage* pHImage);
YResult YImageCreateWrapperForImageRectEx(HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height,
                                          YSingle horzResolution, YSingle vertResolution, HYImage* pHImage);

/* Attributes. */
YResult YImageGetPixelFormat(HYImage hImage, YPixelFormat* pValue);
YResult YImageGetWidth(HYImage hImage, YUInt32* pValue);
YResult YImageGetHeight(HYImage hImage, YUInt32* pValue);
YResult YImageGetStride(HYImage hImage, YUInt32* pValue);
/* stride × height: the bytes of one plane. */
YResult YImageGetPlaneSize(HYImage hImage, YUInt32* pValue);
/* stride × height × plane count: the bytes of all planes. */
YResult YImageGetSize(HYImage hImage, YUInt32* pValue);
YResult YImageGetHorzResolution(HYImage hImage, YSingle* pValue);
YResult YImageGetVertResolution(HYImage hImage, YSingle* pValue);
/* Copy the value block (value size bytes) to pValue. */
YResult YImageGetMinValue(HYImage hImage, void* pValue);
YResult YImageGetMaxValue(HYImage hImage, void* pValue);
/* The first plane; a planar image gives -7 (its planes come from YImageGetPlanes). */
YResult YImageGetPixels(HYImage hImage, void** pValue);
/* Copies the plane-count plane pointers to arPlanes. */
YResult YImageGetPlanes(HYImage hImage, void** arPlanes);

/* Palette. An image without palette gives -7; entry indices and lengths out of range -12. */
YResult YImageGetPaletteLength(HYImage hImage, YUInt32* pValue);
/* The image's own palette (NULL without palette); the memory stays the image's. */
YResult YImageGetPalette(HYImage hImage, void** pValue);
/* Copies the whole palette to pPalette. */
YResult YImageCopyPalette(HYImage hImage, void* pPalette);
/* Replaces the palette by a copy of paletteLength entries (1 to 2^index bits). */
YResult YImageSetPalette(HYImage hImage, const void* pPalette, YUInt32 paletteLength);
YResult YImageGetPaletteEntry(HYImage hImage, YUInt32 index, void* pValue);
YResult YImageSetPaletteEntry(HYImage hImage, YUInt32 index, const void* pValue);

Y_END_C_DECLS

#endif
