// The iris template shares its object code with the face template; these tests cover
// what is its own: the saved layout, the iris records it builds and its messages.
#include "biometrics/templates/YIrisTemplate.h"

#include "iris_records.h"
#include "support/error_assertions.h"

#include <memory>

namespace {

using ytest::Bytes;

using ytest::Object;

YSizeType sizeOf(const Bytes& bytes) { return static_cast<YSizeType>(bytes.size()); }

// The quality byte is all that varies, so two records made here have the same length but different
// content, and a test can tell which of them was kept.
Bytes twoImageRecord(YByte quality)
{
    ytest::IrisRecordLayout layout;
    layout.quality = quality;
    layout.images = ytest::twoCodeImages();
    return ytest::irisRecord(layout);
}

// Checks with EXPECT because gtest's ASSERT macros return no value and so cannot be used in a
// function that returns one. With ytfNoCopy the template points into the bytes, so the caller has
// to keep them alive.
Object fromMemory(const Bytes& bytes, YTemplateFlags flags = 0, YIrisTemplateReadInfo* pReadInfo = nullptr)
{
    HYIrisTemplate hTemplate = nullptr;
    EXPECT_EQ(YIrisTemplateCreateFromMemory(bytes.data(), sizeOf(bytes), flags, pReadInfo, &hTemplate), 0);
    return Object(hTemplate);
}

Bytes save(const Object& irisTemplate, YTemplateFlags flags = 0)
{
    // The flags are passed along with both functions because they change the length:
    // ytfFirstRecordOnly turns the 4666 bytes of the two-record template below into 2338.
    return ytest::savedBytes(irisTemplate.get(), flags, YIrisTemplateGetSize, YIrisTemplateSaveToMemory);
}

YInt32 countOf(const Object& irisTemplate)
{
    // -1 is no valid count, so a failed call cannot pass for an empty template.
    YInt32 count = -1;
    EXPECT_EQ(YIrisTemplateGetRecordCount(irisTemplate.get(), &count), 0);
    return count;
}

const YIrisRecord* recordAt(const Object& irisTemplate, YInt32 index)
{
    HYIrisRecord hRecord = nullptr;
    EXPECT_EQ(YIrisTemplateGetRecord(irisTemplate.get(), index, &hRecord), 0);
    return reinterpret_cast<const YIrisRecord*>(hRecord);
}

TEST(YIrisTemplate, EmptyTemplateSavesToTenBytes)
{
    HYIrisTemplate hTemplate = nullptr;
    ASSERT_EQ(YIrisTemplateCreateEx(ytfReusable, &hTemplate), 0);
    Object irisTemplate(hTemplate);
    EXPECT_EQ(reinterpret_cast<const YIrisTemplate*>(hTemplate)->Records.Capacity, 16);
    // Three magic bytes, version 1.0 packed into 0x10, the total size 10 as four little-endian
    // bytes, the header size 10 and the record count 0.
    const Bytes expected{'Y', 'I', 'T', 0x10, 0x0A, 0, 0, 0, 0x0A, 0};
    EXPECT_EQ(save(irisTemplate), expected);
}

TEST(YIrisTemplate, SavesTwoRecordsOrTheFirstOnly)
{
    const Bytes first = twoImageRecord(1), second = twoImageRecord(2);
    ASSERT_EQ(first.size(), 2328u);
    const Bytes saved = ytest::irisTemplate({first, second});
    YIrisTemplateReadInfo info{};
    Object irisTemplate = fromMemory(saved, 0, &info);
    ASSERT_EQ(countOf(irisTemplate), 2);
    // 10 header bytes + 2 * 2328 bytes of records.
    EXPECT_EQ(info.size, 4666u);
    ASSERT_EQ(info.recordCount, 2);
    EXPECT_EQ(info.records[1].majorVersion, 1);
    EXPECT_EQ(info.records[1].size, 2328u);
    EXPECT_EQ(info.records[1].headerSize, 16);
    // Disposing clears the records pointer, so the entries have to be compared before this call.
    EXPECT_EQ(YIrisTemplateReadInfoDispose(&info), 0);
    EXPECT_EQ(info.records, nullptr);

    EXPECT_EQ(save(irisTemplate), saved);
    const Bytes firstOnly = save(irisTemplate, ytfFirstRecordOnly);
    EXPECT_EQ(firstOnly.size(), 2338u);
    EXPECT_EQ(firstOnly, ytest::irisTemplate({first}));

    // The flags reach the records it builds.
    Object pointing = fromMemory(saved, ytfNoCopy | ytfFirstRecordOnly);
    ASSERT_EQ(countOf(pointing), 1);
    // The pixels stay in the caller's buffer: 10 bytes of template header, then 20 bytes into the
    // record, which are its 16-byte header and 4 more bytes before the first image's pixels.
    EXPECT_EQ(Y_LIST_ITEMS(recordAt(pointing, 0)->Features, YIrisFeatureImage)[0].pixels, saved.data() + 10 + 20);
}

TEST(YIrisTemplate, BareRecordIsATemplateOfOneRecord)
{
    const Bytes record = twoImageRecord(9);
    YIrisTemplateReadInfo info{};
    Object irisTemplate = fromMemory(record, 0, &info);
    ASSERT_EQ(countOf(irisTemplate), 1);
    EXPECT_EQ(recordAt(irisTemplate, 0)->quality, 9);
    // There was no template header to read, so version and size are 0, while the entry for the
    // record is still filled in.
    EXPECT_EQ(info.majorVersion, 0);
    EXPECT_EQ(info.size, 0u);
    EXPECT_EQ(info.records[0].size, 2328u);
    YIrisTemplateReadInfoDispose(&info);
    EXPECT_EQ(save(irisTemplate), ytest::irisTemplate({record}));

    // A record refused on the way leaves nothing behind.
    Bytes badPosition = record;
    badPosition[11] = 3;
    // The good record comes first, so the refusal happens when one record has already been read.
    // Byte 11 of a record is its eye position.
    const Bytes failing = ytest::irisTemplate({record, badPosition});
    // Starts non-null so that the check below proves the failed call wrote null.
    HYIrisTemplate hTemplate = reinterpret_cast<HYIrisTemplate>(1);
    EXPECT_Y_ERROR(YIrisTemplateCreateFromMemory(failing.data(), sizeOf(failing), 0, &info, &hTemplate), -13,
                   L"Invalid eye position stored in YIrisRecord");
    EXPECT_EQ(hTemplate, nullptr);
    EXPECT_EQ(info.records, nullptr);
}

TEST(YIrisTemplate, AddsIrisRecords)
{
    HYIrisTemplate hTemplate = nullptr;
    ASSERT_EQ(YIrisTemplateCreate(&hTemplate), 0);
    Object irisTemplate(hTemplate);
    HYIrisRecord added = nullptr, fromBytes = nullptr, copy = nullptr;
    ASSERT_EQ(YIrisTemplateAddRecord(hTemplate, 640, 480, ytfReusable, &added), 0);
    EXPECT_EQ(reinterpret_cast<const YIrisRecord*>(added)->width, 640);
    EXPECT_TRUE(reinterpret_cast<const YIrisRecord*>(added)->reusable);
    const Bytes record = twoImageRecord(5);
    ASSERT_EQ(YIrisTemplateAddRecordFromMemory(hTemplate, record.data(), sizeOf(record), 0, &fromBytes), 0);
    ASSERT_EQ(YIrisTemplateAddRecordCopy(hTemplate, fromBytes, &copy), 0);
    EXPECT_EQ(reinterpret_cast<const YIrisRecord*>(copy)->quality, 5);
    ASSERT_EQ(countOf(irisTemplate), 3);
    HYObject owner = nullptr;
    EXPECT_EQ(YObjectGetOwner(copy, &owner), 0);
    EXPECT_EQ(owner, hTemplate);

    HYIrisTemplate hClone = nullptr;
    ASSERT_EQ(YIrisTemplateClone(hTemplate, &hClone), 0);
    Object clone(hClone);
    EXPECT_EQ(save(clone), save(irisTemplate));
    // Removing index 0 moves the others down without rebuilding them: the record added from bytes
    // is now first and is still the same object, so its handle stays usable.
    ASSERT_EQ(YIrisTemplateRemoveRecordAt(hTemplate, 0), 0);
    EXPECT_EQ(recordAt(irisTemplate, 0), reinterpret_cast<const YIrisRecord*>(fromBytes));
    ASSERT_EQ(YIrisTemplateClearRecords(hTemplate), 0);
    EXPECT_EQ(countOf(irisTemplate), 0);
}

TEST(YIrisTemplate, HoldsAtMost255Records)
{
    HYIrisTemplate hTemplate = nullptr;
    ASSERT_EQ(YIrisTemplateCreate(&hTemplate), 0);
    Object irisTemplate(hTemplate);
    HYIrisRecord hRecord = nullptr;
    for (int i = 0; i < 255; ++i) ASSERT_EQ(YIrisTemplateAddRecord(hTemplate, 1, 1, 0, &hRecord), 0);
    hRecord = reinterpret_cast<HYIrisRecord>(1);
    EXPECT_Y_ERROR(YIrisTemplateAddRecord(hTemplate, 1, 1, 0, &hRecord), -7,
                   L"YIrisTemplate already contains YIRIST_MAX_RECORD_COUNT records");
    EXPECT_EQ(hRecord, nullptr);
    // A record without images is just its 16-byte header, so the full template takes 10 + 4080 =
    // 4090 bytes.
    EXPECT_EQ(save(irisTemplate).size(), 10u + 255 * 16);

    YInt32 capacity = 0;
    EXPECT_EQ(YIrisTemplateGetRecordCapacity(hTemplate, &capacity), 0);
    // Only a lower bound is checked, as the list may grow by more than one place at a time.
    EXPECT_GE(capacity, 255);
    EXPECT_Y_ERROR(YIrisTemplateSetRecordCapacity(hTemplate, 254), -12, L"value is less than YList.Count");
    EXPECT_Y_ERROR(YIrisTemplateGetRecordCount(nullptr, &capacity), -11, L"hTemplate is NULL", L"hTemplate");
    EXPECT_Y_ERROR(YIrisTemplateGetRecordCount(hTemplate, nullptr), -11,
                   L"Argument is NULL");
    HYIrisRecord record = nullptr;
    // Handles of different kinds convert to one another at compile time, so passing a record as a
    // template is caught only by the check at run time.
    ASSERT_EQ(YIrisTemplateGetRecord(hTemplate, 0, &record), 0);
    EXPECT_Y_ERROR(YIrisTemplateClearRecords(record), -10, L"hTemplate type is not the one that is expected",
                   L"hTemplate");
}

} // namespace
