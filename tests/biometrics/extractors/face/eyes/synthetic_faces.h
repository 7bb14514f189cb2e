// Test helper: drawn faces and eyes as grayscale images.
#pragma once

#include "biometrics/extractors/face/eyes/face_drawings.h"
#include "biometrics/extractors/face/imaging/gray_images.h"

#include <algorithm>

namespace ytest {

inline Image drawnImage(YUInt32 width, YUInt32 height, double centerX, double centerY, double roll,
                        const Drawing& drawing)
{
    const std::vector<YByte> pixels = drawnPixels(width, height, centerX, centerY, roll, drawing);
    Image image = makeImage(ypfGrayscale, width, height);
    for (YUInt32 y = 0; y < height; ++y) std::copy_n(pixels.begin() + size_t(y) * width, width, rowBytes(image, y));
    return image;
}

} // namespace ytest
