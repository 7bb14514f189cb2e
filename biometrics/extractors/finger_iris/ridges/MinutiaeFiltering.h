// Removing unreliable minutiae after detection: crowded ones (noise makes many close
// together), pairs that face each other across a short distance (the two ends of a
// broken ridge, or the two junctions of a bridge), and those near the image edge, beyond
// the coordinate limits or near a bad area.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/templates/YFingerSubRecord.h"

namespace y::ridges {

struct MinutiaFiltering {
    YInt32 crowdDistance = 15;        // BadMinutiaeDistance
    YInt32 crowdCount = 5;            // BadMinutiaeCount
    YInt32 endsDistance = 3;          // BadMinutiaeEndsDistance
    YInt32 bifurcationsDistance = 6;  // BadMinutiaeBifurcationsDistance
    YInt32 dirDiff = 21;              // BadMinutiaeDirDiff
    YInt32 twoDistance = 0;           // BadMinutiaeTwoDistance (light pass)
    YInt32 edgeDistance = 10;         // BadMinutiaeEdgeDistance
};

// Marks as bad a minutia with more than crowdCount others closer than crowdDistance;
// then, in list order, two minutiae not yet bad that are closer than
// bifurcationsDistance, both bifurcations or closer than endsDistance, and whose
// directions are within dirDiff of opposite; then one within edgeDistance of the edge,
// beyond maxX or maxY, or with a bad orientation in the square of that radius around
// it. The bad ones leave the minutiae and neighbour lists (still empty entries), the
// others keep their order. Distances compare squared, strictly below. -4 without memory
// (the lists unchanged).
YResult RemoveBadMinutiae(YInt32 w, YInt32 h, const YByte* const* orientations, YFingerSubRecord* pSubRecord,
                          const MinutiaFiltering& filtering, YInt32 maxX, YInt32 maxY);

// The same for the light pass, with the facing pairs replaced by: two minutiae whose x
// and y both differ by less than twoDistance are both bad.
YResult RemoveBadMinutiaeLight(YInt32 w, YInt32 h, const YByte* const* orientations, YFingerSubRecord* pSubRecord,
                               const MinutiaFiltering& filtering, YInt32 maxX, YInt32 maxY);

} // namespace y::ridges
