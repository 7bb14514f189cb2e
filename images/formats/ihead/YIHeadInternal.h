// The NIST IHead codec inside the image library: the header's fields, the reading and
// writing of one image on a stream, and the decoder of compression 6.
#pragma once

#include "core/YBinaryReader.h"
#include "core/YBinaryWriter.h"
#include "images/formats/ihead/YIHead.h"

#include <array>
#include <cstdint>
#include <vector>

namespace y::images::ihead {

// The header, its length field included: pixel data begins at this offset.
inline constexpr YInt32 headerLength = 288;
// Numbers are written with at most 7 digits.
inline constexpr YInt64 largestNumber = 9999999;

inline constexpr YInt32 compressionNone = 0;
inline constexpr YInt32 compressionPredictiveHuffman = 6;

// The header as read; absent numbers hold their defaults (whitePixelValue is -1 until
// the depth is known).
struct Header {
    YInt32 headerLength = 0;
    std::array<char, 80> identifier{};
    std::array<char, 26> creationDate{};
    YInt32 width = 0;
    YInt32 height = 0;
    YInt32 depth = 0;
    YInt32 density = 0;
    YInt32 compression = 0;
    YInt32 compressedLength = 0;
    YInt32 alignment = 8;
    YInt32 unitSize = 8;
    YInt32 significantBitFlag = 0;
    YInt32 byteOrderFlag = 0;
    YInt32 pixelOffset = 0;
    YInt32 whitePixelValue = -1;
    YInt32 signedFlag = 0;
    YInt32 rowColumnMajorFlag = 0;
    YInt32 topToBottomFlag = 0;
    YInt32 leftToRightFlag = 0;
    std::array<char, 80> parent{};
    YInt32 parentX = 0;
    YInt32 parentY = 0;
};

// Reads the fields in file order: -15 when the stream ends inside them, -13 for a header
// length other than 288, a required number absent, a number that does not parse or is
// negative, or a flag other than a zero byte, "0" or "1".
YResult readHeader(HYBinaryReader reader, Header* pHeader);

// -6 unless the header describes pixel data this reader takes.
YResult checkSupported(const Header& header);

// The bytes of one uncompressed row.
YUInt32 rowBytesOf(const Header& header);

// Writes the header of an 8-bit uncompressed grayscale image; a number above 9999999
// gives -12 "Argument is out of range".
YResult writeHeader(HYBinaryWriter writer, YUInt32 width, YUInt32 height, YUInt32 density);

// Decodes compression 6 data into width × height 8-bit pixels, row y at pixels + y ×
// stride: -13 for damaged tables or data, or data that ends before the last pixel; -10
// for a predictor outside 1 to 7 when the first pixel that needs it comes.
YResult decompress(const std::vector<uint8_t>& data, YUInt32 width, YUInt32 height, YByte* pixels, YUInt32 stride);

// One image from the stream's current position; fills *(YIHeadInfo*)pInfo when given.
YResult read(HYStream hStream, void* pInfo, HYImage* pHImage);
// 1 for an image this format can hold with the settings (a YIHeadWriteInfo), else the
// refusal (-6, -10).
YResult checkCanWrite(HYImage hImage, const void* pWriteInfo, YBool* pResult);
// Writes the image as 8-bit uncompressed grayscale after the check accepted it.
YResult write(HYImage hImage, const void* pWriteInfo, HYStream hStream);

} // namespace y::images::ihead
