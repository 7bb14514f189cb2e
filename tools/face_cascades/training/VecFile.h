// Reading OpenCV's .vec sample files: a header of sample count (int32), sample size in
// pixels (int32) and two unused int16, then per sample one unused byte and size int16
// pixel values, all little-endian.
#pragma once

#include "tools/face_cascades/training/TrainingWindow.h"

#include <string>
#include <vector>

namespace facecascades {

// Throws std::runtime_error naming the file when it cannot be read, its samples are not
// 24 x 24, it is shorter than its header says or a pixel lies outside 0 to 255.
std::vector<Window> readVecFile(const std::string& path);

// The same from bytes in memory; `name` names them in errors.
std::vector<Window> parseVecSamples(const std::vector<uint8_t>& bytes, const std::string& name);

} // namespace facecascades
