/*
 * Checks how lists of minutia neighbours are turned into bytes and back under three codings:
 * narrow, padded narrow and wide. The helper encoded() asks for the coded size, fills a buffer of
 * that size and returns it; the tests compare those bytes with literals or hand them to
 * decodeNeighborLists. The coding settles how wide indexes and ridge counts are, while the numeric
 * type settles whether indexes are written and how long a list is. Reading takes the coding, type
 * and number of lists from the caller, so a test must pass the same ones it wrote with.
 */
#include "biometrics/templates/FingerNeighborCoding.h"

#include "finger_record_saved.h"
#include "support/error_assertions.h"

#include <vector>

namespace {

using ytest::Bytes;
namespace yt = y::templates;

struct NamedCoding {
    const char* name;
    // Held by reference, so a table entry stands for the library's own coding object and not for a
    // copy of it.
    const yt::NeighborCoding& coding;
};

const NamedCoding codings[] = {{"narrow", yt::narrowNeighborCoding},
                               {"padded narrow", yt::paddedNarrowNeighborCoding},
                               {"wide", yt::wideNeighborCoding}};

YFingerMinutiaNeighbors listOf(std::vector<YFingerMinutiaNeighbor> entries)
{
    YFingerMinutiaNeighbors list = yt::emptyNeighborList();
    list.count = static_cast<YInt32>(entries.size());
    // Entries past the given ones keep the none values of emptyNeighborList(), which the read-back
    // test relies on when it compares whole arrays. The caller must not pass more entries than the
    // array holds, as nothing here checks it.
    for (size_t k = 0; k < entries.size(); ++k) list.entries[k] = entries[k];
    return list;
}

Bytes encoded(const yt::NeighborCoding& coding, YInt32 type, const std::vector<YFingerMinutiaNeighbors>& lists)
{
    const auto count = static_cast<YInt32>(lists.size());
    // The 0xEE fill makes a byte that the encoder skips visible: the two closing zeros expected of
    // the wide free list, for example, must really be written.
    Bytes bytes(yt::codedNeighborListsSize(coding, type, lists.data(), count), 0xEE);
    yt::encodeNeighborLists(coding, type, lists.data(), count, bytes.data());
    return bytes;
}

std::vector<YFingerMinutiaNeighbors> emptyLists(size_t count)
{
    return std::vector<YFingerMinutiaNeighbors>(count, yt::emptyNeighborList());
}

// A free list of three neighbours: its last group is half filled with the none values.
TEST(FingerNeighborCoding, FreeListOfThree)
{
    const std::vector<YFingerMinutiaNeighbors> lists = {listOf({{1, 2}, {2, 20}, {3, 255}}), yt::emptyNeighborList(),
                                                        yt::emptyNeighborList(), yt::emptyNeighborList()};
    const std::vector<YFingerMinutiaNeighbors> one(lists.begin(), lists.begin() + 1);
    // Entries go in pairs: two index bytes, then one byte with both ridge counts as nibbles. After
    // the count 3 come 1, 2 and 0x2E, where 20 is clipped to 14; the second pair is 3 and a none
    // entry, and 255 becomes nibble F.
    EXPECT_EQ(encoded(yt::narrowNeighborCoding, yfrctVariableNeighborsWithIndexes, one),
              (Bytes{3, 1, 2, 0x2E, 3, 0xFF, 0xFF}));
    // Here the count and each index take two bytes, low byte first, and a ridge count takes a
    // whole byte, so 20 survives. That makes 2 + 2 * 6 = 14 bytes, and two zeros bring it to 16.
    EXPECT_EQ(encoded(yt::wideNeighborCoding, yfrctVariableNeighborsWithIndexes, one),
              (Bytes{3, 0, 1, 0, 2, 0, 2, 20, 3, 0, 0xFF, 0xFF, 255, 255, 0, 0}));
    EXPECT_EQ(encoded(yt::paddedNarrowNeighborCoding, yfrctVariableNeighborsWithIndexes, one).size(), 8u);
}

TEST(FingerNeighborCoding, SectorListsAndTheirRidgeCounts)
{
    // Types 1 and 2 store ridge counts only, an entry without a neighbour as unknown.
    const std::vector<YFingerMinutiaNeighbors> lists = {listOf({{1, 7}, {-1, 3}, {2, 20}, {1, 255}}),
                                                        listOf({{0, 0}, {2, 14}, {-1, 255}, {-1, 255}}),
                                                        listOf({{1, 1}, {0, 2}, {1, 3}, {0, 4}})};
    // The second entry of the first list has no neighbour, so its count 3 is written as F and the
    // first byte is 0x7F. Next, 20 and 255 give 0xEF.
    EXPECT_EQ(encoded(yt::narrowNeighborCoding, yfrctFourNeighbors, lists),
              (Bytes{0x7F, 0xEF, 0x0E, 0xFF, 0x12, 0x34}));
    EXPECT_EQ(encoded(yt::wideNeighborCoding, yfrctFourNeighbors, lists),
              (Bytes{7, 255, 20, 255, 0, 14, 255, 255, 1, 2, 3, 4}));
    // With indexes a pair takes three bytes and a list of four takes six. No count is written,
    // since the type fixes the length.
    EXPECT_EQ(encoded(yt::narrowNeighborCoding, yfrctFourNeighborsWithIndexes, lists),
              (Bytes{1, 0xFF, 0x7F, 2, 1, 0xEF, 0, 2, 0x0E, 0xFF, 0xFF, 0xFF, 1, 0, 0x12, 1, 0, 0x34}));
    EXPECT_EQ(encoded(yt::paddedNarrowNeighborCoding, yfrctFourNeighbors, lists).size(), 8u);
}

// Every type written in every coding reads back, ridge counts clipped at 14 by the
// nibbles; the neighbours of types 1 and 2 are left to the search.
TEST(FingerNeighborCoding, EveryTypeReadsBack)
{
    const std::vector<YFingerMinutiaNeighbors> eight = {
        listOf({{1, 7}, {-1, 255}, {2, 20}, {1, 255}, {2, 0}, {-1, 255}, {1, 13}, {2, 14}}),
        listOf({{0, 1}, {2, 2}, {-1, 255}, {-1, 255}, {0, 5}, {2, 6}, {0, 7}, {2, 8}}),
        listOf({{1, 100}, {0, 2}, {1, 3}, {0, 4}, {-1, 255}, {-1, 255}, {-1, 255}, {1, 9}})};
    std::vector<YFingerMinutiaNeighbors> four = eight, free = eight;
    for (YFingerMinutiaNeighbors& list : four) {
        list.count = 4;
        // Decoding a list of four leaves the later entries at the none values, so the expected
        // lists must hold the same there.
        for (int k = 4; k < 8; ++k) list.entries[k] = {-1, 255};
    }
    free[0] = listOf({{1, 7}, {2, 20}, {1, 255}});
    free[1] = listOf({});
    free[2] = listOf({{0, 1},
                      {1, 2},
                      {0, 3},
                      {1, 4},
                      {0, 5},
                      {1, 6},
                      {0, 7},
                      {1, 8},
                      {0, 9},
                      {1, 10},
                      {0, 11},
                      {1, 12},
                      {0, 13},
                      {1, 14},
                      {0, 15},
                      {1, 16}});
    for (const NamedCoding& named : codings) {
        for (YInt32 type : {1, 2, 5, 6, 132}) {
            SCOPED_TRACE(std::string(named.name) + " type " + std::to_string(type));
            // Type 132 has to be picked out first, because 132 % 4 is 0 and it would otherwise get
            // the lists of eight. Types 1 and 5 leave remainder 1 and take four entries; 2 and 6
            // take eight.
            const std::vector<YFingerMinutiaNeighbors>& lists = type == 132 ? free : type % 4 == 1 ? four : eight;
            const Bytes bytes = encoded(named.coding, type, lists);
            std::vector<YFingerMinutiaNeighbors> read = emptyLists(lists.size());
            ASSERT_EQ(yt::decodeNeighborLists(named.coding, type, bytes.data(), static_cast<YUInt32>(bytes.size()), 3,
                                              read.data()),
                      0);
            for (size_t i = 0; i < lists.size(); ++i) {
                ASSERT_EQ(read[i].count, lists[i].count);
                // Comparing the whole array, not just the first count entries, also shows that
                // decoding leaves the unused tail alone.
                for (int k = 0; k < YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT; ++k) {
                    const YFingerMinutiaNeighbor& written = lists[i].entries[k];
                    YByte ridgeCount = written.index < 0 ? 255 : written.ridgeCount;
                    // Nibble F means unknown, so 14 is the largest count a nibble can carry: 100
                    // reads back as 14, while 255 stays 255.
                    if (!named.coding.wide && ridgeCount != 255 && ridgeCount > 14) ridgeCount = 14;
                    const bool indexes = type != 1 && type != 2;
                    EXPECT_EQ(read[i].entries[k], (YFingerMinutiaNeighbor{indexes ? written.index : -1, ridgeCount}))
                        << i << " " << k;
                }
            }
        }
    }
}

TEST(FingerNeighborCoding, StoredListsThatDoNotFitAreRefused)
{
    for (const NamedCoding& named : codings) {
        SCOPED_TRACE(named.name);
        const auto& coding = named.coding;
        const std::vector<YFingerMinutiaNeighbors> lists = {listOf({{1, 3}}), listOf({{0, 3}, {1, 4}})};
        const Bytes free = encoded(coding, yfrctVariableNeighborsWithIndexes, lists);
        const Bytes sectors = encoded(
            coding, yfrctFourNeighborsWithIndexes,
            {listOf({{1, 1}, {-1, 255}, {-1, 255}, {-1, 255}}), listOf({{0, 1}, {-1, 255}, {-1, 255}, {-1, 255}})});
        const auto decode = [&](YInt32 type, const Bytes& bytes, YUInt32 size, YInt32 count,
                                std::vector<YFingerMinutiaNeighbors>* pRead) {
            *pRead = emptyLists(2);
            return yt::decodeNeighborLists(coding, type, bytes.data(), size, count, pRead->data());
        };
        std::vector<YFingerMinutiaNeighbors> read;
        const auto size = [](const Bytes& bytes) { return static_cast<YUInt32>(bytes.size()); };
        // A free list of 17 is refused before any entry is written.
        Bytes seventeen = free;
        seventeen[0] = 17;
        // The added zeros give enough bytes for 17 entries in every coding, so the data does not
        // simply run out before the count is looked at.
        seventeen.resize(seventeen.size() + 200, 0);
        EXPECT_Y_ERROR(decode(132, seventeen, size(seventeen), 2, &read), -13, L"Argument is of invalid format");
        EXPECT_EQ(read[0].count, 0);
        EXPECT_EQ(read[0].entries[0].index, -1);
        // Lists must take the stored size exactly, and every index lie in the sub-record.
        EXPECT_EQ(decode(132, free, size(free) - 1, 2, &read), -13);
        Bytes longer = free;
        longer.resize(free.size() + 4, 0);
        EXPECT_EQ(decode(132, longer, size(longer), 2, &read), -13);
        EXPECT_EQ(decode(5, sectors, size(sectors) - 1, 2, &read), -13);
        // The sub-record has two minutiae, so indexes 0 and 1 are valid and 2 is the first one
        // beyond. The accepted decode of the otherwise equal lists below shows that the index
        // alone causes the refusal.
        const Bytes beyond = encoded(
            coding, yfrctFourNeighborsWithIndexes,
            {listOf({{1, 1}, {-1, 255}, {-1, 255}, {-1, 255}}), listOf({{2, 1}, {-1, 255}, {-1, 255}, {-1, 255}})});
        EXPECT_EQ(decode(5, beyond, size(beyond), 2, &read), -13);
        EXPECT_EQ(decode(5, sectors, size(sectors), 2, &read), 0);
        // Type 0 stores no lists, so its only valid size is zero bytes.
        EXPECT_EQ(decode(0, free, 1, 2, &read), -13);
        EXPECT_EQ(decode(0, free, 0, 2, &read), 0);
    }
}

} // namespace
