// Colour masks of 16- and 32-bit bitmaps and the pixel format each depth loads as.
#include "core/YCheck.h"
#include "images/formats/bmp/YBmpInternal.h"

#include <algorithm>
#include <bit>

namespace y::images::bmpCodec {

namespace {

// One run of consecutive set bits gives its length and position; an empty mask 0 and 32.
bool analyseMask(YUInt32 mask, ChannelMask* pChannel)
{
    *pChannel = ChannelMask{mask, 0, 32};
    // An empty mask has to leave here: its count of trailing zeros is 32, and shifting a 32-bit
    // value by 32 is undefined.
    if (mask == 0) return true;
    const auto shift = static_cast<YUInt32>(std::countr_zero(mask));
    const YUInt32 run = mask >> shift;
    // A solid run plus one shares no bit with the run. Mask 0x7E0 shifts by 5 to 0x3F, and 0x3F &
    // 0x40 is 0, giving 6 bits; a run of 5 leaves 5 & 6 = 4 and is refused. A full 32-bit mask
    // wraps to 0 and passes.
    if ((run & (run + 1)) != 0) return false; // a gap between set bits
    *pChannel = ChannelMask{mask, static_cast<YUInt32>(std::popcount(run)), shift};
    return true;
}

constexpr YPixelFormat indexFormats[] = {0x1303003, 0x3303003, 0x4303003}; // 1, 4, 8 bits
constexpr YPixelFormat alphaIndexFlag = 0x1100;                               // alpha kind 1, 4 channels
constexpr YPixelFormat rgb24 = 0x303003, rgba32 = 0x304103, rgb48 = 0x403003, rgba64 = 0x404103;

// Replaces the alpha kind in bits 8 to 11 and leaves the rest of the format alone.
YPixelFormat withPremultipliedAlpha(YPixelFormat format) { return (format & ~0xF00u) | alphaPremultiplied << 8; }

} // namespace

YResult analyseMasks(YUInt32 bitsPerPixel, YUInt32 redMask, YUInt32 greenMask, YUInt32 blueMask, YUInt32 alphaMask,
                     ChannelMasks* pMasks)
{
    const YUInt32 all[] = {redMask, greenMask, blueMask, alphaMask};
    YUInt32 seen = 0;
    for (const YUInt32 mask : all) {
        if (bitsPerPixel == 16 && mask > 0xFFFF) return raise(Y_ERROR_FORMAT);
        // Each mask is tested against the union of those before it. Empty masks overlap nothing,
        // so several channels may be absent.
        if ((seen & mask) != 0) return raise(Y_ERROR_FORMAT);
        seen |= mask;
    }
    // Collected locally, so the caller's masks change only when all four are accepted.
    ChannelMasks masks;
    if (!analyseMask(redMask, &masks.red) || !analyseMask(greenMask, &masks.green) ||
        !analyseMask(blueMask, &masks.blue) || !analyseMask(alphaMask, &masks.alpha)) {
        return raise(Y_ERROR_FORMAT);
    }
    *pMasks = masks;
    return Y_OK;
}

YResult choosePixelFormat(YUInt32 bitsPerPixel, const ChannelMasks& masks, bool paletteHasAlpha, bool premultiplied,
                          YPixelFormat* pFormat)
{
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
        const YPixelFormat format = indexFormats[bitsPerPixel == 1 ? 0 : bitsPerPixel == 4 ? 1 : 2];
        *pFormat = paletteHasAlpha ? format | alphaIndexFlag : format;
        return Y_OK;
    }
    case 24:
        *pFormat = rgb24;
        return Y_OK;
    case 16:
    case 32: {
        // The widest colour channel decides for all: 5-6-5 gives 6 and loads with 8 bits per
        // channel, while 10-10-10 with 2 bits of alpha gives 10 and loads as 16-bit RGBA.
        const YUInt32 colourBits = std::max({masks.red.bits, masks.green.bits, masks.blue.bits});
        if (colourBits > 16 || masks.alpha.bits > 16) return raise(Y_ERROR_NOT_SUPPORTED);
        const bool wide = colourBits > 8 || masks.alpha.bits > 8;
        YPixelFormat format = masks.alpha.bits == 0 ? (wide ? rgb48 : rgb24) : (wide ? rgba64 : rgba32);
        // Without an alpha mask the request for premultiplied alpha has no effect.
        if (premultiplied && masks.alpha.bits != 0) format = withPremultipliedAlpha(format);
        *pFormat = format;
        return Y_OK;
    }
    default:
        return raise(Y_ERROR_ARGUMENT);
    }
}

} // namespace y::images::bmpCodec
