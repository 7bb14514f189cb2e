// The converter's state, shared by its set-up and its row conversion.
#pragma once

#include "images/pixels/YDirectRowConverters.h"
#include "images/pixels/YPixelConverter.h"
#include "images/pixels/YPixelFormatInternal.h"

namespace y::images {

// One side of a conversion: its format split into fields, its value blocks, palette
// and plane pointers.
struct PixelConverterSide {
    YPixelFormat format;
    YUInt32 colourSpace;
    YUInt32 alphaKind;
    YUInt32 channelCount; // of one palette entry for an indexed format
    YUInt32 channelType;
    YUInt32 bitsPerChannel;
    YUInt32 indexBits; // 0 when not indexed
    YBool planar;
    YBool indexed;
    YUInt32 planeCount;
    YUInt32 rowBytes;
    YUInt32 bytesPerChannel;
    YByte* minValue; // owned
    YByte* maxValue; // owned
    YBool defaultMin;
    YBool defaultMax;
    const YByte* palette; // the caller's, neither owned nor copied
    // Decoded palette, one value per entry; owned, filled only when decoded.
    YDouble* paletteGray;
    YDouble* paletteRed;
    YDouble* paletteGreen;
    YDouble* paletteBlue;
    YDouble* paletteAlpha;
    YUInt32 paletteLength;
    // The current row of each plane. The source side's pixels are only read.
    YByte* planes[maxPlaneCount];
    YInt64 stride;
};

} // namespace y::images

struct YPixelConverter_ {
    y::images::PixelConverterSide dst;
    y::images::PixelConverterSide src;
    YInt32* indexRow; // owned; an index per pixel, -1 for one beyond the source palette
    // Normalised rows, one value per pixel each; owned.
    YDouble* grayRow;
    YDouble* redRow;
    YDouble* greenRow;
    YDouble* blueRow;
    YDouble* alphaRow;
    YUInt32 width;
    YBool copyMode;
    const y::images::DirectRowConverter* direct;
    YBool expandSrcPalette;
    YBool mapToDstPalette;
};
