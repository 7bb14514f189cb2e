// The Face block: the face extractor's detection parameters followed by its detector
// set, laid out as the extractor embeds them. DetectFacesCore reads it and never
// changes it. Internal to the face extractor.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "core/YTypes.h"

#include <cmath>

struct FaceBlock {
    // Face parameters.
    YInt32 MinIod; // smallest and largest interocular distance searched, in pixels
    YInt32 MaxIod;
    YDouble ConfidenceThreshold; // the stored form: FaceConfidenceThresholdStored of the parameter
    YBool FavorLargestFace;
    YInt16 MaxRollAngleDeviation;
    YBool Deinterlace;     // detection runs on a deinterlaced copy of the image
    YBool StretchContrast; // detection runs on a contrast-stretched copy of the image

    // Detector set: one classifier per in-plane rotation, each with the scale range
    // below set through CascadeClassifierSetScaleRange.
    YInt32 ClassifierCount;
    CascadeClassifier** Classifiers;
    YSingle MinScale;
    YSingle ImageRatioStep;
    YSingle MaxScale;
};

// Parameter values below this count as 0.
inline constexpr YDouble faceConfidenceThresholdZero = 2.220446e-16;

// The ConfidenceThreshold parameter (0 to 100) is stored as v / 2 + 25 (0 when v is 0):
// a face passes when its confidence, 2 x (percentage of the largest reachable score -
// 25), is above the stored value.
inline YDouble FaceConfidenceThresholdStored(YDouble value)
{
    return value < faceConfidenceThresholdZero ? 0 : value / 2 + 25;
}

// The parameter value that a stored threshold reads back as.
inline YDouble FaceConfidenceThresholdRead(YDouble stored)
{
    return stored < faceConfidenceThresholdZero ? 0 : (stored - 25) * 2;
}

// The raw window score that reaches the stored threshold's percentage of the largest
// score a cascade of this normaliser can reach: trunc(normalizer x threshold) x 1024 in
// uint32 (the product saturated to uint32 before the shift, which wraps).
inline YUInt32 FaceEarlyStopThreshold(YUInt32 normalizer, YDouble storedThreshold)
{
    const double product = std::trunc(static_cast<double>(normalizer) * storedThreshold);
    const YUInt32 percentage = !(product > 0) ? 0 : product >= 4294967295.0 ? UINT32_MAX : static_cast<YUInt32>(product);
    return percentage << 10;
}
