// Moving every feature position of a finger record between record units (1/500 inch
// from the image's top-left corner) and the coordinates of the processing images the
// ridge passes work on. An update moves the stored features into processing
// coordinates before the passes and everything back afterwards. Internal to the finger
// extractor.
#pragma once

#include "biometrics/extractors/finger_iris/FingerCropPlan.h"
#include "biometrics/templates/YFingerRecord.h"

namespace y::finger {

// The processing resolutions of the normal images; the light images use half of each.
struct ProcessingResolutions {
    YInt32 horz;
    YInt32 vert;
};

// Record units to processing coordinates: the four normal sub-records, cores, deltas
// and double cores by the plan's normal geometry, the two light sub-records by its
// light geometry. Stored minutiae are decoded first. A position left of or above the
// crop becomes 0, since positions cannot be negative.
YResult MoveRecordToProcessing(YFingerRecord& record, const CropPlan& plan, ProcessingResolutions resolutions);

// The way back, with the same geometries. A position is kept within 0 .. plan.limit,
// the largest coordinate the record can hold: the light images' coarser grid can
// round a position at the limit one unit past it.
YResult MoveRecordToRecordUnits(YFingerRecord& record, const CropPlan& plan, ProcessingResolutions resolutions);

} // namespace y::finger
