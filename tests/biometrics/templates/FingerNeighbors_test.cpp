/*
 * Checks how a finger record finds, converts, packs and updates the neighbours of its minutiae.
 * The tests build a record from a set of minutiae, set a neighbour type or edit the record, and
 * compare the lists read back with a reference search or with worked values. Ordinary records hold
 * plain indexes and convert at once; reusable ones pack index, distance and direction difference
 * into one word and catch up when lists are first read. The helpers therefore read lists through
 * the handle before looking at stored words. Ridge counts derived from the pair of minutiae show
 * which counts outlive a conversion or an edit.
 */
#include "biometrics/templates/YFingerRecord.h"

#include "finger_neighbors.h"
#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using ytest::FingerRecordHolder;
using ytest::fingerRecordFields;
using ytest::NeighborList;
using ytest::subRecordHandle;

// An entry without a neighbour: index -1 together with the ridge count 255, which stands for
// unknown.
constexpr YFingerMinutiaNeighbor noNeighbor{-1, 255};
constexpr YInt32 sectorTypes[] = {yfrctFourNeighbors, yfrctEightNeighbors, yfrctFourNeighborsWithIndexes,
                                  yfrctEightNeighborsWithIndexes};

YFingerMinutia at(int x, int y, int angle = 0)
{
    // Angles are bytes with 256 units to the full turn, so 64 is a quarter turn. The y axis points
    // down, which puts direction 64 below a minutia and 192 above it.
    return {static_cast<YUInt16>(x), static_cast<YUInt16>(y), yfmtEnd, static_cast<YByte>(angle), 0, 255, 255};
}

// A list holding these entries, the others empty.
YFingerMinutiaNeighbors listOf(const NeighborList& entries)
{
    YFingerMinutiaNeighbors list{};
    // Zeroed entries would name minutia 0 with ridge count 0, so each one is set to the none
    // values before the given ones are copied in.
    for (YFingerMinutiaNeighbor& entry : list.entries) entry = {-1, 255};
    for (size_t k = 0; k < entries.size(); ++k) list.entries[k] = entries[k];
    list.count = static_cast<YInt32>(entries.size());
    return list;
}

// Bit 4 tells the types with indexes from those without: 6 & ~4 is 2, which means eight sectors,
// and 5 & ~4 is 1, which means four. The result means something for the four sector types only;
// none and the variable type would also give 4.
int sectorCountOf(YInt32 type) { return (type & ~4) == yfrctEightNeighbors ? 8 : 4; }

// A record whose main sub-record holds the minutiae and lists of the type. A palm
// record takes the same minutiae moved far into its coordinate range.
FingerRecordHolder recordOf(const std::vector<YFingerMinutia>& minutiae, YInt32 type, YTemplateFlags flags = 0,
                            bool palm = false)
{
    FingerRecordHolder record = ytest::newSyntheticRecord(palm, flags);
    ytest::addMinutiae(subRecordHandle(record, yfsrSubRecord), minutiae);
    // The type is set after the minutiae are in, so the conversion covers them all. An ordinary
    // record has its lists after this call, a reusable one when they are first read.
    EXPECT_EQ(YFingerRecordSetRidgeCountsType(record.get(), type), 0);
    return record;
}

HYFingerSubRecord mainOf(const FingerRecordHolder& record) { return subRecordHandle(record, yfsrSubRecord); }

std::vector<YInt32> indexesOf(const NeighborList& list)
{
    // Leaves the ridge counts out, so that a test of the search does not depend on them.
    std::vector<YInt32> indexes;
    for (const YFingerMinutiaNeighbor& entry : list) indexes.push_back(entry.index);
    return indexes;
}

// A ridge count that names the pair of minutiae (by their lasting ids).
YByte ridgeCountOf(int from, int to) { return static_cast<YByte>((from * 31 + to * 7) % 200); }

// Gives every entry with a neighbour the ridge count of its pair.
void setRidgeCounts(const FingerRecordHolder& record, const std::vector<int>& ids)
{
    // Reading the lists first also makes a reusable record carry out a pending conversion, and it
    // yields plain indexes for records of both sorts.
    const std::vector<NeighborList> lists = ytest::allNeighborsOf(mainOf(record));
    for (size_t i = 0; i < lists.size(); ++i) {
        for (size_t k = 0; k < lists[i].size(); ++k) {
            const YInt32 j = lists[i][k].index;
            if (j < 0) continue;
            // The count depends on the direction of the pair: from 1 to 2 it is 31 + 14 = 45, from
            // 2 to 1 it is 62 + 7 = 69. Being below 200, it cannot be mistaken for 255, the
            // unknown count.
            const YFingerMinutiaNeighbor entry{j, ridgeCountOf(ids[i], ids[static_cast<size_t>(j)])};
            // The new entry names the neighbour already there, because the types without indexes
            // refuse any other one.
            ASSERT_EQ(YFingerRecordSetMinutiaNeighbor(record.get(), static_cast<YInt32>(i), static_cast<YInt32>(k),
                                                      &entry),
                      0);
        }
    }
}

// The lists must be the nearest per sector; a reusable record's stored words must
// carry the distance and the direction difference.
void expectSectorSearch(const FingerRecordHolder& record, const std::vector<YFingerMinutia>& minutiae, YInt32 type,
                        bool reusable)
{
    const auto reference = ytest::referenceSectorNeighbors(minutiae, sectorCountOf(type));
    // This read has to come before the stored words are examined: in a reusable record it is what
    // completes and packs them.
    const std::vector<NeighborList> lists = ytest::allNeighborsOf(mainOf(record));
    ASSERT_EQ(lists.size(), minutiae.size());
    for (size_t i = 0; i < minutiae.size(); ++i) {
        ASSERT_EQ(indexesOf(lists[i]), reference[i]) << "minutia " << i;
        const YFingerMinutiaNeighbors& stored = ytest::storedList(record, yfsrSubRecord, static_cast<YInt32>(i));
        for (size_t k = 0; k < reference[i].size(); ++k) {
            const YInt32 j = reference[i][k];
            const auto word = static_cast<YUInt32>(stored.entries[k].index);
            // Ordinary records store the bare index, and an empty sector is -1 in records of both
            // sorts, which as an unsigned word is 0xFFFFFFFF and must not be split into fields.
            if (j < 0 || !reusable) {
                EXPECT_EQ(word, static_cast<YUInt32>(j)) << i << " sector " << k;
                continue;
            }
            const YFingerMinutia& to = minutiae[static_cast<size_t>(j)];
            const ytest::ReferenceStep step = ytest::referenceStep(minutiae[i], to);
            // The packed word has the index in its low 16 bits, the distance in the next 8 and the
            // angle difference in the top 8.
            EXPECT_EQ(word & 0xFFFF, static_cast<YUInt32>(j));
            EXPECT_EQ((word >> 16) & 0xFF, static_cast<YUInt32>(step.distance)) << i << " sector " << k;
            // The difference wraps within a byte: from angle 250 to angle 10 it is -240, stored as
            // 16.
            EXPECT_EQ(word >> 24, static_cast<YUInt32>((to.angle - minutiae[i].angle) & 0xFF)) << i << " sector " << k;
        }
    }
}

TEST(FingerNeighbors, SectorSearchFindsTheNearestInEverySector)
{
    for (uint64_t seed : {11u, 12u, 13u}) {
        const std::vector<YFingerMinutia> finger = ytest::syntheticMinutiae(seed, 90, false);
        // The same constellation deep in a palm's coordinate range.
        std::vector<YFingerMinutia> palm = finger;
        // Moving all the minutiae by the same amount leaves every distance and direction as it
        // was, so the search must find the same neighbours at large coordinates.
        for (YFingerMinutia& minutia : palm) {
            minutia.x = static_cast<YUInt16>(minutia.x + 15000);
            minutia.y = static_cast<YUInt16>(minutia.y + 11000);
        }
        for (YInt32 type : sectorTypes) {
            for (bool reusable : {false, true}) {
                for (bool isPalm : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " type " << type << " reusable " << reusable
                                                    << " palm " << isPalm);
                    const std::vector<YFingerMinutia>& minutiae = isPalm ? palm : finger;
                    FingerRecordHolder record = recordOf(minutiae, type, reusable ? ytfReusable : 0, isPalm);
                    expectSectorSearch(record, minutiae, type, reusable);
                    // No ridge count has been set yet, so a search must report each one as
                    // unknown.
                    for (const NeighborList& list : ytest::allNeighborsOf(mainOf(record)))
                        for (const YFingerMinutiaNeighbor& entry : list) EXPECT_EQ(entry.ridgeCount, 255);
                }
            }
        }
    }
}

TEST(FingerNeighbors, NeighboursWithinTheTablesReachOnly)
{
    // 0 and 1 lie 300 units apart, 2 between them; 3 is 254 units from 0 straight down,
    // 4 at distance 255 (180, 180) from 3.
    const std::vector<YFingerMinutia> minutiae{at(10, 10), at(310, 10), at(160, 10), at(10, 264), at(190, 444)};
    for (YInt32 type : sectorTypes) {
        FingerRecordHolder record = recordOf(minutiae, type);
        const std::vector<NeighborList> lists = ytest::allNeighborsOf(mainOf(record));
        // Reach works both ways, so each pair appears in both directions. The two neighbours of 0
        // lie in different sectors, at directions 0 and 64; in one sector the nearer would hide
        // the other.
        const std::set<std::pair<int, int>> expected{{0, 2}, {2, 0}, {1, 2}, {2, 1}, {0, 3}, {3, 0}};
        std::set<std::pair<int, int>> found;
        for (size_t i = 0; i < lists.size(); ++i)
            for (const YFingerMinutiaNeighbor& entry : lists[i])
                if (entry.index >= 0) found.insert({static_cast<int>(i), entry.index});
        EXPECT_EQ(found, expected) << "type " << type;
    }
}

TEST(FingerNeighbors, MinutiaeAtOnePlaceAreNeighboursAtDistanceZero)
{
    // Both angles are 0, so distance and direction difference pack to zero and the stored word
    // equals the plain index even in a reusable record.
    FingerRecordHolder record = recordOf({at(50, 50), at(50, 50)}, yfrctFourNeighbors, ytfReusable);
    // The step between them has direction 192 from the first (sector 3) and 64 from
    // the second (sector 1).
    EXPECT_EQ(indexesOf(ytest::neighborsOf(mainOf(record), 0)), (std::vector<YInt32>{-1, -1, -1, 1}));
    EXPECT_EQ(indexesOf(ytest::neighborsOf(mainOf(record), 1)), (std::vector<YInt32>{-1, 0, -1, -1}));
    EXPECT_EQ(ytest::storedList(record, yfsrSubRecord, 0).entries[3].index, 1);
    EXPECT_EQ(ytest::storedList(record, yfsrSubRecord, 1).entries[1].index, 0);
}

TEST(FingerNeighbors, QuadrantsFollowTheMinutiaAngle)
{
    // Around a centre: 1 above (direction 192), 2 left (128), 3 right (0), 4 below (64).
    const struct {
        int centreAngle;
        // Expected neighbour for each quadrant, counted from the centre's own angle: the quadrant
        // is ((direction - angle) & 0xFF) / 64. At angle 64 the minutia below has 0 and comes
        // first, and the right one has (0 - 64) & 0xFF = 192 and comes last.
        std::vector<YInt32> quadrants;
    } cases[] = {
        {0, {3, 4, 2, 1}},
        {64, {4, 2, 1, 3}},
        {150, {1, 3, 4, 2}}, // above lies 42 past the angle, right 106
    };
    for (const auto& c : cases) {
        FingerRecordHolder record = recordOf(
            {at(100, 100, c.centreAngle), at(100, 90), at(90, 100), at(110, 100), at(100, 110)}, yfrctFourNeighbors);
        EXPECT_EQ(indexesOf(ytest::neighborsOf(mainOf(record), 0)), c.quadrants) << c.centreAngle;
    }
}

TEST(FingerNeighbors, FirstOfEqualDistancesStays)
{
    // (108, 106) and (110, 100) both lie 10 units away in the first quadrant.
    FingerRecordHolder first = recordOf({at(100, 100), at(108, 106), at(110, 100)}, yfrctFourNeighbors);
    EXPECT_EQ(ytest::neighborsOf(mainOf(first), 0)[0].index, 1);
    // The same two places in the other order: index 1 wins again, so the position in the list
    // decides and not the coordinates.
    FingerRecordHolder swapped = recordOf({at(100, 100), at(110, 100), at(108, 106)}, yfrctFourNeighbors);
    EXPECT_EQ(ytest::neighborsOf(mainOf(swapped), 0)[0].index, 1);
    // Found from the other side, the earlier one is also offered first.
    FingerRecordHolder behind = recordOf({at(108, 106), at(110, 100), at(100, 100)}, yfrctFourNeighbors);
    EXPECT_EQ(ytest::neighborsOf(mainOf(behind), 2)[0].index, 0);
}

std::vector<int> identity(size_t count)
{
    // Until the minutiae are edited, a minutia's position can serve as its lasting id.
    std::vector<int> ids(count);
    for (size_t i = 0; i < count; ++i) ids[i] = static_cast<int>(i);
    return ids;
}

// Octant lists merge into quadrants: each keeps the nearer of its two octant entries
// with its ridge count, which is what a quadrant search finds.
TEST(FingerNeighbors, OctantsMergeIntoQuadrants)
{
    const std::vector<YFingerMinutia> minutiae = ytest::syntheticMinutiae(31, 70, false);
    // The nearest minutia of a quadrant is also the nearest of its octant, so a merge has all it
    // needs and can be held against a plain quadrant search.
    const auto quadrants = ytest::referenceSectorNeighbors(minutiae, 4);
    // Type 6 to type 1 is not among these, since it searches afresh instead of merging; a test of
    // its own covers it.
    const std::pair<YInt32, YInt32> conversions[] = {{yfrctEightNeighbors, yfrctFourNeighbors},
                                                     {yfrctEightNeighbors, yfrctFourNeighborsWithIndexes},
                                                     {yfrctEightNeighborsWithIndexes, yfrctFourNeighborsWithIndexes}};
    for (const auto& [from, to] : conversions) {
        for (bool reusable : {false, true}) {
            SCOPED_TRACE(testing::Message() << from << " to " << to << " reusable " << reusable);
            FingerRecordHolder record = recordOf(minutiae, from, reusable ? ytfReusable : 0);
            // The counts must be in place before the conversion, since the merge has to carry them
            // over from the octant entries.
            setRidgeCounts(record, identity(minutiae.size()));
            ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), to), 0);
            expectSectorSearch(record, minutiae, to, reusable);
            for (size_t i = 0; i < minutiae.size(); ++i) {
                const NeighborList list = ytest::neighborsOf(mainOf(record), static_cast<YInt32>(i));
                for (size_t k = 0; k < 4; ++k) {
                    const YInt32 j = quadrants[i][k];
                    // An empty quadrant means that both of its octants were empty, so no count can
                    // have come along.
                    const YByte ridgeCount = j < 0 ? 255 : ridgeCountOf(static_cast<int>(i), j);
                    EXPECT_EQ(list[k].ridgeCount, ridgeCount) << i << " quadrant " << k;
                }
                // The list held eight entries before, so the upper four must have been cleared and
                // not merely left out of the count.
                for (int k = 4; k < 16; ++k)
                    EXPECT_EQ(ytest::storedList(record, 0, static_cast<YInt32>(i)).entries[k].index, -1);
            }
        }
    }
}

TEST(FingerNeighbors, OctantMergeTakesTheSmallerIndexOnEqualDistances)
{
    // Both 10 units from the centre, in the first quadrant: 2 in octant 0, 1 in octant 1.
    const std::vector<YFingerMinutia> minutiae{at(100, 100), at(106, 108), at(110, 100)};
    for (bool reusable : {false, true}) {
        FingerRecordHolder record = recordOf(minutiae, yfrctEightNeighbors, reusable ? ytfReusable : 0);
        EXPECT_EQ(indexesOf(ytest::neighborsOf(mainOf(record), 0)), (std::vector<YInt32>{2, 1, -1, -1, -1, -1, -1, -1}));
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctFourNeighbors), 0);
        // Keeping the lower octant on a tie would give 2 here. A quadrant search gives 1, as the
        // minutia offered first stays, and the merge must agree with it.
        EXPECT_EQ(indexesOf(ytest::neighborsOf(mainOf(record), 0)), (std::vector<YInt32>{1, -1, -1, -1})) << reusable;
    }
}

// Type-6 lists may name any minutia; type 1 finds its neighbours afresh and keeps the
// ridge count of each neighbour that the minutia's list named before.
TEST(FingerNeighbors, EightIndexedToFourSearchesAfreshKeepingRidgeCounts)
{
    const std::vector<YFingerMinutia> minutiae = ytest::syntheticMinutiae(32, 50, false);
    for (bool reusable : {false, true}) {
        SCOPED_TRACE(reusable);
        FingerRecordHolder record = recordOf(minutiae, yfrctEightNeighborsWithIndexes, reusable ? ytfReusable : 0);
        setRidgeCounts(record, identity(minutiae.size()));
        // Minutia 0 now names minutia 49 in its first octant instead of what lay there.
        const YFingerMinutiaNeighbor far{49, 123};
        ASSERT_EQ(YFingerRecordSetMinutiaNeighbor(record.get(), 0, 0, &far), 0);
        // Taken after the hand-set entry, so it shows what the conversion really starts from.
        const std::vector<NeighborList> before = ytest::allNeighborsOf(mainOf(record));

        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctFourNeighbors), 0);
        expectSectorSearch(record, minutiae, yfrctFourNeighbors, reusable);
        for (size_t i = 0; i < minutiae.size(); ++i) {
            for (const YFingerMinutiaNeighbor& entry : ytest::neighborsOf(mainOf(record), static_cast<YInt32>(i))) {
                YByte expected = 255;
                for (const YFingerMinutiaNeighbor& old : before[i]) {
                    // Without the test for a negative index, an empty quadrant would match an
                    // empty old entry, as both have index -1, and could take over a count from it.
                    if (entry.index >= 0 && old.index == entry.index) {
                        expected = old.ridgeCount;
                        // The first old entry naming the neighbour decides. This matters for
                        // minutia 0, whose list may name 49 a second time in the octant where the
                        // search had put it.
                        break;
                    }
                }
                EXPECT_EQ(entry.ridgeCount, expected) << i << " -> " << entry.index;
            }
        }
    }
}

TEST(FingerNeighbors, VariableListsKeepTheEntriesWithNeighbours)
{
    const std::vector<YFingerMinutia> minutiae = ytest::syntheticMinutiae(33, 30, false);
    for (bool reusable : {false, true}) {
        FingerRecordHolder record = recordOf(minutiae, yfrctEightNeighborsWithIndexes, reusable ? ytfReusable : 0);
        setRidgeCounts(record, identity(minutiae.size()));
        const std::vector<NeighborList> before = ytest::allNeighborsOf(mainOf(record));
        // The raw words are collected after the lists were read, so in a reusable record they are
        // already packed.
        std::vector<YInt32> words;
        for (size_t i = 0; i < minutiae.size(); ++i)
            for (int k = 0; k < 8; ++k) words.push_back(ytest::storedList(record, 0, static_cast<YInt32>(i)).entries[k].index);

        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctVariableNeighborsWithIndexes), 0);
        size_t word = 0;
        for (size_t i = 0; i < minutiae.size(); ++i) {
            NeighborList kept;
            std::vector<YInt32> keptWords;
            // The word position advances in the loop header, so it stays in step with the eight
            // old slots even when an empty one is skipped.
            for (int k = 0; k < 8; ++k, ++word) {
                if (before[i][static_cast<size_t>(k)].index < 0) continue;
                kept.push_back(before[i][static_cast<size_t>(k)]);
                keptWords.push_back(words[word]);
            }
            // Reading the list comes before the look at its stored form, because a reusable record
            // compacts only at this point.
            EXPECT_EQ(ytest::neighborsOf(mainOf(record), static_cast<YInt32>(i)), kept) << i;
            const YFingerMinutiaNeighbors& stored = ytest::storedList(record, 0, static_cast<YInt32>(i));
            for (size_t k = 0; k < 16; ++k) {
                if (k < keptWords.size()) {
                    EXPECT_EQ(stored.entries[k].index, keptWords[k]) << i; // packing kept
                } else {
                    // Compaction moves the kept entries to the front, and the slots it frees must
                    // be reset instead of holding stale neighbours.
                    EXPECT_EQ(stored.entries[k], noNeighbor) << i;
                }
            }
        }
        // No lists at all, and from none to free lists: empty.
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctNone), 0);
        // Setting none drops the lists for good: going on to the variable type starts no search,
        // so the lists stay empty.
        EXPECT_EQ(ytest::neighborsOf(mainOf(record), 3).size(), 0u);
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctVariableNeighborsWithIndexes), 0);
        EXPECT_EQ(ytest::neighborsOf(mainOf(record), 3).size(), 0u);
    }
}

TEST(FingerNeighbors, KindsWithoutMergeOrCompactionSearchAgain)
{
    const std::vector<YFingerMinutia> minutiae = ytest::syntheticMinutiae(34, 40, false);
    // In these pairs the old lists cannot supply the new ones, as quadrants lack what octants need
    // and free lists have no sectors. The result must then equal a fresh search.
    const std::pair<YInt32, YInt32> conversions[] = {
        {yfrctNone, yfrctEightNeighbors},
        {yfrctFourNeighbors, yfrctEightNeighbors},
        {yfrctFourNeighborsWithIndexes, yfrctFourNeighbors},
        {yfrctVariableNeighborsWithIndexes, yfrctEightNeighborsWithIndexes},
        {yfrctFourNeighbors, yfrctFourNeighborsWithIndexes}, // the lists already hold indexes
    };
    for (const auto& [from, to] : conversions) {
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        FingerRecordHolder record = recordOf(minutiae, from);
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), to), 0);
        expectSectorSearch(record, minutiae, to, false);
        // The sub-record's own type must have followed the record's; the search check above has
        // already read the lists.
        EXPECT_EQ(fingerRecordFields(record).subRecords[0].neighborsType, to);
    }
}

// Ridge counts expected after the lists were found again: a neighbour that the
// minutia's list named before keeps its count, provided (in a reusable record) it
// still lies at the same distance and direction difference.
struct BeforeChange {
    // Both maps are keyed by lasting ids, because positions shift when a minutia is inserted or
    // removed. A minutia that had no neighbours has no key in the second map.
    std::map<int, YFingerMinutia> byId;
    std::map<int, std::set<int>> neighborIds;
};

BeforeChange snapshot(const std::vector<YFingerMinutia>& minutiae, const std::vector<int>& ids, YInt32 type)
{
    BeforeChange before;
    const auto reference = ytest::referenceSectorNeighbors(minutiae, sectorCountOf(type));
    for (size_t i = 0; i < minutiae.size(); ++i) {
        before.byId[ids[i]] = minutiae[i];
        // The neighbours come from the reference search and not from the record, so a wrong list
        // in the record cannot make its own result look expected.
        for (YInt32 j : reference[i])
            if (j >= 0) before.neighborIds[ids[i]].insert(ids[static_cast<size_t>(j)]);
    }
    return before;
}

YByte expectedRidgeCount(const BeforeChange& before, int from, int to, const YFingerMinutia& fromNow,
                         const YFingerMinutia& toNow, bool reusable)
{
    const auto known = before.neighborIds.find(from);
    // A minutia just inserted has no earlier list, and a neighbour that was not in the list has no
    // count to hand on; both cases give 255.
    if (known == before.neighborIds.end() || known->second.count(to) == 0) return 255;
    if (reusable) {
        const YFingerMinutia& fromThen = before.byId.at(from);
        const YFingerMinutia& toThen = before.byId.at(to);
        // A packed word knows a neighbour only by these two values, so a pair that differs in
        // either loses its count. After a minutia moves, an ordinary record can keep counts that a
        // reusable one drops.
        if (ytest::referenceStep(fromThen, toThen).distance != ytest::referenceStep(fromNow, toNow).distance ||
            ((toThen.angle - fromThen.angle) & 0xFF) != ((toNow.angle - fromNow.angle) & 0xFF)) {
            return 255;
        }
    }
    return ridgeCountOf(from, to);
}

TEST(FingerNeighbors, SectorListsAreFoundAgainWhenMinutiaeChange)
{
    const std::vector<YFingerMinutia> start = ytest::syntheticMinutiae(35, 40, false);
    const YFingerMinutia added = at(251, 249, 77);
    const YFingerMinutia moved = at(253, 247, 13);
    // Lies above the ids 0 to 39 of the starting minutiae, so it cannot clash with one of them.
    const int addedId = 100;
    using Change = std::function<void(const FingerRecordHolder&, std::map<std::pair<int, int>, int>&)>;
    const std::pair<const char*, Change> changes[] = {
        {"insert first", [&](const FingerRecordHolder& r, auto& ids) {
             ASSERT_EQ(YFingerRecordInsertMinutia(r.get(), 0, &added), 0);
             // The test recognises a minutia by its place, so a new one has to be registered under
             // its coordinates.
             ids[{added.x, added.y}] = addedId;
         }},
        {"insert inside", [&](const FingerRecordHolder& r, auto& ids) {
             ASSERT_EQ(YFingerRecordInsertMinutia(r.get(), 17, &added), 0);
             ids[{added.x, added.y}] = addedId;
         }},
        {"remove", [&](const FingerRecordHolder& r, auto&) { ASSERT_EQ(YFingerRecordRemoveMinutiaAt(r.get(), 6), 0); }},
        {"truncate", [&](const FingerRecordHolder& r, auto&) { ASSERT_EQ(YFingerRecordTruncateMinutiae(r.get(), 28), 0); }},
        {"move", [&](const FingerRecordHolder& r, auto& ids) {
             // The moved minutia keeps its id under the new coordinates; its old place remains in
             // the map but is no longer looked up.
             ids[{moved.x, moved.y}] = ids.at({start[3].x, start[3].y});
             ASSERT_EQ(YFingerRecordSetMinutia(r.get(), 3, &moved), 0);
         }},
    };
    for (YInt32 type : sectorTypes) {
        for (bool reusable : {false, true}) {
            for (const auto& [name, change] : changes) {
                SCOPED_TRACE(testing::Message() << name << " type " << type << " reusable " << reusable);
                FingerRecordHolder record = recordOf(start, type, reusable ? ytfReusable : 0);
                const std::vector<int> startIds = identity(start.size());
                // This also completes the lists of a reusable record, so the change meets lists
                // with counts and not a conversion still to be done.
                setRidgeCounts(record, startIds);
                const BeforeChange before = snapshot(start, startIds, type);
                // Maps a place to the lasting id. It works only as long as no two minutiae share
                // the same coordinates.
                std::map<std::pair<int, int>, int> idAt;
                for (size_t i = 0; i < start.size(); ++i) idAt[{start[i].x, start[i].y}] = static_cast<int>(i);
                change(record, idAt);

                // Read back from the record, so the reference search runs on the minutiae in the
                // order they have after the change.
                const std::vector<YFingerMinutia> now = ytest::minutiaeOf(mainOf(record));
                expectSectorSearch(record, now, type, reusable);
                for (size_t i = 0; i < now.size(); ++i) {
                    const int from = idAt.at({now[i].x, now[i].y});
                    for (const YFingerMinutiaNeighbor& entry : ytest::neighborsOf(mainOf(record), static_cast<YInt32>(i))) {
                        if (entry.index < 0) {
                            EXPECT_EQ(entry.ridgeCount, 255);
                            continue;
                        }
                        const YFingerMinutia& neighbor = now[static_cast<size_t>(entry.index)];
                        const int to = idAt.at({neighbor.x, neighbor.y});
                        // Ids and not positions go in here: after an insertion at 0, the minutia
                        // with id 5 sits at position 6 and must still have its own counts.
                        EXPECT_EQ(entry.ridgeCount, expectedRidgeCount(before, from, to, now[i], neighbor, reusable))
                            << from << " -> " << to;
                    }
                }
            }
        }
    }
}

TEST(FingerNeighbors, VariableListsFollowInsertionsAndShortenOnRemoval)
{
    const std::vector<YFingerMinutia> minutiae = ytest::syntheticMinutiae(36, 25, false);
    for (bool reusable : {false, true}) {
        SCOPED_TRACE(reusable);
        FingerRecordHolder record = recordOf(minutiae, yfrctEightNeighborsWithIndexes, reusable ? ytfReusable : 0);
        setRidgeCounts(record, identity(minutiae.size()));
        // Going by way of the eight sectors fills the free lists; set on a record without lists,
        // the variable type would leave them empty.
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctVariableNeighborsWithIndexes), 0);
        const std::vector<NeighborList> before = ytest::allNeighborsOf(mainOf(record));

        const YInt32 removed = 4;
        ASSERT_EQ(YFingerRecordRemoveMinutiaAt(record.get(), removed), 0);
        std::vector<NeighborList> expected;
        for (size_t i = 0; i < before.size(); ++i) {
            // The removed minutia's own list goes with it, so the later lists move up by one.
            if (static_cast<YInt32>(i) == removed) continue;
            NeighborList list;
            for (YFingerMinutiaNeighbor entry : before[i]) {
                if (entry.index == removed) continue;
                // Later minutiae move down by one position: with 4 removed, an entry naming 7 must
                // name 6, and one naming 3 stays.
                if (entry.index > removed) --entry.index;
                list.push_back(entry);
            }
            expected.push_back(list);
        }
        EXPECT_EQ(ytest::allNeighborsOf(mainOf(record)), expected);

        const YFingerMinutia added = at(250, 250);
        ASSERT_EQ(YFingerRecordInsertMinutia(record.get(), 2, &added), 0);
        for (NeighborList& list : expected)
            for (YFingerMinutiaNeighbor& entry : list)
                if (entry.index >= 2) ++entry.index;
        // The new minutia gets an empty list and no other list gains it, because free lists are
        // renumbered but not searched again.
        expected.insert(expected.begin() + 2, NeighborList{});
        EXPECT_EQ(ytest::allNeighborsOf(mainOf(record)), expected);
    }
}

TEST(FingerNeighbors, SettingANeighbourFollowsTheKind)
{
    // Seen from minutia 0, quadrants 0 to 2 hold 1, 2 and 3, and quadrant 3 is empty. Minutia 4 is
    // about 424 units away and is never found by the search, though it can be set by hand where
    // indexes are free.
    const std::vector<YFingerMinutia> minutiae{at(100, 100), at(110, 100), at(100, 110), at(90, 100), at(400, 400)};
    const struct {
        YInt32 type;
        YInt32 index;
        YFingerMinutiaNeighbor value;
        YResult result;
    } cases[] = {
        {yfrctEightNeighbors, 0, {1, 7}, 0},              // sector 0 holds 1: a new ridge count
        {yfrctEightNeighbors, 0, {2, 7}, -7},             // but no other neighbour
        {yfrctFourNeighbors, 3, {-1, 255}, 0},            // an empty sector stays empty
        {yfrctFourNeighbors, 3, {2, 255}, -7},
        {yfrctFourNeighborsWithIndexes, 0, {3, 9}, 0},    // any minutia
        {yfrctFourNeighborsWithIndexes, 0, {-1, 255}, 0},
        {yfrctFourNeighborsWithIndexes, 0, {-1, 9}, -10}, // an empty entry has no ridge count
        {yfrctFourNeighborsWithIndexes, 0, {5, 9}, -10},  // no such minutia
        {yfrctFourNeighborsWithIndexes, 0, {-2, 255}, -10},
        {yfrctFourNeighborsWithIndexes, 4, {1, 9}, -12},  // no such entry
        {yfrctFourNeighborsWithIndexes, -1, {1, 9}, -12},
        {yfrctEightNeighborsWithIndexes, 7, {4, 0}, 0},
        {yfrctVariableNeighborsWithIndexes, 0, {3, 1}, 0},
        {yfrctVariableNeighborsWithIndexes, 0, {-1, 255}, -10},
        {yfrctVariableNeighborsWithIndexes, 4, {3, 1}, -12},
        {yfrctNone, 0, {1, 1}, -12},
    };
    // The codes tell three refusals apart: -7 when the kind does not allow another neighbour, -10
    // when the value itself is wrong, and -12 when the entry does not exist.
    const std::map<YResult, const wchar_t*> messages{
        {-7, L"Attempted to execute operation that is not valid for the object"},
        {-10, L"Invalid argument"},
        {-12, L"Argument is out of range"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " entry " << c.index << " index " << c.value.index);
        // Free lists have to be compacted from sector lists, since setting the variable type
        // directly would leave no entry to set. Minutia 0 then has three entries, so entry 4 is
        // out of range.
        FingerRecordHolder record = recordOf(minutiae, c.type == yfrctVariableNeighborsWithIndexes
                                                           ? yfrctEightNeighborsWithIndexes
                                                           : c.type);
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), c.type), 0);
        const NeighborList before = ytest::neighborsOf(mainOf(record), 0);
        if (c.result < 0) {
            EXPECT_Y_ERROR(YFingerRecordSetMinutiaNeighbor(record.get(), 0, c.index, &c.value), c.result,
                           messages.at(c.result));
            // A refused call must leave the whole list as it was, not just the entry it was aimed
            // at.
            EXPECT_EQ(ytest::neighborsOf(mainOf(record), 0), before);
            continue;
        }
        ASSERT_EQ(YFingerRecordSetMinutiaNeighbor(record.get(), 0, c.index, &c.value), 0);
        YFingerMinutiaNeighbor stored{};
        ASSERT_EQ(YFingerRecordGetMinutiaNeighbor(record.get(), 0, c.index, &stored), 0);
        EXPECT_EQ(stored, c.value);
    }

    FingerRecordHolder record = recordOf(minutiae, yfrctFourNeighborsWithIndexes);
    const YFingerMinutiaNeighbor value{1, 1};
    // There are five minutiae, so 5 is the first position past the end.
    EXPECT_Y_ERROR(YFingerRecordSetMinutiaNeighbor(record.get(), 5, 0, &value), -12,
                   L"minutiaIndex is greater than or equal to YList.Count");
    EXPECT_Y_ERROR(YFingerRecordSetMinutiaNeighbor(record.get(), -1, 0, &value), -12, L"minutiaIndex is less than zero",
                   L"minutiaIndex");
    EXPECT_Y_ERROR(YFingerRecordSetMinutiaNeighbor(record.get(), 0, 0, nullptr), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(YFingerRecordSetMinutiaNeighbor(nullptr, 0, 0, &value), -11, L"hRecord is NULL", L"hRecord");
    // A record handle passed as a sub-record handle is told by its type and refused before the
    // entry is touched.
    EXPECT_Y_ERROR(YFingerSubRecordSetMinutiaNeighbor(record.get(), 0, 0, &value), -10,
                   L"hSubRecord type is not the one that is expected", L"hSubRecord");
}

// A reusable record packs what is set: the distance and the direction difference, or
// nothing for a neighbour beyond the table's reach.
TEST(FingerNeighbors, ReusableRecordPacksANeighbourThatIsSet)
{
    // Minutia 1 lies (3, 4) from minutia 0, thus at distance 5, and its angle differs by 250 - 10
    // = 240. Minutia 2 is 300 units away and does not fit the distance byte.
    const std::vector<YFingerMinutia> minutiae{at(100, 100, 10), at(103, 104, 250), at(400, 100)};
    FingerRecordHolder record = recordOf(minutiae, yfrctVariableNeighborsWithIndexes, ytfReusable);
    YFingerRecord& fields = fingerRecordFields(record);
    // Free lists built by hand, as the extractor does, once the record follows its
    // kind.
    ASSERT_EQ(ytest::neighborsOf(mainOf(record), 0).size(), 0u);
    YFingerMinutiaNeighbors& list = Y_LIST_ITEMS(fields.subRecords[0].MinutiaeNeighbors, YFingerMinutiaNeighbors)[0];
    // An entry can be set only below the count, so the count is raised first to make room for
    // both.
    list.count = 2;
    const YFingerMinutiaNeighbor nearby{1, 4}, far{2, 6};
    ASSERT_EQ(YFingerRecordSetMinutiaNeighbor(record.get(), 0, 0, &nearby), 0);
    ASSERT_EQ(YFingerRecordSetMinutiaNeighbor(record.get(), 0, 1, &far), 0);
    EXPECT_EQ(static_cast<YUInt32>(list.entries[0].index), 1u | 5u << 16 | 240u << 24);
    EXPECT_EQ(list.entries[0].ridgeCount, 4);
    // The call succeeds although the neighbour is out of reach: the index is dropped to -1, but
    // the ridge count stays.
    EXPECT_EQ(list.entries[1].index, -1);
    EXPECT_EQ(list.entries[1].ridgeCount, 6);
}

// Lists that a read leaves incomplete are completed on first use: kinds saved
// without indexes are searched with their ridge counts in place, the others are
// packed, losing neighbours beyond the table's reach.
TEST(FingerNeighbors, ReusableRecordCompletesListsOnFirstUse)
{
    const std::vector<YFingerMinutia> minutiae{at(100, 100), at(110, 100), at(100, 110), at(90, 100), at(400, 400)};
    FingerRecordHolder record = ytest::newSyntheticRecord(false, ytfReusable);
    ytest::addMinutiae(mainOf(record), minutiae);
    YFingerRecord& fields = fingerRecordFields(record);
    YFingerSubRecord& subRecord = fields.subRecords[0];
    auto* lists = Y_LIST_ITEMS(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors);

    // As read from type 1: four ridge counts, no indexes.
    fields.ridgeCountsType = yfrctFourNeighbors;
    subRecord.neighborsType = yfrctFourNeighbors;
    // With the record's and the sub-record's type equal there is nothing to convert; this flag
    // alone makes the next read finish the lists.
    subRecord.neighborsComplete = Y_FALSE;
    for (YInt32 i = 0; i < 5; ++i) {
        lists[i].count = 4;
        // The counts differ for every minutia and sector, 0 to 3 for minutia 0 and 40 to 43 for
        // minutia 4, so one that ends up in the wrong place shows.
        for (int k = 0; k < 4; ++k) lists[i].entries[k] = {-1, static_cast<YByte>(10 * i + k)};
    }
    EXPECT_EQ(ytest::neighborsOf(mainOf(record), 0),
              (NeighborList{{1, 0}, {2, 1}, {3, 2}, {-1, 255}})); // nothing lies above
    // No minutia is in reach of this one, so its four stored counts have no neighbour to belong to
    // and are replaced by 255.
    EXPECT_EQ(ytest::neighborsOf(mainOf(record), 4), (NeighborList{{-1, 255}, {-1, 255}, {-1, 255}, {-1, 255}}));
    EXPECT_TRUE(subRecord.neighborsComplete);
    // Minutia 1 is 10 units to the right with the same angle, so the word is the index plus the
    // distance, with zero in the top byte.
    EXPECT_EQ(static_cast<YUInt32>(lists[0].entries[0].index), 1u | 10u << 16);

    // As read from type 132: plain indexes, one of them out of reach.
    fields.ridgeCountsType = yfrctVariableNeighborsWithIndexes;
    subRecord.neighborsType = yfrctVariableNeighborsWithIndexes;
    subRecord.neighborsComplete = Y_FALSE;
    lists[0] = listOf({{2, 5}, {4, 6}});
    // Unlike the searched kind above, an indexed list is only packed: minutia 4 is beyond reach
    // and becomes -1, yet the entry and its count 6 remain.
    EXPECT_EQ(ytest::neighborsOf(mainOf(record), 0), (NeighborList{{2, 5}, {-1, 6}}));
    EXPECT_EQ(static_cast<YUInt32>(lists[0].entries[0].index), 2u | 10u << 16);
}

// A reusable record converts on first use, an ordinary one at once.
TEST(FingerNeighbors, ReusableRecordConvertsOnFirstUse)
{
    const std::vector<YFingerMinutia> minutiae = ytest::syntheticMinutiae(37, 20, false);
    for (bool reusable : {false, true}) {
        FingerRecordHolder record = recordOf(minutiae, yfrctEightNeighbors, reusable ? ytfReusable : 0);
        // This read makes a reusable record build its eight sectors, so the next change of type
        // starts from finished lists.
        EXPECT_EQ(ytest::neighborsOf(mainOf(record), 0).size(), 8u);
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.get(), yfrctFourNeighbors), 0);
        const YFingerSubRecord& subRecord = fingerRecordFields(record).subRecords[0];
        // Must be checked before the lists are read again, since that read is what moves a
        // reusable sub-record on to the new type.
        EXPECT_EQ(subRecord.neighborsType, reusable ? yfrctEightNeighbors : yfrctFourNeighbors);
        EXPECT_EQ(ytest::neighborsOf(mainOf(record), 0).size(), 4u);
        EXPECT_EQ(subRecord.neighborsType, yfrctFourNeighbors);
    }
}

// The extractor's search: sector lists whatever the record's kind, ridge counts set
// beforehand kept with the neighbours found.
TEST(FingerNeighbors, ComputeNeighborsForTheExtractor)
{
    const std::vector<YFingerMinutia> minutiae = ytest::syntheticMinutiae(38, 60, false);
    for (YInt32 type : {yfrctFourNeighbors, yfrctEightNeighbors, yfrctFourNeighborsWithIndexes,
                        yfrctEightNeighborsWithIndexes, yfrctVariableNeighborsWithIndexes, yfrctNone}) {
        SCOPED_TRACE(type);
        FingerRecordHolder record = recordOf(minutiae, yfrctNone);
        // The kind is written straight into the field, because the setter would run the search at
        // once and leave nothing for the call under test.
        fingerRecordFields(record).ridgeCountsType = type;
        auto* lists = Y_LIST_ITEMS(fingerRecordFields(record).subRecords[0].MinutiaeNeighbors, YFingerMinutiaNeighbors);
        lists[0].entries[0] = {7, 42}; // left over: the search starts afresh
        // Only the count is set here. The search fills in the index for sector 1 and should leave
        // the count beside it.
        lists[0].entries[1].ridgeCount = 43;
        ASSERT_EQ(YFingerSubRecordComputeNeighbors(mainOf(record), type), 0);
        // These two kinds have no sectors to search, so the call succeeds and leaves an empty
        // list.
        if (type == yfrctVariableNeighborsWithIndexes || type == yfrctNone) {
            EXPECT_EQ(lists[0].count, 0);
            continue;
        }
        expectSectorSearch(record, minutiae, type, false);
        const auto reference = ytest::referenceSectorNeighbors(minutiae, sectorCountOf(type));
        // A count set beforehand belongs to the sector and not to the left-over index 7: it stays
        // with whatever neighbour is found there, and turns to 255 if the sector is empty.
        EXPECT_EQ(lists[0].entries[0].ridgeCount, reference[0][0] < 0 ? 255 : 42);
        EXPECT_EQ(lists[0].entries[1].ridgeCount, reference[0][1] < 0 ? 255 : 43);
    }
    EXPECT_Y_ERROR(YFingerSubRecordComputeNeighbors(nullptr, 1), -11, L"hSubRecord is NULL", L"hSubRecord");

    FingerRecordHolder broken = recordOf(minutiae, yfrctNone);
    YList& neighbors = fingerRecordFields(broken).subRecords[0].MinutiaeNeighbors;
    void* items = neighbors.Items;
    // An ordinary record converts within the setter, so the missing storage is reported by that
    // very call.
    neighbors.Items = nullptr;
    EXPECT_Y_ERROR(YFingerRecordSetRidgeCountsType(broken.get(), yfrctFourNeighbors), -11,
                   L"((pSubRecord->MinutiaeNeighbors).Items) is NULL", L"((pSubRecord->MinutiaeNeighbors).Items)");
    // The storage is put back before the holder goes out of scope, so that the record is whole
    // again when it is released.
    neighbors.Items = items;
}

} // namespace
