// Writing the trained tables as C++ sources of constant arrays, and the notice of the
// data they were made from.
#pragma once

#include "biometrics/extractors/face/detection/ClassifierTables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace facecascades {

// One row's features, named by the suffix of its arrays.
struct RowFeatures {
    std::string suffix;
    std::vector<CalcFeature> calc;
    std::vector<HiddenFeature> hidden;
};

// The per-stage tables of a cascade family, named by prefix (upright, tilted).
struct StageTables {
    std::string prefix;
    uint32_t stageCount;
    uint32_t featureCount;
    std::vector<uint32_t> featureCounts;
    std::vector<uint32_t> thresholds;
    std::vector<uint32_t> totalErrors;
};

// A C++ source that defines the stage tables (when given) and the rows' features, with
// the declarations of data/face_cascades/<header>.
std::string cascadeSource(const std::string& what, const StageTables* stages, const std::vector<RowFeatures>& rows,
                          const std::string& header = "CascadeTables.h");

// The header that declares every array the sources define.
std::string declarationsHeader(const std::vector<StageTables>& families,
                               const std::vector<std::pair<std::string, size_t>>& rowArrays);

// Writes text to a file, replacing it; throws std::runtime_error on failure.
void writeFile(const std::string& path, const std::string& text);

// The banner that every generated file starts with.
std::string generatedBanner(const std::string& what);

} // namespace facecascades
