/* The pixel-format conversion engine: a converter is set up once for a pair of formats
 * with their value ranges, palettes, plane pointers and row strides and a row width,
 * then converts one row per call and steps every plane pointer by its side's stride.
 *
 * At set-up it picks one of three modes: copy (both sides hold the same values in the
 * same encoding, or indices that stay valid), direct (a hand-written 8-bit row
 * converter between 8-bit grayscale, 24-bit RGB and 8-bit indices into RGB entries)
 * or generic (every pixel through normalised values in double precision, palettes
 * expanded or matched). Converting a row allocates nothing.
 *
 * Arguments come destination first, then source. Value blocks (minimum and maximum)
 * may be NULL for the format's defaults. Palettes are packed entries of the format's
 * low 24 bits, used only when the format is indexed; they and the pixel memory must
 * stay valid and unchanged until the converter is freed. arDstPlanes and arSrcPlanes
 * hold one pointer per plane (copied at set-up). A stride is the signed distance in
 * bytes from one row to the next: 0 (the same row again) or at least the row's bytes
 * either way. matchColors maps colours through the palettes instead of keeping indices
 * or gray levels taken as indices. */
#ifndef VIGILUX_IMAGES_YPIXELCONVERTER_H
#define VIGILUX_IMAGES_YPIXELCONVERTER_H

#include "images/pixels/YPixelFormat.h"

typedef struct YPixelConverter_ YPixelConverter;

Y_BEGIN_C_DECLS

YResult YPixelConverterCreate(YPixelFormat dstFormat, const void* dstMin, const void* dstMax, const void* dstPalette,
                              YUInt32 dstPaletteLength, void* const* arDstPlanes, YInt64 dstStride,
                              YPixelFormat srcFormat, const void* srcMin, const void* srcMax, const void* srcPalette,
                              YUInt32 srcPaletteLength, const void* const* arSrcPlanes, YInt64 srcStride,
                              YUInt32 width, YBool matchColors, YPixelConverter** ppConverter);

/* Converts the row under the current plane pointers, then moves every plane pointer by
 * its side's stride. A failing row leaves the destination and the pointers as they
 * were; the converter stays usable. */
YResult YPixelConverterConvertRow(YPixelConverter* pConverter);

/* Frees the converter and what it owns (never the palettes or pixels); NULL is allowed. */
void YPixelConverterFree(YPixelConverter* pConverter);

/* Converts one row with a converter made for it (both strides 0) and freed again. */
YResult YPixelRowConvert(YPixelFormat dstFormat, const void* dstMin, const void* dstMax, const void* dstPalette,
                         YUInt32 dstPaletteLength, void* const* arDstPlanes, YPixelFormat srcFormat,
                         const void* srcMin, const void* srcMax, const void* srcPalette, YUInt32 srcPaletteLength,
                         const void* const* arSrcPlanes, YUInt32 width, YBool matchColors);

Y_END_C_DECLS

#endif
