// The image that a detection run scans: the caller's image, or a copy of it that is
// deinterlaced, shrunk by a whole factor and contrast-stretched as the Face block asks.
#pragma once

#include "biometrics/extractors/face/detection/FaceBlock.h"
#include "images/YImageInternal.h"

namespace y::face {

struct WorkingImage {
    HYImage image = nullptr;      // the caller's image or owned
    y::images::ImageHolder owned; // the copy, when one was made
    YUInt32 shrinkFactor = 1;

    void take(HYImage copy)
    {
        owned.reset(copy);
        image = copy;
    }
};

// Prepares the working image of pImage; the caller's image is never changed.
YResult prepareWorkingImage(HYImage pImage, const FaceBlock& block, WorkingImage* pWorking);

} // namespace y::face
