// A boosted cascade of stumps over Haar rectangle features as OpenCV stores it
// (haarcascade_*.xml), read with OpenCV's FileStorage into plain values.
#pragma once

#include <string>
#include <vector>

namespace facecascades {

// A rectangle of a feature in the window, with its weight in the feature's value.
struct WeightedRect {
    int x, y, width, height;
    double weight;
};

// A feature's value is the weighted sum of its rectangles' pixel sums.
struct HaarFeature {
    std::vector<WeightedRect> rects;
};

// A stump: the value of feature `feature`, divided by the window's normalisation
// factor, below `threshold` votes `below`, otherwise `above`.
struct Stump {
    int feature;
    double threshold;
    double below;
    double above;
};

// A window passes a stage when the sum of its stumps' votes is at least `threshold`.
struct Stage {
    double threshold;
    std::vector<Stump> stumps;
};

struct HaarCascade {
    int windowWidth = 0;
    int windowHeight = 0;
    std::vector<Stage> stages;
    std::vector<HaarFeature> features;
    std::string notice; // the licence comment at the head of the file
};

// Reads a cascade; throws std::runtime_error on a file that is not a stump-based Haar
// cascade of the new format (tilted features included).
HaarCascade readHaarCascade(const std::string& path);

} // namespace facecascades
