// The two methods of comparing a probe sub-record with a gallery sub-record, behind
// compareSubRecords, which readies both sides and the workspace first.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/FingerPairing.h"

namespace y::matchers {

// What one comparison sees.
struct SubRecordComparison {
    FingerMatchWorkspace& workspace;
    const FingerMatcherParams& params;
    YByte maximalRotation;
    const PreparedSubRecord& probe;
    const YFingerSubRecord& gallery;
    YInt32 slotCount;
    bool fillDetails; // the caller wants details and FillAdvancedMatchDetails is set
};

// The outcome written to the slot: S, A, the relations and, with details, the final
// pairs in workspace.pairs.
struct ComparisonSums {
    int64_t consistencySum = 0;
    int64_t similaritySum = 0;
    YInt32 relations = 0;
    YInt32 finalPairCount = 0;
};

YResult compareByCurrentMethod(const SubRecordComparison& comparison, ComparisonSums* pSums);
YResult compareByOlderMethod(const SubRecordComparison& comparison, ComparisonSums* pSums);

} // namespace y::matchers
