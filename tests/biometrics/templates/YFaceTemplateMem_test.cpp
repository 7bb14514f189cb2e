#include "biometrics/templates/YFaceTemplate.h"

#include "support/error_assertions.h"
#include "saved_bytes.h"

#include <cstring>
#include <memory>

namespace {

using ytest::Bytes;

Bytes record(YByte blockCount, uint32_t blockSize)
{
    ytest::FaceRecordLayout layout;
    layout.blockCount = blockCount;
    layout.blockSize = blockSize;
    return ytest::faceRecord(layout);
}

YSizeType sizeOf(const Bytes& bytes) { return static_cast<YSizeType>(bytes.size()); }

TEST(YFaceTemplateMem, CalculateSize)
{
    const YSizeType sizes[] = {18, 786, 15};
    YSizeType size = 0;
    EXPECT_EQ(YFaceTemplateCalculateSize(3, sizes, &size), 0);
    EXPECT_EQ(size, 10u + 18 + 786 + 15);
    EXPECT_EQ(YFaceTemplateCalculateSize(0, nullptr, &size), 0);
    EXPECT_EQ(size, 10u);

    const YSizeType small[] = {18, 14};
    EXPECT_Y_ERROR(YFaceTemplateCalculateSize(2, small, &size), -10,
                   L"One of arRecordSizes elements is less than minimal possible value");
    const YSizeType huge[] = {0xFFFFFFF0u, 18};
    EXPECT_Y_ERROR(YFaceTemplateCalculateSize(2, huge, &size), -8, L"YFaceTemplate size is greater than Y_UINT_MAX");
    EXPECT_Y_ERROR(YFaceTemplateCalculateSize(-1, sizes, &size), -12, L"recordCount is less than zero",
                   L"recordCount");
    EXPECT_Y_ERROR(YFaceTemplateCalculateSize(256, sizes, &size), -12,
                   L"recordCount is greater than YFACET_MAX_RECORD_COUNT");
    EXPECT_Y_ERROR(YFaceTemplateCalculateSize(1, nullptr, &size), -11, L"arRecordSizes is NULL", L"arRecordSizes");
    EXPECT_Y_ERROR(YFaceTemplateCalculateSize(1, sizes, nullptr), -11, L"pSize is NULL", L"pSize");
}

TEST(YFaceTemplateMem, ComposeCopiesRecordsOrFindsThemInPlace)
{
    Bytes first = record(1, 4), second = record(0, 0);
    Bytes expected = ytest::faceTemplate({first, second});
    const void* records[] = {first.data(), second.data()};
    const YSizeType sizes[] = {sizeOf(first), sizeOf(second)};

    Bytes buffer(expected.size() + 30, 0x55);
    YSizeType size = 0;
    ASSERT_EQ(YFaceTemplateSaveMem(2, records, sizes, buffer.data(), sizeOf(buffer), &size), 0);
    EXPECT_EQ(size, expected.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), expected);

    // Records already at their place are left where they are.
    Bytes inPlace = expected;
    std::memset(inPlace.data(), 0, 10);
    const void* placed[] = {inPlace.data() + 10, inPlace.data() + 10 + first.size()};
    ASSERT_EQ(YFaceTemplateSaveMem(2, placed, sizes, inPlace.data(), sizeOf(inPlace), &size), 0);
    EXPECT_EQ(inPlace, expected);

    Bytes notRecord = first;
    notRecord[2] = 'T';
    Bytes otherSize = first;
    ytest::putU32(otherSize, 4, 99);
    const struct {
        const char* name;
        const void* record;
        YResult code;
        const wchar_t* message;
    } cases[] = {
        {"NULL record", nullptr, -10, L"One of arPRecords elements is NULL"},
        {"not a record", notRecord.data(), -10, L"One of arPRecords elements does not specify a YFaceRecord"},
        {"other size", otherSize.data(), -10,
         L"One of arRecordSizes elements value is not equal to corresponding YFaceRecord stored size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const void* changed[] = {first.data(), c.record};
        const YSizeType changedSizes[] = {sizeOf(first), sizeOf(first)};
        EXPECT_Y_ERROR(YFaceTemplateSaveMem(2, changed, changedSizes, buffer.data(), sizeOf(buffer), &size), c.code,
                       c.message);
    }
    EXPECT_Y_ERROR(YFaceTemplateSaveMem(2, records, sizes, buffer.data(), sizeOf(expected) - 1, &size), -10,
                   L"bufferSize is less than required");
    EXPECT_Y_ERROR(YFaceTemplateSaveMem(2, nullptr, sizes, buffer.data(), sizeOf(buffer), &size), -11,
                   L"arPRecords is NULL", L"arPRecords");
    EXPECT_Y_ERROR(YFaceTemplateSaveMem(2, records, sizes, nullptr, sizeOf(buffer), &size), -11, L"pBuffer is NULL",
                   L"pBuffer");
    EXPECT_Y_ERROR(YFaceTemplateSaveMem(2, records, sizes, buffer.data(), sizeOf(buffer), nullptr), -11,
                   L"pSize is NULL", L"pSize");
}

TEST(YFaceTemplateMem, LocatesRecordsInPlace)
{
    Bytes first = record(2, 3), second = record(1, 5);
    Bytes saved = ytest::faceTemplate({first, second}, 12);
    saved[3] = 0x13;
    saved.push_back(0); // bytes after the stored size are ignored

    YByte major = 0, minor = 0, headerSize = 0;
    YUInt32 size = 0;
    YInt32 count = 0;
    ASSERT_EQ(YFaceTemplateGetRecordsMem(saved.data(), sizeOf(saved), &major, &minor, &size, &headerSize, &count,
                                         nullptr, nullptr),
              0);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 3);
    EXPECT_EQ(size, saved.size() - 1);
    EXPECT_EQ(headerSize, 12);
    EXPECT_EQ(count, 2);

    const void* records[2] = {};
    YSizeType sizes[2] = {};
    ASSERT_EQ(YFaceTemplateGetRecordsMem(saved.data(), sizeOf(saved), nullptr, nullptr, nullptr, nullptr, nullptr,
                                         records, sizes),
              0);
    EXPECT_EQ(records[0], saved.data() + 12);
    EXPECT_EQ(records[1], saved.data() + 12 + first.size());
    EXPECT_EQ(sizes[0], first.size());
    EXPECT_EQ(sizes[1], second.size());

    // A bare record is a template of one record, not examined further.
    Bytes bare = record(1, 2);
    ASSERT_EQ(YFaceTemplateGetRecordsMem(bare.data(), 3, &major, &minor, &size, &headerSize, &count, records, sizes),
              0);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(headerSize, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(records[0], bare.data());
    EXPECT_EQ(sizes[0], 3u);
}

TEST(YFaceTemplateMem, RefusesMalformedTemplates)
{
    Bytes first = record(1, 4), second = record(0, 0);
    Bytes good = ytest::faceTemplate({first, second});
    auto with = [&good](size_t offset, YByte value) {
        Bytes bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    // The size leaves 14 bytes for the second record.
    Bytes tight = ytest::faceTemplate({first, Bytes(14, 0)});
    Bytes longRecord = good;
    ytest::putU32(longRecord, 10 + first.size() + 4, 19);
    Bytes shortRecords = good;
    ytest::putU32(shortRecords, 10 + first.size() + 4, 17);

    const ytest::RefusalCase cases[] = {
        {"two bytes", Bytes(good.begin(), good.begin() + 2), -15, L"Unexpected end of stream"},
        {"format", with(2, 'X'), -13, L"Invalid YFaceTemplate format identifier"},
        {"truncated header", Bytes(good.begin(), good.begin() + 9), -15, L"Unexpected end of stream"},
        {"version", with(3, 0x20), -13, L"Invalid YFaceTemplate version"},
        {"header size", with(8, 9), -13, L"YFaceTemplate stored header size is less than minimal possible value"},
        {"size below header", with(8, 200), -13, L"YFaceTemplate stored size is less than expected"},
        {"truncated records", Bytes(good.begin(), good.end() - 1), -15, L"Unexpected end of stream"},
        {"no room for a record header", tight, -13,
         L"Invalid stored YFaceTemplate size: no space for YFaceRecord header"},
        {"not a record", with(10 + first.size(), 'X'), -13, L"YFaceTemplate record is not a YFaceRecord"},
        {"record past the size", longRecord, -13, L"Invalid stored YFaceTemplate size: no space for YFaceRecord"},
        {"records end early", shortRecords, -13, L"YFaceTemplate size is greater than expected"},
        {"count too small", with(9, 1), -13, L"YFaceTemplate size is greater than expected"},
        {"count too large", with(9, 3), -13, L"Invalid stored YFaceTemplate size: no space for YFaceRecord header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto size = sizeOf(c.bytes);
        auto exact = ytest::exactCopy(c.bytes);
        const void* records[255];
        YSizeType sizes[255];
        EXPECT_Y_ERROR(YFaceTemplateGetRecordsMem(exact.get(), size, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  records, sizes),
                       c.code, c.message);
        EXPECT_Y_ERROR(YFaceTemplateCheck(exact.get(), size), c.code, c.message);
    }
    EXPECT_Y_ERROR(YFaceTemplateGetRecordsMem(nullptr, 10, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr),
                   -11, L"pBuffer is NULL", L"pBuffer");
}

TEST(YFaceTemplateMem, CheckValidatesEveryRecord)
{
    Bytes first = record(1, 4), second = record(0, 0);
    Bytes good = ytest::faceTemplate({first, second});
    EXPECT_EQ(YFaceTemplateCheck(good.data(), sizeOf(good)), 0);
    EXPECT_EQ(YFaceTemplateCheck(first.data(), sizeOf(first)), 0);

    Bytes badRecord = good;
    badRecord[10 + first.size() + 3] = 0x22; // the second record's major version
    EXPECT_Y_ERROR(YFaceTemplateCheck(badRecord.data(), sizeOf(badRecord)), -13,
                   L"Incompatible YFaceRecord major version");
    EXPECT_Y_ERROR(YFaceTemplateCheck(first.data(), sizeOf(first) - 1), -15, L"Unexpected end of stream");
}

TEST(YFaceTemplateMem, RecordCount)
{
    Bytes first = record(1, 4);
    Bytes saved = ytest::faceTemplate({first, first, first});
    YInt32 count = 0;
    EXPECT_EQ(YFaceTemplateGetRecordCountMem(saved.data(), 10, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(YFaceTemplateGetRecordCountMem(first.data(), 15, &count), 0);
    EXPECT_EQ(count, 1);

    Bytes otherMajor = saved;
    otherMajor[3] = 0x21;
    Bytes otherRecordMajor = first;
    otherRecordMajor[3] = 0x21;
    Bytes unknown = saved;
    unknown[0] = 'Z';
    const struct {
        const char* name;
        const Bytes& bytes;
        YSizeType size;
        YResult code;
        const wchar_t* message;
    } cases[] = {
        {"two bytes", saved, 2, -15, L"Unexpected end of stream"},
        {"no version byte", saved, 3, -15, L"Unexpected end of stream"},
        {"template major version", otherMajor, 10, -13, L"Invalid YFaceTemplate major version"},
        {"no count byte", saved, 9, -15, L"Unexpected end of stream"},
        {"short record", first, 14, -15, L"Unexpected end of stream"},
        {"record major version", otherRecordMajor, 18, -13, L"Argument is of invalid format"},
        {"format", unknown, 10, -13, L"Invalid YFaceTemplate format identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_Y_ERROR(YFaceTemplateGetRecordCountMem(c.bytes.data(), c.size, &count), c.code, c.message);
    }
    EXPECT_Y_ERROR(YFaceTemplateGetRecordCountMem(nullptr, 10, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YFaceTemplateGetRecordCountMem(nullptr, 10, &count), -11, L"pBuffer is NULL", L"pBuffer");
}

} // namespace
