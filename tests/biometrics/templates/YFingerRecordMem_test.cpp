/*
 * Runs the getters that take one field straight out of a saved record's bytes, without building a
 * record. A buffer comes from a test layout or from a saved palm record, is cut down to its
 * header, and goes through every getter in one helper, so a single comparison covers all the
 * fields of a version. The other tests damage or shorten such headers and check the code and
 * message of the refusal, and show that a successful call leaves an earlier error in place.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "core/YCheck.h"
#include "finger_record_saved.h"
#include "support/error_assertions.h"

#include <array>
#include <vector>

namespace {

using ytest::Bytes;

// Must match the number of values fieldsOf returns. The element type is int so that bytes, 16-bit
// and 32-bit fields fit one array.
constexpr int getterCount = 10;
using FieldValues = std::array<int, getterCount>;

// Every getter on one buffer, in the order width, height, horizontal and vertical
// resolution, position, impression type, pattern class, quality, G, CBEFF product
// type; each buffer held in a block of exactly its size.
FieldValues fieldsOf(const Bytes& bytes)
{
    const ytest::SavedBuffer buffer(bytes);
    const YByte* data = buffer.data();
    const YSizeType size = buffer.size();
    YUInt16 width = 0, height = 0, horz = 0, vert = 0, cbeff = 0;
    YInt32 position = 0, impression = 0, pattern = 0;
    YByte quality = 0, g = 0;
    // EXPECT is needed here: the ASSERT macros return without a value, which a function returning
    // FieldValues cannot compile.
    EXPECT_EQ(YFingerRecordGetWidthMem(data, size, &width), 0);
    EXPECT_EQ(YFingerRecordGetHeightMem(data, size, &height), 0);
    EXPECT_EQ(YFingerRecordGetHorzResolutionMem(data, size, &horz), 0);
    EXPECT_EQ(YFingerRecordGetVertResolutionMem(data, size, &vert), 0);
    EXPECT_EQ(YFingerRecordGetPositionMem(data, size, &position), 0);
    EXPECT_EQ(YFingerRecordGetImpressionTypeMem(data, size, &impression), 0);
    EXPECT_EQ(YFingerRecordGetPatternClassMem(data, size, &pattern), 0);
    EXPECT_EQ(YFingerRecordGetQualityMem(data, size, &quality), 0);
    EXPECT_EQ(YFingerRecordGetGMem(data, size, &g), 0);
    EXPECT_EQ(YFingerRecordGetCbeffProductTypeMem(data, size, &cbeff), 0);
    return {width, height, horz, vert, position, impression, pattern, quality, g, cbeff};
}

// Works on a copy, so the full record stays usable. A size above the current one would pad with
// zeros instead of cutting.
Bytes headerOnly(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

TEST(FingerRecordMem, EachVersionKeepsTheFieldsWhereItsLayoutSays)
{
    ytest::V1Layout v1;
    v1.g = 0x5A;
    ytest::V2Layout v2;
    // The values differ from each other, so a getter reading a neighbouring field would give a
    // visible mismatch.
    v2.position = 9;
    v2.impressionType = 8;
    v2.patternClass = 12;
    v2.width = 320;
    v2.height = 480;
    v2.horzResolution = 1000;
    v2.vertResolution = 250;
    v2.cbeffProductType = 0x0207;
    ytest::V2Layout v20 = v2;
    // The product type stays set in the layout, yet 0 is expected back: the 19-byte header of
    // version 2.0 has no place for it, the 22-byte one does.
    v20.version = 0x20;
    // A palm record: impression type in byte 10, position in byte 11.
    ytest::FingerRecordHolder palm = ytest::newSyntheticRecord(true);
    ASSERT_EQ(YFingerRecordSetPosition(palm.get(), 33), 0);
    ASSERT_EQ(YFingerRecordSetImpressionType(palm.get(), 14), 0);
    ASSERT_EQ(YFingerRecordSetQuality(palm.get(), 61), 0);
    ASSERT_EQ(YFingerRecordSetG(palm.get(), 62), 0);
    ASSERT_EQ(YFingerRecordSetCbeffProductType(palm.get(), 0x1234), 0);
    const Bytes v3 = ytest::savedRecord(palm);
    // Confirms where the save put the two bytes, so that a layout change is not mistaken for a
    // getter error.
    ASSERT_EQ(v3[10], 14);
    ASSERT_EQ(v3[11], 33);

    const struct {
        const char* name;
        Bytes bytes;
        FieldValues values;
    } cases[] = {
        {"version 1", ytest::v1Record(v1), {1, 1, 500, 500, 0, 0, 0, 255, 0x5A, 0}},
        {"version 2.0", headerOnly(ytest::v2Record(v20), 19), {320, 480, 1000, 250, 9, 8, 12, 80, 9, 0}},
        {"version 2.3", headerOnly(ytest::v2Record(v2), 22), {320, 480, 1000, 250, 9, 8, 12, 80, 9, 0x0207}},
        {"version 3", headerOnly(v3, 32), {16384, 16384, 500, 500, 33, 14, 0, 61, 62, 0x1234}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fieldsOf(c.bytes), c.values);
    }
}

// The lengths sit one byte below a limit: 18 under the 19 bytes of version 2.0, 21 under 22, 31
// under 32, and 6 under the 7 of version 1.
TEST(FingerRecordMem, BufferChecks)
{
    const Bytes v3 = headerOnly(ytest::savedRecord(ytest::newSyntheticRecord(true)), 32);
    ytest::V2Layout layout;
    const Bytes v23 = headerOnly(ytest::v2Record(layout), 22);
    const struct {
        const char* name;
        Bytes bytes;
        YResult code;
        const wchar_t* message;
    } cases[] = {
        {"2 bytes", {'Y', 'F'}, -15, L"Unexpected end of stream"},
        {"18 bytes of YFR", headerOnly(v3, 18), -15, L"Unexpected end of stream"},
        {"major version 4",
         [&] {
             // The high four bits of byte 3 are the major version: 0x41 is major 4, and 0x10 below
             // is major 1.
             Bytes b = v3;
             b[3] = 0x41;
             return b;
         }(),
         -13, L"Invalid YFingerRecord major version"},
        {"major version 1 with YFR",
         [&] {
             Bytes b = v3;
             b[3] = 0x10;
             return b;
         }(),
         -13, L"Invalid YFingerRecord major version"},
        {"version 2.3 of 21 bytes", headerOnly(v23, 21), -15, L"Unexpected end of stream"},
        {"version 3 of 31 bytes", headerOnly(v3, 31), -15, L"Unexpected end of stream"},
        {"version 1 of 6 bytes", Bytes(6, 0), -15, L"Unexpected end of stream"},
        {"version 1 flags 0x10", Bytes{0x10, 0, 0, 0, 0, 0, 0}, -13, L"Argument is of invalid format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ytest::SavedBuffer buffer(c.bytes);
        YInt32 position = 0;
        EXPECT_Y_ERROR(YFingerRecordGetPositionMem(buffer.data(), buffer.size(), &position), c.code, c.message);
    }
    YByte quality = 0;
    // The buffer is valid here and the output is valid in the next call, so one null argument at a
    // time is to blame.
    EXPECT_Y_ERROR(YFingerRecordGetQualityMem(v3.data(), 32, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YFingerRecordGetQualityMem(nullptr, 32, &quality), -11, L"pBuffer is NULL", L"pBuffer");
}

TEST(FingerRecordMem, SuccessLeavesTheErrorRecordAsItIs)
{
    const Bytes v1 = ytest::v1Record({});
    // An error is planted first; the successful getter must neither clear nor replace it.
    y::raise(Y_ERROR_IO, L"earlier");
    YByte g = 0;
    ASSERT_EQ(YFingerRecordGetGMem(v1.data(), static_cast<YSizeType>(v1.size()), &g), 0);
    EXPECT_TRUE(ytest::hasError(Y_ERROR_IO, L"earlier"));
}

} // namespace
