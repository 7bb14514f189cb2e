// The renderings of one training face: the face itself and its mirror image, each
// rendered straight, turned by the geometric normalisation (yaw and pitch of +-7.5 and
// +-15 degrees), with its eyes moved by 2 pixels (four ways), with gamma 0.6 and 1.6,
// under a light ramp from one side to the other, and shrunk to 40 pixels between the
// eyes and enlarged back. More faces of few people: the tables model the magnitudes a
// face gives across the poses, placements and lighting the extractor meets.
#pragma once

#include "tools/face_clusters/FaceSamples.h"

#include <functional>
#include <string>

namespace faces {

struct Rendering {
    std::string what;        // a short name, for the trainer's report
    SharedObject image;      // 8-bit grayscale
    YEyePoint firstEye;
    YEyePoint secondEye;
    double yawDegrees = 0;
    double pitchDegrees = 0;
};

// Calls render once for every rendering of the face, in a fixed order.
void forEachRendering(const Face& face, const std::function<void(const Rendering&)>& render);

} // namespace faces
