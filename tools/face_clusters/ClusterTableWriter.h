// Writes the cluster tables of the face features as C++ source: every value a
// hexadecimal floating literal (exact, and the same text on every machine), one point
// vector per line.
#pragma once

#include <string>
#include <vector>

namespace faces {

// tables[t][p]: the 128 magnitudes of table t at block point p. Each vector is written
// with its norm (the square root of the sum of the squared magnitudes) in front.
// header: comment lines written at the top. Writes <folder>/FaceClusterTables.cpp
// through a temporary file; throws std::runtime_error when it cannot.
void writeClusterTables(const std::string& folder, const std::vector<std::string>& header,
                        const std::vector<std::vector<std::vector<double>>>& tables);

} // namespace faces
