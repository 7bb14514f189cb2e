#include "biometrics/extractors/finger_iris/finger/SubRecordExtraction.h"

#include "biometrics/extractors/finger_iris/ridges/EyeElimination.h"
#include "biometrics/extractors/finger_iris/ridges/LineElimination.h"
#include "biometrics/extractors/finger_iris/ridges/MinutiaeDetection.h"
#include "biometrics/extractors/finger_iris/ridges/MinutiaeFiltering.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeCounts.h"
#include "biometrics/extractors/finger_iris/ridges/ThinImage.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YList.h"

#include <initializer_list>

namespace y::finger {

namespace {

ridges::MinutiaFiltering filteringOf(const Params& p)
{
    ridges::MinutiaFiltering f;
    f.crowdDistance = p.BadMinutiaeDistance;
    f.crowdCount = p.BadMinutiaeCount;
    f.endsDistance = p.BadMinutiaeEndsDistance;
    f.bifurcationsDistance = p.BadMinutiaeBifurcationsDistance;
    f.dirDiff = p.BadMinutiaeDirDiff;
    f.edgeDistance = p.BadMinutiaeEdgeDistance;
    return f;
}

ridges::MinutiaFiltering filteringOf(const LightParams& p)
{
    ridges::MinutiaFiltering f;
    f.crowdDistance = p.BadMinutiaeDistance;
    f.crowdCount = p.BadMinutiaeCount;
    f.twoDistance = p.BadMinutiaeTwoDistance;
    f.edgeDistance = p.BadMinutiaeEdgeDistance;
    return f;
}

YResult removeBadMinutiae(const Params& p, YInt32 w, YInt32 h, const YByte* const* orientations,
                          YFingerSubRecord& subRecord, YInt32 limX, YInt32 limY)
{
    return ridges::RemoveBadMinutiae(w, h, orientations, &subRecord, filteringOf(p), limX, limY);
}

YResult removeBadMinutiae(const LightParams& p, YInt32 w, YInt32 h, const YByte* const* orientations,
                          YFingerSubRecord& subRecord, YInt32 limX, YInt32 limY)
{
    return ridges::RemoveBadMinutiaeLight(w, h, orientations, &subRecord, filteringOf(p), limX, limY);
}

template <typename Group>
YResult repairSkeleton(const SubRecordSources& s, const Group& p)
{
    Y_RETURN_IF_FAILED(ridges::EliminateLines(s.w, s.h, s.binary, s.orientations, p.LinesEliminationTraceLength,
                                              p.LinesEliminationMinLength, p.TraceCorrectLength != 0,
                                              p.UseOldDirCompute != 0, p.LinesEliminationWindow,
                                              p.LinesEliminationDirDiff));
    ridges::EyeParameters eyes;
    eyes.traceLength = p.EyesEliminationTraceLength;
    eyes.dir1 = p.EyesEliminationDir1;
    eyes.dir2 = p.EyesEliminationDir2;
    eyes.dir3 = p.EyesEliminationDir3;
    eyes.dir4 = p.EyesEliminationDir4;
    eyes.dir5 = p.EyesEliminationDir5;
    eyes.length1 = p.EyesEliminationLength1;
    eyes.length2 = p.EyesEliminationLength2;
    eyes.length3 = p.EyesEliminationLength3;
    eyes.lengthT = p.EyesEliminationLengthT;
    eyes.dirDiff = p.EyesEliminationDirDiff;
    eyes.oldMode = p.UseOldDirCompute != 0;
    ridges::EliminateEyes(s.w, s.h, s.binary, s.orientations, eyes);
    return 0;
}

template <typename Group>
YResult detectMinutiae(const SubRecordSources& s, const YFingerRecord& record, YFingerSubRecord& subRecord,
                       const Group& p)
{
    ridges::MinutiaTracing tracing;
    tracing.lineTraceLength = p.LineTraceLength;
    tracing.endMinLength = p.EndMinLength;
    tracing.branchMinLength = p.BranchMinLength;
    tracing.distanceMode = p.TraceCorrectLength != 0;
    tracing.oldMode = p.UseOldDirCompute != 0;
    tracing.branchHeuristics = p.UseBranchHeuristics != 0;
    const YInt32 extras = record.minutiaFormat;
    return ridges::DetectMinutiae(s.w, s.h, s.binary, s.orientations,
                                  (extras & yfmfQuality) != 0 ? s.qualitySource : nullptr,
                                  (extras & yfmfG) != 0 ? s.gSource : nullptr, &subRecord, tracing,
                                  p.MinutiaQualityWindow, (extras & yfmfCurvature) != 0 ? p.MinutiaCurvatureWindow : -1);
}

template <typename Group>
YResult extractSubRecord(const SubRecordSources& s, YFingerRecord& record, YFingerSubRecord& subRecord, const Group& p,
                         const SubRecordRules& rules)
{
    Y_RETURN_IF_FAILED(ridges::ThinImage(s.w, s.h, s.binary, p.SkeletonizationMaxIterations));
    Y_RETURN_IF_FAILED(repairSkeleton(s, p));
    if (rules.updateMode) {
        if (rules.swapTypes) SwapMinutiaTypes(subRecord);
    } else {
        Y_RETURN_IF_FAILED(detectMinutiae(s, record, subRecord, p));
        if (rules.filterAndTruncate) {
            Y_RETURN_IF_FAILED(removeBadMinutiae(p, s.w, s.h, s.orientations, subRecord, rules.limX, rules.limY));
            TruncateSubRecord(subRecord, rules.maxMinutiae);
        }
    }
    if (record.ridgeCountsType != yfrctNone) {
        ridges::RidgeCountSettings settings;
        settings.pwa = p.RidgeCountsPWA != 0;
        settings.r = p.RidgeCountsWindow;
        settings.edge = p.RidgeCountsEdge;
        Y_RETURN_IF_FAILED(
            ridges::ComputeRidgeCounts(s.w, s.h, s.binary, s.orientations, s.work, record, subRecord, settings));
    }
    if (rules.swapTypes) SwapMinutiaTypes(subRecord);
    return 0;
}

// Compacts a sub-record after an exchange: its own minutiae of type t (of the first
// ownCount), then every minutia from ownCount on.
void keepOwnTypeThenAppended(YFingerSubRecord& subRecord, YInt32 ownCount, YInt32 t)
{
    YFingerMinutia* minutiae = templates::minutiaeOf(subRecord);
    YInt32 kept = 0;
    for (YInt32 i = 0; i < subRecord.Minutiae.Count; ++i)
        if (i >= ownCount || minutiae[i].type == t) minutiae[kept++] = minutiae[i];
    subRecord.Minutiae.Count = kept;
    subRecord.MinutiaeNeighbors.Count = kept;
}

YResult appendOtherTypes(YFingerSubRecord& to, const YFingerSubRecord& from, YInt32 fromCount, YInt32 t)
{
    const YFingerMinutiaNeighbors empty = templates::emptyNeighborList();
    for (YInt32 i = 0; i < fromCount; ++i) {
        // Read through the list each time: adding may move the destination's storage,
        // and from may be the same list's twin but never the same list.
        const YFingerMinutia minutia = templates::minutiaeOf(from)[i];
        if (minutia.type == t) continue;
        Y_RETURN_IF_FAILED(Y_LIST_ADD(to.Minutiae, YFingerMinutia, &minutia));
        Y_RETURN_IF_FAILED(Y_LIST_ADD(to.MinutiaeNeighbors, YFingerMinutiaNeighbors, &empty));
    }
    return 0;
}

// After an exchange, a removal or a truncation the neighbour entries still name the
// minutiae's old places. Lists kept by sector (ridge-counts types 1 and 2) are marked
// incomplete: the record finds each sector's neighbour again on first use and keeps its
// ridge count. Lists of the other types keep only the entries that still name a minutia.
void markNeighborsMoved(YFingerSubRecord& subRecord)
{
    if (subRecord.neighborsType == yfrctFourNeighbors || subRecord.neighborsType == yfrctEightNeighbors) {
        subRecord.neighborsComplete = Y_FALSE;
        return;
    }
    const YFingerMinutiaNeighbors empty = templates::emptyNeighborList();
    YFingerMinutiaNeighbors* lists = templates::neighborListsOf(subRecord);
    for (YInt32 i = 0; i < subRecord.MinutiaeNeighbors.Count; ++i) {
        YFingerMinutiaNeighbors& list = lists[i];
        YInt32 kept = 0;
        for (YInt32 k = 0; k < list.count; ++k)
            if (templates::plainNeighborIndex(list.entries[k].index) < subRecord.Minutiae.Count)
                list.entries[kept++] = list.entries[k];
        for (YInt32 k = kept; k < list.count; ++k) list.entries[k] = empty.entries[k];
        list.count = kept;
    }
}

template <typename Group>
YResult mergeInverted(const Group& p, YFingerSubRecord& subRecord, YFingerSubRecord& inverted, const MergeRules& r)
{
    Y_RETURN_IF_FAILED(ExchangeMinutiaeByType(subRecord, inverted, r.minutiaType));
    for (YFingerSubRecord* one : {&subRecord, &inverted}) {
        Y_RETURN_IF_FAILED(removeBadMinutiae(p, r.w, r.h, r.orientations, *one, r.limX, r.limY));
        TruncateSubRecord(*one, r.maxMinutiae);
        markNeighborsMoved(*one);
    }
    return 0;
}

} // namespace

void SwapMinutiaTypes(YFingerSubRecord& subRecord)
{
    YFingerMinutia* minutiae = templates::minutiaeOf(subRecord);
    for (YInt32 i = 0; i < subRecord.Minutiae.Count; ++i) {
        if (minutiae[i].type == endingType) minutiae[i].type = bifurcationType;
        else if (minutiae[i].type == bifurcationType) minutiae[i].type = endingType;
    }
}

void TruncateSubRecord(YFingerSubRecord& subRecord, YInt32 maxMinutiae)
{
    if (subRecord.Minutiae.Count <= maxMinutiae) return;
    subRecord.Minutiae.Count = maxMinutiae;
    subRecord.MinutiaeNeighbors.Count = maxMinutiae;
}

YResult ExchangeMinutiaeByType(YFingerSubRecord& subRecord, YFingerSubRecord& inverted, YInt32 t)
{
    const YInt32 ownCount = subRecord.Minutiae.Count;
    const YInt32 invertedCount = inverted.Minutiae.Count;
    Y_RETURN_IF_FAILED(appendOtherTypes(inverted, subRecord, ownCount, t));
    Y_RETURN_IF_FAILED(appendOtherTypes(subRecord, inverted, invertedCount, t));
    keepOwnTypeThenAppended(subRecord, ownCount, t);
    keepOwnTypeThenAppended(inverted, invertedCount, t);
    return 0;
}

YResult ExtractSubRecord(const SubRecordSources& sources, YFingerRecord& record, YFingerSubRecord& subRecord,
                         const Params& params, const SubRecordRules& rules)
{
    return extractSubRecord(sources, record, subRecord, params, rules);
}

YResult ExtractSubRecordLight(const SubRecordSources& sources, YFingerRecord& record, YFingerSubRecord& subRecord,
                              const LightParams& params, const SubRecordRules& rules)
{
    return extractSubRecord(sources, record, subRecord, params, rules);
}

YResult MergeInvertedSubRecords(const Params& params, YFingerSubRecord& subRecord, YFingerSubRecord& inverted,
                                const MergeRules& rules)
{
    return mergeInverted(params, subRecord, inverted, rules);
}

YResult MergeInvertedSubRecordsLight(const LightParams& params, YFingerSubRecord& subRecord,
                                     YFingerSubRecord& inverted, const MergeRules& rules)
{
    return mergeInverted(params, subRecord, inverted, rules);
}

} // namespace y::finger
