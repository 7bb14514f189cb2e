// The fifteen pixel kinds, the default kind for an image and the check of settings.
#include "core/YCheck.h"
#include "images/formats/bmp/YBmpInternal.h"

namespace y::images::bmpCodec {

namespace {

// Both ends are also the index limits of kindLayouts: kindLayout and checkSettings refuse a kind
// outside them before pixelKind - 1 or kind - 1 picks a row.
constexpr YInt32 firstKind = ybpkIndexed1, lastKind = ybpkPArgb32;

// One row per kind, in the order of the kind values, because lookups use kind - 1. A new kind
// needs its row at the matching place and lastKind moved.
constexpr KindLayout kindLayouts[] = {
    {1, 0, 0, 0, 0, 0, 0x1303003},
    {4, 0, 0, 0, 0, 0, 0x3303003},
    {8, 0, 0, 0, 0, 0, 0x4303003},
    {1, 0, 0, 0, 0, 0, 0x1304103},
    {4, 0, 0, 0, 0, 0, 0x3304103},
    {8, 0, 0, 0, 0, 0, 0x4304103},
    {16, 0, 0x7C00, 0x03E0, 0x001F, 0, 0x303003},
    {16, 3, 0x7C00, 0x03E0, 0x001F, 0, 0x303003},
    {16, 3, 0xF800, 0x07E0, 0x001F, 0, 0x303003},
    {16, 3, 0x7C00, 0x03E0, 0x001F, 0x8000, 0x304103},
    {24, 0, 0, 0, 0, 0, 0x303003},
    {32, 0, 0xFF0000, 0xFF00, 0xFF, 0, 0x303003},
    {32, 3, 0xFF0000, 0xFF00, 0xFF, 0, 0x303003},
    {32, 3, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x304103},
    {32, 3, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x304203},
};

// Relies on the 1, 4 and 8-bit kinds having consecutive values from oneBitKind on. A depth of 2
// goes up to the 4-bit kind, and anything other than 1, 2 or 4 ends at the 8-bit kind.
YInt32 kindForIndexBits(YUInt32 bits, YInt32 oneBitKind)
{
    if (bits == 1) return oneBitKind;
    return bits == 2 || bits == 4 ? oneBitKind + 1 : oneBitKind + 2;
}

// The kind must already be within range, since it indexes the table here unchecked.
bool canWrite(const YImage& image, YInt32 kind, bool alphaPalettesAllowed)
{
    const YPixelFormat format = image.pixelFormat;
    if (kind <= ybpkIndexedAlpha8) {
        // Palette images fit when their indices are no wider than the kind's.
        const bool indexFits = isIndexed(format) && indexBitsOf(format) <= kindLayouts[kind - 1].bitsPerPixel;
        // Grayscale passes at any depth, even 16 bits into a 1-bit kind, while a palette image
        // must fit: 4-bit indices go into ybpkIndexed8, 8-bit indices not into ybpkIndexed4.
        if (kind <= ybpkIndexed8) return colourSpaceOf(format) == colourSpaceGray || indexFits;
        return alphaPalettesAllowed && indexFits;
    }
    // The remaining kinds hold colours directly and take any image; only the premultiplied one
    // depends on the flag.
    return kind != ybpkPArgb32 || alphaPalettesAllowed;
}

} // namespace

YResult kindLayout(YInt32 pixelKind, KindLayout* pLayout)
{
    if (pixelKind < firstKind || pixelKind > lastKind) return raise(Y_ERROR_NOT_IMPLEMENTED);
    *pLayout = kindLayouts[pixelKind - 1];
    return Y_OK;
}

YResult checkImage(HYImage hImage)
{
    if (hImage == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    return checkHandle(hImage, YImageTypeDescriptor(), L"hImage");
}

YResult defaultPixelKind(HYImage hImage, bool alphaPalettesAllowed, YInt32* pPixelKind)
{
    // Has to come before imageOf, whose result is dereferenced at once.
    Y_RETURN_IF_FAILED(checkImage(hImage));
    const YPixelFormat format = imageOf(hImage)->pixelFormat;
    if (colourSpaceOf(format) == colourSpaceNone) return raise(Y_ERROR_NOT_SUPPORTED);
    // Alpha decides the branch: an 8-bit palette image with alpha gets ybpkIndexedAlpha8 when
    // alpha palettes are allowed, otherwise ybpkArgb32. Without them premultiplied images get
    // ybpkArgb32 too, since canWrite would refuse ybpkPArgb32.
    const YUInt32 alpha = alphaKindOf(format);
    if ((isIndexed(format) || colourSpaceOf(format) == colourSpaceGray) && alpha == alphaNone) {
        // A 16-bit grayscale image thus gets 8-bit indices.
        *pPixelKind = kindForIndexBits(bitsPerPixelOf(format), ybpkIndexed1);
    } else if (!alphaPalettesAllowed) {
        *pPixelKind = alpha != alphaNone ? ybpkArgb32 : ybpkRgb24;
    } else if (isIndexed(format)) {
        *pPixelKind = kindForIndexBits(indexBitsOf(format), ybpkIndexedAlpha1);
    } else {
        *pPixelKind = alpha == alphaPremultiplied ? ybpkPArgb32 : alpha != alphaNone ? ybpkArgb32 : ybpkRgb24;
    }
    return Y_OK;
}

YResult checkSettings(HYImage hImage, const YBmpWriteInfo* pSettings, bool alphaPalettesAllowed, YBool* pResult)
{
    if (pSettings == nullptr || pResult == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    Y_RETURN_IF_FAILED(checkImage(hImage));
    const YImage& image = *imageOf(hImage);
    if (image.width > Y_INT_MAX || image.height > Y_INT_MAX || colourSpaceOf(image.pixelFormat) == colourSpaceNone) {
        return raise(Y_ERROR_NOT_SUPPORTED);
    }
    const YInt32 kind = pSettings->pixelKind;
    // Must stay ahead of canWrite, which uses the kind as a table index.
    if (kind < firstKind || kind > lastKind) return raise(Y_ERROR_ARGUMENT);
    // A kind that does not suit the image is an answer, not an error: the call returns Y_OK with
    // Y_FALSE. The answer waits in a local so that a bad bottomUp leaves *pResult untouched.
    const bool answer = canWrite(image, kind, alphaPalettesAllowed);
    if (pSettings->bottomUp != 0 && pSettings->bottomUp != 1) return raise(Y_ERROR_ARGUMENT);
    *pResult = answer ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

} // namespace y::images::bmpCodec
