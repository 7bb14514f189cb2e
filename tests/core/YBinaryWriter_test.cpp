/*
 * Runs one table of write calls against the binary writer in two ways. The first test sends each
 * row through a new memory stream in both byte orders and compares the stored bytes with the row.
 * The second sends the same rows to the null writer, which must accept them, and to a NULL handle,
 * which must be refused. A row added to the table is therefore covered by both tests.
 */
#include "core/YBinaryWriter.h"

#include "core/YMemoryStream.h"
#include "support/error_assertions.h"

#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<YByte>;

// The callback takes the writer as a parameter, so one row can run on a real, a null or a NULL
// handle. Rows without a byte order, such as single bytes and raw buffers, carry the same bytes in
// both members.
struct Case {
    const char* name;
    std::function<YResult(HYBinaryWriter)> write;
    Bytes little, big;
};

// The values have distinct bytes where possible, so a swapped or dropped byte shows. For example,
// -0x01020305 is 0xFEFDFCFB in two's complement and gives FB FC FD FE in little-endian order.
// Boolean 5 must be stored as 1.
const Case cases[] = {
    {"Byte", [](HYBinaryWriter w) { return YBinaryWriterWriteByte(w, 0xAB); }, {0xAB}, {0xAB}},
    {"SByte", [](HYBinaryWriter w) { return YBinaryWriterWriteSByte(w, -2); }, {0xFE}, {0xFE}},
    {"Boolean5", [](HYBinaryWriter w) { return YBinaryWriterWriteBoolean(w, 5); }, {1}, {1}},
    {"Boolean0", [](HYBinaryWriter w) { return YBinaryWriterWriteBoolean(w, 0); }, {0}, {0}},
    {"AChar", [](HYBinaryWriter w) { return YBinaryWriterWriteAChar(w, 'z'); }, {'z'}, {'z'}},
    {"UInt16", [](HYBinaryWriter w) { return YBinaryWriterWriteUInt16(w, 258); }, {2, 1}, {1, 2}},
    {"Int16", [](HYBinaryWriter w) { return YBinaryWriterWriteInt16(w, -2); }, {0xFE, 0xFF}, {0xFF, 0xFE}},
    {"UInt32", [](HYBinaryWriter w) { return YBinaryWriterWriteUInt32(w, 0x01020304); }, {4, 3, 2, 1}, {1, 2, 3, 4}},
    {"Int32", [](HYBinaryWriter w) { return YBinaryWriterWriteInt32(w, -0x01020305); },
     {0xFB, 0xFC, 0xFD, 0xFE}, {0xFE, 0xFD, 0xFC, 0xFB}},
    {"UInt64", [](HYBinaryWriter w) { return YBinaryWriterWriteUInt64(w, 0xF102030405060708u); },
     {8, 7, 6, 5, 4, 3, 2, 0xF1}, {0xF1, 2, 3, 4, 5, 6, 7, 8}},
    {"Int64", [](HYBinaryWriter w) { return YBinaryWriterWriteInt64(w, 0x0102030405060708); },
     {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"Single", [](HYBinaryWriter w) { return YBinaryWriterWriteSingle(w, -1.5f); },
     {0, 0, 0xC0, 0xBF}, {0xBF, 0xC0, 0, 0}},
    {"Double", [](HYBinaryWriter w) { return YBinaryWriterWriteDouble(w, 1.0); },
     {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
    {"Bytes", [](HYBinaryWriter w) { return YBinaryWriterWriteBytes(w, "\x01\x02\x03", 3); }, {1, 2, 3}, {1, 2, 3}},
    {"AChars", [](HYBinaryWriter w) { return YBinaryWriterWriteAChars(w, "xyz", 3); }, {'x', 'y', 'z'},
     {'x', 'y', 'z'}},
    {"NoBytes", [](HYBinaryWriter w) { return YBinaryWriterWriteBytes(w, nullptr, 0); }, {}, {}},
};

// Uses EXPECT rather than ASSERT because a fatal assertion cannot stand in a function that returns
// a value.
Bytes written(YByteOrder order, const std::function<YResult(HYBinaryWriter)>& write)
{
    HYStream hStream = nullptr;
    HYBinaryWriter hWriter = nullptr;
    EXPECT_EQ(YMemoryStreamCreate(&hStream), 0);
    EXPECT_EQ(YBinaryWriterCreate(hStream, Y_TRUE, order, &hWriter), 0);
    EXPECT_EQ(write(hWriter), 0);
    YInt64 length = 0;
    EXPECT_EQ(YStreamGetLength(hStream, &length), 0);
    // The length sizes the buffer before the copy. For the NoBytes row it is 0, and the copy must
    // still succeed.
    Bytes bytes(static_cast<size_t>(length));
    EXPECT_EQ(YMemoryStreamCopyToBuffer(hStream, bytes.data()), 0);
    YObjectFree(hWriter);
    return bytes;
}

TEST(YBinaryWriter, EveryWidthInBothByteOrders)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(yboLittleEndian, c.write), c.little);
        EXPECT_EQ(written(yboBigEndian, c.write), c.big);
    }
}

TEST(YBinaryWriter, HandleChecksAndTheNullWriter)
{
    HYBinaryWriter hNull = nullptr;
    ASSERT_EQ(YBinaryWriterGetNull(&hNull), 0);
    static const YByte thousand[1000] = {};
    EXPECT_EQ(YBinaryWriterWriteBytes(hNull, thousand, 1000), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(hNull), 0);
        // The NoBytes row also passes a NULL buffer with count 0, yet the handle error is the one
        // expected.
        EXPECT_Y_ERROR(c.write(nullptr), -11, L"hWriter is NULL", L"hWriter");
    }
    HYStream hStream = nullptr;
    ASSERT_EQ(YStreamGetNull(&hStream), 0);
    // A valid handle of another type gives -10, unlike the -11 of a NULL handle.
    EXPECT_Y_ERROR(YBinaryWriterWriteUInt32(hStream, 1), -10, L"hWriter type is not the one that is expected",
                   L"hWriter");
    // With count 1 a NULL buffer is an error even on the null writer; with count 0 it is accepted.
    EXPECT_Y_ERROR(YBinaryWriterWriteBytes(hNull, nullptr, 1), -11, L"pBuffer is NULL", L"pBuffer");
}

} // namespace
