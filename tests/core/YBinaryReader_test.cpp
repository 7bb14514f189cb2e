/*
 * Checks that a binary reader turns the bytes of a stream into typed values in both byte orders,
 * and that it reports the end of the data and bad arguments as expected. Most tests go through a
 * helper that places a reader over a memory stream and frees both together. Scripted streams take
 * over for behavior that the tests do not get from a memory stream: one that cannot seek, and one
 * that reports a wrong count. Several tests also look at the position after a call, since it shows
 * how many bytes the call consumed.
 */
#include "core/YBinaryReader.h"

#include "core/YMemoryStream.h"
#include "support/error_assertions.h"
#include "scripted_stream.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<YByte>;

// A reader over a copy of the bytes, owning its memory stream.
struct Reader {
    // Held as a member so that the buffer given to the stream lasts as long as the reader: the
    // destructor frees the reader before this vector is destroyed.
    Bytes bytes;
    HYBinaryReader h = nullptr;
    Reader(Bytes content, YByteOrder order) : bytes(std::move(content))
    {
        HYStream hStream = nullptr;
        EXPECT_EQ(YMemoryStreamCreateFromBuffer(bytes.data(), static_cast<YUInt32>(bytes.size()), &hStream), 0);
        // The reader becomes the owner of the stream, so freeing h is enough and the stream handle
        // need not be kept.
        EXPECT_EQ(YBinaryReaderCreate(hStream, Y_TRUE, order, &h), 0);
    }
    ~Reader() { YObjectFree(h); }
    YInt64 position() const
    {
        // Starts at -1, which is no valid position, so a call that writes nothing is not mistaken
        // for position 0.
        YInt64 value = -1;
        EXPECT_EQ(YBinaryReaderGetPosition(h, &value), 0);
        return value;
    }
};

// Binds a read function to the value it should give, so that reads of different types fit in one
// table. The captures are copies, as the result outlives the arguments. It returns false for a
// failed read as well as for a wrong value.
template <typename T>
std::function<bool(HYBinaryReader)> reads(YResult (*read)(HYBinaryReader, T*), T expected)
{
    return [=](HYBinaryReader h) {
        T value{};
        // Compared by bit pattern, so that floating-point values must come back exactly.
        return read(h, &value) == 0 && std::memcmp(&value, &expected, sizeof(T)) == 0;
    };
}

// Copies the bits instead of converting the number. This is how the table gets 0x7F800001, a
// signalling NaN, which would not compare equal to itself with ==.
float singleFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

struct Case {
    const char* name;
    std::function<bool(HYBinaryReader)> read;
    Bytes little, big;
};

// The bytes of the multi-byte integers differ from each other, so a wrong swap shows: 258 is
// 0x0102, stored as 2, 1 in little-endian and 1, 2 in big-endian order. The byte 0x80 must read as
// the boolean 1, not as 128.
const Case cases[] = {
    {"Byte", reads(YBinaryReaderReadByte, YByte{0xAB}), {0xAB}, {0xAB}},
    {"SByte", reads(YBinaryReaderReadSByte, YSByte{-2}), {0xFE}, {0xFE}},
    {"AChar", reads(YBinaryReaderReadAChar, 'z'), {'z'}, {'z'}},
    {"Boolean", reads(YBinaryReaderReadBoolean, YBool{1}), {0x80}, {0x80}},
    {"BooleanFalse", reads(YBinaryReaderReadBoolean, YBool{0}), {0}, {0}},
    {"UInt16", reads(YBinaryReaderReadUInt16, YUInt16{258}), {2, 1}, {1, 2}},
    {"Int16", reads(YBinaryReaderReadInt16, YInt16{-2}), {0xFE, 0xFF}, {0xFF, 0xFE}},
    {"UInt32", reads(YBinaryReaderReadUInt32, YUInt32{0x01020304}), {4, 3, 2, 1}, {1, 2, 3, 4}},
    {"Int32", reads(YBinaryReaderReadInt32, YInt32{-0x01020305}), {0xFB, 0xFC, 0xFD, 0xFE}, {0xFE, 0xFD, 0xFC, 0xFB}},
    {"UInt64", reads(YBinaryReaderReadUInt64, YUInt64{0xF102030405060708u}), {8, 7, 6, 5, 4, 3, 2, 0xF1},
     {0xF1, 2, 3, 4, 5, 6, 7, 8}},
    {"Int64", reads(YBinaryReaderReadInt64, YInt64{0x0102030405060708}), {8, 7, 6, 5, 4, 3, 2, 1},
     {1, 2, 3, 4, 5, 6, 7, 8}},
    {"Single", reads(YBinaryReaderReadSingle, -1.5f), {0, 0, 0xC0, 0xBF}, {0xBF, 0xC0, 0, 0}},
    {"SignallingNaN", reads(YBinaryReaderReadSingle, singleFromBits(0x7F800001)), {1, 0, 0x80, 0x7F},
     {0x7F, 0x80, 0, 1}},
    {"Double", reads(YBinaryReaderReadDouble, 1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
};

TEST(YBinaryReader, EveryWidthInBothByteOrders)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader little(c.little, yboLittleEndian), big(c.big, yboBigEndian);
        EXPECT_TRUE(c.read(little.h));
        EXPECT_TRUE(c.read(big.h));
        EXPECT_EQ(big.position(), static_cast<YInt64>(c.big.size()));
        EXPECT_FALSE(c.read(big.h)); // nothing left
        // A false result alone could also mean a wrong value; the recorded error shows that the
        // second read ran out of bytes.
        EXPECT_TRUE(ytest::hasError(-15, L"Unexpected end of stream"));
    }
}

TEST(YBinaryReader, ShortReadsAndRawBytes)
{
    Reader r({1, 2, 3, 4, 5}, yboLittleEndian);
    char chars[2] = {};
    ASSERT_EQ(YBinaryReaderReadAChars(r.h, chars, 2), 0);
    EXPECT_EQ(std::string(chars, 2), "\x01\x02");
    // Two of the five bytes are gone, so three remain for a value that needs four.
    YUInt32 value = 0;
    EXPECT_Y_ERROR(YBinaryReaderReadUInt32(r.h, &value), -15, L"Unexpected end of stream");
    EXPECT_EQ(r.position(), 5); // moved past the bytes that were there
    // A NULL buffer is accepted when the count is zero, even at the end of the stream.
    EXPECT_EQ(YBinaryReaderReadBytes(r.h, nullptr, 0), 0);
    YInt32 byte = 0;
    ASSERT_EQ(YBinaryReaderRead(r.h, &byte), 0);
    // The end is an ordinary result here: the call succeeds and gives -1, where the typed reads
    // fail with -15.
    EXPECT_EQ(byte, -1);
    ASSERT_EQ(YBinaryReaderSetPosition(r.h, 4), 0);
    ASSERT_EQ(YBinaryReaderRead(r.h, &byte), 0);
    EXPECT_EQ(byte, 5);
    YByte bytes[3];
    ASSERT_EQ(YBinaryReaderSetPosition(r.h, 1), 0);
    ASSERT_EQ(YBinaryReaderReadBytes(r.h, bytes, 3), 0);
    EXPECT_EQ(Bytes(bytes, bytes + 3), (Bytes{2, 3, 4}));
}

TEST(YBinaryReader, PeekByte)
{
    Reader r({0xFF}, yboBigEndian);
    YInt32 value = 0;
    ASSERT_EQ(YBinaryReaderPeekByte(r.h, &value), 0);
    // The value is wider than a byte so that 0xFF, given as 255, stays distinct from the -1 that
    // marks the end.
    EXPECT_EQ(value, 255);
    EXPECT_EQ(r.position(), 0);
    ASSERT_EQ(YBinaryReaderSetPosition(r.h, 1), 0);
    ASSERT_EQ(YBinaryReaderPeekByte(r.h, &value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(r.position(), 1);
    EXPECT_Y_ERROR(YBinaryReaderPeekByte(r.h, nullptr), -11, L"pValue is NULL", L"pValue");

    ytest::ScriptedStream script;
    script.source = {7};
    HYStream hStream = nullptr;
    // This stream can be read but neither written nor sought. Peeking must leave the position
    // where it was, so the answer is -1 although the byte 7 is waiting.
    ASSERT_EQ(script.create(Y_TRUE, Y_FALSE, Y_FALSE, &hStream), 0);
    HYBinaryReader hReader = nullptr;
    ASSERT_EQ(YBinaryReaderCreate(hStream, Y_TRUE, yboLittleEndian, &hReader), 0);
    ASSERT_EQ(YBinaryReaderPeekByte(hReader, &value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(script.calls.empty()); // nothing read from a stream that cannot seek
    YObjectFree(hReader);
}

TEST(YBinaryReader, ValueChecksAndTheirOrder)
{
    Reader r({1, 2, 3, 4}, yboLittleEndian);
    // Both arguments are NULL, so the error tells which is checked first: ReadByte names the
    // reader, while the next three functions name pValue.
    EXPECT_Y_ERROR(YBinaryReaderReadByte(nullptr, nullptr), -11, L"hReader is NULL", L"hReader");
    EXPECT_Y_ERROR(YBinaryReaderReadByte(r.h, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YBinaryReaderReadSByte(nullptr, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YBinaryReaderReadAChar(nullptr, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YBinaryReaderReadBoolean(nullptr, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YBinaryReaderReadUInt32(r.h, nullptr), -11, L"pBuffer is NULL", L"pBuffer");
    EXPECT_Y_ERROR(YBinaryReaderRead(r.h, nullptr), -11, L"pValue is NULL", L"pValue");
    // None of the refused calls consumed a byte.
    EXPECT_EQ(r.position(), 0);
    HYStream hNull = nullptr;
    // The null stream is a real object of another type, so the error is -10 for a wrong type and
    // not -11 for NULL.
    ASSERT_EQ(YStreamGetNull(&hNull), 0);
    YInt16 value = 0;
    EXPECT_Y_ERROR(YBinaryReaderReadInt16(hNull, &value), -10, L"hReader type is not the one that is expected",
                   L"hReader");
}

TEST(YBinaryReader, NullReaderIsAlwaysAtTheEnd)
{
    HYBinaryReader hNull = nullptr;
    ASSERT_EQ(YBinaryReaderGetNull(&hNull), 0);
    YByte byte = 0;
    EXPECT_Y_ERROR(YBinaryReaderReadByte(hNull, &byte), -15, L"Unexpected end of stream");
    YDouble value = 0;
    EXPECT_Y_ERROR(YBinaryReaderReadDouble(hNull, &value), -15, L"Unexpected end of stream");
    YInt32 next = 0;
    ASSERT_EQ(YBinaryReaderRead(hNull, &next), 0);
    EXPECT_EQ(next, -1);
    ASSERT_EQ(YBinaryReaderPeekByte(hNull, &next), 0);
    EXPECT_EQ(next, -1);
    // Asking for no bytes succeeds even on a reader that has none to give.
    EXPECT_EQ(YBinaryReaderReadBytes(hNull, &byte, 0), 0);
}

TEST(YBinaryReader, ImpossibleCountFromAStreamIsNotTrusted)
{
    ytest::ScriptedStream script;
    // Eight bytes are more than the four that are needed, so the failure comes from the reported
    // count and not from a short read.
    script.source = {1, 2, 3, 4, 5, 6, 7, 8};
    script.extraCount = 1000; // a callback claiming far more than the value's bytes
    HYStream hStream = nullptr;
    ASSERT_EQ(script.create(Y_TRUE, Y_FALSE, Y_TRUE, &hStream), 0);
    HYBinaryReader hReader = nullptr;
    ASSERT_EQ(YBinaryReaderCreate(hStream, Y_TRUE, yboBigEndian, &hReader), 0);
    YUInt32 value = 0;
    EXPECT_Y_ERROR(YBinaryReaderReadUInt32(hReader, &value), -1,
                   L"The stream reported more bytes read than were requested");
    // Freed while script is still in scope, because freeing the owned stream calls back into it.
    YObjectFree(hReader);
}

} // namespace
