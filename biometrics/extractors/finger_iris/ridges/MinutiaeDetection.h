// Minutiae on a repaired skeleton: ridge endings (crossing number 1) and bifurcations
// (crossing number 3) with the direction their ridges give, stored in a finger
// sub-record with an empty neighbour entry each, and their optional attributes: quality
// from the ridge coherence around them, curvature from how much the ridge orientation
// varies there, and the G value.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/templates/YFingerSubRecord.h"

namespace y::ridges {

struct MinutiaTracing {
    YInt32 lineTraceLength = 20;
    YInt32 endMinLength = 20;
    YInt32 branchMinLength = 10;
    bool distanceMode = false; // TraceCorrectLength
    bool oldMode = false;      // UseOldDirCompute
    bool branchHeuristics = false;
};

// Empties the sub-record's minutiae and neighbour entries and fills them from the
// skeleton, scanning rows y = 2 .. h - 3 (outer) and columns x = 2 .. w - 3, skipping bad
// orientations; a minutia whose ridge gives no direction is left out. New minutiae have
// quality 0, curvature 255 and G 255; then the quality comes from the coherence image
// (when given, window qualityWindow), the curvature from the orientations (when
// curvatureWindow is not negative) and G from the G image (when given). 0, -4 without
// memory, list growth errors (the minutiae appended so far stay).
YResult DetectMinutiae(YInt32 w, YInt32 h, RowArray skeleton, const YByte* const* orientations,
                       const YByte* const* coherence, const YByte* const* gImage, YFingerSubRecord* pSubRecord,
                       const MinutiaTracing& tracing, YInt32 qualityWindow, YInt32 curvatureWindow);

// The mean coherence over the window of radius r around (x, y), clipped at the image
// edge, as a rounded percentage of 255; 1 when that is 0 or the window is empty.
YInt32 MinutiaQuality(YInt32 r, YInt32 x, YInt32 y, YInt32 w, YInt32 h, const YByte* const* coherence);

// The mean orientation difference to the centre's over the window of radius r around
// (x, y), clipped at the image edge, scaled from 0-64 to 0-255; 0 for an empty window.
YInt32 MinutiaCurvature(YInt32 r, YInt32 x, YInt32 y, YInt32 w, YInt32 h, const YByte* const* orientations);

} // namespace y::ridges
