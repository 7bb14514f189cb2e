/* Normalised rows: a row of pixels of any supported format unpacked into five rows of
 * double (gray, red, green, blue, alpha), each value t standing for the stored value
 * min + t × (max - min) of its channel's range, and such rows packed back into a row
 * of any supported format.
 *
 * Supported encodings: unsigned 1, 2 and 4 bits (grayscale without alpha, packed with
 * the first pixel in the most significant bits), unsigned and signed integers of 8,
 * 16, 32 and 64 bits, floating point of 32 and 64 bits. Colour spaces 1 (gray, then
 * alpha) and 3 (red, green, blue, then alpha).
 *
 * arChannels holds one pointer per channel to its first element: the plane pointers
 * of a planar row, or the row start plus k × bytes per channel for channel k of an
 * interleaved one. step is the distance between two pixels' elements counted in
 * channel elements (1 planar, the channel count interleaved; ignored for 1, 2 and 4
 * bits). pMin and pMax are the format's value blocks. */
#ifndef VIGILUX_IMAGES_YPIXELROWS_H
#define VIGILUX_IMAGES_YPIXELROWS_H

#include "core/YTypes.h"

Y_BEGIN_C_DECLS

/* Reads count pixels into the five rows. A format without alpha unpacks as opaque (alpha
 * 1.0). Gray from RGB is (299 × red + 587 × green + 114 × blue) / 1000. otherAlphaKind
 * is the alpha kind of the format the values will be written to: a straight source is
 * multiplied by alpha for a destination without or with premultiplied alpha, a
 * premultiplied source is divided by alpha for a straight destination; -1 leaves the
 * alpha relations alone. Colour space 0 gives -6, other unsupported layouts -5. */
YResult YPixelRowUnpack(YUInt32 bitsPerChannel, const void* const* arChannels, YInt32 step, YUInt32 colourSpace,
                        YUInt32 alphaKind, YUInt32 channelType, const void* pMin, const void* pMax, YUInt32 count,
                        YDouble* grayRow, YDouble* redRow, YDouble* greenRow, YDouble* blueRow, YDouble* alphaRow,
                        YInt32 otherAlphaKind);

/* Writes count pixels from the rows: gray (colour space 1) or red, green and blue
 * (colour space 3), then alpha when the alpha kind is not 0. Integer channels are
 * rounded half up; floating point channels are stored unclamped. Unsupported layouts,
 * colour space 0 included, give -5 before anything is written. */
YResult YPixelRowPack(const YDouble* grayRow, const YDouble* redRow, const YDouble* greenRow, const YDouble* blueRow,
                      const YDouble* alphaRow, YUInt32 count, void* const* arChannels, YInt32 step,
                      YUInt32 colourSpace, YUInt32 alphaKind, YUInt32 channelType, YUInt32 bitsPerChannel,
                      const void* pMin, const void* pMax);

Y_END_C_DECLS

#endif
