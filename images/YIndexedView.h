/* Indexed views: an indexed image that shares the pixel memory of a grayscale or indexed
 * image and expresses the difference through its palette instead of converting pixels.
 * A shared view owns its palette but not its pixels; the image it was made from must
 * outlive it. */
#ifndef VIGILUX_IMAGES_YINDEXEDVIEW_H
#define VIGILUX_IMAGES_YINDEXEDVIEW_H

#include "images/YImage.h"

Y_BEGIN_C_DECLS

/* Whether an image of format with value blocks pMin and pMax (NULL: defaults) can share
 * hImage's pixels (*pShared), and whether its stored values run the other way, so that
 * the view's palette must be reversed (*pReversed). */
YResult YImageCheckIndexedView(YPixelFormat format, HYImage hImage, const void* pMin, const void* pMax, YBool* pShared,
                               YBool* pReversed);

/* An image of pixelFormat made from hImage: a view sharing hImage's pixels when that is
 * possible; otherwise a converted copy when requireShared is 0 (with requireShared and
 * allowShared both 0 always a converted copy), or -10 when requireShared is set. */
YResult YImageCreateIndexedView(HYImage hImage, YPixelFormat pixelFormat, const void* pMin, const void* pMax,
                                YBool requireShared, YBool allowShared, HYImage* pHImage);

/* The view of a 1-, 2-, 4- or 8-bit grayscale image as an image of indices into 24-bit RGB
 * entries with the gray palette of its depth (reversed for a reversed range); -10 for any
 * other image. */
YResult YImageCreateGrayIndexedView(HYImage hImage, const void* pMin, const void* pMax, HYImage* pHImage);

Y_END_C_DECLS

#endif
