// The neighbour lists of a finger sub-record: the geometric search, bringing the lists
// to the record's ridge-counts type and keeping them right when minutiae move, come or
// go.
//
// The record's minutia functions call these steps after they have changed the
// minutia list and, in step with it, the list of neighbour lists; the steps look
// after the indexes and ridge counts inside the lists.
//
// The sector kinds (1, 2 and their indexed forms 5, 6) hold one entry per angular
// sector around the minutia: entry k is the nearest minutia in sector k, empty when
// the sector has none. Kind 132 holds a free list without empty entries below its
// count. In a ytfReusable record every entry with a neighbour also carries the
// distance (bits 16-23) and the direction difference (bits 24-31) for the matchers.
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::templates {

// Bit value 4 of a ridge-counts type: the saved lists carry indexes.
constexpr YInt32 ridgeCountsIndexesBit = 4;

// Whether the lists of this kind follow the minutiae's places and angles.
inline bool listsFollowGeometry(YInt32 ridgeCountsType)
{
    return ridgeCountsType != yfrctNone && ridgeCountsType != yfrctVariableNeighborsWithIndexes;
}

// -11 "((pSubRecord->MinutiaeNeighbors).Items) is NULL" for lists without storage.
YResult checkNeighborStorage(const YFingerSubRecord& subRecord);

// The geometric search for a sector kind (4 sectors for type 1 or 5, 8 for 2 or 6, no
// neighbours for any other type): every list gets the nearest minutia of each sector,
// the first in index order on equal distances, within the table's reach. Entries
// start from their current state, which must be empty or hold only a ridge count
// with index -1; ridge counts of entries that find a neighbour stay, those of entries
// left empty become 255. The lists then follow type and count as complete.
void searchNeighbors(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 type);

// Sets the index of every entry of every list to -1, keeping the ridge counts: the
// state from which the search starts.
void dropNeighborIndexes(YFingerSubRecord& subRecord);

// The index word of an entry of minutia's list pointing to neighbor: the plain index
// unless packed; packed (as a reusable record keeps it), the index with the distance
// and the direction difference, or -1 when the neighbour is beyond the table's reach.
YInt32 neighborIndexWord(const YFingerSubRecord& subRecord, YInt32 minutia, YInt32 neighbor, bool packed);
// The same with the distance table (distanceDirectionTable()) fetched by the caller,
// which packs many entries.
YInt32 neighborIndexWordIn(const YUInt16* table, const YFingerSubRecord& subRecord, YInt32 minutia, YInt32 neighbor,
                           bool packed);

// The second step of lazy decoding: completes lists that a read left incomplete and
// converts them from the sub-record's neighborsType to the record's ridgeCountsType.
YResult followRidgeCountsType(YFingerRecord& record, YFingerSubRecord& subRecord);

// Finds the lists again for the record's ridge-counts type, keeping the ridge counts
// of neighbours that are found again.
YResult rebuildNeighbors(YFingerRecord& record, YFingerSubRecord& subRecord);

// A rebuild in two steps, for changes that must not be half done: reserve takes the
// memory a rebuild needs (for lists of the record's kind; none otherwise) before
// anything changes, run then rebuilds the lists as they are by then and cannot fail.
class NeighborRebuild {
public:
    YResult reserve(const YFingerRecord& record, YInt32 listCount);
    void run(YFingerRecord& record, YFingerSubRecord& subRecord);

private:
    bool needed_ = false;
    ScratchArray<YFingerMinutiaNeighbors> formerLists_;
};

// After a minutia and an empty list were inserted at index: references at or after
// index move up, and the lists are found again where the kind asks for it.
YResult neighborsAfterMinutiaInserted(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 index);

// After the minutia at index and its list were removed: references to it are
// dropped, later ones move down, and the lists are found again where the kind asks
// for it.
YResult neighborsAfterMinutiaRemoved(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 index);

// Rewrites the index part of every entry of every list through newIndexOf(former),
// which gives the new index, or -1 when the neighbour is gone and the entry becomes
// empty. The distance and direction bits of a reusable record's entries are kept.
template <typename NewIndexOf>
void mapNeighborIndexes(YFingerSubRecord& subRecord, NewIndexOf newIndexOf)
{
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
        YFingerMinutiaNeighbors& list = lists[i];
        for (YInt32 k = 0; k < list.count; ++k) {
            YFingerMinutiaNeighbor& entry = list.entries[k];
            const YInt32 former = plainNeighborIndex(entry.index);
            if (former == noNeighbor) continue;
            const YInt32 now = newIndexOf(former);
            if (now == noNeighbor) {
                entry = {noNeighbor, unknownRidgeCount};
            } else {
                entry.index = static_cast<YInt32>((static_cast<YUInt32>(entry.index) & ~YUInt32{neighborIndexMask}) |
                                                  static_cast<YUInt32>(now));
            }
        }
    }
}

// The same through a table of formerCount entries (former index to new index, -1 for
// gone); an index beyond the table is gone too.
void remapNeighborIndexes(YFingerSubRecord& subRecord, const YInt32* newIndexOf, YInt32 formerCount);

} // namespace y::templates
