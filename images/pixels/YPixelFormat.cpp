// Validity of pixel format codes and the row, plane and image sizes derived from them.
#include "images/pixels/YPixelFormatInternal.h"

#include "core/YCheck.h"

#include <cstdint>

namespace y::images {

namespace {

constexpr YUInt32 maxBitsPerChannel = 64;
constexpr YUInt32 maxPaletteIndexCode = 4;

// Channels that carry colour: all of them, or all but the alpha channel.
bool colourChannelCount(YPixelFormat format, YUInt32* pCount)
{
    YUInt32 channels = channelCountOf(format);
    switch (alphaKindOf(format)) {
    case alphaNone: *pCount = channels; return true;
    case alphaStraight:
    case alphaPremultiplied:
        if (channels <= 1) return false;
        *pCount = channels - 1;
        return true;
    default: return false;
    }
}

bool channelTypeFitsWidth(YUInt32 channelType, YUInt32 bits)
{
    switch (channelType) {
    case channelUnsigned: return true;
    case channelSigned: return bits >= 8;
    case channelFloat: return bits >= 32;
    default: return false;
    }
}

bool colourSpaceFits(YUInt32 colourSpace, YUInt32 alphaKind, YUInt32 colourChannels)
{
    switch (colourSpace) {
    case colourSpaceNone: return alphaKind == alphaNone;
    case colourSpaceGray: return colourChannels == 1;
    case colourSpaceRgb: return colourChannels == 3;
    default: return false;
    }
}

// Sizes that the image library keeps in 32 bits; one that does not fit is refused
// rather than truncated.
YResult fitSize(uint64_t size, const YWChar* expression, YUInt32* pSize)
{
    if (size > Y_SIZE_TYPE_MAX) return raiseGreaterThanSizeTypeMax(expression);
    *pSize = static_cast<YUInt32>(size);
    return Y_OK;
}

YResult rowBits(YPixelFormat format, YUInt32 width, uint64_t* pBits)
{
    uint64_t bits = uint64_t{width} * bitsPerPixelOf(format);
    if (bits > Y_SIZE_TYPE_MAX) return raiseGreaterThanSizeTypeMax(L"width * bitsPerPixel");
    *pBits = bits;
    return Y_OK;
}

} // namespace

// The rules are checked in a fixed order; the first one that fails makes the format
// invalid.
bool isValidPixelFormat(YPixelFormat format)
{
    const YUInt32 channels = channelCountOf(format);
    const YUInt32 bits = bitsPerChannelOf(format);
    const bool indexed = isIndexed(format);
    if (channels == 0) return false;
    if (channels > 1 && bits < 8) return false;
    if (indexed && (colourSpaceOf(format) != colourSpaceRgb || bits < 8)) return false;
    if (paletteIndexCodeOf(format) > maxPaletteIndexCode) return false;
    if (isPlanar(format) && (indexed || channels <= 1)) return false;
    if (bits > maxBitsPerChannel) return false;
    if (!channelTypeFitsWidth(channelTypeOf(format), bits)) return false;
    YUInt32 colourChannels = 0;
    if (!colourChannelCount(format, &colourChannels)) return false;
    return colourSpaceFits(colourSpaceOf(format), alphaKindOf(format), colourChannels);
}

YResult checkPixelFormat(YPixelFormat format)
{
    return isValidPixelFormat(format) ? Y_OK : raise(Y_ERROR_ARGUMENT);
}

YResult minimalRowSize(YPixelFormat format, YUInt32 width, YUInt32* pSize)
{
    uint64_t bits = 0;
    Y_RETURN_IF_FAILED(rowBits(format, width, &bits));
    *pSize = static_cast<YUInt32>((bits + 7) / 8);
    return Y_OK;
}

YResult defaultStride(YPixelFormat format, YUInt32 width, YUInt32* pStride)
{
    uint64_t bits = 0;
    Y_RETURN_IF_FAILED(rowBits(format, width, &bits));
    *pStride = static_cast<YUInt32>((bits + 31) / 32 * 4);
    return Y_OK;
}

YResult resolveStride(YPixelFormat format, YUInt32 width, YUInt32 stride, YUInt32* pStride)
{
    if (stride == 0) return defaultStride(format, width, pStride);
    YUInt32 rowSize = 0;
    Y_RETURN_IF_FAILED(minimalRowSize(format, width, &rowSize));
    if (stride < rowSize) return raise(Y_ERROR_ARGUMENT);
    *pStride = stride;
    return Y_OK;
}

YResult planeSize(YUInt32 stride, YUInt32 height, YUInt32* pSize)
{
    return fitSize(uint64_t{stride} * height, L"stride * height", pSize);
}

YResult imageSize(YPixelFormat format, YUInt32 stride, YUInt32 height, YUInt32* pSize)
{
    // stride × height stays below 2^64; a plane that alone exceeds 32 bits already
    // makes the whole too large, so the product with the plane count cannot wrap.
    uint64_t plane = uint64_t{stride} * height;
    uint64_t total = plane > Y_SIZE_TYPE_MAX ? plane : plane * planeCountOf(format);
    return fitSize(total, L"stride * height * planeCount", pSize);
}

} // namespace y::images
