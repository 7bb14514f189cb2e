// The generic scanner: every window origin of one scale, on the scale's grid, within
// an optional region.
#include "biometrics/extractors/face/detection/WindowEvaluation.h"

#include "core/YCheck.h"

#include <algorithm>

namespace {

// Half-open on both axes: x0 and y0 are scanned, x1 and y1 are not.
struct OriginBounds {
    YInt32 x0, x1, y0, y1;
};

// Intersects the scale's range with the region, which limits window origins rather than whole
// windows and can only narrow the range. CascadeClassifierPrepareScale has to run first, since it
// lowers XEnd and YEnd until the cells read stay inside the integral image.
OriginBounds boundsOf(const ScaleInfo& scale, const ScanRegion* pRegion)
{
    OriginBounds bounds{scale.XStart, scale.XEnd, scale.YStart, scale.YEnd};
    if (pRegion != nullptr) {
        bounds.x0 = std::max(bounds.x0, pRegion->X);
        // Added in 64 bits, so a region reaching past the int32 limit is cut to XEnd instead of
        // wrapping negative.
        bounds.x1 = static_cast<YInt32>(std::min<YInt64>(bounds.x1, YInt64{pRegion->X} + pRegion->Width));
        bounds.y0 = std::max(bounds.y0, pRegion->Y);
        bounds.y1 = static_cast<YInt32>(std::min<YInt64>(bounds.y1, YInt64{pRegion->Y} + pRegion->Height));
    }
    return bounds;
}

} // namespace

YResult CascadeClassifierScan(CascadeClassifier* pClassifier, YInt32 scaleIndex, const ScanRegion* pRegion,
                              YList* detected, FaceCandidate* pBest)
{
    Y_CHECK_NOT_NULL(pClassifier);
    Y_CHECK_NOT_NULL(detected);
    const CascadeClassifier& classifier = *pClassifier;
    if (classifier.IntegralWidth == 0 || classifier.Integral == nullptr) return y::raise(Y_ERROR_FAILED);
    const ScaleInfo& scale = classifier.Scales[scaleIndex];
    const ScaledFeature* scaled = classifier.ScaledFeatures[scaleIndex];
    const OriginBounds bounds = boundsOf(scale, pRegion);
    if (bounds.y1 < bounds.y0 || bounds.x1 < bounds.x0) return Y_OK;

    const YInt64 rowLength = classifier.IntegralWidth;
    for (YInt64 y = bounds.y0; y < bounds.y1; y += scale.Step) {
        const YUInt32* row = classifier.Integral + y * rowLength;
        // Stepping starts at bounds.x0, so a region can shift the grid: with XStart 0, XEnd 100,
        // Step 4 and a region of X 90, Width 20, the origins are 90, 94 and 98.
        for (YInt64 x = bounds.x0; x < bounds.x1; x += scale.Step) {
            const y::face::WindowResult window = y::face::evaluateWindow(classifier, scaled, row + x);
            if (window.accepted) {
                const FaceCandidate candidate{static_cast<YInt32>(x), static_cast<YInt32>(y), scale.WindowWidth,
                                              scale.WindowHeight, 0, 0, classifier.Angle, window.score};
                Y_RETURN_IF_FAILED(Y_LIST_ADD(*detected, FaceCandidate, &candidate));
            }
            // Rejected windows compete too, with the total of the stages they passed. The caller's
            // incoming Score is the bar to beat, and a tie keeps the earlier window.
            if (pBest != nullptr && window.score > pBest->Score) {
                pBest->X = static_cast<YInt32>(x);
                pBest->Y = static_cast<YInt32>(y);
                pBest->Width = scale.WindowWidth;
                pBest->Height = scale.WindowHeight;
                pBest->Angle3 = classifier.Angle;
                pBest->Score = window.score;
            }
        }
    }
    return Y_OK;
}
