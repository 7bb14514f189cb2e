// The measurements behind the conversion recipe, taken on the marked still images:
// where OpenCV's own detector puts the eyes inside its window, and the contrast of the
// faces it finds.
#pragma once

#include <string>

namespace facecascades {

struct RecipeMeasurement {
    int faces = 0;            // marked faces that OpenCV found
    int marked = 0;           // marked faces
    double deviation = 0;     // median standard deviation of the windows' inner pixels
    double eyeMidpointX = 0;  // mean eye midpoint, in window pixels of 24 x 24
    double eyeMidpointY = 0;
    double eyeDistance = 0;   // mean eye distance, in window pixels
};

// Runs OpenCV's detector with the cascade on every still of the truth table (paths
// relative to mediaDir) and measures the detection that holds both marked eyes.
RecipeMeasurement measureRecipe(const std::string& cascadePath, const std::string& mediaDir,
                                const std::string& truthPath);

} // namespace facecascades
