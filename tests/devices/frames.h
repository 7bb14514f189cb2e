// Test support: reading back the frames that cameras deliver.
#pragma once

#include "images/YImage.h"

#include <memory>

namespace ytest {

struct FrameFree {
    void operator()(YObject* image) const { YObjectFree(image); }
};
// Frees a delivered frame (NULL allowed).
using FrameHolder = std::unique_ptr<YObject, FrameFree>;

// How a numbered frame (scripted_camera.h) is turned.
enum class Orientation { plain = 0, leftRight = 1, topBottom = 2, halfTurn = 3, none = -1 };

// none: the image is no numbered frame in any turn.
Orientation orientationOf(HYImage image);

// Same pixel format, size and row bytes.
bool samePixels(HYImage left, HYImage right);

} // namespace ytest
