// The score of a template of several records against another: each probe record is
// compared with every gallery record its position allows, keeps its best score, and
// the best scores are fused with the weight of the probe's record count. Shared by
// the template matchers whose templates hold several records of one modality.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/RecordCountFusion.h"
#include "core/YTypes.h"

#include <functional>

namespace y::matchers {

// When the early stop looks at the score so far.
enum class EarlyTest {
    // Once, when minMatchedCount probe records have found a compatible gallery record;
    // probe records without one are passed over (fingers and palms).
    onceAtMatchedCount,
    // After every probe record from the minMatchedCount-th on, every probe record
    // counting whether it found a compatible gallery record or not (irises).
    everyRecordFromCount,
};

// The modality's rule: its record-count weight and its early stop. When the test runs,
// a fused score of the probe records so far below minMatchedThreshold makes the
// template score 0 without looking at the others. A minMatchedCount of 0 never stops.
struct RecordFusion {
    YInt32 minMatchedCount;
    YInt32 minMatchedThreshold;
    EarlyTest earlyTest = EarlyTest::onceAtMatchedCount;
    RecordCountWeight weight = recordCountWeight;
};

// Whether probe record i and gallery record j may be compared at all.
using RecordsCompatible = std::function<bool(YInt32 probeIndex, YInt32 galleryIndex)>;
// The record score of probe record i against gallery record j.
using CompareRecords = std::function<YResult(YInt32 probeIndex, YInt32 galleryIndex, YInt32* pScore)>;
// A gallery record that beat probe record i's best so far.
using BetterRecord = std::function<YResult(YInt32 probeIndex, YInt32 galleryIndex, YInt32 score)>;

// The fused template score before any threshold; 0 for no probe records. A failing
// comparison or report stops and is returned. Probe records without a compatible
// gallery record count in the weight all the same.
YResult multiRecordScore(YInt32 probeCount, YInt32 galleryCount, const RecordFusion& fusion,
                         const RecordsCompatible& compatible, const CompareRecords& compare,
                         const BetterRecord& better, YInt32* pScore);

} // namespace y::matchers
