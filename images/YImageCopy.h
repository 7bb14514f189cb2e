/* New images made from pixels and pixels moved between images: copies of caller memory
 * (among them the host image factory), converted copies and crops of images, exact
 * clones, rectangle copies between images, copies into caller memory and the palette a
 * conversion gives.
 *
 * Every function clears the calling thread's error record on entry and checks its image
 * handles first. A new image belongs to the caller (YObjectFree); the caller's handle
 * variable is written only on success. Strides of caller memory are signed: the byte
 * distance from one row's start to the next. Pixel movement between formats goes
 * through the conversion engine (YPixelConverter.h). */
#ifndef VIGILUX_IMAGES_YIMAGECOPY_H
#define VIGILUX_IMAGES_YIMAGECOPY_H

#include "images/YImage.h"

Y_BEGIN_C_DECLS

/* The host image factory that camera modules call with every frame: copies width × height
 * pixels of one plane, row y at srcPixels + y × srcStride, into a new image of the same
 * format with default value blocks (stride 0: rows padded to 4 bytes). Its checks, in
 * order, each leaving *pHImage as it was: a planar format (-10), NULL srcPixels (-11), a
 * srcStride of 0 (-10), NULL pHImage (-11); then an invalid format (-10), a zero width or
 * height (-12), a negative resolution (-12), a stride below the row or a plane beyond 32
 * bits (-10), an indexed format (-10: no palette can be passed), and last a srcStride
 * shorter than the row (-10). */
YResult YImageCreateFromData(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                             YSingle horzResolution, YSingle vertResolution, YInt32 srcStride, const void* srcPixels,
                             HYImage* pHImage);
/* As YImageCreateFromData, from the rectangle whose top-left pixel is (left, top). */
YResult YImageCreateFromDataRect(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                                 YSingle horzResolution, YSingle vertResolution, YInt32 srcStride,
                                 const void* srcPixels, YUInt32 left, YUInt32 top, HYImage* pHImage);
/* The general forms: the value blocks and palette describe both the caller's pixels and
 * the new image; one pointer per plane. */
YResult YImageCreateFromDataEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                               const void* palette, YUInt32 paletteLength, YUInt32 width, YUInt32 height,
                               YUInt32 stride, YSingle horzResolution, YSingle vertResolution, YInt32 srcStride,
                               const void* const* arSrcPlanes, HYImage* pHImage);
YResult YImageCreateFromDataRectEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                                   const void* palette, YUInt32 paletteLength, YUInt32 width, YUInt32 height,
                                   YUInt32 stride, YSingle horzResolution, YSingle vertResolution, YInt32 srcStride,
                                   const void* const* arSrcPlanes, YUInt32 left, YUInt32 top, HYImage* pHImage);
/* A new image of pixelFormat converted from caller pixels of srcPixelFormat (default value
 * blocks; an indexed srcPixelFormat is refused with -10). */
YResult YImageCreateFromDataConverted(YPixelFormat pixelFormat, YUInt32 width, YUInt32 height, YUInt32 stride,
                                      YSingle horzResolution, YSingle vertResolution, YPixelFormat srcPixelFormat,
                                      YInt32 srcStride, const void* const* arSrcPlanes, HYImage* pHImage);

/* Converted copies of a whole image or of a rectangle of it. Stride 0 gives the default
 * stride; the source's resolutions are kept unless given. Without a given palette an
 * indexed image takes the source's palette converted when it fits, else the built-in one,
 * and the pixels keep their indices or gray levels. */
YResult YImageCreateFromImage(YPixelFormat pixelFormat, YUInt32 stride, HYImage hSrcImage, HYImage* pHImage);
YResult YImageCreateFromImageWithResolution(YPixelFormat pixelFormat, YUInt32 stride, YSingle horzResolution,
                                            YSingle vertResolution, HYImage hSrcImage, HYImage* pHImage);
YResult YImageCreateFromImageEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                                const void* palette, YUInt32 paletteLength, YUInt32 stride, YSingle horzResolution,
                                YSingle vertResolution, HYImage hSrcImage, HYImage* pHImage);
YResult YImageCreateFromImageRect(YPixelFormat pixelFormat, YUInt32 stride, HYImage hSrcImage, YUInt32 left,
                                  YUInt32 top, YUInt32 width, YUInt32 height, HYImage* pHImage);
YResult YImageCreateFromImageRectWithResolution(YPixelFormat pixelFormat, YUInt32 stride, YSingle horzResolution,
                                                YSingle vertResolution, HYImage hSrcImage, YUInt32 left, YUInt32 top,
                                                YUInt32 width, YUInt32 height, HYImage* pHImage);
YResult YImageCreateFromImageRectEx(YPixelFormat pixelFormat, const void* minValue, const void* maxValue,
                                    const void* palette, YUInt32 paletteLength, YUInt32 stride, YSingle horzResolution,
                                    YSingle vertResolution, HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width,
                                    YUInt32 height, HYImage* pHImage);

/* A new image with the source's format, value blocks, palette, stride, resolutions and
 * pixels; an indexed image's pixels take the first entry of their colour. */
YResult YImageClone(HYImage hImage, HYImage* pHImage);
/* A new image of the rectangle with the source's format, value blocks and resolutions, its
 * palette entry for entry with the indices kept, and the default stride. */
YResult YImageCrop(HYImage hImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height, HYImage* pHImage);
/* Copies the rectangle of hSrcImage into hDstImage at (dstLeft, dstTop), converting to the
 * destination's format; pixels outside the rectangle keep their values. The two may be the
 * same image, with rectangles that overlap. */
YResult YImageCopy(HYImage hSrcImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height, HYImage hDstImage,
                   YUInt32 dstLeft, YUInt32 dstTop);

/* The whole image converted into the caller's planes of pixelFormat (default value blocks,
 * no palette, so not into an indexed format). */
YResult YImageCopyToData(HYImage hImage, YPixelFormat pixelFormat, YInt32 stride, void* const* arPlanes);
/* The rectangle converted into the caller's pixel description at (dstLeft, dstTop). */
YResult YImageCopyRectToData(HYImage hImage, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height,
                             YPixelFormat pixelFormat, const void* minValue, const void* maxValue, const void* palette,
                             YUInt32 paletteLength, YInt32 stride, void* const* arPlanes, YUInt32 dstLeft,
                             YUInt32 dstTop, YBool matchColors);
/* width × height pixels between two caller pixel descriptions (default value blocks, no
 * palettes). */
YResult YImageConvertData(YPixelFormat dstPixelFormat, YInt32 dstStride, void* const* arDstPlanes,
                          YPixelFormat srcPixelFormat, YInt32 srcStride, const void* const* arSrcPlanes, YUInt32 width,
                          YUInt32 height);

/* The palette that an image of dstPixelFormat made from the described source gets; it
 * belongs to the caller (YMemFree). */
YResult YImageConvertPalette(YPixelFormat dstPixelFormat, const void* dstMinValue, const void* dstMaxValue,
                             YPixelFormat srcPixelFormat, const void* srcMinValue, const void* srcMaxValue,
                             const void* srcPalette, YUInt32 srcPaletteLength, void** ppPalette,
                             YUInt32* pPaletteLength, YBool* pPaletteGiven);
YResult YImageGetConvertedPalette(HYImage hImage, YPixelFormat dstPixelFormat, const void* dstMinValue,
                                  const void* dstMaxValue, void** ppPalette, YUInt32* pPaletteLength,
                                  YBool* pPaletteGiven);

Y_END_C_DECLS

#endif
