// Frames made of the fetched stills (scripts/fetch-media.sh): a face-free photograph
// with faces pasted into it, one face per cell of a grid (one cell for one still, two
// side by side for two, four quadrants for three or four), each scaled so that its eyes
// lie eyeDistance pixels apart, their midpoint a little above the cell's centre. Free of
// GoogleTest, so that benchmarks can use it too.
#pragma once

#include "images/YImage.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ytest {

// The still the faces are pasted into (640 x 480 at least).
inline constexpr const char* kFaceFrameBackground = "skimage/motorcycle_left.png";

// A new 8-bit grayscale frame of width x height with the marked faces of stills (names of
// tests/media/face_truth.tsv, one to four). NULL with the reason in *pError when a still
// is missing or the frame is larger than the background; the caller frees the frame.
HYImage composeFaceFrame(YUInt32 width, YUInt32 height, const std::vector<std::string>& stills,
                         double eyeDistance, std::string* pError);

// Fills folder (which exists) with count stills still000.png, still001.png, ... of one face
// (640 x 480, eyes 50 pixels apart, from the fetched still): one composed frame written
// once, the others links to it. Throws std::runtime_error when it cannot be composed or
// written.
void writeFaceStills(const std::filesystem::path& folder, const std::string& still, int count);

// The saved template (default extractor settings) of the image's best face, as a watch
// list takes it; empty when no template comes out.
std::vector<YByte> savedFaceTemplateOf(HYImage image);

} // namespace ytest
