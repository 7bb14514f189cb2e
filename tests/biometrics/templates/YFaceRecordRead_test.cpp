/*
 * Checks how saved face records are read, either into a new record or into one that already
 * exists. savedRecord builds the bytes, createFrom and refill read them, and expectBlocks compares
 * the record's blocks with the generated pattern. A plain record refuses a refill, a reusable one
 * keeps its blocks for the next read, and a no-copy one points into the caller's bytes. The Mem
 * getters take single fields straight from the bytes by the same version rules.
 */
#include "biometrics/templates/YFaceRecord.h"

#include "support/counting_allocator.h"
#include "support/error_assertions.h"
#include "saved_bytes.h"

#include <cstdint>
#include <memory>

namespace {

using ytest::Bytes;
using ytest::FaceRecordLayout;

struct RecordDeleter {
    void operator()(YObject* hRecord) const { YObjectFree(hRecord); }
};
using Record = std::unique_ptr<YObject, RecordDeleter>;

// The handle is the address of the record structure itself, which lets the tests look at its
// fields directly.
const YFaceRecord* fields(const Record& record) { return reinterpret_cast<const YFaceRecord*>(record.get()); }
const void* block(const Record& record, int i) { return Y_LIST_ITEMS(fields(record)->Subrecords, void*)[i]; }

// Quality and features version can be passed for any version, though a minor 0 record reads back
// neither and a minor 1 record no features version.
Bytes savedRecord(YByte version, YByte blockCount, uint32_t blockSize, YByte quality = 90, uint16_t features = 0x0302)
{
    FaceRecordLayout layout;
    layout.version = version;
    layout.blockCount = blockCount;
    layout.blockSize = blockSize;
    layout.quality = quality;
    layout.featuresVersion = features;
    layout.kind = 4;
    return ytest::faceRecord(layout);
}

Record createFrom(const Bytes& bytes, YTemplateFlags flags, YFaceRecordReadInfo* pReadInfo = nullptr)
{
    HYFaceRecord hRecord = nullptr;
    EXPECT_EQ(YFaceRecordCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), flags, pReadInfo,
                                          &hRecord),
              0);
    return Record(hRecord);
}

// The record holds the test pattern's blocks.
void expectBlocks(const Record& record, int count, YInt32 blockSize)
{
    // An assertion that fails here ends this helper only; the calling test goes on.
    ASSERT_EQ(fields(record)->Subrecords.Count, count);
    ASSERT_EQ(fields(record)->blockSize, blockSize);
    for (int i = 0; i < count; ++i)
        for (YInt32 j = 0; j < blockSize; ++j)
            ASSERT_EQ(static_cast<const YByte*>(block(record, i))[j], ytest::blockByte(i, j)) << i << " " << j;
}

YResult refill(const Record& record, const Bytes& bytes, YFaceRecordReadInfo* pReadInfo = nullptr)
{
    // Flags are 0 on each refill: whether blocks are copied or pointed at was settled when the
    // record was created.
    return YFaceRecordReadFromMemory(record.get(), bytes.data(), static_cast<YSizeType>(bytes.size()), 0, pReadInfo);
}

// The allocations made by a refill that must succeed.
int allocationsOfRefill(const Record& record, const Bytes& bytes, YFaceRecordReadInfo* pReadInfo = nullptr)
{
    // Counting starts after the caller has built the bytes, so just the refill is measured. It has
    // to succeed for the count to mean anything, as a failed check builds a message of its own.
    ytest::AllocationCounter counter;
    EXPECT_EQ(refill(record, bytes, pReadInfo), 0);
    return static_cast<int>(counter.count());
}

TEST(YFaceRecordRead, ReadsEveryMinorVersionsLayout)
{
    // The high half of the version byte is the major version, 3, and the low half the minor. Where
    // a version does not store them, quality reads as 255 and the features version as 0.
    const struct {
        YByte version;
        YByte storedCount;
        int countRead;
        YByte quality;
        YInt16 featuresVersion;
    } cases[] = {
        {0x32, 3, 3, 90, 0x0302},   // as written
        {0x3F, 30, 25, 90, 0x0302}, // later minors read as minor 2, at most 25 blocks
        {0x31, 30, 25, 90, 0},      // minor 1: no features version, at most 25 blocks
        {0x30, 30, 30, 255, 0},     // minor 0: no quality, every stored block
    };
    for (const auto& c : cases) {
        Bytes bytes = savedRecord(c.version, c.storedCount, 12);
        YFaceRecordReadInfo info{};
        Record record = createFrom(bytes, 0, &info);
        ASSERT_NE(record, nullptr);
        expectBlocks(record, c.countRead, 12);
        EXPECT_EQ(fields(record)->quality, c.quality);
        EXPECT_EQ(fields(record)->kind, 4u);
        EXPECT_EQ(fields(record)->featuresVersion, c.featuresVersion);
        EXPECT_EQ(info.majorVersion, 3);
        EXPECT_EQ(info.minorVersion, c.version & 0x0F);
        // The size covers every stored block, even the five past the limit of 25 that are not
        // read, so it still leads to the end of the record.
        EXPECT_EQ(info.size, bytes.size());
        EXPECT_EQ(info.headerSize, ytest::fixedHeaderOf(c.version));
    }
}

TEST(YFaceRecordRead, SkipsALongerHeaderAndIgnoresTrailingBytes)
{
    FaceRecordLayout layout;
    layout.headerSize = 20;
    layout.blockCount = 2;
    layout.blockSize = 5;
    Bytes bytes = ytest::faceRecord(layout);
    bytes.push_back(0xAB);
    YFaceRecordReadInfo info{};
    Record record = createFrom(bytes, 0, &info);
    expectBlocks(record, 2, 5);
    EXPECT_EQ(info.headerSize, 20);
    // 20 header bytes and two blocks of 5 make 30; the byte added at the end is not counted.
    EXPECT_EQ(info.size, 30u);
    EXPECT_EQ(YFaceRecordCheck(bytes.data(), static_cast<YSizeType>(bytes.size())), 0);
}

TEST(YFaceRecordRead, RefusesMalformedRecordsBeforeReadingThem)
{
    // A valid record of 18 header bytes and two blocks of 8, so a refusal below comes from the one
    // byte changed or the bytes cut off.
    Bytes good = savedRecord(0x32, 2, 8);
    auto with = [&good](size_t offset, YByte value) {
        Bytes bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    auto truncated = [&good](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    FaceRecordLayout shortHeader;
    shortHeader.version = 0x31;
    shortHeader.headerSize = 15;
    FaceRecordLayout hugeBlocks;
    hugeBlocks.blockCount = 1;
    hugeBlocks.blockSize = 0x80000000u;
    // No block bytes are put in the buffer, so a block size of 2 GiB can be tested without
    // allocating it.
    hugeBlocks.blocksPresent = 0;

    // Short header sizes fail in two ways. 14 is below the general minimum and gives -13. 16
    // passes that check but lacks the 18 bytes of minor 2, and 15 lacks the 16 of minor 1, so both
    // give -15. Each row goes to the create and the check function, which must agree.
    const ytest::RefusalCase cases[] = {
        {"two bytes", truncated(2), -15, L"Unexpected end of stream"},
        {"signature", with(2, 'T'), -13, L"Invalid YFaceRecord signature"},
        {"fourteen bytes", truncated(14), -15, L"Unexpected end of stream"},
        {"major version", with(3, 0x22), -13, L"Incompatible YFaceRecord major version"},
        {"header size 14", with(8, 14), -13, L"YFaceRecord stored header size is less than minimal possible value"},
        {"header past buffer", with(8, 40), -15, L"Unexpected end of stream"},
        // Refusals of records that would have been read past their buffer.
        {"minor-2 header of 16", with(8, 16), -15, L"Unexpected end of stream"},
        {"minor-1 header of 15", ytest::faceRecord(shortHeader), -15, L"Unexpected end of stream"},
        {"last block cut short", truncated(good.size() - 1), -15, L"Unexpected end of stream"},
        {"more blocks than present", with(10, 3), -15, L"Unexpected end of stream"},
        {"block size past int32", ytest::faceRecord(hugeBlocks), -15, L"Unexpected end of stream"},
        {"block count times size wraps 32 bits", [&] {
             // Block size 0 keeps the buffer down to its header; the large size is then written
             // into the minor 0 field at offset 9.
             Bytes bytes = savedRecord(0x30, 255, 0);
             ytest::putU32(bytes, 9, 0x01010102u); // 255 x this is 0x1_0000_00FE
             return bytes;
         }(), -15, L"Unexpected end of stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto size = static_cast<YSizeType>(c.bytes.size());
        auto exact = ytest::exactCopy(c.bytes);
        // A made-up non-null value shows that a failed create sets the handle to null itself.
        HYFaceRecord hRecord = reinterpret_cast<HYFaceRecord>(1);
        EXPECT_Y_ERROR(YFaceRecordCreateFromMemory(exact.get(), size, 0, nullptr, &hRecord), c.code, c.message);
        EXPECT_EQ(hRecord, nullptr);
        EXPECT_Y_ERROR(YFaceRecordCheck(exact.get(), size), c.code, c.message);
    }
    HYFaceRecord hRecord = nullptr;
    EXPECT_Y_ERROR(YFaceRecordCreateFromMemory(nullptr, 18, 0, nullptr, &hRecord), -11, L"pBuffer is NULL",
                   L"pBuffer");
    EXPECT_Y_ERROR(YFaceRecordCreateFromMemory(good.data(), 18, 0, nullptr, nullptr), -11, L"pHRecord is NULL",
                   L"pHRecord");
    EXPECT_Y_ERROR(YFaceRecordCheck(nullptr, 18), -11, L"pBuffer is NULL", L"pBuffer");
}

TEST(YFaceRecordRead, ReusableRefillFromNoLargerRecordAllocatesNothing)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    Record record = createFrom(savedRecord(0x32, 4, 100), ytfReusable);
    expectBlocks(record, 4, 100);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(reinterpret_cast<uintptr_t>(block(record, i)) % 16, 0u) << i;
    // The addresses are kept to show that the refill reuses these very blocks instead of
    // allocating others.
    const void* first = block(record, 0);
    const void* second = block(record, 1);

    // Both count and block size shrink, so the new blocks fit into the first two of the four held.
    Bytes smaller = savedRecord(0x32, 2, 80, 12, 0x0401);
    YFaceRecordReadInfo info{};
    EXPECT_EQ(allocationsOfRefill(record, smaller, &info), 0);
    expectBlocks(record, 2, 80);
    EXPECT_EQ(block(record, 0), first);
    EXPECT_EQ(block(record, 1), second);
    EXPECT_EQ(fields(record)->quality, 12);
    EXPECT_EQ(fields(record)->featuresVersion, 0x0401);
    EXPECT_EQ(info.size, smaller.size());

    // Growing back past the blocks it holds allocates again, and keeps the alignment.
    Bytes larger = savedRecord(0x32, 5, 120);
    EXPECT_GT(allocationsOfRefill(record, larger), 0);
    expectBlocks(record, 5, 120);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(reinterpret_cast<uintptr_t>(block(record, i)) % 16, 0u) << i;
}

TEST(YFaceRecordRead, RefillFromAnOlderVersionResetsTheFeaturesVersion)
{
    Record record = createFrom(savedRecord(0x32, 1, 4, 50, 0x0302), ytfReusable);
    ASSERT_EQ(fields(record)->featuresVersion, 0x0302);
    for (YByte version : {0x31, 0x30}) {
        // Each pass sets the value anew, because the pass before has already reset it to 0 and the
        // second would otherwise prove nothing.
        ASSERT_EQ(YFaceRecordSetFeaturesVersion(record.get(), 0x0302), 0);
        ASSERT_EQ(refill(record, savedRecord(version, 1, 4)), 0);
        EXPECT_EQ(fields(record)->featuresVersion, 0) << int{version};
    }
}

TEST(YFaceRecordRead, NoCopyRecordPointsIntoTheBuffer)
{
    // The record will hold addresses inside these bytes, so they have to stay alive and in place
    // while its blocks are used.
    Bytes bytes = savedRecord(0x32, 3, 16);
    Record record = createFrom(bytes, ytfNoCopy | ytfReusable);
    ASSERT_EQ(fields(record)->Subrecords.Count, 3);
    // Blocks follow the 18-byte header back to back, here at 18, 34 and 50.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(block(record, i), bytes.data() + 18 + 16 * i);

    // Refilling copies nothing and allocates nothing: only the pointers move.
    Bytes other = savedRecord(0x31, 2, 40);
    EXPECT_EQ(allocationsOfRefill(record, other), 0);
    ASSERT_EQ(fields(record)->Subrecords.Count, 2);
    // Minor 1 has a 16-byte header, so the blocks are at 16 and 56.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(block(record, i), other.data() + 16 + 40 * i);
    EXPECT_EQ(fields(record)->blockSize, 40);

    // A clone owns copies of the blocks and is no longer noCopy.
    HYFaceRecord hClone = nullptr;
    ASSERT_EQ(YFaceRecordClone(record.get(), &hClone), 0);
    Record clone(hClone);
    EXPECT_FALSE(fields(clone)->noCopy);
    expectBlocks(clone, 2, 40);
    EXPECT_NE(block(clone, 0), block(record, 0));
}

TEST(YFaceRecordRead, RefillNeedsAReusableRecordAndLeavesOthersUnchanged)
{
    Bytes first = savedRecord(0x32, 2, 6, 70);
    Record record = createFrom(first, 0);
    Bytes second = savedRecord(0x32, 1, 3, 10);
    EXPECT_Y_ERROR(refill(record, second), -7, L"Attempted to execute operation that is not valid for the object");
    expectBlocks(record, 2, 6);
    EXPECT_EQ(fields(record)->quality, 70);

    // A refused refill leaves a reusable record as it was, too.
    Record reusable = createFrom(first, ytfReusable);
    // Without its last byte the header is still valid but the block is too short. The reader must
    // find that before it stores quality 10 or the count of 1 in the record.
    Bytes cut(second.begin(), second.end() - 1);
    EXPECT_EQ(refill(reusable, cut), -15);
    expectBlocks(reusable, 2, 6);
    EXPECT_EQ(fields(reusable)->quality, 70);

    EXPECT_Y_ERROR(YFaceRecordReadFromMemory(reusable.get(), nullptr, 18, 0, nullptr), -11, L"pBuffer is NULL",
                   L"pBuffer");
    EXPECT_Y_ERROR(YFaceRecordReadFromMemory(nullptr, first.data(), 18, 0, nullptr), -11, L"hRecord is NULL",
                   L"hRecord");
}

TEST(YFaceRecordRead, MemGettersReadTheSavedFields)
{
    const struct {
        YByte version;
        YByte quality;
        YInt16 featuresVersion;
    } cases[] = {{0x32, 77, 0x0302}, {0x31, 77, 0}, {0x30, 255, 0}};
    for (const auto& c : cases) {
        Bytes bytes = savedRecord(c.version, 1, 2, 77, 0x0302);
        auto size = static_cast<YSizeType>(bytes.size());
        YByte quality = 0;
        // -1 differs from every expected value, so a getter that leaves the output alone is
        // noticed even where 0 is expected.
        YInt16 featuresVersion = -1;
        EXPECT_EQ(YFaceRecordGetQualityMem(bytes.data(), size, &quality), 0);
        EXPECT_EQ(quality, c.quality) << int{c.version};
        EXPECT_EQ(YFaceRecordGetFeaturesVersionMem(bytes.data(), size, &featuresVersion), 0);
        EXPECT_EQ(featuresVersion, c.featuresVersion) << int{c.version};
    }

    Bytes bytes = savedRecord(0x32, 0, 0);
    YByte quality = 0;
    YInt16 featuresVersion = 0;
    // Both pointers are null here, and the buffer is the one reported.
    EXPECT_Y_ERROR(YFaceRecordGetQualityMem(nullptr, 18, nullptr), -11, L"pBuffer is NULL", L"pBuffer");
    EXPECT_Y_ERROR(YFaceRecordGetQualityMem(bytes.data(), 18, nullptr), -11, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YFaceRecordGetFeaturesVersionMem(bytes.data(), 18, nullptr), -11, L"pValue is NULL", L"pValue");
    // The size handed over may be smaller than the buffer, which keeps its 18 bytes: 2 and 14 are
    // too short, while the other two rows spoil the signature and turn the major version into 4.
    const struct {
        size_t offset;
        YByte value;
        YSizeType size;
        YResult code;
    } failures[] = {
        {0, 'Y', 2, -15}, {1, 'T', 18, -13}, {0, 'Y', 14, -15}, {3, 0x42, 18, -13},
    };
    for (const auto& f : failures) {
        Bytes changed = bytes;
        changed[f.offset] = f.value;
        // The expected text is the code's default one, where the create function has its own for a
        // wrong signature or major version.
        EXPECT_Y_ERROR(YFaceRecordGetQualityMem(changed.data(), f.size, &quality), f.code,
                       YErrorDefaultMessage(f.code));
        EXPECT_Y_ERROR(YFaceRecordGetFeaturesVersionMem(changed.data(), f.size, &featuresVersion), f.code,
                       YErrorDefaultMessage(f.code));
    }
    // A minor-2 record too short for its features version.
    EXPECT_EQ(YFaceRecordGetFeaturesVersionMem(bytes.data(), 17, &featuresVersion), -15);
}

} // namespace
