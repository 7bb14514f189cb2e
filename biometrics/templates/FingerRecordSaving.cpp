/*
 * Turns a finger record and the save flags into a plan, then prepares minutiae and neighbor lists
 * for writing by that plan. beginSavePlan must come first, since it clears the plan and sets the
 * ridge-counts type by which planSubRecord measures each sub-record. writeNeighborLists later
 * claims exactly the measured bytes, so the record must not change between measuring and writing.
 */
#include "biometrics/templates/FingerRecordSaving.h"

namespace y::templates {

namespace {

// Reads one list per minutia, so the caller must first have checked that both counts agree.
bool listsValid(const YFingerSubRecord& subRecord)
{
    const YInt32 count = subRecord.Minutiae.Count;
    const YFingerMinutiaNeighbors* lists = neighborListsOf(subRecord);
    for (YInt32 i = 0; i < count; ++i) {
        const YFingerMinutiaNeighbors& list = lists[i];
        if (list.count < 0 || list.count > YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT) return false;
        for (YInt32 k = 0; k < list.count; ++k)
            if (plainNeighborIndex(list.entries[k].index) >= count) return false;
    }
    return true;
}

} // namespace

YResult beginSavePlan(const YFingerRecord& record, YTemplateFlags flags, FingerSavePlan* pPlan)
{
    *pPlan = FingerSavePlan{};
    pPlan->minutiaFormat = formatWithoutSkippedFields(record.minutiaFormat, flags);
    pPlan->ridgeCountsType = (flags & ytfSkipRidgeCounts) != 0 ? yfrctNone : record.ridgeCountsType;
    pPlan->singularPoints = (flags & ytfSkipSingularPoints) == 0;
    pPlan->blockOrientations = (flags & ytfSkipBlockOrientations) == 0;
    // The limits matter only for points that are written: a record with too many can still be
    // saved with ytfSkipSingularPoints.
    if (!pPlan->singularPoints) return Y_OK;
    const FingerRecordLimits& limits = limitsOf(record);
    if (record.Cores.Count > limits.cores || record.Deltas.Count > limits.deltas ||
        record.DoubleCores.Count > limits.doubleCores) {
        return raise(Y_ERROR_ARGUMENT);
    }
    return Y_OK;
}

YResult planSubRecord(const YFingerRecord& record, int index, const NeighborCoding& coding, FingerSavePlan* pPlan)
{
    const YFingerSubRecord& subRecord = record.subRecords[index];
    const YInt32 count = subRecord.Minutiae.Count;
    if (count > limitsOf(record).minutiae || subRecord.MinutiaeNeighbors.Count != count) return raise(Y_ERROR_ARGUMENT);
    // The size stays 0 from beginSavePlan, which makes writeNeighborLists write nothing.
    if (pPlan->ridgeCountsType == yfrctNone) return Y_OK;
    if (!listsValid(subRecord)) return raise(Y_ERROR_ARGUMENT);
    pPlan->ridgeCountsSizes[index] =
        codedNeighborListsSize(coding, pPlan->ridgeCountsType, neighborListsOf(subRecord), count);
    return Y_OK;
}

YResult savedMinutia(const YFingerRecord& record, const FingerSavePlan& plan, const YFingerMinutia& minutia,
                     YFingerMinutia* pSaved)
{
    // The check sees the original values, so a bad quality fails the save even when the plan drops
    // qualities.
    if (!minutiaValid(record, minutia)) return raise(Y_ERROR_ARGUMENT);
    YFingerMinutia saved = minutia;
    if ((plan.minutiaFormat & yfmfQuality) == 0) saved.quality = YFINGERR_NO_MINUTIA_QUALITY;
    if ((plan.minutiaFormat & yfmfCurvature) == 0) saved.curvature = YFINGERR_NO_MINUTIA_CURVATURE;
    if ((plan.minutiaFormat & yfmfG) == 0) saved.g = YFINGERR_NO_MINUTIA_G;
    *pSaved = saved;
    return Y_OK;
}

void writeNeighborLists(ByteWriter& out, const NeighborCoding& coding, const FingerSavePlan& plan,
                        const YFingerSubRecord& subRecord, int index)
{
    const YUInt32 size = plan.ridgeCountsSizes[index];
    if (size == 0) return;
    YByte* room = out.take(size);
    // Without room nothing is encoded, but take has counted the bytes, so the final length exposes
    // the mismatch.
    if (room != nullptr)
        encodeNeighborLists(coding, plan.ridgeCountsType, neighborListsOf(subRecord), subRecord.Minutiae.Count, room);
}

} // namespace y::templates
