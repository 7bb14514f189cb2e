/*
 * Turns a feature's kind, sizes and origin into cell offsets that can be summed quickly, and draws
 * random features that fit the window. The constructor does the geometry once, so that value only
 * adds cells and divides. randomFeature draws sizes first, measures them with extentOf, then draws
 * an origin from the room left, and fitsWindow has the last word. The constructor itself does not
 * check the fit, so a feature from elsewhere should go through fitsWindow first.
 */
#include "tools/face_cascades/training/TrainingFeature.h"

#include "biometrics/extractors/face/detection/FeatureShapes.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace facecascades {

namespace {

void gValuesOf(const CalcFeature& calc, y::face::GValues& g)
{
    for (int i = 0; i < 6; ++i) g[i] = calc.G[i];
}

// The extent of every rectangle the feature reads (region A, region B, enclosing).
struct Extent {
    // Right and bottom edges relative to the feature's origin, one past the last pixel.
    YInt64 right = 0, bottom = 0;
    // Set as soon as one rectangle has no width or no height.
    bool empty = false;
};

Extent extentOf(const y::face::FeatureShape& shape, const y::face::GValues& g)
{
    Extent e;
    auto add = [&](const y::face::RectTerms& terms) {
        const y::face::FeatureRect r = y::face::rectOf(terms, g);
        if (r.width <= 0 || r.height <= 0) e.empty = true;
        e.right = std::max(e.right, r.left + r.width);
        e.bottom = std::max(e.bottom, r.top + r.height);
    };
    for (int i = 0; i < shape.regionACount; ++i) add(shape.regionA[i]);
    for (int i = 0; i < shape.regionBCount; ++i) add(shape.regionB[i]);
    return e;
}

} // namespace

// The stride must be that of the integral image later passed to value, because it is baked into
// the offsets.
CompiledFeature::CompiledFeature(const CalcFeature& calc, int stride)
{
    const y::face::FeatureShape* shape = y::face::featureShapeOf(calc.Kind);
    if (shape == nullptr) throw std::invalid_argument("a feature of unknown kind " + std::to_string(calc.Kind));
    y::face::GValues g;
    gValuesOf(calc, g);
    y::face::FeatureRect rects[4];
    const int count = y::face::summedRectsOf(*shape, g, rects);
    for (int r = 0; r < count; ++r) {
        const auto left = static_cast<int32_t>(calc.X + rects[r].left);
        const auto top = static_cast<int32_t>(calc.Y + rects[r].top);
        const auto right = left + static_cast<int32_t>(rects[r].width);
        const auto bottom = top + static_cast<int32_t>(rects[r].height);
        // Corner order is top left, top right, bottom left, bottom right, which rectSum relies on
        // when it adds the outer two and subtracts the others. A 4 x 5 rectangle at (2, 3) with
        // stride 25 gives 77, 81, 202 and 206.
        cells_[4 * r] = top * stride + left;
        cells_[4 * r + 1] = top * stride + right;
        cells_[4 * r + 2] = bottom * stride + left;
        cells_[4 * r + 3] = bottom * stride + right;
    }
    const y::face::FeatureAreas areas = y::face::areasOf(*shape, g);
    // At least 1, so that value never divides by zero.
    areaA_ = static_cast<int32_t>(std::max<YInt64>(areas.a, 1));
    areaB_ = static_cast<int32_t>(std::max<YInt64>(areas.b, 1));
    cornerCount_ = shape->cornerCount;
    // For these kinds value takes the first rectangle as enclosing both regions and gets A by
    // subtracting B from it.
    adjacent_ = shape->kind < firstSeparatedFeatureKind;
}

bool fitsWindow(const CalcFeature& calc)
{
    const y::face::FeatureShape* shape = y::face::featureShapeOf(calc.Kind);
    if (shape == nullptr) return false;
    y::face::GValues g;
    gValuesOf(calc, g);
    const Extent e = extentOf(*shape, g);
    const y::face::FeatureAreas areas = y::face::areasOf(*shape, g);
    return !e.empty && areas.a >= 1 && areas.b >= 1 && calc.X + e.right <= windowSize && calc.Y + e.bottom <= windowSize;
}

CalcFeature randomFeature(TrainingRandom& random)
{
    // A draw that does not fit starts over with a new kind. The order of the draws is part of the
    // result: changing it changes the features a seed gives.
    for (;;) {
        CalcFeature calc{};
        calc.Kind = static_cast<YByte>(featureKindOrder[random.below(static_cast<int>(std::size(featureKindOrder)))]);
        const y::face::FeatureShape* shape = y::face::featureShapeOf(calc.Kind);
        // Sizes of 1 to 12 pixels, gaps and offsets of 0 to 8; the fit check below keeps
        // only those that fit.
        for (int i = 0; i < 6; ++i) calc.G[i] = static_cast<YByte>(random.below(12) + 1);
        if (calc.Kind >= firstSeparatedFeatureKind)
            for (int i = 2; i < 6; ++i) calc.G[i] = static_cast<YByte>(random.below(9));
        if (calc.Kind == 20 || calc.Kind == 21) calc.G[3] = calc.G[4] = calc.G[5] = 0;
        if (calc.Kind == 30 || calc.Kind == 31 || calc.Kind == 40) calc.G[4] = calc.G[5] = 0;
        if (calc.Kind == 122 || calc.Kind == 123) calc.G[5] = 0;
        y::face::GValues g;
        gValuesOf(calc, g);
        const Extent e = extentOf(*shape, g);
        // Must come before the origin is drawn, since below needs a positive bound.
        if (e.empty || e.right > windowSize || e.bottom > windowSize) continue;
        // The + 1 lets the feature touch the far edge: an extent of 20 allows origins 0 to 4.
        calc.X = static_cast<YByte>(random.below(static_cast<int>(windowSize - e.right) + 1));
        calc.Y = static_cast<YByte>(random.below(static_cast<int>(windowSize - e.bottom) + 1));
        if (fitsWindow(calc)) return calc;
    }
}

} // namespace facecascades
