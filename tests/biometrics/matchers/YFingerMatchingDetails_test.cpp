#include "biometrics/matchers/YFingerMatchingDetails.h"

#include "core/YMemory.h"
#include "core/YMemoryStream.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<YByte>;

struct DetailsFree {
    void operator()(YFingerMatchingDetails* p) const { YFingerMatchingDetailsFree(p); }
};
using Details = std::unique_ptr<YFingerMatchingDetails, DetailsFree>;

Details create(bool palm, std::array<YInt32, 6> capacities)
{
    YFingerMatchingDetails* p = nullptr;
    EXPECT_EQ(YFingerMatchingDetailsCreate(palm, capacities.data(), &p), 0);
    return Details(p);
}

Bytes save(const YFingerMatchingDetails& details)
{
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YFingerMatchingDetailsSaveToMemory(&details, &buffer, &size), 0);
    Bytes bytes(static_cast<const YByte*>(buffer), static_cast<const YByte*>(buffer) + size);
    YMemFree(buffer);
    return bytes;
}

YResult read(const Bytes& bytes, Details* pDetails)
{
    YFingerMatchingDetails* p = nullptr;
    const YResult result =
        YFingerMatchingDetailsCreateFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &p);
    pDetails->reset(p);
    return result;
}

// Slot 0 compared with two pairs and a placement; the rest left as cleared.
void fillSlotZero(YFingerMatchingDetails& details)
{
    details.score = 77;
    auto& slot = details.subRecords[0];
    slot.centerX = 300;
    slot.centerY = 2047;
    slot.rotation = 250;
    slot.translationX = -4094;
    slot.translationY = 5;
    slot.pairCount = 2;
    slot.pairs[0] = {3, 254};
    slot.pairs[1] = {0, 1};
    slot.score = 90;
    slot.consistentPairCount = 12;
}

void expectSame(const YFingerMatchingDetails& a, const YFingerMatchingDetails& b)
{
    EXPECT_EQ(a.isPalm, b.isPalm);
    EXPECT_EQ(a.score, b.score);
    for (int k = 0; k < 6; ++k) {
        const auto& x = a.subRecords[k];
        const auto& y = b.subRecords[k];
        EXPECT_EQ(x.centerX, y.centerX);
        EXPECT_EQ(x.centerY, y.centerY);
        EXPECT_EQ(x.rotation, y.rotation);
        EXPECT_EQ(x.translationX, y.translationX);
        EXPECT_EQ(x.translationY, y.translationY);
        ASSERT_EQ(x.pairCount, y.pairCount) << k;
        for (int i = 0; i < x.pairCount; ++i) {
            EXPECT_EQ(x.pairs[i].probeIndex, y.pairs[i].probeIndex);
            EXPECT_EQ(x.pairs[i].galleryIndex, y.pairs[i].galleryIndex);
        }
        EXPECT_EQ(x.score, y.score);
        EXPECT_EQ(x.consistentPairCount, y.consistentPairCount);
    }
}

TEST(YFingerMatchingDetails, CreatedClearedWithTheRoomAsked)
{
    const Details details = create(false, {255, 0, -1, 3, -1, 1});
    ASSERT_TRUE(details);
    EXPECT_EQ(details->score, 0);
    const YInt32 rooms[6] = {255, 0, -1, 3, -1, 1};
    for (int k = 0; k < 6; ++k) {
        const auto& slot = details->subRecords[k];
        EXPECT_EQ(slot.pairCapacity, rooms[k]);
        EXPECT_EQ(slot.pairCount, -1);
        EXPECT_EQ(slot.score, -1);
        EXPECT_EQ(slot.consistentPairCount, -1);
        EXPECT_EQ(slot.centerX, 0);
    }
    YFingerMatchingDetailsFree(nullptr);
}

TEST(YFingerMatchingDetails, RefusesCapacitiesBeyondTheKindsLimit)
{
    YFingerMatchingDetails* p = nullptr;
    const YInt32 fingerTooMany[6] = {256, -1, -1, -1, -1, -1};
    EXPECT_EQ(YFingerMatchingDetailsCreate(Y_FALSE, fingerTooMany, &p), -12);
    EXPECT_EQ(p, nullptr);
    const YInt32 belowNone[6] = {-2, -1, -1, -1, -1, -1};
    EXPECT_EQ(YFingerMatchingDetailsCreate(Y_TRUE, belowNone, &p), -12);
    const YInt32 palmMost[6] = {65535, -1, -1, -1, -1, -1};
    EXPECT_EQ(YFingerMatchingDetailsCreate(Y_TRUE, palmMost, &p), 0);
    YFingerMatchingDetailsFree(p);
    EXPECT_EQ(YFingerMatchingDetailsCreate(Y_FALSE, palmMost, nullptr), -11);
}

TEST(YFingerMatchingDetails, CopyChecksEachSlotsRoom)
{
    const Details source = create(false, {2, -1, -1, -1, -1, -1});
    fillSlotZero(*source);
    const Details roomy = create(false, {10, -1, -1, -1, -1, -1});
    ASSERT_EQ(YFingerMatchingDetailsCopy(roomy.get(), source.get()), 0);
    expectSame(*roomy, *source);

    // One pair of room for two pairs: refused, nothing written past the array.
    const Details small = create(false, {1, -1, -1, -1, -1, -1});
    EXPECT_EQ(YFingerMatchingDetailsCopy(small.get(), source.get()), -12);
    const Details none = create(false, {-1, -1, -1, -1, -1, -1});
    EXPECT_EQ(YFingerMatchingDetailsCopy(none.get(), source.get()), -12);

    ASSERT_EQ(YFingerMatchingDetailsClear(roomy.get()), 0);
    EXPECT_EQ(roomy->score, 0);
    EXPECT_EQ(roomy->subRecords[0].pairCount, -1);
    EXPECT_EQ(roomy->subRecords[0].centerY, 0);
}

TEST(YFingerMatchingDetails, SavedFingerFormReadsBack)
{
    const Details details = create(false, {2, -1, -1, -1, -1, -1});
    fillSlotZero(*details);
    const Bytes bytes = save(*details);
    // version, palm, score, slot 0 (11 + 4 pair bytes + 8), five empty slots of 19.
    ASSERT_EQ(bytes.size(), 1u + 1 + 4 + (11 + 4 + 8) + 5 * 19);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{3, 0, 77, 0, 0, 0}));
    // pair count as int16, then probe and gallery index bytes.
    EXPECT_EQ(Bytes(bytes.begin() + 15, bytes.begin() + 21), (Bytes{2, 0, 3, 254, 0, 1}));
    Details back;
    ASSERT_EQ(read(bytes, &back), 0);
    expectSame(*back, *details);
    EXPECT_EQ(save(*back), bytes);
}

TEST(YFingerMatchingDetails, SavedPalmFormWidensCountsAndIndexes)
{
    const Details details = create(true, {1, -1, -1, -1, -1, -1});
    details->subRecords[0].pairCount = 1;
    details->subRecords[0].pairs[0] = {65534, 300};
    details->subRecords[0].centerX = 16383;
    details->subRecords[0].score = 5;
    details->subRecords[0].consistentPairCount = 0;
    const Bytes bytes = save(*details);
    ASSERT_EQ(bytes.size(), 1u + 1 + 4 + (13 + 4 + 8) + 5 * 21);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(Bytes(bytes.begin() + 15, bytes.begin() + 23), (Bytes{1, 0, 0, 0, 0xFE, 0xFF, 0x2C, 0x01}));
    Details back;
    ASSERT_EQ(read(bytes, &back), 0);
    expectSame(*back, *details);
}

TEST(YFingerMatchingDetails, OlderVersionsAreFingerDetails)
{
    // Version 1: no palm byte and no placement; slot 0 has one pair.
    Bytes v1 = {1, 9, 0, 0, 0, 1, 0, 4, 5, 50, 0, 0, 0, 2, 0, 0, 0};
    for (int k = 1; k < 6; ++k)
        v1.insert(v1.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Details back;
    ASSERT_EQ(read(v1, &back), 0);
    EXPECT_EQ(back->isPalm, 0);
    EXPECT_EQ(back->score, 9);
    ASSERT_EQ(back->subRecords[0].pairCount, 1);
    EXPECT_EQ(back->subRecords[0].pairs[0].probeIndex, 4);
    EXPECT_EQ(back->subRecords[0].pairs[0].galleryIndex, 5);
    EXPECT_EQ(back->subRecords[0].consistentPairCount, 2);
    EXPECT_EQ(back->subRecords[5].pairCount, -1);

    // Version 2: the placement and no palm byte.
    const Details details = create(false, {2, -1, -1, -1, -1, -1});
    fillSlotZero(*details);
    Bytes v2 = save(*details);
    v2.erase(v2.begin() + 1);
    v2[0] = 2;
    ASSERT_EQ(read(v2, &back), 0);
    expectSame(*back, *details);
}

TEST(YFingerMatchingDetails, RefusesFieldsOutOfRange)
{
    const Details details = create(false, {2, -1, -1, -1, -1, -1});
    fillSlotZero(*details);
    const Bytes good = save(*details);
    struct Case {
        const char* what;
        size_t offset;
        YByte value;
    };
    const Case cases[] = {
        {"version 0", 0, 0},          {"version 4", 0, 4},           {"palm byte 2", 1, 2},
        {"negative score", 5, 0x80},  {"centre beyond 2047", 7, 8},  {"translation beyond", 12, 0x7F},
        {"pair count 256", 16, 1},    {"index 255", 17, 255},        {"sub-record score -2", 21, 0xFE},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.offset] = c.value;
        if (c.offset == 21) bad[22] = bad[23] = bad[24] = 0xFF;
        Details back;
        EXPECT_EQ(read(bad, &back), -13) << c.what;
        EXPECT_FALSE(back) << c.what;
    }
    Details back;
    EXPECT_EQ(read(Bytes(good.begin(), good.end() - 1), &back), -15);

    // The writer holds the same rules.
    void* buffer = nullptr;
    YSizeType size = 0;
    details->subRecords[2].translationX = 4095;
    EXPECT_EQ(YFingerMatchingDetailsSaveToMemory(details.get(), &buffer, &size), -10);
    details->subRecords[2].translationX = 0;
    details->subRecords[0].pairs[1].galleryIndex = 255;
    EXPECT_EQ(YFingerMatchingDetailsSaveToMemory(details.get(), &buffer, &size), -10);
    details->subRecords[0].pairs[1].galleryIndex = 0;
    details->score = -1;
    EXPECT_EQ(YFingerMatchingDetailsSaveToMemory(details.get(), &buffer, &size), -10);
    EXPECT_EQ(YFingerMatchingDetailsWriteToStream(nullptr, nullptr), -11);
}

} // namespace
