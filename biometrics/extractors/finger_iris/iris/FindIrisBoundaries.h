// The boundary refinement: the two circles refined into Fourier-series curves by
// gradient ascent on the edge energy, in three passes from coarse to fine.
#pragma once

#include "biometrics/extractors/finger_iris/iris/IrisImages.h"
#include "biometrics/templates/YIrisRecord.h"

namespace y::iris {

// Reads the record's circles; sets HasBoundaries and Boundaries (HasBoundaries 0 when a
// pass fails). -1 when the image is narrower or lower than 32 pixels, -4 without memory.
YResult FindIrisBoundaries(const ByteImage& image, YIrisRecord* pRecord);

} // namespace y::iris
