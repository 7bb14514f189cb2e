// The labelled faces of the fetched media (tests/media/face_identities.tsv): stills and
// sampled video frames, each face found as the surveillance engine finds it (detection
// and facial features with the engine's settings) or placed on its marked eyes. The
// cluster-table trainer and the recognition-quality benchmark read the same faces.
#pragma once

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YObject.h"
#include "images/YImage.h"
#include "tools/support/LibraryCalls.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace faces {

using tools::CallFailed;
using tools::check;
using tools::Object;
using tools::ObjectFree;
using SharedObject = std::shared_ptr<YObject>;

enum class Split { train, heldOut };

struct LabelledSource {
    std::string source;     // relative to the media folder: a still or a video
    std::string person;
    std::string photograph; // faces of one photograph never make a genuine pair
    Split split = Split::train;
    int frameStep = 0;      // videos: every frameStep-th frame from frame 0
    int frameLimit = 0;     // videos: at most this many faces (0: all)

    bool isVideo() const { return frameStep > 0; }
};

// The lines of a labels file; throws std::runtime_error on a line it cannot read.
std::vector<LabelledSource> readLabels(const std::string& path);

// tests/media/face_identities.tsv of the source tree.
std::string defaultLabelsPath();

enum class EyeSource { detected, marked };

struct Face {
    std::string name;             // the source, with "@<frame>" for a video frame
    const LabelledSource* label;  // points into the caller's labels
    SharedObject image;           // 8-bit grayscale
    YFaceDetectionDetails details; // eyes available; the face too when detected
};

// Faces whose eyes are nearer than this are left out: too small to encode.
inline constexpr double minimumEyeDistance = 40;

// A face extractor with the surveillance engine's default settings: MinIod 40,
// ConfidenceThreshold 52, FaceQualityThreshold 128, the given template size.
Object createEngineExtractor(YInt32 templateSize);

// The faces of one labelled source, in frame order. Detected: a still's detected face
// nearest its marked one (none when no detection lies within half an eye distance of
// the marks), a video frame's best face with located eyes. Marked: a still's marked
// face, a video's marked frames (tests/media/face_video_truth.tsv) on its frame step.
std::vector<Face> facesOf(HYFaceExtractor hExtractor, const LabelledSource& label, EyeSource eyes);

double eyeDistance(const YFaceDetectionDetails& details);

} // namespace faces
