// The geometric neighbour search: one pass over all pairs of minutiae, each pair
// offered to the sector of either minutia in which the other lies.
#include "biometrics/templates/FingerDistanceTable.h"
#include "biometrics/templates/FingerNeighbors.h"
#include "core/YCheck.h"

namespace y::templates {

namespace {

constexpr YInt32 halfTurn = 128;
// A packed word holds the index in bits 0-15, the distance from bit 16 and the direction
// difference from bit 24: index 5, distance 40 and difference 64 give 0x40280005.
constexpr int distanceShift = 16;
constexpr int directionShift = 24;
constexpr YUInt32 distanceAndIndexMask = 0x00FFFFFF;

struct Sectors {
    YInt32 count;
    int shift; // a direction relative to the minutia, shifted by this, is its sector
};

Sectors sectorsOf(YInt32 type)
{
    // A turn is 256 units. A shift of 5 cuts it into 8 sectors of 32, so 70 falls in sector 2; a
    // shift of 6 cuts it into 4 of 64, where 70 falls in sector 1.
    switch (type & ~ridgeCountsIndexesBit) {
    case yfrctEightNeighbors:
        return {8, 5};
    case yfrctFourNeighbors:
        return {4, 6};
    default:
        return {0, 0};
    }
}

// While the search runs, an entry's index word holds the distance in bits 16-31 (0xFFFF
// for an empty entry) above the index, so that one comparison decides.
void offer(YFingerMinutiaNeighbor& entry, YInt32 distance, YInt32 candidate)
{
    // The unsigned cast makes an empty entry (-1) read as distance 0xFFFF, which any smaller
    // distance beats. The comparison is strict and a minutia's candidates arrive in ascending
    // index, so the lowest index keeps a tie.
    if (static_cast<YUInt32>(distance) < (static_cast<YUInt32>(entry.index) >> distanceShift))
        entry.index = distance << distanceShift | candidate;
}

YInt32 directionDifference(const YFingerMinutia& from, const YFingerMinutia& to)
{
    // The mask wraps around the full turn: from 250 to 10 is (10 - 250) & 0xFF = 16.
    return (to.angle - from.angle) & 0xFF;
}

// Turns the search's working words into the entries the record keeps.
void finishLists(const YFingerRecord& record, YFingerSubRecord& subRecord)
{
    const YFingerMinutia* minutiae = minutiaeOf(subRecord);
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
        // Entries beyond the sector count are finished too. The ridge counts of found neighbours
        // stay untouched, so a count already held for a sector remains with it.
        for (YFingerMinutiaNeighbor& entry : lists[i].entries) {
            if (entry.index == noNeighbor) {
                entry.ridgeCount = unknownRidgeCount;
            } else if (record.reusable) {
                // The direction can be added only after the search, since offer reads the bits
                // from 24 up as part of the distance.
                const YInt32 neighbor = entry.index & neighborIndexMask;
                const YUInt32 difference = static_cast<YUInt32>(directionDifference(minutiae[i], minutiae[neighbor]));
                entry.index = static_cast<YInt32>((static_cast<YUInt32>(entry.index) & distanceAndIndexMask) |
                                                  difference << directionShift);
            } else {
                entry.index &= neighborIndexMask;
            }
        }
    }
}

} // namespace

YResult checkNeighborStorage(const YFingerSubRecord& subRecord)
{
    if (subRecord.MinutiaeNeighbors.Items == nullptr) return raiseNull(L"((pSubRecord->MinutiaeNeighbors).Items)");
    return Y_OK;
}

void dropNeighborIndexes(YFingerSubRecord& subRecord)
{
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i)
        for (YFingerMinutiaNeighbor& entry : lists[i].entries) entry.index = noNeighbor;
}

// Needs empty entries and a minutia for each list: old index words are not cleared here and would
// compete with the offers. A type without sectors gives lists of count 0.
void searchNeighbors(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 type)
{
    const Sectors sectors = sectorsOf(type);
    const YFingerMinutia* minutiae = minutiaeOf(subRecord);
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    const YInt32 count = subRecord.MinutiaeNeighbors.Count;
    for (YInt32 i = 0; i < count; ++i) lists[i].count = sectors.count;
    if (sectors.count > 0) {
        const YUInt16* table = distanceDirectionTable();
        for (YInt32 i = 0; i < count; ++i) {
            const YFingerMinutia& first = minutiae[i];
            for (YInt32 j = i + 1; j < count; ++j) {
                const YFingerMinutia& second = minutiae[j];
                const PointStep step = stepIn(table, second.x - first.x, second.y - first.y);
                if (step.distance == tooFarDistance) continue;
                // Seen from the second minutia the step points the other way, so one table lookup
                // serves both. With direction 20, angles 40 and 100 and 8 sectors, the first gets
                // 236 >> 5 = 7 and the second 48 >> 5 = 1.
                const YInt32 sectorOfSecond = ((step.direction - first.angle) & 0xFF) >> sectors.shift;
                const YInt32 sectorOfFirst = ((step.direction + halfTurn - second.angle) & 0xFF) >> sectors.shift;
                offer(lists[i].entries[sectorOfSecond], step.distance, j);
                offer(lists[j].entries[sectorOfFirst], step.distance, i);
            }
        }
    }
    finishLists(record, subRecord);
    subRecord.neighborsType = type;
    subRecord.neighborsComplete = Y_TRUE;
}

YInt32 neighborIndexWord(const YFingerSubRecord& subRecord, YInt32 minutia, YInt32 neighbor, bool packed)
{
    return neighborIndexWordIn(distanceDirectionTable(), subRecord, minutia, neighbor, packed);
}

// Builds the word for a single pair in the layout finishLists uses. Taking the table as a
// parameter lets a caller with many pairs fetch it once. Only neighbor is range-checked; minutia
// must be a valid index.
YInt32 neighborIndexWordIn(const YUInt16* table, const YFingerSubRecord& subRecord, YInt32 minutia, YInt32 neighbor,
                           bool packed)
{
    if (neighbor < 0 || neighbor >= subRecord.Minutiae.Count) return noNeighbor;
    if (!packed) return neighbor;
    const YFingerMinutia& from = minutiaeOf(subRecord)[minutia];
    const YFingerMinutia& to = minutiaeOf(subRecord)[neighbor];
    const PointStep step = stepIn(table, to.x - from.x, to.y - from.y);
    // Only the packed form depends on the distance; unpacked, a neighbour that is too far is still
    // returned.
    if (step.distance == tooFarDistance) return noNeighbor;
    // A direction difference of 128 or more sets the sign bit, so a negative packed word can still
    // name a neighbour.
    return static_cast<YInt32>(static_cast<YUInt32>(neighbor) | static_cast<YUInt32>(step.distance) << distanceShift |
                               static_cast<YUInt32>(directionDifference(from, to)) << directionShift);
}

} // namespace y::templates
