// Edge detection of the circle search: gradients of the image smoothed at scale 5,
// normalised magnitudes, non-maximum suppression and hysteresis.
#pragma once

#include "biometrics/extractors/finger_iris/iris/IrisImages.h"

namespace y::iris {

struct IrisEdges {
    ByteImage edges;       // 255 on the traced edge pixels, 0 elsewhere
    FloatImage gx;         // horizontal gradient (0 where none)
    FloatImage direction;  // gradient direction in degrees, 0..180
    FloatImage theta;      // signed gradient angle, radians
};

// A one-level gradient range leaves the magnitudes as they are (no edges).
IrisEdges DetectIrisEdges(const ByteImage& image);

// Keeps the 8-connected regions of pixels above `low` that hold a pixel above `high`;
// grown with an explicit stack, so an image-sized region cannot overflow the call stack.
ByteImage TraceHysteresis(const FloatImage& strength, float high, float low);

} // namespace y::iris
