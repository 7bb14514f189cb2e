// Which probe and gallery records of finger (or palm) templates are compared, by the
// positions read from their saved bytes.
//
// Internal to the matchers library.
#pragma once

#include "core/YTypes.h"

namespace y::matchers {

// Fingers: unknown position 0 matches every finger, else only the same position.
// Palms: unknown palm 20 matches every palm position; positions 21-36 follow the palm
// table of overlapping palm areas. Positions come from outside bytes: any other
// value is compatible with nothing but the unknown position.
bool positionsCompatible(bool palm, YInt32 probePosition, YInt32 galleryPosition);

} // namespace y::matchers
