// The rolled set: every face frame turned by +-30, +-60, +-90, +-120, +-150 and 180
// degrees (clockwise as seen on screen for positive angles) onto a canvas that holds the
// whole turned frame, the canvas beyond the frame filled by reflection, the marks turned
// with it. It is scanned with every rotation the detector has (MaxRollAngleDeviation
// 180), beside one row on the same face-free tiles.
#pragma once

#include "bench/face_detection_compare/CompareFrames.h"
#include "bench/face_detection_compare/CompareScoring.h"

#include <functional>
#include <vector>

namespace compare {

using Detector = std::function<std::vector<Box>(const cv::Mat&)>;

struct RolledFrame {
    cv::Mat gray;
    std::vector<ytest::MarkedEyes> faces;
};

// frame turned by angle degrees clockwise about its centre onto the smallest canvas that
// holds it whole.
RolledFrame rolledFrame(const Frame& frame, double angle);

// Prints recall per angle, the roll error of the found faces, false detections per
// face-free megapixel and milliseconds per frame, for one detector scanning one row
// (upright) and one scanning all twelve.
void printRolledSet(const std::vector<Frame>& frames, Detector oneRow, Detector twelveRows);

} // namespace compare
