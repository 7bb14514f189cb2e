// The comparison of a finger record with itself, every sub-record against every
// sub-record, which the finger extractor grades its records by. Offered to the
// extractor only.
//
// Kinds 0-5 are the record's sub-records in their order; kind k (1-5) takes part when
// bit k - 1 is set both in the matcher's UsedSubRecords and in the record's sub-record
// mask, kind 0 when the matcher's UseSubRecord is set.
#pragma once

#include "biometrics/matchers/YFingerMatcher.h"
#include "biometrics/matchers/YFingerMatchingDetails.h"
#include "biometrics/templates/YFingerRecord.h"

namespace y::matchers {

constexpr int selfMatchKinds = YFINGERR_SUB_RECORD_COUNT;

// Row = probe kind, column = gallery kind. An entry not compared has score -1 and no
// pairs (pairCount -1, pairs NULL); a compared one owns its pair list.
struct SelfMatchTable {
    YFingerSubRecordMatchingDetails results[selfMatchKinds][selfMatchKinds];
};

// Reads the saved record as probe and as gallery and fills the table with the
// matcher's parameters and maximalRotation. hMatcher NULL -11, not a finger record
// matcher -10, pResults NULL -11, an identification open on the matcher -7; the
// matcher's identification state is neither read nor changed. On failure the table
// holds no pair list.
YResult SelfMatchRecord(HYFingerMatcher hMatcher, const void* pBuffer, YSizeType bufferSize, YByte maximalRotation,
                        SelfMatchTable* pResults);

// Frees the table's pair lists and marks every entry not compared; NULL is allowed.
void FreeSelfMatchTable(SelfMatchTable* pTable);

} // namespace y::matchers
