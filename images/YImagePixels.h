/* Single pixels of an image: generic access for every pixel format through a buffer of
 * one pixel value, palette-index access for indexed images, and typed access for the
 * three subtypes. Meant for occasional access; bulk work uses the plane pointers.
 *
 * The generic pixel value is value size bytes: the channels of an interleaved pixel in
 * channel order; for a planar image one channel from each plane in channel order; for an
 * indexed image one palette entry; for a single-channel format of 1, 2 or 4 bits one
 * byte holding the value in its low bits.
 *
 * Every function clears the calling thread's error record on entry and checks, in this
 * order, the handle, the value pointer, then x (-12 "x is greater than or equal to image
 * width") and y (-12 "y is greater than or equal to image height"). */
#ifndef VIGILUX_IMAGES_YIMAGEPIXELS_H
#define VIGILUX_IMAGES_YIMAGEPIXELS_H

#include "images/YImage.h"

/* The pixel value of a YRgbImage. */
typedef struct YRgb_ {
    YByte red;
    YByte green;
    YByte blue;
} YRgb;

Y_BEGIN_C_DECLS

/* An indexed image gives the entry of the pixel's index (entry 0 for an index beyond the
 * palette); setting it stores the index of the entry nearest to the colour. A 1-, 2- or
 * 4-bit value of 2^bits or more is refused with -10. */
YResult YImageGetPixel(HYImage hImage, YUInt32 x, YUInt32 y, void* pValue);
YResult YImageSetPixel(HYImage hImage, YUInt32 x, YUInt32 y, const void* pValue);

/* The stored palette index. An image without palette gives -7 before any other check but
 * the handle's; setting an index at or beyond the palette length gives -12. */
YResult YImageGetPixelIndex(HYImage hImage, YUInt32 x, YUInt32 y, YUInt32* pValue);
YResult YImageSetPixelIndex(HYImage hImage, YUInt32 x, YUInt32 y, YUInt32 value);

YResult YGrayscaleImageGetMinValue(HYGrayscaleImage hImage, YByte* pValue);
YResult YGrayscaleImageGetMaxValue(HYGrayscaleImage hImage, YByte* pValue);
YResult YGrayscaleImageGetPixel(HYGrayscaleImage hImage, YUInt32 x, YUInt32 y, YByte* pValue);
YResult YGrayscaleImageSetPixel(HYGrayscaleImage hImage, YUInt32 x, YUInt32 y, YByte value);

YResult YRgbImageGetMinValue(HYRgbImage hImage, YRgb* pValue);
YResult YRgbImageGetMaxValue(HYRgbImage hImage, YRgb* pValue);
YResult YRgbImageGetPixel(HYRgbImage hImage, YUInt32 x, YUInt32 y, YRgb* pValue);
YResult YRgbImageSetPixel(HYRgbImage hImage, YUInt32 x, YUInt32 y, const YRgb* pValue);

/* Values are 1 (bit set) or 0; setting any non-zero value sets the bit. */
YResult YMonochromeImageGetMinValue(HYMonochromeImage hImage, YInt32* pValue);
YResult YMonochromeImageGetMaxValue(HYMonochromeImage hImage, YInt32* pValue);
YResult YMonochromeImageGetPixel(HYMonochromeImage hImage, YUInt32 x, YUInt32 y, YInt32* pValue);
YResult YMonochromeImageSetPixel(HYMonochromeImage hImage, YUInt32 x, YUInt32 y, YInt32 value);

Y_END_C_DECLS

#endif
