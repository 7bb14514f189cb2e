// Mirroring and rotating images, plane by plane. Only the minimal row size of every row
// is read and written; sub-byte pixels move field by field with the first pixel in the
// most significant bits.
#include "images/YImageFlip.h"

#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <cstring>

namespace {

using namespace y::images;

constexpr YUInt32 quarterTurnsMask = 0x3;
constexpr YUInt32 halfTurnBit = 0x2;
constexpr YUInt32 mirrorLeftRightBit = 0x4;
constexpr YUInt32 mirrorTopBottomBit = 0x8;
constexpr YUInt32 flagsLimit = 0x10;

// Whole pixels of Size bytes, the first taking the last one's place. In place the two
// ends are exchanged through one temporary pixel.
template <size_t Size>
void reverseWholePixels(YByte* dst, const YByte* src, size_t width, size_t size = Size)
{
    YByte pixel[maxValueSize];
    if (dst == src) {
        for (size_t i = 0, j = width - 1; i < j; ++i, --j) {
            std::memcpy(pixel, dst + i * size, size);
            std::memcpy(dst + i * size, dst + j * size, size);
            std::memcpy(dst + j * size, pixel, size);
        }
        return;
    }
    for (size_t i = 0; i < width; ++i) std::memcpy(dst + i * size, src + (width - 1 - i) * size, size);
}

void reversePackedPixels(YByte* dst, const YByte* src, size_t width, YUInt32 bits)
{
    if (dst == src) {
        for (size_t i = 0, j = width - 1; i < j; ++i, --j) {
            const YUInt32 first = readPackedPixel(dst, i, bits);
            writePackedPixel(dst, i, bits, readPackedPixel(dst, j, bits));
            writePackedPixel(dst, j, bits, first);
        }
        return;
    }
    for (size_t i = 0; i < width; ++i) writePackedPixel(dst, i, bits, readPackedPixel(src, width - 1 - i, bits));
}

// Reverses a row of width pixels into dst, which may be the row itself.
void reverseRow(YByte* dst, const YByte* src, size_t width, YUInt32 bits)
{
    if (width == 0) return;
    switch (bits) {
    case 1:
    case 2:
    case 4: reversePackedPixels(dst, src, width, bits); return;
    case 8: reverseWholePixels<1>(dst, src, width); return;
    case 16: reverseWholePixels<2>(dst, src, width); return;
    case 24: reverseWholePixels<3>(dst, src, width); return;
    case 32: reverseWholePixels<4>(dst, src, width); return;
    case 40: reverseWholePixels<5>(dst, src, width); return;
    case 48: reverseWholePixels<6>(dst, src, width); return;
    case 56: reverseWholePixels<7>(dst, src, width); return;
    case 64: reverseWholePixels<8>(dst, src, width); return;
    default: reverseWholePixels<0>(dst, src, width, bits / 8); return;
    }
}

// Copies a row's pixels. A packed row whose width ends inside a byte shares that byte
// with pixels beyond the row (a view of a wider image); those keep their values.
void copyRowPixels(YByte* dst, const YByte* src, size_t width, YUInt32 bits)
{
    const uint64_t rowBits = uint64_t{width} * bits;
    const size_t wholeBytes = static_cast<size_t>(rowBits / 8);
    std::memcpy(dst, src, wholeBytes);
    const auto tailBits = static_cast<YUInt32>(rowBits % 8);
    if (tailBits != 0) {
        // The first pixel sits in the most significant bits: the row owns the top ones.
        const auto mask = static_cast<YByte>(0xFF00u >> tailBits);
        dst[wholeBytes] = static_cast<YByte>((dst[wholeBytes] & ~mask) | (src[wholeBytes] & mask));
    }
}

struct Mirror {
    bool leftRight;
    bool topBottom;
};

// Exchanges rows y and height - 1 - y through one temporary row, reversing both when
// mirroring left-right too; the middle row of an odd height is reversed in place.
void mirrorTopBottomInPlace(const YImage& image, YUInt32 plane, YUInt32 rowBytes, bool leftRight, YByte* temp)
{
    const YUInt32 bits = bitsPerPixelOf(image.pixelFormat);
    for (YUInt32 y = 0; y < image.height / 2; ++y) {
        YByte* upper = rowOf(image, plane, y);
        YByte* lower = rowOf(image, plane, image.height - 1 - y);
        std::memcpy(temp, upper, rowBytes);
        if (leftRight) {
            reverseRow(upper, lower, image.width, bits);
            reverseRow(lower, temp, image.width, bits);
        } else {
            copyRowPixels(upper, lower, image.width, bits);
            copyRowPixels(lower, temp, image.width, bits);
        }
    }
    if (leftRight && image.height % 2 != 0) {
        YByte* middle = rowOf(image, plane, image.height / 2);
        reverseRow(middle, middle, image.width, bits);
    }
}

// Mirrors src into dst, an image of the same format and size or src itself.
YResult mirrorImage(const YImage& dst, const YImage& src, Mirror mirror)
{
    const bool inPlace = &dst == &src;
    if (inPlace && !mirror.leftRight && !mirror.topBottom) return Y_OK;
    YUInt32 rowBytes = 0;
    Y_RETURN_IF_FAILED(minimalRowSize(src.pixelFormat, src.width, &rowBytes));
    const YUInt32 bits = bitsPerPixelOf(src.pixelFormat);
    const YUInt32 planeCount = planeCountOf(src.pixelFormat);
    if (inPlace && mirror.topBottom) {
        void* temp = nullptr;
        Y_RETURN_IF_FAILED(YMemAlloc(rowBytes, &temp));
        BlockHolder tempHolder(temp);
        for (YUInt32 k = 0; k < planeCount; ++k) {
            mirrorTopBottomInPlace(dst, k, rowBytes, mirror.leftRight, static_cast<YByte*>(temp));
        }
        return Y_OK;
    }
    for (YUInt32 k = 0; k < planeCount; ++k) {
        for (YUInt32 y = 0; y < src.height; ++y) {
            YByte* target = rowOf(dst, k, mirror.topBottom ? src.height - 1 - y : y);
            const YByte* row = rowOf(src, k, y);
            if (mirror.leftRight) {
                reverseRow(target, row, src.width, bits);
            } else {
                copyRowPixels(target, row, src.width, bits);
            }
        }
    }
    return Y_OK;
}

// Source pixel (x, y) goes to destination pixel (height - 1 - y, x); dst has the
// source's height as width and its width as height.
void rotateClockwise(const YImage& dst, const YImage& src, YUInt32 dstRowBytes)
{
    const YUInt32 bits = bitsPerPixelOf(src.pixelFormat);
    const size_t bytes = bits / 8;
    for (YUInt32 k = 0; k < planeCountOf(src.pixelFormat); ++k) {
        for (YUInt32 x = 0; x < src.width; ++x) {
            YByte* target = rowOf(dst, k, x);
            if (bits < 8) std::memset(target, 0, dstRowBytes);
            for (YUInt32 c = 0; c < src.height; ++c) {
                const YByte* row = rowOf(src, k, src.height - 1 - c);
                if (bits < 8) {
                    writePackedPixel(target, c, bits, readPackedPixel(row, x, bits));
                } else {
                    std::memcpy(target + c * bytes, row + x * bytes, bytes);
                }
            }
        }
    }
}

YResult flip(HYImage hImage, Mirror mirror)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    const YImage& image = *imageOf(hImage);
    return mirrorImage(image, image, mirror);
}

// The empty image that receives the source turned by quarter turns (0 or 1).
YResult createTarget(const YImage& source, bool quarterTurn, HYObject* pImage)
{
    const ImageDescription d =
        newImageDescription(source.pixelFormat, source.minValue, source.maxValue, source.palette, source.paletteLength,
                            quarterTurn ? source.height : source.width, quarterTurn ? source.width : source.height, 0,
                            quarterTurn ? source.vertResolution : source.horzResolution,
                            quarterTurn ? source.horzResolution : source.vertResolution);
    return createImage(d, PaletteSource{}, pImage);
}

} // namespace

extern "C" {

YResult YImageFlipHorizontally(HYImage hImage) { return flip(hImage, Mirror{true, false}); }

YResult YImageFlipVertically(HYImage hImage) { return flip(hImage, Mirror{false, true}); }

YResult YImageFlipBoth(HYImage hImage) { return flip(hImage, Mirror{true, true}); }

YResult YImageRotateFlip(HYImage hImage, YUInt32 flags, HYImage* pHImage)
{
    Y_RETURN_IF_FAILED(beginImageCall(hImage));
    if (flags >= flagsLimit) return y::raise(Y_ERROR_ARGUMENT);
    Y_CHECK_NOT_NULL(pHImage);
    YUInt32 quarterTurns = flags & quarterTurnsMask;
    Mirror mirror{(flags & mirrorLeftRightBit) != 0, (flags & mirrorTopBottomBit) != 0};
    // A half turn is a mirror both ways.
    if ((quarterTurns & halfTurnBit) != 0) {
        quarterTurns -= 2;
        mirror = Mirror{!mirror.leftRight, !mirror.topBottom};
    }
    const YImage& source = *imageOf(hImage);
    HYObject handle = nullptr;
    Y_RETURN_IF_FAILED(createTarget(source, quarterTurns == 1, &handle));
    ImageHolder holder(handle);
    const YImage& target = *imageOf(handle);
    if (quarterTurns == 1) {
        YUInt32 rowBytes = 0;
        Y_RETURN_IF_FAILED(minimalRowSize(target.pixelFormat, target.width, &rowBytes));
        rotateClockwise(target, source, rowBytes);
        Y_RETURN_IF_FAILED(mirrorImage(target, target, mirror));
    } else {
        Y_RETURN_IF_FAILED(mirrorImage(target, source, mirror));
    }
    *pHImage = holder.release();
    return Y_OK;
}

} // extern "C"
