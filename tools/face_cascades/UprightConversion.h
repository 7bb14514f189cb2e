// Turning OpenCV's frontal-face cascade into the detector's upright trained tables.
//
// OpenCV compares each feature's weighted rectangle sums with a threshold scaled by the
// window's standard deviation; this detector compares the difference of two regions'
// mean intensities with a fixed interval. A stump threshold t thus becomes the mean
// difference t x 484 x referenceDeviation / c (484: the area of OpenCV's normalisation
// rectangle; c: the area factor that turns the feature's weighted sum into a mean
// difference), each stump an interval that votes one of its two leaf values' difference
// (the smaller leaf moved into the stage threshold), the rectangles scaled and moved so
// that OpenCV's eye positions land where this detector expects the eyes, and the later
// stages merged pairwise.
#pragma once

#include "OpenCvCascade.h"
#include "biometrics/extractors/face/detection/ClassifierTables.h"
#include "tools/face_cascades/training/StageCalibration.h"

#include <cstdint>
#include <string>
#include <vector>

namespace facecascades {

struct ConversionRecipe {
    // The median standard deviation of the marked faces' windows: the contrast at which
    // this detector's fixed intervals match OpenCV's normalised thresholds.
    double referenceDeviation;
    // OpenCV's eye midpoint in its window and the factor that brings its eye distance to
    // this detector's: rectangle edges e become 12 + scale (e - x) across and
    // 8 + scale (e - y) down.
    double eyeMidpointX;
    double eyeMidpointY;
    double eyeScale;
    // Stages from this one on are merged pairwise.
    int firstMergedStage;
    // The least share of its largest sum that the last stage's threshold is raised to.
    // OpenCV rejects most single stray windows by asking for three neighbours; this
    // detector keeps every window that passes, so its last stage asks for more.
    double lastStageThresholdShare;
};

// An interval that had to be clipped to the trained-data bounds: how many integer
// values of the feature's mean difference now vote the other way.
struct ClippedInterval {
    int stage;   // in the converted cascade
    int feature; // within its stage
    int misplacedValues;
};

// The converted tables, with the intervals that had to be clipped.
struct UprightTables : IntegerCascade {
    std::vector<ClippedInterval> clipped;
};

// Throws std::runtime_error when a feature has no counterpart among the detector's kinds
// or the cascade has more stages than the tables hold after merging.
UprightTables convertUprightCascade(const HaarCascade& cascade, const ConversionRecipe& recipe);

} // namespace facecascades
