// The neighbour-list steps. Lists are kept for ridge-counts type 0 (no lists) so far:
// the geometric neighbour search and the conversions between list kinds are not
// built yet, and a step that would need them reports -5.
#include "biometrics/templates/FingerNeighbors.h"

#include "core/YCheck.h"

namespace y::templates {

namespace {

YResult listKindNotSupported() { return raise(Y_ERROR_NOT_IMPLEMENTED); }

} // namespace

YResult followRidgeCountsType(YFingerRecord& record, YFingerSubRecord& subRecord)
{
    if (subRecord.neighborsComplete && subRecord.neighborsType == record.ridgeCountsType) return Y_OK;
    if (record.ridgeCountsType != yfrctNone) return listKindNotSupported();
    // Type 0 keeps no neighbours: every list becomes empty.
    const YFingerMinutiaNeighbors empty = emptyNeighborList();
    YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) lists[i] = empty;
    subRecord.neighborsType = yfrctNone;
    subRecord.neighborsComplete = Y_TRUE;
    return Y_OK;
}

YResult rebuildNeighbors(YFingerRecord& record, YFingerSubRecord&)
{
    if (record.ridgeCountsType == yfrctNone) return Y_OK;
    return listKindNotSupported();
}

YResult neighborsAfterMinutiaInserted(YFingerRecord& record, YFingerSubRecord&, YInt32)
{
    if (record.ridgeCountsType == yfrctNone) return Y_OK;
    return listKindNotSupported();
}

YResult neighborsAfterMinutiaRemoved(YFingerRecord& record, YFingerSubRecord&, YInt32)
{
    if (record.ridgeCountsType == yfrctNone) return Y_OK;
    return listKindNotSupported();
}

} // namespace y::templates
