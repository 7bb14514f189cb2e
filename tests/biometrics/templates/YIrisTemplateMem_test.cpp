// The saved-bytes functions of the iris template share their code with the face
// template's; these tests cover the iris framing (a 16-bit record size, records of at
// least 16 bytes) and the iris messages.
#include "biometrics/templates/YIrisTemplate.h"

#include "iris_records.h"
#include "support/error_assertions.h"

namespace {

using ytest::Bytes;

// Brings the vector's length to the size type that the API takes.
YSizeType sizeOf(const Bytes& bytes) { return static_cast<YSizeType>(bytes.size()); }

TEST(YIrisTemplateMem, SizesAndComposes)
{
    const YSizeType sizes[] = {2328, 16};
    YSizeType size = 0;
    EXPECT_EQ(YIrisTemplateCalculateSize(2, sizes, &size), 0);
    // The 10-byte template header plus 2328 and 16.
    EXPECT_EQ(size, 2354u);
    const YSizeType small[] = {16, 15};
    EXPECT_Y_ERROR(YIrisTemplateCalculateSize(2, small, &size), -10,
                   L"One of arRecordSizes elements is less than minimal possible value");
    // The array has two entries, so this call is sound only if the count is refused before any
    // size is read. 255 is the most that a one-byte count can hold.
    EXPECT_Y_ERROR(YIrisTemplateCalculateSize(256, sizes, &size), -12,
                   L"recordCount is greater than YIRIST_MAX_RECORD_COUNT");

    const Bytes first = ytest::irisRecord({}), second = ytest::irisRecord({});
    const Bytes expected = ytest::irisTemplate({first, second});
    // The array holds plain pointers, so first and second must stay alive and unmoved until the
    // save is done.
    const void* records[] = {first.data(), second.data()};
    const YSizeType recordSizes[] = {16, 16};
    // Exactly 10 + 16 + 16 = 42 bytes, which the save must accept and fill.
    Bytes buffer(expected.size());
    ASSERT_EQ(YIrisTemplateSaveMem(2, records, recordSizes, buffer.data(), sizeOf(buffer), &size), 0);
    EXPECT_EQ(buffer, expected);

    Bytes longer = first;
    // The record's own size field now says 17 while the caller passes 16; the save compares the
    // two and refuses, since a reader would step by the stored value.
    ytest::putU16(longer, 4, 17);
    Bytes faceRecord = first;
    // Changing the second letter of the signature is enough for the bytes no longer to count as an
    // iris record.
    faceRecord[1] = 'A';
    const void* mismatched[] = {first.data(), longer.data()};
    EXPECT_Y_ERROR(YIrisTemplateSaveMem(2, mismatched, recordSizes, buffer.data(), sizeOf(buffer), &size), -10,
                   L"One of arRecordSizes elements value is not equal to corresponding YIrisRecord stored size");
    const void* notIris[] = {faceRecord.data(), second.data()};
    EXPECT_Y_ERROR(YIrisTemplateSaveMem(2, notIris, recordSizes, buffer.data(), sizeOf(buffer), &size), -10,
                   L"One of arPRecords elements does not specify a YIrisRecord");
}

TEST(YIrisTemplateMem, LocatesRecordsByTheirSixteenBitSize)
{
    ytest::IrisRecordLayout layout;
    layout.images = ytest::twoCodeImages();
    const Bytes big = ytest::irisRecord(layout), small = ytest::irisRecord({});
    Bytes saved = ytest::irisTemplate({small, big});
    saved[big.size() + 10 + 7] = 0xFF; // a byte of the second record's width, after its size field

    YInt32 count = 0;
    // Both arrays must hold the stored number of records, as the call takes no capacity for them.
    const void* records[2] = {};
    YSizeType sizes[2] = {};
    // The header outputs that this test does not need are passed as null, which the call allows.
    ASSERT_EQ(YIrisTemplateGetRecordsMem(saved.data(), sizeOf(saved), nullptr, nullptr, nullptr, nullptr, &count,
                                         records, sizes),
              0);
    EXPECT_EQ(count, 2);
    // The result points into saved and is not a copy: the second record begins after the 10-byte
    // header and the 16-byte first record, at byte 26.
    EXPECT_EQ(records[1], saved.data() + 10 + 16);
    EXPECT_EQ(sizes[0], 16u);
    // 2328 is 0x0918, so both bytes of the record's size field are needed to get it right.
    EXPECT_EQ(sizes[1], 2328u);
    EXPECT_EQ(YIrisTemplateCheck(saved.data(), sizeOf(saved)), 0);
}

TEST(YIrisTemplateMem, RefusesMalformedTemplatesWithIrisMessages)
{
    const Bytes record = ytest::irisRecord({});
    const Bytes good = ytest::irisTemplate({record, record});
    // Changes one byte of a valid 42-byte template, whose records begin at bytes 10 and 26.
    auto with = [&good](size_t offset, YByte value) {
        Bytes bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    Bytes badRecord = good;
    // The framing stays intact, so the refusal has to come from the record's own check, whose
    // message is passed on unchanged.
    badRecord[10 + 16 + 11] = 3; // the second record's position

    // Sizes are followed record by record. With 15 bytes left after the first record there is no
    // room for a 16-byte header. A second record of 17 bytes would end at 26 + 17 = 43, past the
    // stored size of 42. With the count lowered to 1 the records end at byte 26 and the other 16
    // bytes are refused as surplus.
    const ytest::RefusalCase cases[] = {
        {"format", with(2, 'R' + 1), -13, L"Invalid YIrisTemplate format identifier"},
        {"version", with(3, 0x20), -13, L"Invalid YIrisTemplate version"},
        {"header size", with(8, 9), -13, L"YIrisTemplate stored header size is less than minimal possible value"},
        {"size below header", with(4, 9), -13, L"YIrisTemplate stored size is less than expected"},
        {"fifteen bytes left", ytest::irisTemplate({record, Bytes(15, 0)}), -13,
         L"Invalid stored YIrisTemplate size: no space for YIrisRecord header"},
        {"not a record", with(10 + 16 + 1, 'A'), -13, L"YIrisTemplate record is not a YIrisRecord"},
        {"record past the size", with(10 + 16 + 4, 17), -13,
         L"Invalid stored YIrisTemplate size: no space for YIrisRecord"},
        {"records end early", with(9, 1), -13, L"YIrisTemplate size is greater than expected"},
        {"record refused by its own check", badRecord, -13, L"Invalid eye position stored in YIrisRecord"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto exact = ytest::exactCopy(c.bytes);
        EXPECT_Y_ERROR(YIrisTemplateCheck(exact.get(), sizeOf(c.bytes)), c.code, c.message);
    }
}

TEST(YIrisTemplateMem, RecordCount)
{
    const Bytes record = ytest::irisRecord({});
    const Bytes saved = ytest::irisTemplate({record, record, record});
    YInt32 count = 0;
    // Just the 10-byte header is passed although three records follow, so the count is taken from
    // the header without the records being looked at.
    EXPECT_EQ(YIrisTemplateGetRecordCountMem(saved.data(), 10, &count), 0);
    EXPECT_EQ(count, 3);
    // Bytes that start with a record's signature instead of a template's count as one record.
    EXPECT_EQ(YIrisTemplateGetRecordCountMem(record.data(), 16, &count), 0);
    EXPECT_EQ(count, 1);

    // A bare record's header is checked as by the record's Mem functions.
    EXPECT_Y_ERROR(YIrisTemplateGetRecordCountMem(record.data(), 15, &count), -15, L"Unexpected end of stream");
    Bytes otherMajor = saved;
    // Major version 2, minor 1; the header is otherwise valid, so the refusal is for the major
    // version.
    otherMajor[3] = 0x21;
    EXPECT_Y_ERROR(YIrisTemplateGetRecordCountMem(otherMajor.data(), 10, &count), -13,
                   L"Invalid YIrisTemplate major version");
    // Both pointers are null and the error names pValue, so here the output is checked before the
    // buffer.
    EXPECT_Y_ERROR(YIrisTemplateGetRecordCountMem(nullptr, 10, nullptr), -11, L"pValue is NULL", L"pValue");
}

} // namespace
