// Completing, converting and rebuilding neighbour lists, and their upkeep when
// minutiae are inserted or removed.
#include "biometrics/templates/FingerNeighbors.h"

#include "biometrics/templates/FingerDistanceTable.h"
#include "core/YCheck.h"

#include <cstring>

namespace y::templates {

namespace {

constexpr YInt32 quadrantCount = 4;
constexpr int distanceShift = 16;
constexpr YInt32 emptyEntryDistance = 255;

void emptyAllLists(YFingerSubRecord& subRecord)
{
    const YFingerMinutiaNeighbors empty = emptyNeighborList();
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) lists[i] = empty;
}

// The kinds whose saved lists hold ridge counts only: their neighbours are found by
// the search when the lists are completed.
bool savedWithoutIndexes(YInt32 type) { return type == yfrctFourNeighbors || type == yfrctEightNeighbors; }

// Gives every entry with a neighbour its full index word (distance and direction in a
// reusable record); one whose neighbour is beyond the table's reach loses its index
// and keeps its ridge count.
void packEntries(YFingerSubRecord& subRecord, bool packed)
{
    const YUInt16* table = distanceDirectionTable();
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
        for (YInt32 k = 0; k < lists[i].count; ++k) {
            YFingerMinutiaNeighbor& entry = lists[i].entries[k];
            const YInt32 neighbor = plainNeighborIndex(entry.index);
            if (neighbor != noNeighbor) entry.index = neighborIndexWordIn(table, subRecord, i, neighbor, packed);
        }
    }
}

// First use of lists that a read left incomplete: the kinds saved without indexes
// find their neighbours with the saved ridge counts in place; the others get their
// distances and directions in a reusable record.
void completeNeighbors(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    if (savedWithoutIndexes(subRecord.neighborsType)) {
        dropNeighborIndexes(subRecord);
        searchNeighbors(record, subRecord, subRecord.neighborsType);
    } else if (record.reusable) {
        packEntries(subRecord, true);
    }
    subRecord.neighborsComplete = Y_TRUE;
}

YInt32 entryDistance(const YFingerMinutiaNeighbor& entry)
{
    if (plainNeighborIndex(entry.index) == noNeighbor) return emptyEntryDistance;
    return (static_cast<YUInt32>(entry.index) >> distanceShift) & 0xFF;
}

// Of two octant entries, the quadrant keeps the nearer; on equal distances the one
// with the smaller index part.
const YFingerMinutiaNeighbor& nearerEntry(const YFingerMinutiaNeighbor& a, const YFingerMinutiaNeighbor& b)
{
    const YInt32 distanceA = entryDistance(a), distanceB = entryDistance(b);
    if (distanceA != distanceB) return distanceA < distanceB ? a : b;
    return (b.index & neighborIndexMask) < (a.index & neighborIndexMask) ? b : a;
}

// Octant lists become quadrant lists. Distances are needed to choose, so an ordinary
// record packs its entries for the merge and drops the packing afterwards.
void mergeOctants(const YFingerRecord& record, YFingerSubRecord& subRecord)
{
    if (!record.reusable) packEntries(subRecord, true);
    const YFingerMinutiaNeighbor empty{noNeighbor, unknownRidgeCount};
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
        YFingerMinutiaNeighbors& list = lists[i];
        for (YInt32 k = 0; k < quadrantCount; ++k)
            list.entries[k] = nearerEntry(list.entries[2 * k], list.entries[2 * k + 1]);
        for (YInt32 k = quadrantCount; k < 2 * quadrantCount; ++k) list.entries[k] = empty;
        list.count = quadrantCount;
    }
    if (!record.reusable) packEntries(subRecord, false);
}

// Free lists keep the entries with a neighbour, in order.
void compactLists(YFingerSubRecord& subRecord)
{
    const YFingerMinutiaNeighbor empty{noNeighbor, unknownRidgeCount};
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
        YFingerMinutiaNeighbors& list = lists[i];
        YInt32 kept = 0;
        for (YInt32 k = 0; k < list.count; ++k) {
            if (plainNeighborIndex(list.entries[k].index) != noNeighbor) list.entries[kept++] = list.entries[k];
        }
        for (YInt32 k = kept; k < YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT; ++k) list.entries[k] = empty;
        list.count = kept;
    }
}

bool mergesOctants(YInt32 from, YInt32 to)
{
    const bool fromOctants = from == yfrctEightNeighbors || from == yfrctEightNeighborsWithIndexes;
    const bool toQuadrants = to == yfrctFourNeighbors || to == yfrctFourNeighborsWithIndexes;
    // Saved type-6 lists may hold any neighbour per octant; type 1 keeps only the
    // geometric ones, so it searches afresh.
    return fromOctants && toQuadrants && !(from == yfrctEightNeighborsWithIndexes && to == yfrctFourNeighbors);
}

bool onlyGainsIndexes(YInt32 from, YInt32 to)
{
    return (from == yfrctFourNeighbors && to == yfrctFourNeighborsWithIndexes) ||
           (from == yfrctEightNeighbors && to == yfrctEightNeighborsWithIndexes);
}

// Brings complete lists from the sub-record's neighborsType to the record's type.
YResult convertNeighbors(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    const YInt32 from = subRecord.neighborsType;
    const YInt32 to = record.ridgeCountsType;
    if (from == to) return Y_OK;
    if (to == yfrctNone) {
        emptyAllLists(subRecord);
    } else if (onlyGainsIndexes(from, to)) {
        // The lists already hold the indexes.
    } else if (mergesOctants(from, to)) {
        mergeOctants(record, subRecord);
    } else if (to == yfrctVariableNeighborsWithIndexes) {
        if (from == yfrctNone) {
            emptyAllLists(subRecord);
        } else {
            compactLists(subRecord);
        }
    } else if (from == yfrctNone) {
        emptyAllLists(subRecord);
        searchNeighbors(record, subRecord, to);
    } else {
        Y_RETURN_IF_FAILED(rebuildNeighbors(record, subRecord));
    }
    subRecord.neighborsType = to;
    return Y_OK;
}

} // namespace

YResult followRidgeCountsType(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    if (subRecord.neighborsComplete && subRecord.neighborsType == record.ridgeCountsType) return Y_OK;
    Y_RETURN_IF_FAILED(checkNeighborStorage(subRecord));
    if (!subRecord.neighborsComplete) completeNeighbors(record, subRecord);
    return convertNeighbors(record, subRecord);
}

YResult NeighborRebuild::reserve(const YFingerRecord& record, YInt32 listCount)
{
    needed_ = listsFollowGeometry(record.ridgeCountsType);
    if (!needed_ || listCount == 0) return Y_OK;
    return formerLists_.allocate(listCount);
}

void NeighborRebuild::run(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    if (!needed_) return;
    const YInt32 count = subRecord.MinutiaeNeighbors.Count;
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    if (count > 0) std::memcpy(formerLists_.data(), lists, static_cast<size_t>(count) * sizeof(YFingerMinutiaNeighbors));
    emptyAllLists(subRecord);
    searchNeighbors(record, subRecord, record.ridgeCountsType);
    // A neighbour found again keeps its ridge count; in a reusable record it must also
    // be found at the same distance and direction.
    for (YInt32 i = 0; i < count; ++i) {
        const YFingerMinutiaNeighbors& former = formerLists_[i];
        for (YInt32 k = 0; k < lists[i].count; ++k) {
            YFingerMinutiaNeighbor& entry = lists[i].entries[k];
            if (entry.index == noNeighbor) continue;
            for (YInt32 m = 0; m < former.count; ++m) {
                if (former.entries[m].index == entry.index) {
                    entry.ridgeCount = former.entries[m].ridgeCount;
                    break;
                }
            }
        }
    }
}

YResult rebuildNeighbors(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    Y_RETURN_IF_FAILED(checkNeighborStorage(subRecord));
    NeighborRebuild rebuild;
    Y_RETURN_IF_FAILED(rebuild.reserve(record, subRecord.MinutiaeNeighbors.Count));
    rebuild.run(record, subRecord);
    return Y_OK;
}

YResult neighborsAfterMinutiaInserted(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 index)
{
    if (record.ridgeCountsType == yfrctNone) return Y_OK;
    NeighborRebuild rebuild;
    Y_RETURN_IF_FAILED(rebuild.reserve(record, subRecord.MinutiaeNeighbors.Count));
    mapNeighborIndexes(subRecord, [index](YInt32 former) { return former >= index ? former + 1 : former; });
    rebuild.run(record, subRecord);
    return Y_OK;
}

YResult neighborsAfterMinutiaRemoved(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 index)
{
    if (record.ridgeCountsType == yfrctNone) return Y_OK;
    NeighborRebuild rebuild;
    Y_RETURN_IF_FAILED(rebuild.reserve(record, subRecord.MinutiaeNeighbors.Count));
    mapNeighborIndexes(subRecord, [index](YInt32 former) {
        if (former == index) return noNeighbor;
        return former > index ? former - 1 : former;
    });
    // A free list drops the entry; sector lists are searched again.
    if (record.ridgeCountsType == yfrctVariableNeighborsWithIndexes) compactLists(subRecord);
    rebuild.run(record, subRecord);
    return Y_OK;
}

} // namespace y::templates
