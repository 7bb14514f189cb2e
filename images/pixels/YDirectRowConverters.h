// The direct converters: hand-written 8-bit row converters for the most frequent
// conversions (above all the grayscale copy of every 24-bit RGB camera frame), in
// integer arithmetic without normalised rows.
//
// arDstChannels and arSrcChannels hold one pointer per channel: a planar side's plane
// pointers, or an interleaved side's row start plus k for channel k. A step counts
// channel elements between two pixels (1 planar, the channel count interleaved). An
// indexed source is read one byte per pixel from its first pointer; an index at or
// beyond the palette length gives black.
#pragma once

#include "images/pixels/YPixelFormat.h"

namespace y::images {

using DirectRowProc = void (*)(YByte* const* arDstChannels, YInt32 dstStep, const YByte* dstPalette,
                               YUInt32 dstPaletteLength, const YByte* const* arSrcChannels, YInt32 srcStep,
                               const YByte* srcPalette, YUInt32 srcPaletteLength, YUInt32 width);

struct DirectRowConverter {
    YPixelFormat dstFormat;
    YPixelFormat srcFormat;
    DirectRowProc convert;
};

// The converter for the pair, or NULL. Planar and interleaved layouts of a format with
// more than one channel find the same converter.
const DirectRowConverter* findDirectRowConverter(YPixelFormat dstFormat, YPixelFormat srcFormat);

// gray = (299 R + 587 G + 114 B + 500) / 1000 in integers.
constexpr YByte grayFromRgb(unsigned red, unsigned green, unsigned blue)
{
    return static_cast<YByte>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

} // namespace y::images

void YRowGrayFromRgb(YByte* const* arDstChannels, YInt32 dstStep, const YByte* dstPalette, YUInt32 dstPaletteLength,
                     const YByte* const* arSrcChannels, YInt32 srcStep, const YByte* srcPalette,
                     YUInt32 srcPaletteLength, YUInt32 width);
void YRowGrayFromIndexed8(YByte* const* arDstChannels, YInt32 dstStep, const YByte* dstPalette,
                          YUInt32 dstPaletteLength, const YByte* const* arSrcChannels, YInt32 srcStep,
                          const YByte* srcPalette, YUInt32 srcPaletteLength, YUInt32 width);
void YRowRgbFromGray(YByte* const* arDstChannels, YInt32 dstStep, const YByte* dstPalette, YUInt32 dstPaletteLength,
                     const YByte* const* arSrcChannels, YInt32 srcStep, const YByte* srcPalette,
                     YUInt32 srcPaletteLength, YUInt32 width);
void YRowRgbFromIndexed8(YByte* const* arDstChannels, YInt32 dstStep, const YByte* dstPalette,
                         YUInt32 dstPaletteLength, const YByte* const* arSrcChannels, YInt32 srcStep,
                         const YByte* srcPalette, YUInt32 srcPaletteLength, YUInt32 width);
