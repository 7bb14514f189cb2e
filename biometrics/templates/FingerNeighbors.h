// The neighbour lists of a finger sub-record: bringing them to the record's
// ridge-counts type and keeping them right when minutiae move, come or go.
//
// The record's minutia functions call these steps after they have changed the
// minutia list and, in step with it, the list of neighbour lists; the steps look
// after the indexes and ridge counts inside the lists.
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::templates {

// The second step of lazy decoding: completes a reusable record's lists and converts
// them from the sub-record's neighborsType to the record's ridgeCountsType.
YResult followRidgeCountsType(YFingerRecord& record, YFingerSubRecord& subRecord);

// Finds the lists again for the record's ridge-counts type, keeping the ridge counts
// of neighbours that are found again.
YResult rebuildNeighbors(YFingerRecord& record, YFingerSubRecord& subRecord);

// After a minutia and an empty list were inserted at index: references at or after
// index move up, and the lists are found again where the kind asks for it.
YResult neighborsAfterMinutiaInserted(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 index);

// After the minutia at index and its list were removed: references to it are
// dropped, later ones move down, and the lists are found again where the kind asks
// for it.
YResult neighborsAfterMinutiaRemoved(YFingerRecord& record, YFingerSubRecord& subRecord, YInt32 index);

// Rewrites the index part of every entry of every list through newIndexOf, which
// holds formerCount entries (former index to new index; -1: the neighbour is gone and
// the entry becomes empty, as does an entry whose index is beyond the map). The
// distance and direction bits of a reusable record's entries are kept.
void remapNeighborIndexes(YFingerSubRecord& subRecord, const YInt32* newIndexOf, YInt32 formerCount);

} // namespace y::templates
