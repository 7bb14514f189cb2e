// How the detections of one frame score against its marked faces.
//
// A marked face is found when a detection holds both its eyes and is 1.2 to 4 eye
// distances wide; each mark takes at most one detection (of those that qualify, the one
// whose centre is nearest to the middle of the eyes). Every detection left over is false.
#pragma once

#include "bench/face_detection_compare/CompareFrames.h"

#include <vector>

namespace compare {

struct Box {
    double x, y, width, height;
    double roll = 0; // the face's roll as the detector reports it, degrees clockwise
};

// A found face: its mark and the detection that found it.
struct Match {
    size_t mark, detection;
};

struct FrameScore {
    int found = 0;
    int unmatched = 0; // detections that found no mark
    // For each found face, the distances from the box's upper quarter points (a quarter
    // in from the top, the left and the right) to the marked eyes, in eye distances.
    std::vector<double> eyeErrors;
    std::vector<Match> matches; // one per found face
};

FrameScore scoreFrame(const std::vector<ytest::MarkedEyes>& marks, const std::vector<Box>& detections);

} // namespace compare
