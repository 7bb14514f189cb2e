// The fields of a pixel format code, its validity and the sizes derived from it, as
// every part of the image library reads them.
//
// The derived quantities assume a valid format (see isValidPixelFormat); the sizes
// that must fit in 32 bits are computed in 64 bits and refused when they do not.
#pragma once

#include "images/pixels/YPixelFormat.h"

#include <cstddef>

namespace y::images {

inline constexpr YUInt32 colourSpaceNone = 0;
inline constexpr YUInt32 colourSpaceGray = 1;
inline constexpr YUInt32 colourSpaceRgb = 3;

inline constexpr YUInt32 alphaNone = 0;
inline constexpr YUInt32 alphaStraight = 1;
inline constexpr YUInt32 alphaPremultiplied = 2;

inline constexpr YUInt32 channelUnsigned = 0;
inline constexpr YUInt32 channelSigned = 1;
inline constexpr YUInt32 channelFloat = 2;

inline constexpr YPixelFormat planarFlag = 0x10000000;
// The low 24 bits of an indexed format describe one palette entry.
inline constexpr YPixelFormat entryFormatMask = 0xFFFFFF;

// The largest value block: 15 channels of 64 bits.
inline constexpr YUInt32 maxValueSize = 15 * 8;
// The most planes a format can have.
inline constexpr YUInt32 maxPlaneCount = 16;

constexpr YUInt32 colourSpaceOf(YPixelFormat format) { return format & 0xFF; }
constexpr YUInt32 alphaKindOf(YPixelFormat format) { return (format >> 8) & 0xF; }
constexpr YUInt32 channelCountOf(YPixelFormat format) { return (format >> 12) & 0xF; }
constexpr YUInt32 channelTypeOf(YPixelFormat format) { return (format >> 16) & 0xF; }
constexpr YUInt32 paletteIndexCodeOf(YPixelFormat format) { return (format >> 24) & 0xF; }
constexpr bool isPlanar(YPixelFormat format) { return (format & planarFlag) != 0; }
constexpr bool isIndexed(YPixelFormat format) { return paletteIndexCodeOf(format) != 0; }
constexpr YPixelFormat entryFormatOf(YPixelFormat format) { return format & entryFormatMask; }

constexpr YUInt32 bitsPerChannelOf(YPixelFormat format) { return 1u << ((format >> 20) & 0xF); }
constexpr YUInt32 bytesPerChannelOf(YPixelFormat format) { return (bitsPerChannelOf(format) + 7) / 8; }

// Bits of one palette index: 1, 2, 4 or 8; 0 for a format that is not indexed.
constexpr YUInt32 indexBitsOf(YPixelFormat format)
{
    YUInt32 code = paletteIndexCodeOf(format);
    return code == 0 ? 0 : 1u << (code - 1);
}

// The index bits of an indexed format, the bits of one channel of a planar format,
// else the bits of all channels.
constexpr YUInt32 bitsPerPixelOf(YPixelFormat format)
{
    if (isIndexed(format)) return indexBitsOf(format);
    if (isPlanar(format)) return bitsPerChannelOf(format);
    return bitsPerChannelOf(format) * channelCountOf(format);
}

// Bytes of a minimum or maximum value block, of one palette entry and of the pixel
// value of the generic pixel accessors.
constexpr YUInt32 valueSizeOf(YPixelFormat format)
{
    return (bitsPerChannelOf(format) * channelCountOf(format) + 7) / 8;
}

constexpr YUInt32 planeCountOf(YPixelFormat format) { return isPlanar(format) ? channelCountOf(format) : 1; }

// 2, 4, 16 or 256 entries for an indexed format; 0 otherwise.
constexpr YUInt32 maxPaletteLengthOf(YPixelFormat format)
{
    YUInt32 bits = indexBitsOf(format);
    return bits == 0 || bits > 8 ? 0 : 1u << bits;
}

// Where pixel x of a packed row of 1-, 2- or 4-bit pixels lies: its byte, and the
// position of its field's least significant bit (the first pixel takes the most
// significant bits).
constexpr size_t packedByteIndex(size_t x, YUInt32 bits) { return x * bits / 8; }
constexpr YUInt32 packedShift(size_t x, YUInt32 bits) { return (8 - bits) - static_cast<YUInt32>((x * bits) % 8); }

bool isValidPixelFormat(YPixelFormat format);

// -10 with the default message when the format is not valid.
YResult checkPixelFormat(YPixelFormat format);

// (width × bits per pixel + 7) / 8. Refuses a width whose bits do not fit in 32 bits.
YResult minimalRowSize(YPixelFormat format, YUInt32 width, YUInt32* pSize);

// ((width × bits per pixel + 31) / 32) × 4: rows padded to a multiple of 4 bytes.
YResult defaultStride(YPixelFormat format, YUInt32 width, YUInt32* pStride);

// The stride an image takes: 0 gives the default stride; a stride below the minimal
// row size is refused with -10.
YResult resolveStride(YPixelFormat format, YUInt32 width, YUInt32 stride, YUInt32* pStride);

// stride × height, the bytes of one plane; refused when it does not fit in 32 bits.
YResult planeSize(YUInt32 stride, YUInt32 height, YUInt32* pSize);

// stride × height × plane count, the bytes of all planes; refused when it does not fit.
YResult imageSize(YPixelFormat format, YUInt32 stride, YUInt32 height, YUInt32* pSize);

} // namespace y::images
