// The face box that two eyes imply when no detected face comes with them.
#pragma once

#include "biometrics/extractors/face/YFaceDetection.h"

#include <cstdint>

// The distance between two eye points, exact for any int32 coordinates.
double EyeDistance(const YEyePoint& first, const YEyePoint& second);

// A square of side 2D (D the eye distance) whose top-left corner lies D / 2 left of and
// above the eye further left (the second when both have the same x), each value
// truncated toward zero and clamped to the int32 range; Confidence 60, rotation 0.
YDetectedFace FaceBoxFromEyes(const YEyePoint& first, const YEyePoint& second);
