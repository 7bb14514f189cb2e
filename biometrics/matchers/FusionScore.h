// The arithmetic of the fusion matcher: the weight of the probe's modalities, the face
// similarity on the integer scale of the other modalities, and the fused score.
// Everything runs in 64 bits and saturates at the int32 maximum, so that huge finger
// scores or a huge FacesK cannot wrap a score negative.
//
// Internal to the matchers library.
#pragma once

#include "core/YTypes.h"

namespace y::matchers {

// W: 1000 for at most one modality; else by the probe's finger record count k (0
// without fingers, 10 and more alike), from the table of faces with irises or the
// table of one of the two with fingers.
YInt32 fusionWeight(YInt32 modalityCount, bool hasFaces, bool hasIrises, YInt32 fingerRecordCount);

// round(max(0, (similarity - b) x k)), rounding by adding 0.5 and truncating.
YInt32 faceScore(YDouble similarity, YDouble b, YInt32 k);

// W x sum / (1000 x modalityCount) rounded half up; sum itself for no modality.
YInt32 fusedScore(YInt32 weight, YInt64 sum, YInt32 modalityCount);

} // namespace y::matchers
