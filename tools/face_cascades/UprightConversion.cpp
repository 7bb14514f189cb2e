// The conversion, feature by feature, then stage by stage.
#include "UprightConversion.h"

#include "biometrics/extractors/face/detection/FeatureShapes.h"
#include "tools/face_cascades/training/IntervalLearner.h"
#include "tools/face_cascades/training/StageCalibration.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace facecascades {

namespace {

// OpenCV normalises a feature by the standard deviation of the window's inner
// (width - 2) x (height - 2) pixels times their count.
constexpr double openCvNormalizationArea = 22 * 22;

// Where this detector's window has the eyes: (8, 8) and (16, 8) of 24 x 24.
constexpr double detectorEyeMidpointX = 12;
constexpr double detectorEyeMidpointY = 8;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

struct Rect {
    int x, y, width, height;
    int area() const { return width * height; }
    bool contains(const Rect& r) const
    {
        return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
    }
};

// A feature described by one of the detector's kinds: its geometry, and the sign that
// turns the detector's value (mean of region A less mean of region B) into OpenCV's
// (mean of the positively weighted rectangles less mean of the rest), with the area
// factor c for which OpenCV's weighted sum is c times that difference.
struct KindFeature {
    CalcFeature calc{};
    int sign = 1;
    double areaFactor = 0;
};

std::vector<int> edgesOf(const std::vector<Rect>& rects, bool across)
{
    std::set<int> edges;
    for (const Rect& r : rects) {
        edges.insert(across ? r.x : r.y);
        edges.insert(across ? r.x + r.width : r.y + r.height);
    }
    return {edges.begin(), edges.end()};
}

// Edges moved so that OpenCV's eye midpoint lands on the detector's and scaled around
// it, rounded and kept inside the window (OpenCV's window reaches a little higher above
// the eyes), each band at least one pixel wide.
std::vector<int> mappedEdges(const std::vector<int>& edges, double from, double to, double scale, int window)
{
    std::vector<int> mapped;
    for (int e : edges) mapped.push_back(std::clamp(static_cast<int>(std::lround(to + scale * (e - from))), 0, window));
    for (size_t i = 1; i < mapped.size(); ++i) mapped[i] = std::max(mapped[i], mapped[i - 1] + 1);
    for (size_t i = mapped.size() - 1; i > 0; --i) mapped[i - 1] = std::min(mapped[i - 1], mapped[i] - 1);
    return mapped;
}

KindFeature kindFeatureOf(const HaarFeature& feature, const ConversionRecipe& recipe, int index)
{
    auto reject = [&](const std::string& why) { fail("feature " + std::to_string(index) + ": " + why); };
    if (feature.rects.size() < 2 || feature.rects.size() > 3) reject("not two or three rectangles");
    const WeightedRect& w0 = feature.rects[0];
    const Rect whole{w0.x, w0.y, w0.width, w0.height};
    if (w0.weight != -1) reject("the enclosing rectangle does not weigh -1");
    std::vector<Rect> positive;
    int positiveArea = 0;
    for (size_t i = 1; i < feature.rects.size(); ++i) {
        const WeightedRect& r = feature.rects[i];
        if (r.weight != feature.rects[1].weight || r.weight <= 1) reject("unequal or small positive weights");
        positive.push_back({r.x, r.y, r.width, r.height});
        if (!whole.contains(positive.back())) reject("a rectangle outside the enclosing one");
        positiveArea += positive.back().area();
    }
    // Weighted sum = (k - 1) S(P) - S(N) = area(N) (mean P - mean N) when the areas balance.
    const int negativeArea = whole.area() - positiveArea;
    if ((feature.rects[1].weight - 1) * positiveArea != negativeArea) reject("unbalanced weights");

    std::vector<Rect> all = positive;
    all.push_back(whole);
    const std::vector<int> xs = edgesOf(all, true);
    const std::vector<int> ys = edgesOf(all, false);
    const std::vector<int> mx =
        mappedEdges(xs, recipe.eyeMidpointX, detectorEyeMidpointX, recipe.eyeScale, 24);
    const std::vector<int> my =
        mappedEdges(ys, recipe.eyeMidpointY, detectorEyeMidpointY, recipe.eyeScale, 24);
    if (mx.front() < 0 || my.front() < 0 || mx.back() > 24 || my.back() > 24) reject("leaves the window");

    KindFeature out;
    out.areaFactor = negativeArea;
    CalcFeature& c = out.calc;
    c.FeatureId = static_cast<YUInt32>(index);
    c.X = static_cast<YByte>(mx[0]);
    c.Y = static_cast<YByte>(my[0]);
    auto band = [](const std::vector<int>& e, size_t i) { return static_cast<YByte>(e[i + 1] - e[i]); };
    const Rect& p = positive[0];
    if (positive.size() == 1 && xs.size() == 2 && ys.size() == 3) {
        // Two bands stacked: region A is the top one.
        c.Kind = 20;
        c.G[0] = band(mx, 0), c.G[1] = band(my, 0), c.G[2] = band(my, 1);
        out.sign = p.y == whole.y ? 1 : -1;
    } else if (positive.size() == 1 && xs.size() == 3 && ys.size() == 2) {
        // Two bands side by side: region A is the left one.
        c.Kind = 21;
        c.G[0] = band(mx, 0), c.G[1] = band(mx, 1), c.G[2] = band(my, 0);
        out.sign = p.x == whole.x ? 1 : -1;
    } else if (positive.size() == 1 && xs.size() == 2 && ys.size() == 4 && p.y == ys[1]) {
        // Three bands stacked, the middle one positive: region A is the outer pair.
        c.Kind = 30;
        c.G[0] = band(mx, 0), c.G[1] = band(my, 0), c.G[2] = band(my, 1), c.G[3] = band(my, 2);
        out.sign = -1;
    } else if (positive.size() == 1 && xs.size() == 4 && ys.size() == 2 && p.x == xs[1]) {
        c.Kind = 31;
        c.G[0] = band(mx, 0), c.G[1] = band(mx, 1), c.G[2] = band(mx, 2), c.G[3] = band(my, 0);
        out.sign = -1;
    } else if (positive.size() == 2 && xs.size() == 3 && ys.size() == 3 && positive[0].x != positive[1].x &&
               positive[0].y != positive[1].y) {
        // A 2 x 2 checkerboard: region A is the top-left and bottom-right pair.
        c.Kind = 40;
        c.G[0] = band(mx, 0), c.G[1] = band(mx, 1), c.G[2] = band(my, 0), c.G[3] = band(my, 1);
        const bool topLeftPositive = (positive[0].x == whole.x && positive[0].y == whole.y) ||
                                     (positive[1].x == whole.x && positive[1].y == whole.y);
        out.sign = topLeftPositive ? 1 : -1;
    } else {
        reject("a shape none of the kinds 20, 21, 30, 31, 40 describes");
    }
    return out;
}

// A set of mean differences v <= split (lowSide) or v > split, as a trained interval,
// with the number of values in -236 to 236 that the interval gets wrong (every interval
// gives up the rarer differences beyond).
struct Interval {
    int low;
    int range;
    int misplaced;
};

int countMisplaced(int low, int range, bool lowSide, int split)
{
    int misplaced = 0;
    for (int v = lowestLow; v <= -lowestLow; ++v) {
        const bool inSet = lowSide ? v <= split : v > split;
        const bool inInterval = v >= low && v <= low + range;
        misplaced += inSet != inInterval;
    }
    return misplaced;
}

Interval intervalOf(bool lowSide, int split)
{
    int low, high;
    if (lowSide) {
        high = std::clamp(split, -highestLow, -lowestLow);
        low = std::max(high - widestRange, lowestLow);
    } else {
        low = std::clamp(split + 1, lowestLow, highestLow);
        high = std::min(low + widestRange, -lowestLow);
    }
    return {low, high - low, countMisplaced(low, high - low, lowSide, split)};
}

// One stump in the detector's terms: the interval, whether the larger leaf lies inside
// it, the leaves' difference and the smaller leaf (moved into the stage threshold).
struct IntervalStump {
    CalcFeature calc;
    HiddenFeature hidden; // votes still 0
    bool largerInside;
    double difference;
    double smallerLeaf;
    int misplaced;
};

IntervalStump stumpOf(const Stump& stump, const KindFeature& feature, const ConversionRecipe& recipe)
{
    // OpenCV votes `below` when sign x v < tau; with v an integer that is
    // sign x v <= ceil(tau) - 1.
    const double tau = stump.threshold * openCvNormalizationArea * recipe.referenceDeviation / feature.areaFactor;
    const int t = static_cast<int>(std::clamp(std::ceil(tau), -1000.0, 1000.0));
    // Values v <= split form the low side, the others the high side.
    const int split = feature.sign > 0 ? t - 1 : -t;
    const double lowLeaf = feature.sign > 0 ? stump.below : stump.above;
    const double highLeaf = feature.sign > 0 ? stump.above : stump.below;
    const Interval high = intervalOf(false, split);
    const Interval low = intervalOf(true, split);
    const bool insideIsLow = low.misplaced < high.misplaced;
    const Interval& chosen = insideIsLow ? low : high;

    IntervalStump out{};
    out.calc = feature.calc;
    const y::face::FeatureShape& shape = *y::face::featureShapeOf(feature.calc.Kind);
    out.hidden.Kind = shape.kind;
    out.hidden.CornerCount = shape.cornerCount;
    out.hidden.Low = chosen.low;
    out.hidden.Range = static_cast<YUInt32>(chosen.range);
    const double insideLeaf = insideIsLow ? lowLeaf : highLeaf;
    const double outsideLeaf = insideIsLow ? highLeaf : lowLeaf;
    out.largerInside = insideLeaf > outsideLeaf;
    out.difference = std::abs(insideLeaf - outsideLeaf);
    out.smallerLeaf = std::min(insideLeaf, outsideLeaf);
    out.misplaced = chosen.misplaced;
    return out;
}

// One stage of the converted cascade, before its votes are made integers: a window
// passes when the sum of its stumps' differences (inside or outside as chosen) reaches
// `threshold`.
struct RealStage {
    std::vector<IntervalStump> stumps;
    double threshold = 0;
    double largestSum = 0;
};

UprightTables integerTables(const std::vector<RealStage>& stages)
{
    std::vector<RealVoteStage> real;
    for (const RealStage& stage : stages) {
        RealVoteStage r{{}, stage.threshold, stage.largestSum};
        for (const IntervalStump& stump : stage.stumps)
            r.features.push_back({stump.calc, stump.hidden, stump.largerInside, stump.difference, stump.misplaced});
        real.push_back(std::move(r));
    }
    UprightTables tables;
    static_cast<IntegerCascade&>(tables) = calibrateStages(real);
    size_t at = 0;
    for (uint32_t s = 0; s < tables.stageCount; ++s) {
        for (uint32_t f = 0; f < tables.featureCounts[s]; ++f, ++at) {
            if (tables.tags[at] > 0) tables.clipped.push_back({static_cast<int>(s), static_cast<int>(f), tables.tags[at]});
        }
    }
    return tables;
}

} // namespace

UprightTables convertUprightCascade(const HaarCascade& cascade, const ConversionRecipe& recipe)
{
    if (cascade.windowWidth != 24 || cascade.windowHeight != 24) fail("the cascade's window is not 24 x 24");
    std::vector<KindFeature> features;
    for (size_t i = 0; i < cascade.features.size(); ++i)
        features.push_back(kindFeatureOf(cascade.features[i], recipe, static_cast<int>(i)));

    std::vector<RealStage> stages;
    for (size_t s = 0; s < cascade.stages.size(); ++s) {
        const bool merging = static_cast<int>(s) >= recipe.firstMergedStage &&
                             (s - static_cast<size_t>(recipe.firstMergedStage)) % 2 == 1;
        if (!merging) stages.emplace_back();
        RealStage& stage = stages.back();
        stage.threshold += cascade.stages[s].threshold;
        for (const Stump& stump : cascade.stages[s].stumps) {
            stage.stumps.push_back(stumpOf(stump, features[static_cast<size_t>(stump.feature)], recipe));
            stage.threshold -= stage.stumps.back().smallerLeaf;
            stage.largestSum += stage.stumps.back().difference;
        }
    }
    if (stages.size() > static_cast<size_t>(storedStageCount)) fail("more stages than the tables hold");
    RealStage& last = stages.back();
    last.threshold = std::max(last.threshold, recipe.lastStageThresholdShare * last.largestSum);

    return integerTables(stages);
}

} // namespace facecascades
