// The qualities of a freshly extracted record from how well its sub-records agree with
// each other: the record is compared with itself, sub-record by sub-record, by a finger
// record matcher with halved tolerances.
#pragma once

#include "biometrics/templates/YFingerRecord.h"

#include <cstdint>

namespace y::finger {

constexpr int subRecordKinds = YFINGERR_SUB_RECORD_COUNT;

// What the qualities read of the extractor.
struct QualitySettings {
    bool palm = false;
    YUInt32 mode = 0;                       // the scanner profile, passed on to the matcher
    bool useQuality = true;                 // the record's quality byte
    bool useSubRecordQualities = true;      // the sub-records' quality bytes
    YByte selfMatchMaximalRotation = 11;
    bool useNeighborRidgeCounts = true;     // the matcher's settings for the comparison
    bool useCurvatures = true;
    bool useGs = true;
    YInt32 templateSize = 256;              // the mask the saved record keeps: 0, 64, 128 or 256
};

// The self-comparison's scores (-1: not compared) and matched counts, row = probe kind.
struct SelfMatchFigures {
    YInt32 scores[subRecordKinds][subRecordKinds];
    YInt32 counts[subRecordKinds][subRecordKinds];
};

// The quality bytes from the figures. With useSubRecordQualities a sub-record that was
// compared with itself gets 510 times the mean of its row's matched counts over its own
// (rounded half up, at most 255; 0 when it matched nothing of itself), one that was not
// compared 255. With useQuality the record gets 2550 times the mean cross score over the
// mean self score (rounded half up, at most 255; 0 when either is missing); the self
// scores are gathered with the sub-record qualities only. A quality not asked for is
// 255. The sums run in 64 bits: a sub-record score may be any int32.
void QualitiesFromSelfMatch(const SelfMatchFigures& figures, const QualitySettings& settings,
                            YByte subRecordQualities[subRecordKinds], YByte* pRecordQuality);

// The record quality before its cap at 255: 2550 times the mean cross score over the
// mean self score, rounded half up (0 when either is missing).
int64_t UncappedRecordQuality(const SelfMatchFigures& figures, const QualitySettings& settings);

// The sub-record mask a template size keeps: 0 for 0, 1 for 64, 7 for 128, 31 for any
// other value.
YInt32 SubRecordMaskOfTemplateSize(YInt32 templateSize);

// Saves the record and compares it with itself: the table's scores and matched counts.
// -1 when the saved size is not the computed one; the record's, the matcher's and the
// memory errors.
YResult SelfMatchFiguresOf(HYFingerRecord hRecord, const QualitySettings& settings, SelfMatchFigures* pFigures);

// Saves the record, compares it with itself and writes the quality bytes; then narrows
// the record's sub-record mask to that of the template size. -1 when the saved size is
// not the computed one; the record's, the matcher's and the memory errors.
YResult ComputeRecordQualities(HYFingerRecord hRecord, const QualitySettings& settings);

} // namespace y::finger
