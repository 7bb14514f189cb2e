// The template score of a multi-record template matcher: the best scores of the probe
// records summed and weighted by how many records the probe holds, so that agreement
// over more records counts for more than their mean. Each modality has its own weights.
//
// Internal to the matchers library.
#pragma once

#include "core/YTypes.h"

namespace y::matchers {

// W(k) of a modality for k records (k >= 1).
using RecordCountWeight = YInt32 (*)(YInt32 recordCount);

// Fingers and palms: 1000, 1330, 1620 for 3-4, 1950 for 5-8, 2070 from 9.
YInt32 recordCountWeight(YInt32 recordCount);

// Irises: 1000 for one record, 1550 for two or more.
YInt32 irisRecordCountWeight(YInt32 recordCount);

// W(k) * S / (1000 * k) rounded half up, in 64 bits, saturating at the int32 maximum;
// k >= 1, S >= 0.
YInt32 fusedRecordScore(YInt32 recordCount, YInt64 scoreSum, RecordCountWeight weight = recordCountWeight);

} // namespace y::matchers
