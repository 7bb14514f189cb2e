// One sub-record comparison: both sides readied, the method chosen by the parameters,
// the slot written, large matrices given back.
#include "biometrics/matchers/FingerComparisonMethods.h"

#include "biometrics/templates/FingerRecordInternal.h"

namespace y::matchers {

YResult compareSubRecords(FingerMatchWorkspace& workspace, const FingerMatcherParams& params, YByte maximalRotation,
                          int probeIndex, int galleryIndex, bool fillDetails, YFingerSubRecordMatchingDetails& slot)
{
    const PreparedSubRecord& probe = workspace.probe[probeIndex];
    if (!probe.present || workspace.probeForOlderMethod != usesOlderMethod(params))
        return raise(Y_ERROR_INVALID_OPERATION, L"The probe sub-record is not prepared for this comparison");
    YFingerRecord& galleryRecord = *templates::fingerRecordOf(workspace.galleryRecord);
    YFingerSubRecord& gallery = galleryRecord.subRecords[galleryIndex];
    // The counts decide the matrices' size before the gallery minutiae are decoded.
    const YInt32 galleryCount = gallery.decoded ? gallery.Minutiae.Count : gallery.storedMinutiaCount;
    if (int64_t{galleryCount} * probe.count > maxMatrixCells) return raiseOutOfRange(L"minutia count");
    Y_RETURN_IF_FAILED(prepareSubRecordMasks(gallery, params));
    const SubRecordComparison comparison{workspace,
                                         params,
                                         maximalRotation,
                                         probe,
                                         gallery,
                                         slotCountOf(galleryRecord),
                                         fillDetails && params.FillAdvancedMatchDetails};
    ComparisonSums sums;
    YResult result = usesOlderMethod(params) ? compareByOlderMethod(comparison, &sums)
                                             : compareByCurrentMethod(comparison, &sums);
    if (result >= 0 && comparison.fillDetails)
        result = writeMatchDetails(slot, workspace.pairs.data(), sums.finalPairCount,
                                   templates::minutiaeOf(*probe.subRecord), probe.recordIndex.data(),
                                   templates::minutiaeOf(gallery));
    trimComparison(workspace);
    Y_RETURN_IF_FAILED(result);
    const ScoredSide probeSide{probe.count, probe.subRecord->quality, workspace.probeRidgeCountsType};
    const ScoredSide gallerySide{gallery.Minutiae.Count, gallery.quality, workspace.galleryRidgeCountsType};
    slot.score = subRecordScore(params, sums.consistencySum, sums.similaritySum, probeSide, gallerySide);
    slot.consistentPairCount = sums.relations;
    return Y_OK;
}

} // namespace y::matchers
