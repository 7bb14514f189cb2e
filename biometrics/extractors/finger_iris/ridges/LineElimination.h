// The first skeleton repair: a ridge broken by a short gap ends in two ridge endings that
// face each other; they are joined by a straight line so that neither becomes a false
// minutia.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// For every ridge end (rows outer, the outermost rows and columns left out, pixels with
// a bad orientation skipped): traces its ridge (length L, minimum min, by distance or
// by steps) for the ridge's direction t, then looks in the window of radius e around it,
// rows outer, for another ridge end that a clear straight line reaches, that lies in a
// direction differing from t by at least f, and whose own ridge runs away from the gap
// (its direction differs from the gap's reverse by at least f). The first such end is
// joined to it by a ridge line. 0, or -4 without memory (the skeleton then as far as
// the scan got, every trace restored).
YResult EliminateLines(YInt32 w, YInt32 h, RowArray skeleton, const YByte* const* orientations, YInt32 L,
                       YInt32 min, bool distanceMode, bool oldMode, YInt32 e, YInt32 f);

} // namespace y::ridges
