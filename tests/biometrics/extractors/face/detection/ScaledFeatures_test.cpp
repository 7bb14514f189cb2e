// Per-scale preparation: the cells and areas of every kind give the feature value that
// the kind's rectangles define, at scale 1 and at an integer scale; tables that cannot
// be evaluated are refused.
#include "biometrics/extractors/face/detection/WindowEvaluation.h"
#include "detection_fixtures.h"
#include "support/error_assertions.h"

#include <array>

namespace {

using namespace ytest;

using Rect = std::array<int, 4>; // left, top, width, height, relative to the feature origin

struct ReferenceRegions {
    std::vector<Rect> a;
    std::vector<Rect> b;
    bool aIsOuterLessB = false;
};

// The kinds' regions as the feature kind table states them, written out independently
// of the library's own table.
ReferenceRegions referenceRegions(int kind, const YByte* g)
{
    const int G1 = g[0], G2 = g[1], G3 = g[2], G4 = g[3], G5 = g[4], G6 = g[5];
    switch (kind) {
    case 20: return {{{0, 0, G1, G2}}, {{0, G2, G1, G3}}};
    case 21: return {{{0, 0, G1, G3}}, {{G1, 0, G2, G3}}};
    case 30: return {{{0, 0, G1, G2}, {0, G2 + G3, G1, G4}}, {{0, G2, G1, G3}}};
    case 31: return {{{0, 0, G1, G4}, {G1 + G2, 0, G3, G4}}, {{G1, 0, G2, G4}}};
    case 40: return {{{0, 0, G1, G3}, {G1, G3, G2, G4}}, {{G1, 0, G2, G3}, {0, G3, G1, G4}}};
    case 50: return {{{0, 0, G1 + G2 + G3, G4 + G5 + G6}}, {{G1, G4, G2, G5}}, true};
    case 122: return {{{G3, 0, G1, G2}}, {{G5, G2 + G4, G1, G2}}};
    case 123: return {{{G1 + G4, G3, G1, G2}}, {{0, G5, G1, G2}}};
    case 132: return {{{G5, G2 + G4, G1, G2}}, {{G6, 0, G1, G2}, {G6 + G1 + G3, 0, G1, G2}}};
    case 133: return {{{G5, 0, G1, G2}}, {{G6, G2 + G4, G1, G2}, {G6 + G1 + G3, G2 + G4, G1, G2}}};
    case 134: return {{{0, G5, G1, G2}}, {{G1 + G4, G6, G1, G2}, {G1 + G4, G6 + G2 + G3, G1, G2}}};
    case 135: return {{{G1 + G4, G5, G1, G2}}, {{0, G6, G1, G2}, {0, G6 + G2 + G3, G1, G2}}};
    case 141: return {{{G6, 0, G1, G2}, {G5 + G1 + G3, G2 + G4, G1, G2}}, {{G6 + G1 + G3, 0, G1, G2}, {G5, G2 + G4, G1, G2}}};
    case 142: return {{{G1 + G4, G6, G1, G2}, {0, G5 + G2 + G3, G1, G2}}, {{G1 + G4, G6 + G2 + G3, G1, G2}, {0, G5, G1, G2}}};
    }
    ADD_FAILURE() << "no reference for kind " << kind;
    return {};
}

struct Mean {
    long long sum = 0;
    long long area = 0;
};

Mean meanOver(const Rows& pixels, const std::vector<Rect>& rects, int x, int y)
{
    Mean mean;
    for (const Rect& r : rects) {
        for (int row = y + r[1]; row < y + r[1] + r[3]; ++row) {
            for (int column = x + r[0]; column < x + r[0] + r[2]; ++column) mean.sum += pixels[row][column];
        }
        mean.area += r[2] * r[3];
    }
    return mean;
}

// v = trunc(S(A) / AreaA) - trunc(S(B) / AreaB) from the pixels of a window at (0, 0).
int referenceValue(const Rows& pixels, const CalcFeature& c)
{
    const ReferenceRegions regions = referenceRegions(c.Kind, c.G);
    Mean a = meanOver(pixels, regions.a, c.X, c.Y);
    const Mean b = meanOver(pixels, regions.b, c.X, c.Y);
    if (regions.aIsOuterLessB) a = {a.sum - b.sum, a.area - b.area};
    return int(a.sum / a.area) - int(b.sum / b.area);
}

// One stage holding a few random features of every kind.
HandCascade everyKindCascade(std::mt19937& random, int perKind)
{
    std::vector<std::pair<CalcFeature, HiddenFeature>> features;
    for (YUInt16 kind : featureKindOrder) {
        for (int i = 0; i < perKind; ++i) {
            auto f = feature(YByte(kind), 0, 0, {}, 0, 0, 1, 0);
            f.first = randomFeature(YByte(kind), random);
            features.push_back(f);
        }
    }
    HandCascade cascade;
    cascade.addStage(0, features);
    return cascade;
}

YInt32 valueAt(const CascadeClassifier& classifier, YInt32 scaleIndex, YUInt32 feature, const YUInt32* origin)
{
    return YInt32(y::face::featureValue(origin, classifier.ScaledFeatures[scaleIndex][feature],
                                        classifier.HiddenFeatures[feature]));
}

TEST(ScaledFeatures, everyKindReadsTheRectanglesOfItsKindAtScale1)
{
    std::mt19937 random(11);
    const HandCascade cascade = everyKindCascade(random, 20);
    Classifier classifier = classifierOf(cascade);
    for (int trial = 0; trial < 10; ++trial) {
        const Image image = grayImage(24, 24, [&](YUInt32, YUInt32) { return int(random() % 256); });
        const Rows pixels = rowsOf(image);
        const Integral integral = integralOf(image, 0, 0);
        ASSERT_EQ(bind(classifier.get(), integral, 1, 2, 1), 0);
        ASSERT_EQ(classifier->ScaleCount, 1);
        for (YUInt32 f = 0; f < cascade.featureCount(); ++f) {
            ASSERT_EQ(valueAt(*classifier, 0, f, integral.at(0, 0)), referenceValue(pixels, cascade.calc[f]))
                << "kind " << int(cascade.calc[f].Kind) << " feature " << f;
        }
    }
}

TEST(ScaledFeatures, scale2OnADoubledImageGivesTheScale1Values)
{
    std::mt19937 random(12);
    const HandCascade cascade = everyKindCascade(random, 10);
    const Image image = grayImage(24, 24, [&](YUInt32, YUInt32) { return int(random() % 256); });
    const Rows pixels = rowsOf(image);
    const Image doubled = grayImage(48, 48, [&](YUInt32 x, YUInt32 y) { return pixels[y / 2][x / 2]; });
    const BoundCascade bound(cascade, doubled, 0, 2, 2, 2);
    const CascadeClassifier* classifier = bound.classifier.get();
    const Integral& integral = bound.integral;
    ASSERT_EQ(classifier->ScaleCount, 1);
    EXPECT_EQ(classifier->Scales[0].WindowWidth, 48);
    for (YUInt32 f = 0; f < cascade.featureCount(); ++f) {
        const ScaledFeature& scaled = classifier->ScaledFeatures[0][f];
        const auto* shape = y::face::featureShapeOf(cascade.calc[f].Kind);
        y::face::GValues g;
        for (int i = 0; i < 6; ++i) g[i] = cascade.calc[f].G[i];
        const y::face::FeatureAreas areas = y::face::areasOf(*shape, g);
        EXPECT_EQ(scaled.AreaA, 4 * areas.a);
        EXPECT_EQ(scaled.AreaB, 4 * areas.b);
        EXPECT_EQ(valueAt(*classifier, 0, f, integral.at(0, 0)), referenceValue(pixels, cascade.calc[f]))
            << "kind " << int(cascade.calc[f].Kind);
    }
}

// Cells are offsets from the window origin: rectangle (left, top, width, height) of a
// feature at (X, Y) reads rows Y + top and Y + top + height, columns X + left and
// X + left + width, in the order top-left, top-right, bottom-left, bottom-right.
TEST(ScaledFeatures, cellsAreRowMajorOffsetsFromTheWindowOrigin)
{
    HandCascade cascade;
    cascade.addStage(0, {feature(20, 2, 3, {4, 5, 6}, 0, 0, 1, 0)});
    const BoundCascade bound(cascade, uniformImage(30, 40, 9), 0, 1, 2, 1); // 31 cells a row
    const ScaledFeature& scaled = bound.classifier->ScaledFeatures[0][0];
    const int w = 31;
    // Enclosing rectangle (2, 3, 4, 11), then region B (2, 8, 4, 6).
    const YInt32 expected[8] = {3 * w + 2, 3 * w + 6, 14 * w + 2, 14 * w + 6, 8 * w + 2, 8 * w + 6, 14 * w + 2, 14 * w + 6};
    EXPECT_TRUE(std::equal(expected, expected + 8, scaled.Cells));
    EXPECT_TRUE(std::all_of(scaled.Cells + 8, scaled.Cells + 16, [](YInt32 cell) { return cell == 0; }));
    EXPECT_EQ(scaled.AreaA, 4 * 5);
    EXPECT_EQ(scaled.AreaB, 4 * 6);
}

TEST(ScaledFeatures, tablesThatCannotBeEvaluatedFailTheBuildAndForgetTheIntegralSize)
{
    struct Case {
        const char* what;
        std::pair<CalcFeature, HiddenFeature> f;
        YSingle scale;
    };
    const Case cases[] = {
        {"unknown kind", feature(99, 0, 0, {2, 2, 2}, 0, 0, 1, 0), 1},
        {"region of no pixels", feature(20, 0, 0, {0, 2, 2}, 0, 0, 1, 0), 1},
        {"scale whose windows would not advance", feature(20, 0, 0, {2, 2, 2}, 0, 0, 1, 0), 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandCascade cascade;
        cascade.addStage(0, {feature(21, 0, 0, {2, 2, 2}, 0, 0, 1, 0), c.f});
        Classifier classifier = classifierOf(cascade);
        const Integral integral = integralOf(uniformImage(64, 64, 1), 8, 8);
        EXPECT_Y_ERROR(bind(classifier.get(), integral, c.scale, 2, c.scale), -1, L"Operation failed");
        EXPECT_EQ(classifier->ScaleCount, 0);
        EXPECT_EQ(classifier->Scales, nullptr);
        EXPECT_EQ(classifier->IntegralWidth, 0u);
    }
}

// A region must hold few enough pixels for its sums to fit a uint32 and to divide
// exactly by its reciprocal. The scales are built for an integral size alone: preparing
// them reads no cell.
TEST(ScaledFeatures, regionsAboveTheExactDivisionBoundAreRefused)
{
    struct Case {
        YByte side; // of region A at scale 1; 17 times it at scale 17
        YResult result;
    };
    // 241 x 17 = 4097: 16,785,409 pixels; 255 x 17 = 4335: 18,792,225, above 16,810,080.
    for (const Case& c : {Case{241, 0}, Case{255, -1}}) {
        HandCascade cascade;
        cascade.addStage(0, {feature(20, 0, 0, {c.side, c.side, 1}, 0, 0, 1, 0)});
        Classifier classifier = classifierOf(cascade);
        EXPECT_EQ(CascadeClassifierSetImage(classifier.get(), 5000, 5000, 0, 0, nullptr, 17, 2, 17), c.result)
            << int{c.side};
        EXPECT_EQ(classifier->ScaleCount, c.result == 0 ? 1 : 0);
    }
}

} // namespace
