// The rotation table FaceClassifierTable.cpp: the twelve rows in detector order, each
// naming the arrays of its family (upright or tilted) and of its own features. Both
// family writers write it; it does not depend on what the families hold.
#pragma once

#include <string>

namespace facecascades {

// Writes <outDir>/FaceClassifierTable.cpp; throws std::runtime_error on failure.
void writeRotationTable(const std::string& outDir);

} // namespace facecascades
