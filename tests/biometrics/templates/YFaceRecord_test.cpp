#include "biometrics/templates/YFaceRecord.h"

#include "biometrics/templates/YFaceTemplate.h"
#include "core/YMemory.h"
#include "support/error_assertions.h"
#include "saved_bytes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace {

using ytest::Bytes;

struct RecordDeleter {
    void operator()(YObject* hRecord) const { YObjectFree(hRecord); }
};
using Record = std::unique_ptr<YObject, RecordDeleter>;

Record newRecord(YTemplateFlags flags = 0)
{
    HYFaceRecord hRecord = nullptr;
    EXPECT_EQ(YFaceRecordCreate(flags, &hRecord), 0);
    return Record(hRecord);
}

YFaceRecord* fields(const Record& record) { return reinterpret_cast<YFaceRecord*>(record.get()); }

// Gives the record count blocks of blockSize bytes, filled as the test records are.
void fillBlocks(const Record& record, int count, YInt32 blockSize)
{
    YFaceRecord* pRecord = fields(record);
    pRecord->blockSize = blockSize;
    for (int i = 0; i < count; ++i) {
        void* block = nullptr;
        ASSERT_EQ(YMemAlloc(static_cast<YSizeType>(blockSize), &block), 0);
        for (YInt32 j = 0; j < blockSize; ++j) static_cast<YByte*>(block)[j] = ytest::blockByte(i, j);
        ASSERT_EQ(Y_LIST_ADD(pRecord->Subrecords, void*, &block), 0);
    }
}

Bytes save(const Record& record, YTemplateFlags flags = 0)
{
    return ytest::savedBytes(record.get(), flags, YFaceRecordGetSize, YFaceRecordSaveToMemory);
}

TEST(YFaceRecord, NewRecordHasItsDefaultsAndSavesToEighteenBytes)
{
    Record record = newRecord(ytfReusable | ytfNoCopy | ytfFirstBlockOnly);
    const YFaceRecord* pRecord = fields(record);
    EXPECT_TRUE(pRecord->reusable);
    EXPECT_TRUE(pRecord->noCopy);
    EXPECT_EQ(pRecord->quality, 255);
    EXPECT_EQ(pRecord->kind, 1u);
    EXPECT_EQ(pRecord->blockSize, 0);
    EXPECT_EQ(pRecord->featuresVersion, 0);
    EXPECT_EQ(pRecord->Subrecords.Capacity, 16);
    EXPECT_EQ(pRecord->Subrecords.Count, 0);
    EXPECT_EQ(pRecord->Subrecords.GrowDelta, -1);
    EXPECT_EQ(pRecord->Subrecords.MaxCapacity, 0x7FFFFFFF);

    const Bytes expected{'Y', 'A', 'R', 0x32, 18, 0, 0, 0, 18, 255, 0, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(save(record), expected);
    EXPECT_EQ(save(record, ytfFirstBlockOnly), expected);
    EXPECT_FALSE(fields(newRecord())->reusable);
    EXPECT_FALSE(fields(newRecord())->noCopy);
}

TEST(YFaceRecord, SavesItsBlocksByteExact)
{
    Record record = newRecord();
    fillBlocks(record, 3, 256);
    ASSERT_EQ(YFaceRecordSetQuality(record.get(), 0x1C7), 0); // the low 8 bits are kept
    ASSERT_EQ(YFaceRecordSetFeaturesVersion(record.get(), 0x10302), 0);
    fields(record)->kind = 7;

    const struct {
        YTemplateFlags flags;
        YByte blockCount;
    } cases[] = {{0, 3}, {ytfFirstBlockOnly, 1}, {ytfFirstRecordOnly | ytfReusable, 3}};
    for (const auto& c : cases) {
        ytest::FaceRecordLayout layout;
        layout.quality = 0xC7;
        layout.blockCount = c.blockCount;
        layout.kind = 7;
        layout.blockSize = 256;
        layout.featuresVersion = 0x0302;
        Bytes expected = ytest::faceRecord(layout);
        EXPECT_EQ(expected.size(), c.blockCount == 3 ? 786u : 274u);
        EXPECT_EQ(save(record, c.flags), expected) << c.flags;
    }

    YByte quality = 0;
    YInt16 featuresVersion = 0;
    EXPECT_EQ(YFaceRecordGetQuality(record.get(), &quality), 0);
    EXPECT_EQ(quality, 0xC7);
    EXPECT_EQ(YFaceRecordGetFeaturesVersion(record.get(), &featuresVersion), 0);
    EXPECT_EQ(featuresVersion, 0x0302);
    EXPECT_EQ(fields(record)->CbeffProductType, 0x0302);
}

TEST(YFaceRecord, SaveRefusesTooLittleRoomAndSizesItCannotState)
{
    Record record = newRecord();
    fillBlocks(record, 2, 10);
    Bytes buffer(37);
    YSizeType size = 0;
    EXPECT_Y_ERROR(YFaceRecordSaveToMemory(record.get(), buffer.data(), 37, 0, &size), -10, L"bufferSize is invalid",
                   L"bufferSize");
    EXPECT_Y_ERROR(YFaceRecordSaveToMemory(record.get(), nullptr, 38, 0, &size), -10, L"bufferSize is invalid",
                   L"bufferSize");
    EXPECT_Y_ERROR(YFaceRecordSaveToMemory(record.get(), buffer.data(), 37, 0, nullptr), -11, L"pSize is NULL",
                   L"pSize");

    // 2 x 0x7FFFFFFF block bytes do not fit in a saved record's 32-bit size.
    fields(record)->blockSize = 0x7FFFFFFF;
    EXPECT_EQ(YFaceRecordGetSize(record.get(), 0, &size), -8);
    EXPECT_EQ(YFaceRecordGetSize(record.get(), ytfFirstBlockOnly, &size), 0);
    EXPECT_EQ(size, 18u + 0x7FFFFFFFu);
    fields(record)->blockSize = 10;
}

TEST(YFaceRecord, CloneCopiesFieldsAndTheFirstBlocks)
{
    Record record = newRecord(ytfReusable);
    YFaceRecord* pRecord = fields(record);
    // A reusable record's blocks come from the aligned allocator.
    pRecord->blockSize = 64;
    for (int i = 0; i < 3; ++i) {
        void* block = nullptr;
        ASSERT_EQ(YMemAllocAligned(64, 16, 0, &block), 0);
        for (int j = 0; j < 64; ++j) static_cast<YByte*>(block)[j] = ytest::blockByte(i, j);
        ASSERT_EQ(Y_LIST_ADD(pRecord->Subrecords, void*, &block), 0);
    }
    pRecord->quality = 40;
    pRecord->kind = 3;
    pRecord->featuresVersion = 0x0302;

    for (YInt32 leave : {0, 2, 3}) {
        HYFaceRecord hClone = nullptr;
        ASSERT_EQ(YFaceRecordCloneEx(record.get(), leave, &hClone), 0);
        Record clone(hClone);
        const YFaceRecord* pClone = fields(clone);
        EXPECT_EQ(pClone->quality, 40);
        EXPECT_EQ(pClone->kind, 3u);
        EXPECT_EQ(pClone->blockSize, 64);
        EXPECT_EQ(pClone->featuresVersion, 0x0302);
        EXPECT_TRUE(pClone->reusable);
        ASSERT_EQ(pClone->Subrecords.Count, leave);
        for (YInt32 i = 0; i < leave; ++i) {
            const void* block = Y_LIST_ITEMS(pClone->Subrecords, void*)[i];
            EXPECT_NE(block, Y_LIST_ITEMS(pRecord->Subrecords, void*)[i]);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
            EXPECT_EQ(std::memcmp(block, Y_LIST_ITEMS(pRecord->Subrecords, void*)[i], 64), 0);
        }
    }

    HYFaceRecord hClone = nullptr;
    ASSERT_EQ(YFaceRecordClone(record.get(), &hClone), 0);
    Record whole(hClone);
    EXPECT_EQ(save(whole), save(record));

    HYFaceRecord refused = reinterpret_cast<HYFaceRecord>(1);
    EXPECT_Y_ERROR(YFaceRecordCloneEx(record.get(), 4, &refused), -12, L"subrecordCount is out of range",
                   L"subrecordCount");
    EXPECT_EQ(refused, nullptr);
    EXPECT_Y_ERROR(YFaceRecordCloneEx(record.get(), -1, &refused), -12, L"leaveSubrecordCount is less than zero",
                   L"leaveSubrecordCount");
    EXPECT_Y_ERROR(YFaceRecordCloneEx(record.get(), 1, nullptr), -11, L"pHClonedRecord is NULL", L"pHClonedRecord");
}

TEST(YFaceRecord, ArgumentChecks)
{
    HYFaceTemplate hTemplate = nullptr;
    ASSERT_EQ(YFaceTemplateCreate(&hTemplate), 0);
    YByte quality = 0;
    YInt16 featuresVersion = 0;
    YSizeType size = 0;
    HYFaceRecord hClone = nullptr;
    for (HYFaceRecord hRecord : {static_cast<HYFaceRecord>(nullptr), hTemplate}) {
        const auto [code, message] = hRecord == nullptr
                                         ? std::pair{-11, L"hRecord is NULL"}
                                         : std::pair{-10, L"hRecord type is not the one that is expected"};
        EXPECT_Y_ERROR(YFaceRecordGetQuality(hRecord, &quality), code, message, L"hRecord");
        EXPECT_Y_ERROR(YFaceRecordSetQuality(hRecord, 1), code, message, L"hRecord");
        EXPECT_Y_ERROR(YFaceRecordGetFeaturesVersion(hRecord, &featuresVersion), code, message, L"hRecord");
        EXPECT_Y_ERROR(YFaceRecordSetFeaturesVersion(hRecord, 1), code, message, L"hRecord");
        EXPECT_Y_ERROR(YFaceRecordGetSize(hRecord, 0, &size), code, message, L"hRecord");
        EXPECT_Y_ERROR(YFaceRecordClone(hRecord, &hClone), code, message, L"hRecord");
    }
    YObjectFree(hTemplate);

    Record record = newRecord();
    EXPECT_Y_ERROR(YFaceRecordGetQuality(record.get(), nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YFaceRecordGetFeaturesVersion(record.get(), nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YFaceRecordCreate(0, nullptr), -11, L"pHRecord is NULL", L"pHRecord");
    EXPECT_EQ(YFaceRecordReadInfoDispose(nullptr), 0);
}

} // namespace
