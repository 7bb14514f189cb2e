/* Palettes of indexed images: the palette a new image gets, and the entry nearest to a
 * colour. A palette is its entries packed one after the other in the entry format (the
 * low 24 bits of the indexed format, in practice 24-bit RGB), at most 2^index bits of
 * them. */
#ifndef VIGILUX_IMAGES_YPALETTE_H
#define VIGILUX_IMAGES_YPALETTE_H

#include "images/pixels/YPixelFormat.h"

Y_BEGIN_C_DECLS

/* The palette of a new image of format with value blocks pMin and pMax (NULL: default).
 * palette and paletteLength are the creator's (NULL and 0 for none; a length with a NULL
 * palette gives a zero-filled palette of that length for the caller to fill); srcFormat,
 * pSrcMin, pSrcMax, srcPalette and srcPaletteLength describe the image it is made from
 * (0, NULL, NULL, NULL, 0 for none). A creator's palette is copied (*pPaletteGiven = 1);
 * otherwise the source's palette is converted when it fits, else the built-in palette
 * of the index size, gray for a grayscale source (*pPaletteGiven = 0). A format that is
 * not indexed gets NULL and 0, *pPaletteGiven untouched. The palette belongs to the
 * caller, who frees it with YMemFree. */
YResult YPaletteConvert(YPixelFormat format, const void* pMin, const void* pMax, const void* palette,
                        YUInt32 paletteLength, YPixelFormat srcFormat, const void* pSrcMin, const void* pSrcMax,
                        const void* srcPalette, YUInt32 srcPaletteLength, void** ppPalette, YUInt32* pPaletteLength,
                        YBool* pPaletteGiven);

/* The index of the palette entry nearest to the colour pValue (one value block of the
 * entry format; format may be the indexed format or its entry format): the least sum of
 * squared differences of red, green, blue and alpha (when the entries have alpha), over
 * the stored values; the lowest index wins a tie, and an empty palette gives 0. Entry
 * formats other than RGB of 8-64-bit integers or 32/64-bit floats give -5. */
YResult YPaletteGetNearestIndex(const void* pValue, YPixelFormat format, const void* palette, YUInt32 paletteLength,
                                YUInt32* pIndex);

Y_END_C_DECLS

#endif
