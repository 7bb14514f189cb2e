// The tilted family's files in data/face_cascades/: row 1 (faces turned 30 degrees
// clockwise) with the family's stage tables, the rows derived from it by mirrors and
// quarter turns (-30, 60, -60, 120, -120, 150, -150 degrees), their declarations and the
// rotation table.
#pragma once

#include "biometrics/extractors/face/detection/ClassifierTables.h"
#include "tools/face_cascades/training/StageCalibration.h"

#include <string>

namespace facecascades {

// The roll of the family's trained row, in degrees clockwise.
inline constexpr double tiltedRoll = 30;

// The integer tables of one row of the rotation table, as the writers take them.
IntegerCascade cascadeOfRow(const ClassifierDescriptor& row);

// Writes the family from its row 1 and derives the other rows; throws
// std::runtime_error when a feature cannot be transformed or a file cannot be written.
void writeTiltedFamily(const std::string& outDir, const IntegerCascade& row1);

} // namespace facecascades
