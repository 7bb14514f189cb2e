// The row layouts that normalised rows can be unpacked from and packed into.
#pragma once

#include "images/pixels/YChannelEncoding.h"
#include "images/pixels/YPixelFormatInternal.h"

namespace y::images {

// Gray or red, green, blue, then alpha when there is one.
constexpr YUInt32 rowChannelCount(YUInt32 colourSpace, YUInt32 alphaKind)
{
    return (colourSpace == colourSpaceRgb ? 3 : 1) + (alphaKind != alphaNone ? 1 : 0);
}

// Colour space 1 or 3 with a channel encoding of the supported table; sub-byte
// channels only as a single gray channel.
constexpr bool isRowLayoutSupported(YUInt32 colourSpace, YUInt32 alphaKind, YUInt32 channelType,
                                    YUInt32 bitsPerChannel)
{
    if (colourSpace != colourSpaceGray && colourSpace != colourSpaceRgb) return false;
    if (isSubByteChannel(channelType, bitsPerChannel)) {
        return colourSpace == colourSpaceGray && alphaKind == alphaNone;
    }
    switch (channelType) {
    case channelUnsigned:
    case channelSigned:
        return bitsPerChannel == 8 || bitsPerChannel == 16 || bitsPerChannel == 32 || bitsPerChannel == 64;
    case channelFloat: return bitsPerChannel == 32 || bitsPerChannel == 64;
    default: return false;
    }
}

} // namespace y::images
