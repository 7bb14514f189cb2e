// Where the finger extractor takes its pixels from: the crop of the image chosen by the
// extractor's settings and its geometry at the processing resolution and at half of it.
// Internal to the finger extractor.
#pragma once

#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/extractors/finger_iris/FingerImagePreparation.h"
#include "biometrics/templates/YFingerRecord.h"

#include <vector>

namespace y::finger {

// The largest record coordinate: 11 bits for fingers, 14 for palms.
constexpr YInt32 fingerCoordinateLimit = 2047;
constexpr YInt32 palmCoordinateLimit = 16383;

// A resolution in whole pixels per inch, halves rounded up.
YInt32 RoundedResolution(YSingle resolution);

// The positions of every minutia of the six sub-records (as decoded) and of every core,
// delta and double core of the record: what an update's crop must hold.
std::vector<RecordPoint> CollectRecordPoints(const YFingerRecord& record);

struct CropPlan {
    CropRectangle crop;
    ProcessingGeometry normal; // at ProcHorzResolution x ProcVertResolution
    ProcessingGeometry light;  // at half of each
    YInt32 limit;              // the largest record coordinate
};

// The crop of a W x H image (rows stride bytes apart) at resolutions hr x vr: with Crop,
// the print's area fitted to MaxCroppedWidth x MaxCroppedHeight, extended to the given
// record points (update mode; NULL otherwise) and, with HelpStretch, aligned for exact
// resampling; without Crop the whole image. Either is cut so that no processing pixel
// lies past the largest record coordinate.
CropPlan PlanFingerCrop(const FingerExtractor& extractor, YInt32 width, YInt32 height, YInt32 stride,
                        const YByte* pixels, YInt32 hr, YInt32 vr, const std::vector<RecordPoint>* recordPoints);

} // namespace y::finger
