#include "biometrics/extractors/finger_iris/ridges/WhitenBadPixels.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"

namespace y::ridges {

YResult WhitenBadPixels(YInt32 w, RowArray image, const YByte* const* orientations, YInt32 h)
{
    Y_CHECK_NOT_NULL(image);
    Y_CHECK_NOT_NULL(orientations);
    for (YInt32 y = 0; y < h; ++y)
        for (YInt32 x = 0; x < w; ++x)
            if ((orientations[y][x] & badOrientationBit) != 0) image[y][x] = 255;
    return 0;
}

} // namespace y::ridges
