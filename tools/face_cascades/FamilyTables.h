// Writing the upright family's tables into data/face_cascades/: row 0, the rows turned
// from it (90, -90 and 180 degrees), their declarations and the rotation table.
#pragma once

#include "tools/face_cascades/training/StageCalibration.h"

#include <string>

namespace facecascades {

// what: the upright cascade's description for its file's banner. Throws
// std::runtime_error when a feature cannot be turned or a file cannot be written.
void writeUprightFamily(const std::string& outDir, const IntegerCascade& upright, const std::string& what);

} // namespace facecascades
