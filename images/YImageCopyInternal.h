// Moving pixels between pixel descriptions through the conversion engine: the rectangle
// copy behind every copy, crop and converted image, and the create-and-fill step of the
// functions that make an image from pixels.
#pragma once

#include "images/YImageInternal.h"
#include "images/pixels/YPixelConverter.h"

namespace y::images {

// Owner of a converter until the function that set it up returns.
struct ConverterFree {
    void operator()(YPixelConverter* converter) const { YPixelConverterFree(converter); }
};
using ConverterHolder = std::unique_ptr<YPixelConverter, ConverterFree>;

// What the copy routines move pixels between: a format with its value blocks (NULL: the
// defaults) and palette, one plane pointer per plane, a signed row stride and the column
// and row of the first pixel concerned. An image is one; caller memory is another.
struct PixelDescription {
    YPixelFormat format = 0;
    const void* minValue = nullptr;
    const void* maxValue = nullptr;
    const void* palette = nullptr;
    YUInt32 paletteLength = 0;
    void* const* planes = nullptr;
    YInt64 stride = 0;
    YUInt32 left = 0;
    YUInt32 top = 0;
};

PixelDescription describeImage(const YImage& image, YUInt32 left = 0, YUInt32 top = 0);
// Caller memory; a source side is only read.
PixelDescription describeMemory(YPixelFormat format, const void* minValue, const void* maxValue, const void* palette,
                                YUInt32 paletteLength, const void* const* arPlanes, YInt64 stride, YUInt32 left,
                                YUInt32 top);

// Converts width × height pixels from src at (src.left, src.top) to dst at (dst.left,
// dst.top) with one converter, row by row. Destination pixels outside the rectangle keep
// their values, also in the bytes a sub-byte rectangle shares with its neighbours. Source
// and destination may share memory (an image copied onto itself, wholly or in
// overlapping rectangles): the result is then that of copying from a snapshot of the
// source rectangle.
YResult copyRect(const PixelDescription& dst, const PixelDescription& src, YUInt32 width, YUInt32 height,
                 bool matchColors);

// Creates an image of target (its width and height are the rectangle's) with the common
// creation steps, its palette derived from the source's when none is given, then fills it
// from the source rectangle, matching colours exactly when the palette was given. The
// handle is stored only on success.
YResult createFromPixels(const ImageDescription& target, const PixelDescription& source, HYObject* pHImage);

} // namespace y::images

Y_BEGIN_C_DECLS

/* A converter whose source side is the image (its format, value blocks, palette, planes,
 * stride and width) and whose destination side is the caller's; for writers that take
 * rows of one format from any image. */
YResult YPixelConverterCreateFromImage(HYObject hImage, YPixelFormat dstPixelFormat, const void* dstMinValue,
                                       const void* dstMaxValue, const void* dstPalette, YUInt32 dstPaletteLength,
                                       void* const* arDstPlanes, YInt64 dstStride, YBool matchColors,
                                       YPixelConverter** ppConverter);

Y_END_C_DECLS
