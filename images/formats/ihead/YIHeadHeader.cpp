// The IHead header's fields: decimal numbers left-justified in 8 bytes padded with zero
// bytes (all zero: absent), one-character flags and zero-padded texts.
#include "core/YCheck.h"
#include "images/formats/ihead/YIHeadInternal.h"

#include <cstring>
#include <string>

namespace y::images::ihead {
namespace {

constexpr YUInt32 numberSize = 8;

YResult invalidFormat() { return raise(Y_ERROR_FORMAT); }

template <size_t Size>
YResult readText(HYBinaryReader reader, std::array<char, Size>* pText)
{
    return YBinaryReaderReadBytes(reader, pText->data(), Size);
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A number field as a decimal integer: leading blanks, an optional sign, at least one
// digit; what follows the digits does not count. Absent (first byte zero): *pPresent is
// false and *pValue keeps its value.
YResult readNumber(HYBinaryReader reader, YInt32* pValue, bool* pPresent = nullptr)
{
    char field[numberSize + 1] = {};
    Y_RETURN_IF_FAILED(YBinaryReaderReadBytes(reader, field, numberSize));
    if (pPresent != nullptr) *pPresent = field[0] != 0;
    if (field[0] == 0) return Y_OK;
    const char* c = field;
    while (isBlank(*c)) ++c;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') ++c;
    if (*c < '0' || *c > '9') return invalidFormat();
    YInt32 value = 0;
    for (; *c >= '0' && *c <= '9'; ++c) value = value * 10 + (*c - '0'); // 8 digits at most
    if (negative && value != 0) return invalidFormat();
    *pValue = value;
    return Y_OK;
}

YResult readRequiredNumber(HYBinaryReader reader, YInt32* pValue)
{
    bool present = false;
    Y_RETURN_IF_FAILED(readNumber(reader, pValue, &present));
    return present ? Y_OK : invalidFormat();
}

// A zero byte or "0" is 0, "1" is 1.
YResult readFlag(HYBinaryReader reader, YInt32* pValue)
{
    char flag = 0;
    Y_RETURN_IF_FAILED(YBinaryReaderReadBytes(reader, &flag, 1));
    if (flag != 0 && flag != '0' && flag != '1') return invalidFormat();
    *pValue = flag == '1' ? 1 : 0;
    return Y_OK;
}

YResult writeNumber(HYBinaryWriter writer, YInt64 value)
{
    if (value > largestNumber) return raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    char field[numberSize] = {};
    const std::string digits = std::to_string(value);
    std::memcpy(field, digits.data(), digits.size());
    return YBinaryWriterWriteBytes(writer, field, numberSize);
}

YResult writeZeros(HYBinaryWriter writer, YUInt32 count)
{
    static const char zeros[80] = {};
    return YBinaryWriterWriteBytes(writer, zeros, count);
}

YResult writeFlag(HYBinaryWriter writer) { return YBinaryWriterWriteBytes(writer, "0", 1); }

} // namespace

YResult readHeader(HYBinaryReader reader, Header* pHeader)
{
    Header& h = *pHeader;
    Y_RETURN_IF_FAILED(readRequiredNumber(reader, &h.headerLength));
    if (h.headerLength != headerLength) return invalidFormat();
    Y_RETURN_IF_FAILED(readText(reader, &h.identifier));
    Y_RETURN_IF_FAILED(readText(reader, &h.creationDate));
    Y_RETURN_IF_FAILED(readRequiredNumber(reader, &h.width));
    Y_RETURN_IF_FAILED(readRequiredNumber(reader, &h.height));
    Y_RETURN_IF_FAILED(readRequiredNumber(reader, &h.depth));
    Y_RETURN_IF_FAILED(readNumber(reader, &h.density));
    Y_RETURN_IF_FAILED(readNumber(reader, &h.compression));
    Y_RETURN_IF_FAILED(readNumber(reader, &h.compressedLength));
    Y_RETURN_IF_FAILED(readNumber(reader, &h.alignment));
    Y_RETURN_IF_FAILED(readNumber(reader, &h.unitSize));
    Y_RETURN_IF_FAILED(readFlag(reader, &h.significantBitFlag));
    Y_RETURN_IF_FAILED(readFlag(reader, &h.byteOrderFlag));
    Y_RETURN_IF_FAILED(readNumber(reader, &h.pixelOffset));
    Y_RETURN_IF_FAILED(readNumber(reader, &h.whitePixelValue));
    Y_RETURN_IF_FAILED(readFlag(reader, &h.signedFlag));
    Y_RETURN_IF_FAILED(readFlag(reader, &h.rowColumnMajorFlag));
    Y_RETURN_IF_FAILED(readFlag(reader, &h.topToBottomFlag));
    Y_RETURN_IF_FAILED(readFlag(reader, &h.leftToRightFlag));
    Y_RETURN_IF_FAILED(readText(reader, &h.parent));
    Y_RETURN_IF_FAILED(readNumber(reader, &h.parentX));
    return readNumber(reader, &h.parentY);
}

YResult checkSupported(const Header& h)
{
    const bool depthKnown = h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
    const bool compressionKnown = h.compression == compressionNone || h.compression == compressionPredictiveHuffman;
    // Rows need a whole number of bytes; compressed data has one byte per pixel, which
    // only 8-bit rows hold.
    const bool alignmentKnown =
        h.alignment > 0 && h.alignment % 8 == 0 && (h.compression == compressionNone || h.alignment == 8);
    const bool compressedRowsFit = h.compression == compressionNone || h.depth == 8;
    const bool flagsKnown = h.significantBitFlag == 0 && h.rowColumnMajorFlag == 0 && h.topToBottomFlag == 0 &&
                            h.leftToRightFlag == 0;
    if (depthKnown && compressionKnown && alignmentKnown && compressedRowsFit && h.unitSize == 8 && flagsKnown) {
        return Y_OK;
    }
    return raise(Y_ERROR_NOT_SUPPORTED);
}

YUInt32 rowBytesOf(const Header& h)
{
    const YInt64 alignment = h.alignment / 8 * 8;
    const YInt64 bits = YInt64{h.depth} * h.width;
    return static_cast<YUInt32>((bits + alignment - 1) / alignment * (alignment / 8));
}

YResult writeHeader(HYBinaryWriter writer, YUInt32 width, YUInt32 height, YUInt32 density)
{
    Y_RETURN_IF_FAILED(writeNumber(writer, headerLength));
    Y_RETURN_IF_FAILED(writeZeros(writer, 80)); // identifier
    Y_RETURN_IF_FAILED(writeZeros(writer, 26)); // creation date
    for (YInt64 number : {YInt64{width}, YInt64{height}, YInt64{8}, YInt64{density}, YInt64{compressionNone},
                          YInt64{0}, YInt64{8}, YInt64{8}}) {
        Y_RETURN_IF_FAILED(writeNumber(writer, number)); // ... depth, density, compression, its length, alignment, unit
    }
    Y_RETURN_IF_FAILED(writeFlag(writer)); // significant bit
    Y_RETURN_IF_FAILED(writeFlag(writer)); // byte order
    Y_RETURN_IF_FAILED(writeNumber(writer, 0));   // pixel offset
    Y_RETURN_IF_FAILED(writeNumber(writer, 255)); // white pixel value
    for (int i = 0; i < 4; ++i) Y_RETURN_IF_FAILED(writeFlag(writer)); // signed, major, top-to-bottom, left-to-right
    Y_RETURN_IF_FAILED(writeZeros(writer, 80)); // parent
    return writeZeros(writer, 16);              // parent x and y, absent
}

} // namespace y::images::ihead
