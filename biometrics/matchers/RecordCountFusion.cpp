// Count-weighted fusion of record scores.
#include "biometrics/matchers/RecordCountFusion.h"

#include <algorithm>
#include <cstdint>

namespace y::matchers {

YInt32 recordCountWeight(YInt32 recordCount)
{
    if (recordCount <= 1) return 1000;
    if (recordCount == 2) return 1330;
    if (recordCount <= 4) return 1620;
    if (recordCount <= 8) return 1950;
    return 2070;
}

YInt32 irisRecordCountWeight(YInt32 recordCount) { return recordCount <= 1 ? 1000 : 1550; }

YInt32 fusedRecordScore(YInt32 recordCount, YInt64 scoreSum, RecordCountWeight weight)
{
    const YInt64 k = std::max<YInt32>(recordCount, 1);
    // S is at most 255 int32 scores, so W(k) * S stays far inside 64 bits.
    const YInt64 fused = ((weight(recordCount) * scoreSum + 500 * k) * 2) / (2000 * k);
    return static_cast<YInt32>(std::clamp<YInt64>(fused, 0, INT32_MAX));
}

} // namespace y::matchers
