// The families the trainer makes: what its positives are turned by and where its tables
// go.
#pragma once

#include "tools/face_cascades/training/StageCalibration.h"

#include <functional>
#include <string>

namespace facecascades {

struct CascadeFamily {
    std::string name;
    double roll; // the positives' roll in degrees clockwise
    std::function<void(const std::string& outDir, const IntegerCascade& tables)> write;
};

// "upright" or "tilted"; throws std::runtime_error for another name.
CascadeFamily cascadeFamilyNamed(const std::string& name);

} // namespace facecascades
