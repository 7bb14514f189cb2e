// Preparing one scale: every feature's geometry scaled and turned into integral-image
// cell offsets and areas, once, so that evaluating a window reads no geometry.
#include "biometrics/extractors/face/detection/CascadeClassifierInternal.h"
#include "biometrics/extractors/face/imaging/ExactReciprocal.h"
#include "biometrics/extractors/face/detection/FeatureShapes.h"

#include "core/YCheck.h"

#include <algorithm>

namespace {

using y::face::FeatureRect;
using y::face::FeatureShape;
using y::face::GValues;
using y::face::nearest;

// How far to the right and down from the window origin the cells of a scale reach.
struct CellReach {
    YInt64 columns = 0;
    YInt64 rows = 0;
};

bool fitsInt32(YInt64 value) { return value >= 0 && value <= INT32_MAX; }

// A region of at least one pixel and few enough that its sums fit a uint32 and divide
// exactly by the area's reciprocal.
bool divisibleByReciprocal(YInt64 area) { return area >= 1 && static_cast<YUInt64>(area) <= y::face::maxRegionPixels; }

// The four cells of a rectangle: top-left, top-right, bottom-left, bottom-right.
bool writeCells(const FeatureRect& rect, YInt64 originX, YInt64 originY, YInt64 rowLength, YInt32* cells,
                CellReach& reach)
{
    const YInt64 left = originX + rect.left;
    const YInt64 right = left + rect.width;
    const YInt64 top = originY + rect.top;
    const YInt64 bottom = top + rect.height;
    const YInt64 corners[4] = {top * rowLength + left, top * rowLength + right, bottom * rowLength + left,
                               bottom * rowLength + right};
    for (int i = 0; i < 4; ++i) {
        if (!fitsInt32(corners[i])) return false;
        cells[i] = static_cast<YInt32>(corners[i]);
    }
    reach.columns = std::max(reach.columns, right);
    reach.rows = std::max(reach.rows, bottom);
    return true;
}

// A feature at scale s: its origin and G values each rounded from s times the trained
// value, the areas, their reciprocals and the cells that follow from the kind's
// rectangles. -1 for a kind outside the fourteen and for one whose region covers no
// pixel (or too many) at this scale.
YResult scaleFeature(const CalcFeature& calc, YSingle scale, YUInt32 integralWidth, ScaledFeature& scaled,
                     CellReach& reach)
{
    const FeatureShape* shape = y::face::featureShapeOf(calc.Kind);
    if (shape == nullptr) return y::raise(Y_ERROR_FAILED);
    const long double s = scale;
    GValues g;
    for (int i = 0; i < 6; ++i) g[i] = static_cast<YInt64>(nearest(s * calc.G[i]));
    const YInt64 originX = static_cast<YInt64>(nearest(s * calc.X));
    const YInt64 originY = static_cast<YInt64>(nearest(s * calc.Y));

    const y::face::FeatureAreas areas = y::face::areasOf(*shape, g);
    if (!divisibleByReciprocal(areas.a) || !divisibleByReciprocal(areas.b)) return y::raise(Y_ERROR_FAILED);
    scaled = {};
    scaled.AreaA = static_cast<YInt32>(areas.a);
    scaled.AreaB = static_cast<YInt32>(areas.b);
    scaled.ReciprocalA = y::face::reciprocalOf(static_cast<YUInt64>(areas.a));
    scaled.ReciprocalB = y::face::reciprocalOf(static_cast<YUInt64>(areas.b));
    FeatureRect rects[4];
    const int rectCount = y::face::summedRectsOf(*shape, g, rects);
    for (int i = 0; i < rectCount; ++i) {
        if (!writeCells(rects[i], originX, originY, integralWidth, &scaled.Cells[4 * i], reach))
            return y::raise(Y_ERROR_FAILED);
    }
    return Y_OK;
}

} // namespace

YResult CascadeClassifierPrepareScale(CascadeClassifier* pClassifier, YInt32 scaleIndex)
{
    Y_CHECK_NOT_NULL(pClassifier);
    CascadeClassifier& classifier = *pClassifier;
    if (classifier.IntegralWidth == 0) return y::raise(Y_ERROR_FAILED);
    if (scaleIndex < 0 || scaleIndex >= classifier.ScaleCount) return y::raiseOutOfRange(L"scaleIndex");
    ScaleInfo& info = classifier.Scales[scaleIndex];
    // Below scale 0.5 neighbouring windows would share their origin and the scan would
    // never advance.
    if (info.Step < 1) return y::raise(Y_ERROR_FAILED);
    ScaledFeature* scaled = classifier.ScaledFeatures[scaleIndex];
    CellReach reach;
    for (YUInt32 i = 0; i < classifier.FeatureCount; ++i) {
        Y_RETURN_IF_FAILED(
            scaleFeature(classifier.CalcFeatures[i], info.Scale, classifier.IntegralWidth, scaled[i], reach));
    }
    // Rounding each value separately can carry a feature a few cells past the window;
    // origins whose cells would fall outside the integral image are not scanned.
    info.XEnd = static_cast<YInt32>(std::min<YInt64>(info.XEnd, YInt64{classifier.IntegralWidth} - reach.columns));
    info.YEnd = static_cast<YInt32>(std::min<YInt64>(info.YEnd, YInt64{classifier.IntegralHeight} - reach.rows));
    return Y_OK;
}
