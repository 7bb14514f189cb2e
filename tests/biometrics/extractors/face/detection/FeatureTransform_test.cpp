// Re-expression of features for turned and mirrored windows: a property test over
// random features of every kind on random images, the kinds and G values of a few
// features worked out by hand, the regrouping by kind and the refusals.
#include "biometrics/extractors/face/detection/FeatureTransform.h"
#include "biometrics/extractors/face/detection/WindowEvaluation.h"
#include "detection_fixtures.h"
#include "support/error_assertions.h"

namespace {

using namespace ytest;
using y::face::WindowTransform;

// The window is square, so a quarter turn keeps its size and the same value serves as width and
// height.
constexpr int side = 24;

// Pixel (x, y) of a 24 x 24 window lands on this pixel of the transformed window.
std::pair<int, int> landing(WindowTransform transform, int x, int y)
{
    // The corner (0, 0) goes to (23, 0) under the clockwise turn and to (0, 23) under the
    // counter-clockwise one, with y growing downward.
    switch (transform) {
    case WindowTransform::quarterTurnClockwise: return {side - 1 - y, x};
    case WindowTransform::quarterTurnCounterClockwise: return {y, side - 1 - x};
    case WindowTransform::halfTurn: return {side - 1 - x, side - 1 - y};
    case WindowTransform::mirrorLeftRight: return {side - 1 - x, y};
    case WindowTransform::mirrorTopBottom: return {x, side - 1 - y};
    }
    return {x, y};
}

Rows transformed(const Rows& pixels, WindowTransform transform)
{
    // Each transformation maps the 24 x 24 pixels one to one, so the loop overwrites every initial
    // zero exactly once.
    Rows out(side, std::vector<int>(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const auto [tx, ty] = landing(transform, x, y);
            out[ty][tx] = pixels[y][x];
        }
    }
    return out;
}

// The values of all features of a one-stage cascade on a 24 x 24 image.
std::vector<YInt32> valuesOn(const HandCascade& cascade, const Rows& pixels)
{
    const BoundCascade bound(cascade, grayImage(pixels), 0, 1, 2, 1);
    std::vector<YInt32> values;
    for (YUInt32 f = 0; f < cascade.featureCount(); ++f) {
        // The value is read as a signed number, because exchanging the two roles of a feature
        // negates it. The index f addresses scaled and hidden features alike, which works because
        // there is just one stage.
        values.push_back(YInt32(y::face::featureValue(bound.integral.at(0, 0), bound.classifier->ScaledFeatures[0][f],
                                                      cascade.hidden[f])));
    }
    return values;
}

HandCascade oneStage(const std::vector<std::pair<CalcFeature, HiddenFeature>>& features)
{
    HandCascade cascade;
    cascade.addStage(0, features);
    return cascade;
}

// The features of a one-stage cascade after the transformations in turn.
HandCascade transformedCascade(const HandCascade& cascade, const std::vector<WindowTransform>& transforms)
{
    // The copy gives the output arrays their sizes and keeps the stage layout, as a transformation
    // rewrites features but not the number in each stage.
    HandCascade out = cascade;
    for (WindowTransform transform : transforms) {
        // The input is a separate copy because regrouping moves features to other positions, and
        // writing into the arrays being read could overwrite features still to come.
        const HandCascade in = out;
        EXPECT_EQ(y::face::transformCascadeFeatures(transform, side, side, in.stageCount(), in.featureCounts.data(),
                                                    in.calc.data(), in.hidden.data(), out.calc.data(),
                                                    out.hidden.data()),
                  0);
    }
    return out;
}

// The signed value is handed over as its 32-bit pattern, so negative values take the same path as
// positive ones.
bool inside(YInt32 value, const HiddenFeature& hidden) { return y::face::isInside(YUInt32(value), hidden); }

TEST(FeatureTransform, everyKindKeepsItsValueOrNegatesItInsideTheFlippedInterval)
{
    // The five transformations are tried singly, then a mirror followed by each quarter turn,
    // which also feeds already transformed features back in as input.
    const std::vector<std::vector<WindowTransform>> sequences = {
        {WindowTransform::quarterTurnClockwise},
        {WindowTransform::quarterTurnCounterClockwise},
        {WindowTransform::halfTurn},
        {WindowTransform::mirrorLeftRight},
        {WindowTransform::mirrorTopBottom},
        {WindowTransform::mirrorLeftRight, WindowTransform::quarterTurnClockwise},
        {WindowTransform::mirrorLeftRight, WindowTransform::quarterTurnCounterClockwise},
    };
    std::mt19937 random(5);
    int insideCount = 0, swappedCount = 0, checked = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const Rows pixels = rowsOf(grayImage(side, side, [&](YUInt32, YUInt32) { return int(random() % 256); }));
        std::vector<std::pair<CalcFeature, HiddenFeature>> features;
        for (YUInt16 kind : featureKindOrder) {
            for (int i = 0; i < 3; ++i) {
                CalcFeature c = randomFeature(YByte(kind), random);
                // The id is the feature's position in this list. Regrouping by kind reorders the
                // derived features, and the id is what leads each one back to its original value
                // and interval.
                c.FeatureId = YUInt32(features.size());
                features.push_back({c, feature(YByte(kind), 0, 0, {}, 0, 0, 1, 2).second});
            }
        }
        // Intervals near each value, so that both votes occur.
        const HandCascade plain = oneStage(features);
        // Two passes are needed: the values are measured first with placeholder intervals, and
        // only then can intervals be placed around them. The interval does not enter the value
        // itself.
        const std::vector<YInt32> values = valuesOn(plain, pixels);
        for (size_t f = 0; f < features.size(); ++f) {
            // Low lies from 12 below to 4 above the value and the interval is closed, so Range
            // must reach at least from Low to the value. Over the 17 offsets and 13 ranges this
            // holds in 7 of 17 cases on average, about 41 percent.
            features[f].second.Low = values[f] + std::uniform_int_distribution<int>(-12, 4)(random);
            features[f].second.Range = std::uniform_int_distribution<YUInt32>(0, 12)(random);
        }
        const HandCascade cascade = oneStage(features);

        for (const auto& sequence : sequences) {
            Rows turned = pixels;
            // The image goes through the same steps in the same order as the features, as a mirror
            // and a quarter turn do not commute.
            for (WindowTransform transform : sequence) turned = transformed(turned, transform);
            const HandCascade derived = transformedCascade(cascade, sequence);
            const std::vector<YInt32> derivedValues = valuesOn(derived, turned);
            for (size_t f = 0; f < features.size(); ++f) {
                const HiddenFeature& h = derived.hidden[f];
                const YUInt32 id = derived.calc[f].FeatureId;
                // Looked up by id and not by f, since position f now usually holds another
                // feature.
                const YInt32 v = values[id];
                const HiddenFeature& original = cascade.hidden[id];
                SCOPED_TRACE(testing::Message() << "kind " << int(original.Kind) << " to " << int(h.Kind)
                                                << " sequence of " << sequence.size() << " from "
                                                << int(sequence[0]));
                ASSERT_EQ(h.Kind, derived.calc[f].Kind);
                ASSERT_EQ(h.CornerCount, y::face::featureShapeOf(h.Kind)->cornerCount);
                // The interval keeps its length and its vote even when it is flipped, so only Low
                // may change.
                ASSERT_EQ(h.Range, original.Range);
                ASSERT_EQ(h.VoteInside, original.VoteInside);
                // A value of 0 may keep its interval or flip it; any other shows the swap.
                const bool kept = derivedValues[f] == v && h.Low == original.Low;
                if (!kept) {
                    ASSERT_EQ(derivedValues[f], -v);
                    // Negation turns the interval [Low, Low + Range] into [-Low - Range, -Low].
                    // With Low 3 and Range 5, the value 6 in [3, 8] becomes -6 in [-8, -3].
                    ASSERT_EQ(h.Low, -original.Low - YInt32(original.Range));
                }
                // A value of 0 equals its own negation and so says nothing about the roles; it is
                // not counted as a swap.
                const bool swapped = v != 0 && derivedValues[f] == -v;
                // This is the property the detector relies on: a transformed feature votes on the
                // transformed window as the original did on the untouched one.
                ASSERT_EQ(inside(derivedValues[f], h), inside(v, original));
                insideCount += inside(v, original);
                swappedCount += swapped;
                ++checked;
            }
        }
    }
    // Both votes and both role assignments were exercised.
    EXPECT_GT(insideCount, checked / 5);
    // The bounds of a fifth and four fifths keep the loop from passing on one vote alone; the
    // intervals chosen above should land near 41 percent.
    EXPECT_LT(insideCount, checked * 4 / 5);
    EXPECT_GT(swappedCount, checked / 5);
}

TEST(FeatureTransform, kindsAndGValuesOfHandWorkedFeatures)
{
    struct Case {
        const char* what;
        WindowTransform transform;
        std::pair<CalcFeature, HiddenFeature> from;
        std::pair<CalcFeature, HiddenFeature> to;
    };
    // The far edge becomes the near one. In the half turn, 4 wide at x 2 gives 24 - 2 - 4 = 18,
    // and 5 + 6 high at y 3 gives 24 - 3 - 11 = 10. Swapped roles also flip the interval: Low -92
    // with Range 90 becomes 92 - 90 = 2, and for the checkerboard 13 - 41 = -28. Where the roles
    // stay, Low is unchanged.
    const Case cases[] = {
        // Three horizontal bands turn into three vertical ones; the outer bands stay A.
        {"three bands, quarter turn", WindowTransform::quarterTurnClockwise,
         feature(30, 5, 7, {14, 3, 3, 3}, 0, 1, 0, 5195338), feature(31, 8, 5, {3, 3, 3, 14}, 0, 1, 0, 5195338)},
        // A above B becomes B above A: the bands swap roles.
        {"two bands, half turn", WindowTransform::halfTurn, feature(20, 2, 3, {4, 5, 6}, -92, 90, 4122005, 0),
         feature(20, 18, 10, {4, 6, 5}, 2, 90, 4122005, 0)},
        // The mirrored checkerboard has A top-right: a checkerboard with roles swapped.
        {"checkerboard, mirror", WindowTransform::mirrorLeftRight, feature(40, 1, 2, {3, 4, 5, 6}, -13, 41, 0, 7),
         feature(40, 16, 2, {4, 3, 5, 6}, -28, 41, 0, 7)},
        // A below a pair of B becomes A above a pair of B.
        {"one below two, mirror", WindowTransform::mirrorTopBottom, feature(132, 0, 0, {3, 2, 1, 4, 2, 0}, 5, 6, 1, 0),
         feature(133, 0, 16, {3, 2, 1, 4, 2, 0}, 5, 6, 1, 0)},
        // The centre-surround stays one; G1..G3 and G4..G6 trade places under a quarter turn.
        {"centre-surround, quarter turn", WindowTransform::quarterTurnCounterClockwise,
         feature(50, 0, 0, {1, 2, 3, 4, 5, 6}, 0, 3, 1, 0), feature(50, 0, 18, {4, 5, 6, 3, 2, 1}, 0, 3, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalcFeature calc{};
        HiddenFeature hidden{};
        ASSERT_EQ(y::face::transformFeature(c.transform, side, side, c.from.first, c.from.second, &calc, &hidden), 0);
        EXPECT_EQ(calc.Kind, c.to.first.Kind);
        EXPECT_EQ(calc.X, c.to.first.X);
        EXPECT_EQ(calc.Y, c.to.first.Y);
        // All six entries are compared, so those that a shape with fewer values does not use must
        // agree as well.
        EXPECT_TRUE(std::equal(calc.G, calc.G + 6, c.to.first.G));
        EXPECT_EQ(hidden.Kind, c.to.second.Kind);
        EXPECT_EQ(hidden.CornerCount, c.to.second.CornerCount);
        EXPECT_EQ(hidden.Low, c.to.second.Low);
        EXPECT_EQ(hidden.Range, c.to.second.Range);
    }
}

TEST(FeatureTransform, eachStageIsRegroupedByKindKeepingTheOrderWithinAKind)
{
    auto withId = [](std::pair<CalcFeature, HiddenFeature> f, YUInt32 id) {
        f.first.FeatureId = id;
        return f;
    };
    // Two stages show that regrouping stays within a stage: the second one's features must follow
    // the first one's whatever their kinds.
    HandCascade cascade;
    // A quarter turn makes 20 a 21 and 21 a 20, 122 a 123 and 123 a 122.
    cascade.addStage(0, {withId(feature(20, 0, 0, {4, 2, 2}, 0, 1, 1, 0), 1),
                         withId(feature(21, 0, 0, {2, 2, 4}, 0, 1, 1, 0), 2)});
    cascade.addStage(0, {withId(feature(122, 0, 0, {2, 2, 0, 1, 3}, 0, 1, 1, 0), 3),
                         withId(feature(123, 0, 0, {2, 2, 0, 1, 3}, 0, 1, 1, 0), 4),
                         withId(feature(122, 5, 5, {3, 1, 2, 2, 0}, 0, 1, 1, 0), 5)});
    const HandCascade turned = transformedCascade(cascade, {WindowTransform::quarterTurnClockwise});
    std::vector<std::pair<int, YUInt32>> kindsAndIds;
    for (const CalcFeature& c : turned.calc) kindsAndIds.push_back({c.Kind, c.FeatureId});
    // In the first stage 1 becomes a 21 and 2 a 20, so they change places. In the second, 3 and 5
    // both become 123 and 4 becomes 122: 4 moves to the front and 3 stays before 5.
    const std::vector<std::pair<int, YUInt32>> expected = {{20, 2}, {21, 1}, {122, 4}, {123, 3}, {123, 5}};
    EXPECT_EQ(kindsAndIds, expected);
}

TEST(FeatureTransform, refusesUnknownKindsAndFeaturesOutsideTheWindow)
{
    CalcFeature calc{};
    HiddenFeature hidden{};
    const auto unknown = feature(60, 0, 0, {1, 1, 1}, 0, 0, 1, 0);
    EXPECT_Y_ERROR(y::face::transformFeature(WindowTransform::halfTurn, side, side, unknown.first, unknown.second,
                                             &calc, &hidden),
                   -1, L"Operation failed");
    // Two parts of width 3 starting at x 20 end at 26, beyond the 24 columns; mirrored, the
    // feature would start at a negative x.
    const auto outside = feature(21, 20, 0, {3, 3, 5}, 0, 0, 1, 0);
    EXPECT_Y_ERROR(y::face::transformFeature(WindowTransform::mirrorLeftRight, side, side, outside.first,
                                             outside.second, &calc, &hidden),
                   -1, L"Operation failed");
}

} // namespace
