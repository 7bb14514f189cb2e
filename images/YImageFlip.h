/* Mirroring images in place and rotated or mirrored copies.
 *
 * Every function clears the calling thread's error record on entry and checks the image
 * handle first. */
#ifndef VIGILUX_IMAGES_YIMAGEFLIP_H
#define VIGILUX_IMAGES_YIMAGEFLIP_H

#include "images/YImage.h"

Y_BEGIN_C_DECLS

/* Mirror the image in place: left-right, top-bottom, or both (a half turn). */
YResult YImageFlipHorizontally(HYImage hImage);
YResult YImageFlipVertically(HYImage hImage);
YResult YImageFlipBoth(HYImage hImage);

/* A new image: the source turned clockwise by the quarter turns of flags' bits 0-1, then
 * mirrored left-right when bit 2 is set and top-bottom when bit 3 is set; a quarter turn
 * exchanges width and height and the two resolutions. Flags of 16 or more give -10. */
YResult YImageRotateFlip(HYImage hImage, YUInt32 flags, HYImage* pHImage);

Y_END_C_DECLS

#endif
