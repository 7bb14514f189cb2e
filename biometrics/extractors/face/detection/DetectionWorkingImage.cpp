/*
 * Builds the image a detection run scans, in the order deinterlace, shrink, contrast stretch. The
 * caller's image is used directly until a step needs a copy; later steps then work on the owned
 * one, and the first failure ends the preparation with its code.
 */
#include "biometrics/extractors/face/detection/DetectionWorkingImage.h"

#include "biometrics/extractors/face/detection/DetectFacesCore.h"
#include "biometrics/extractors/face/detection/DetectionContrastStretch.h"
#include "biometrics/extractors/face/imaging/BlockMeanShrink.h"
#include "biometrics/extractors/face/imaging/DeinterlaceImage.h"
#include "core/YCheck.h"
#include "images/YImageCopy.h"

#include <cmath>

namespace {

// Scales closer than a float epsilon count as equal.
constexpr double scaleTolerance = 1.1920928955078125e-07;

// The working image becomes a copy of itself that the run may change.
YResult ensureOwnCopy(y::face::WorkingImage& working)
{
    if (working.owned) return Y_OK;
    HYImage copy = nullptr;
    Y_RETURN_IF_FAILED(YImageClone(working.image, &copy));
    working.take(copy);
    return Y_OK;
}

} // namespace

YUInt32 DetectionShrinkFactor(YSingle minScale)
{
    const double factor = std::trunc(static_cast<double>(minScale) + scaleTolerance) - 2;
    // A MinScale of 5.7 gives 5 - 2 = 3; below about 4 the result is under 2 and the image keeps
    // its size, as it does for NaN.
    if (!(factor >= 2)) return 1;
    return factor >= 4294967295.0 ? UINT32_MAX : static_cast<YUInt32>(factor);
}

namespace y::face {

YResult prepareWorkingImage(HYImage pImage, const FaceBlock& block, WorkingImage* pWorking)
{
    WorkingImage& working = *pWorking;
    // Expects pWorking without an owned image: one left over would make ensureOwnCopy skip the
    // clone, and the in-place steps would write to pImage.
    working.image = pImage;
    if (block.Deinterlace) {
        Y_RETURN_IF_FAILED(ensureOwnCopy(working));
        Y_RETURN_IF_FAILED(DeinterlaceImage(working.image, Y_FALSE));
    }
    working.shrinkFactor = DetectionShrinkFactor(block.MinScale);
    if (working.shrinkFactor > 1) {
        HYImage shrunk = nullptr;
        Y_RETURN_IF_FAILED(ShrinkByBlockMean(working.image, working.shrinkFactor, &shrunk));
        working.take(shrunk);
    }
    if (block.StretchContrast) {
        Y_RETURN_IF_FAILED(ensureOwnCopy(working));
        Y_RETURN_IF_FAILED(StretchContrastForDetection(working.image));
    }
    return Y_OK;
}

} // namespace y::face
