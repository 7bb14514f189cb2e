// The transformations: the feature's regions as rectangles in the window, each mapped
// rectangle set matched against the kinds' shapes, the G values solved from the
// coordinates and checked by building the shape again.
#include "biometrics/extractors/face/detection/FeatureTransform.h"

#include "biometrics/extractors/face/detection/FeatureShapes.h"
#include "core/YCheck.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

namespace y::face {

namespace {

// The regions of a feature as rectangles in window coordinates.
struct Regions {
    int aCount = 0;
    FeatureRect a[2]{};
    int bCount = 0;
    FeatureRect b[2]{};
    bool aSurroundsB = false;
};

FeatureRect placed(const RectTerms& terms, const GValues& g, YInt64 x, YInt64 y)
{
    FeatureRect rect = rectOf(terms, g);
    rect.left += x;
    rect.top += y;
    return rect;
}

Regions regionsOf(const FeatureShape& shape, YInt64 x, YInt64 y, const GValues& g)
{
    Regions regions;
    regions.aCount = shape.regionACount;
    regions.bCount = shape.regionBCount;
    regions.aSurroundsB = shape.regionASurroundsB;
    for (int i = 0; i < shape.regionACount; ++i) regions.a[i] = placed(shape.regionA[i], g, x, y);
    for (int i = 0; i < shape.regionBCount; ++i) regions.b[i] = placed(shape.regionB[i], g, x, y);
    return regions;
}

struct Point {
    YInt64 x, y;
};

Point mappedPoint(Point p, WindowTransform transform, YInt64 width, YInt64 height)
{
    switch (transform) {
    case WindowTransform::quarterTurnClockwise: return {height - p.y, p.x};
    case WindowTransform::quarterTurnCounterClockwise: return {p.y, width - p.x};
    case WindowTransform::halfTurn: return {width - p.x, height - p.y};
    case WindowTransform::mirrorLeftRight: return {width - p.x, p.y};
    case WindowTransform::mirrorTopBottom: return {p.x, height - p.y};
    }
    return p;
}

FeatureRect mappedRect(const FeatureRect& rect, WindowTransform transform, YInt64 width, YInt64 height)
{
    const Point p = mappedPoint({rect.left, rect.top}, transform, width, height);
    const Point q = mappedPoint({rect.left + rect.width, rect.top + rect.height}, transform, width, height);
    return {std::min(p.x, q.x), std::min(p.y, q.y), std::abs(q.x - p.x), std::abs(q.y - p.y)};
}

// One equation of a shape against target rectangles: a sum of G values equals value.
struct Equation {
    GTerms terms;
    YInt64 value;
};

void addEquations(const RectTerms& terms, const FeatureRect& rect, YInt64 x, YInt64 y, std::vector<Equation>& out)
{
    out.push_back({terms.left, rect.left - x});
    out.push_back({terms.top, rect.top - y});
    out.push_back({terms.width, rect.width});
    out.push_back({terms.height, rect.height});
}

// The G values for which every coordinate of the shape equals the target's: equations
// with a single unknown G are solved until none is left. Values no coordinate uses are 0.
bool solveG(const std::vector<Equation>& equations, GValues& g)
{
    std::fill(std::begin(g), std::end(g), 0);
    unsigned known = 0;
    for (bool progress = true; progress;) {
        progress = false;
        for (const Equation& equation : equations) {
            const unsigned unknown = equation.terms & ~known;
            if (std::popcount(unknown) != 1) continue;
            const int index = std::countr_zero(unknown);
            YInt64 rest = 0;
            for (int i = 0; i < 6; ++i) {
                if ((equation.terms & known & (1u << i)) != 0) rest += g[i];
            }
            g[index] = equation.value - rest;
            known |= unknown;
            progress = true;
        }
    }
    for (const Equation& equation : equations) {
        if ((equation.terms & ~known) != 0) return false;
    }
    return true;
}

bool fitsByte(YInt64 value) { return value >= 0 && value <= 255; }

// The shape's description of the target regions with their rectangles in the given
// order: origin at the top-left of all rectangles, G solved and the shape built again.
bool fitOrdered(const FeatureShape& shape, const Regions& target, CalcFeature& out)
{
    YInt64 x = target.a[0].left;
    YInt64 y = target.a[0].top;
    for (int i = 0; i < target.aCount; ++i) x = std::min(x, target.a[i].left), y = std::min(y, target.a[i].top);
    for (int i = 0; i < target.bCount; ++i) x = std::min(x, target.b[i].left), y = std::min(y, target.b[i].top);
    std::vector<Equation> equations;
    for (int i = 0; i < shape.regionACount; ++i) addEquations(shape.regionA[i], target.a[i], x, y, equations);
    for (int i = 0; i < shape.regionBCount; ++i) addEquations(shape.regionB[i], target.b[i], x, y, equations);
    GValues g;
    if (!solveG(equations, g) || !fitsByte(x) || !fitsByte(y)) return false;
    if (!std::all_of(std::begin(g), std::end(g), fitsByte)) return false;
    const Regions built = regionsOf(shape, x, y, g);
    for (int i = 0; i < shape.regionACount; ++i) {
        if (built.a[i] != target.a[i]) return false;
    }
    for (int i = 0; i < shape.regionBCount; ++i) {
        if (built.b[i] != target.b[i]) return false;
    }
    out.Kind = static_cast<YByte>(shape.kind);
    out.X = static_cast<YByte>(x);
    out.Y = static_cast<YByte>(y);
    for (int i = 0; i < 6; ++i) out.G[i] = static_cast<YByte>(g[i]);
    return true;
}

// The shape's description of the target regions, their rectangles taken in any order.
bool fit(const FeatureShape& shape, const Regions& target, CalcFeature& out)
{
    if (shape.regionACount != target.aCount || shape.regionBCount != target.bCount ||
        shape.regionASurroundsB != target.aSurroundsB)
        return false;
    for (int aOrder = 0; aOrder < target.aCount; ++aOrder) {
        for (int bOrder = 0; bOrder < target.bCount; ++bOrder) {
            Regions ordered = target;
            if (aOrder == 1) std::swap(ordered.a[0], ordered.a[1]);
            if (bOrder == 1) std::swap(ordered.b[0], ordered.b[1]);
            if (fitOrdered(shape, ordered, out)) return true;
        }
    }
    return false;
}

Regions swappedRoles(const Regions& regions)
{
    Regions swapped;
    swapped.aCount = regions.bCount;
    swapped.bCount = regions.aCount;
    std::copy_n(regions.b, regions.bCount, swapped.a);
    std::copy_n(regions.a, regions.aCount, swapped.b);
    return swapped;
}

int rankOfKind(YUInt16 kind)
{
    return static_cast<int>(std::find(std::begin(featureKindOrder), std::end(featureKindOrder), kind) -
                            std::begin(featureKindOrder));
}

// Kinds in families of one arrangement, each with the family of the same arrangement
// turned by a quarter (stacked against side by side). A feature is described again by
// its own family, or after a quarter turn by the turned one. Only these candidates are
// tried: some features (two rectangles apart on a diagonal, a 2 x 2 grid) also fit a
// kind of another arrangement, but that description would round differently at other
// scales than the feature it stands for.
struct KindFamilies {
    std::vector<YUInt16> own;
    std::vector<YUInt16> turned;
};

const KindFamilies kindFamilies[] = {
    {{20}, {21}}, {{21}, {20}},
    {{30}, {31}}, {{31}, {30}},
    {{40}, {40}},
    {{50}, {50}},
    {{122}, {123}}, {{123}, {122}},
    {{132, 133}, {134, 135}}, {{133, 132}, {135, 134}},
    {{134, 135}, {132, 133}}, {{135, 134}, {133, 132}},
    {{141}, {142}}, {{142}, {141}},
};

bool turnsByAQuarter(WindowTransform transform)
{
    return transform == WindowTransform::quarterTurnClockwise ||
           transform == WindowTransform::quarterTurnCounterClockwise;
}

const std::vector<YUInt16>& candidateKinds(YUInt16 kind, WindowTransform transform)
{
    for (const KindFamilies& families : kindFamilies) {
        if (families.own.front() == kind) return turnsByAQuarter(transform) ? families.turned : families.own;
    }
    static const std::vector<YUInt16> noKinds;
    return noKinds;
}

} // namespace

YResult transformFeature(WindowTransform transform, YUInt32 windowWidth, YUInt32 windowHeight,
                         const CalcFeature& calc, const HiddenFeature& hidden, CalcFeature* pCalc,
                         HiddenFeature* pHidden)
{
    Y_CHECK_NOT_NULL(pCalc);
    Y_CHECK_NOT_NULL(pHidden);
    const FeatureShape* shape = featureShapeOf(calc.Kind);
    if (shape == nullptr) return y::raise(Y_ERROR_FAILED);
    GValues g;
    for (int i = 0; i < 6; ++i) g[i] = calc.G[i];
    Regions regions = regionsOf(*shape, calc.X, calc.Y, g);
    for (int i = 0; i < regions.aCount; ++i) regions.a[i] = mappedRect(regions.a[i], transform, windowWidth, windowHeight);
    for (int i = 0; i < regions.bCount; ++i) regions.b[i] = mappedRect(regions.b[i], transform, windowWidth, windowHeight);
    const Regions swapped = swappedRoles(regions);

    CalcFeature result = calc;
    for (YUInt16 kind : candidateKinds(shape->kind, transform)) {
        const FeatureShape& candidate = *featureShapeOf(kind);
        const bool kept = fit(candidate, regions, result);
        if (!kept && !fit(candidate, swapped, result)) continue;
        *pCalc = result;
        *pHidden = hidden;
        pHidden->Kind = candidate.kind;
        pHidden->CornerCount = candidate.cornerCount;
        if (!kept) {
            // v' = -v: v in [Low, Low + Range] exactly when v' in [-Low - Range, -Low].
            pHidden->Low = static_cast<YInt32>(0u - static_cast<YUInt32>(hidden.Low) - hidden.Range);
        }
        return Y_OK;
    }
    return y::raise(Y_ERROR_FAILED);
}

YResult transformCascadeFeatures(WindowTransform transform, YUInt32 windowWidth, YUInt32 windowHeight,
                                 YUInt32 stageCount, const YUInt32* featureCounts, const CalcFeature* calcFeatures,
                                 const HiddenFeature* hiddenFeatures, CalcFeature* pCalcFeatures,
                                 HiddenFeature* pHiddenFeatures)
{
    Y_CHECK_NOT_NULL(featureCounts);
    Y_CHECK_NOT_NULL(calcFeatures);
    Y_CHECK_NOT_NULL(hiddenFeatures);
    Y_CHECK_NOT_NULL(pCalcFeatures);
    Y_CHECK_NOT_NULL(pHiddenFeatures);
    std::vector<std::pair<CalcFeature, HiddenFeature>> stage;
    for (YUInt32 s = 0; s < stageCount; ++s) {
        stage.resize(featureCounts[s]);
        for (auto& [calc, hidden] : stage) {
            Y_RETURN_IF_FAILED(
                transformFeature(transform, windowWidth, windowHeight, *calcFeatures++, *hiddenFeatures++, &calc, &hidden));
        }
        std::stable_sort(stage.begin(), stage.end(), [](const auto& l, const auto& r) {
            return rankOfKind(l.second.Kind) < rankOfKind(r.second.Kind);
        });
        for (const auto& [calc, hidden] : stage) {
            *pCalcFeatures++ = calc;
            *pHiddenFeatures++ = hidden;
        }
    }
    return Y_OK;
}

} // namespace y::face
