// The two ridge passes of finger extraction. The normal pass, at the processing
// resolution, fills a record's main, inverted and two not-filtered sub-records; the light
// pass, at half that resolution, fills the main and inverted sub-records of a record of
// its own. Both also find the record's G byte, and in extract mode its quality and
// (normal pass) singular points, and leave in the image what the caller may hand back.
#pragma once

#include "biometrics/extractors/finger_iris/finger/FingerExtractorParams.h"
#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/templates/YFingerRecord.h"

namespace y::finger {

struct PassArguments {
    YInt32 w;
    YInt32 h;
    ridges::RowArray image; // the grey image, changed in place
    bool returnSkeleton;    // the image ends as the thinned main skeleton, else as the filtered binary image
    YFingerRecord* record;
    bool updateMode;        // the record's minutiae are kept; ridge counts are computed again
    bool wantSingularPoints;
    YInt32 maxMinutiae;
    YInt32 maxCores;
    YInt32 maxDeltas;
    YInt32 maxDoubleCores;
    YInt32 limX;            // the largest coordinates a feature may take
    YInt32 limY;
    YInt32 minutiaType;     // 0, or the type each sub-record keeps of its own (1 or 2)
};

// -11 for a NULL image or record; the ridge stages' errors; -4 without memory. Every
// image of the pass is freed on every path.
YResult ExtractFingerCore(const PassArguments& arguments, const Params& params);
YResult ExtractFingerLightCore(const PassArguments& arguments, const LightParams& params);

} // namespace y::finger
