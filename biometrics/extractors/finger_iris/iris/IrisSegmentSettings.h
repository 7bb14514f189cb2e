// The segmentation settings of the iris extractor, as the circle search reads them.
#pragma once

#include "core/YTypes.h"

namespace y::iris {

struct IrisSegmentSettings {
    bool deinterlace = true;
    YInt32 innerBoundaryFrom = 20;
    YInt32 innerBoundaryTo = 80;
    YInt32 outerBoundaryFrom = 70;
    YInt32 outerBoundaryTo = 145;
    bool preciseInnerBoundary = true;
    float pibLeavePercent = 0.33f;
    bool useSnakes = true;
    bool useEyelids = false;
    YInt32 circle0 = -1; // centre tolerance of the first pupil vote
    YInt32 circle1 = -1; // centre hint, row
    YInt32 circle2 = -1; // centre hint, column
};

} // namespace y::iris
