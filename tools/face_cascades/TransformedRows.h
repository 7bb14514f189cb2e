// A row of the rotation table derived from its family's row: the family's features with
// the window mirrored or turned, one transformation after another.
#pragma once

#include "TableWriter.h"
#include "biometrics/extractors/face/detection/FeatureTransform.h"
#include "tools/face_cascades/training/StageCalibration.h"

#include <string>
#include <vector>

namespace facecascades {

// Throws std::runtime_error when a feature cannot be transformed.
RowFeatures transformedRow(const std::string& suffix, const std::vector<y::face::WindowTransform>& transforms,
                           const IntegerCascade& family);

} // namespace facecascades
