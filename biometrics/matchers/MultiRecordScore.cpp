// The per-probe-record loop of the multi-record template matchers.
#include "biometrics/matchers/MultiRecordScore.h"

#include "core/YCheck.h"

namespace y::matchers {

namespace {

// compared tells a probe record whose comparisons all scored 0 from one without a compatible
// gallery record.
struct RecordBest {
    YInt32 score = 0;
    bool compared = false;
};

// The best starts at 0 and only a higher score replaces it, so a comparison scoring 0 sets
// compared without a call to better.
YResult bestOfProbeRecord(YInt32 probeIndex, YInt32 galleryCount, const RecordsCompatible& compatible,
                          const CompareRecords& compare, const BetterRecord& better, RecordBest* pBest)
{
    for (YInt32 j = 0; j < galleryCount; ++j) {
        if (!compatible(probeIndex, j)) continue;
        YInt32 score = 0;
        Y_RETURN_IF_FAILED(compare(probeIndex, j, &score));
        pBest->compared = true;
        if (score > pBest->score) { // the first of equal scores wins
            pBest->score = score;
            // Must precede the next compare, which may overwrite details the callbacks share in
            // one scratch record.
            Y_RETURN_IF_FAILED(better(probeIndex, j, score));
        }
    }
    return Y_OK;
}

} // namespace

YResult multiRecordScore(YInt32 probeCount, YInt32 galleryCount, const RecordFusion& fusion,
                         const RecordsCompatible& compatible, const CompareRecords& compare,
                         const BetterRecord& better, YInt32* pScore)
{
    *pScore = 0;
    if (probeCount <= 0) return Y_OK;
    const bool everyRecordCounts = fusion.earlyTest == EarlyTest::everyRecordFromCount;
    YInt64 sum = 0;
    YInt32 counted = 0;
    for (YInt32 i = 0; i < probeCount; ++i) {
        RecordBest best;
        Y_RETURN_IF_FAILED(bestOfProbeRecord(i, galleryCount, compatible, compare, better, &best));
        if (!best.compared && !everyRecordCounts) continue;
        sum += best.score;
        ++counted;
        // With minMatchedCount 2, everyRecordFromCount tests after the second record and each
        // later one, onceAtMatchedCount only when counted reaches 2.
        const bool testNow = everyRecordCounts ? fusion.minMatchedCount > 0 && counted >= fusion.minMatchedCount
                                               : counted == fusion.minMatchedCount;
        // Weighted by counted, not probeCount: two irises summing to 60 give 1550 * 60 / 2000 =
        // 46.5, rounded to 47, so a threshold of 48 stops.
        if (testNow && fusedRecordScore(counted, sum, fusion.weight) < fusion.minMatchedThreshold) {
            // A zero sum fuses to 0; matches already reported to better stay reported.
            sum = 0;
            break;
        }
    }
    *pScore = fusedRecordScore(probeCount, sum, fusion.weight);
    return Y_OK;
}

} // namespace y::matchers
