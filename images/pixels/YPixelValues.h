/* Value blocks: per channel, the stored value that stands for 0 (minimum) and the one
 * that stands for full intensity (maximum). A block is one pixel's worth of channel
 * values in the format's own encoding, (bits per channel × channel count + 7) / 8
 * bytes; for an indexed format it describes one palette entry. The minimum may be
 * greater than the maximum (an inverted channel).
 *
 * These tests decide when a given block is the format's default one. */
#ifndef VIGILUX_IMAGES_YPIXELVALUES_H
#define VIGILUX_IMAGES_YPIXELVALUES_H

#include "images/pixels/YPixelFormat.h"

Y_BEGIN_C_DECLS

/* *pResult = 1 when the two blocks of the format are equal byte for byte, else 0. */
YResult YPixelFormatValuesEqual(const void* pValue1, const void* pValue2, YPixelFormat format, YBool* pResult);

/* *pResult = 1 when pValue is NULL or equals the format's default minimum
 * (unsigned 0, signed the type's minimum, floating point 0.0), else 0. */
YResult YPixelFormatIsDefaultMinValue(const void* pValue, YPixelFormat format, YBool* pResult);

/* *pResult = 1 when pValue is NULL or equals the format's default maximum
 * (unsigned 2^bits - 1, signed the type's maximum, floating point 1.0), else 0. */
YResult YPixelFormatIsDefaultMaxValue(const void* pValue, YPixelFormat format, YBool* pResult);

Y_END_C_DECLS

#endif
