// The point vectors the feature encoding meets, taken the extractor's way: the rendering
// normalised geometrically into the 151 x 151 face frame (with its yaw and pitch),
// normalised photometrically with the extractor's settings, and the fine grid's Gabor
// responses evaluated. Every fine point that a translated block can read belongs to one
// block point: block point (row r, column c) reads fine point start + 87 r + 3 c for the
// nine starts of the translations, so each block point gets nine vectors.
#pragma once

#include "tools/face_clusters/Augmentation.h"

#include <vector>

namespace faces {

inline constexpr int blockPointCount = 81;
inline constexpr int translationCount = 9;
inline constexpr int magnitudeCount = 128;

// The nine fine-grid starts of the translated blocks, the untranslated one first.
extern const int translationStarts[translationCount];

// For block point p and translation j, vector (p * 9 + j): its norm and 128 magnitudes.
struct BlockPointVectors {
    std::vector<double> norms;     // blockPointCount x translationCount
    std::vector<float> magnitudes; // the same x magnitudeCount
};

// The vectors of one rendering with the extraction settings of hExtractor.
BlockPointVectors blockPointVectors(HYFaceExtractor hExtractor, const Rendering& rendering);

} // namespace faces
