// The GDI bitmap exchange inside the BMP codec: what a bitmap's reported fields say
// about its pixels, checked with the rules a file's header is checked with.
#pragma once

#include "images/formats/bmp/YBmpInternal.h"
#include "platform/gdi/gdi.h"

namespace y::images::bmpCodec {

struct GdiBitmapLayout {
    YUInt32 width = 0;
    YUInt32 height = 0;
    YUInt32 bitsPerPixel = 0;
    YUInt32 compression = 0; // as reported for files
    YUInt32 rowBytes = 0;    // the bitmap's width bytes
    YUInt32 dataSize = 0;    // height × width bytes
    YUInt32 colourCount = 0; // colour table entries to fetch
    YUInt32 redMask = 0, greenMask = 0, blueMask = 0;
    bool bottomUp = false;
    YSingle horzResolution = 0;
    YSingle vertResolution = 0;
};

// The layout of a device-dependent bitmap (only section.dsBm filled, isSection false) or
// of a DIB section, whose information header must agree with its BITMAP. Inconsistent
// fields, unsupported depths and compressions, and data sizes beyond 32 bits: -13.
YResult describeGdiBitmap(const gdi::DIBSECTION& section, bool isSection, GdiBitmapLayout* pLayout);

} // namespace y::images::bmpCodec
