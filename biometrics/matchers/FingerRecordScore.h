// The record score of a finger (or palm) record comparison: which sub-record pairs
// are compared for the two records' kinds and present sub-records, their weighted
// mean, the quality factor, the kind normalisation and the threshold.
//
// Index k (0-5) is a slot of the details and a sub-record of the record; flag bit
// k - 1 says sub-record k (1-5) is present. Arithmetic on scores runs in 64 bits and
// saturates at the int32 maximum, so no parameter choice wraps a score.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/FingerMatcherParams.h"

#include <functional>

namespace y::matchers {

// The high byte of a record's CBEFF product type.
enum class FingerRecordKind { other, normal, light };
FingerRecordKind fingerRecordKindOf(YUInt16 cbeffProductType);

struct FingerRecordSummary {
    FingerRecordKind kind;
    YInt32 subRecordFlags; // bit k - 1: sub-record k present
    YByte quality;
};

// The sub-record scores between which the other sub-records are worth comparing.
struct SubRecordScoreWindow {
    YInt32 lo;
    YInt32 hi;
    bool contains(YInt32 score) const { return score >= lo && score <= hi; }
};
SubRecordScoreWindow subRecordScoreWindow(const FingerMatcherParams& params);

// Compares probe sub-record probeIndex with gallery sub-record galleryIndex into slot
// and gives the slot's score (not negative).
using CompareSubRecordPair = std::function<YResult(int probeIndex, int galleryIndex, int slot, YInt32* pScore)>;

// Compares what the kinds call for and gives the record score after
// matchingThreshold; a failing comparison stops and is returned.
YResult fingerRecordScore(const FingerMatcherParams& params, YInt32 matchingThreshold,
                          const FingerRecordSummary& probe, const FingerRecordSummary& gallery,
                          const CompareSubRecordPair& compare, YInt32* pScore);

} // namespace y::matchers
