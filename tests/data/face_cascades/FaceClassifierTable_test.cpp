// The generated face tables: every row keeps the invariants that the detector relies
// on, the derived rows are their family's row transformed, both families' confidences
// fall on the right sides of 50, and a checksum pins the tables so that a regeneration
// that changes them shows.
#include "data/face_cascades/FaceClassifierTable.h"

#include "biometrics/extractors/face/detection/FeatureShapes.h"
#include "biometrics/extractors/face/detection/FeatureTransform.h"
#include "support/table_checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using y::face::WindowTransform;

constexpr YInt16 rowAngles[faceClassifierRowCount] = {0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180};
constexpr YUInt32 largestVote = 5195338;
constexpr YUInt64 largestTotal = 4294967295ull - 50;

int rankOfKind(YUInt16 kind)
{
    return static_cast<int>(std::find(std::begin(featureKindOrder), std::end(featureKindOrder), kind) -
                            std::begin(featureKindOrder));
}

YUInt64 totalOf(const ClassifierDescriptor& row)
{
    YUInt64 total = 0;
    for (YUInt32 s = 0; s < row.StageCount; ++s) total += row.TotalErrors[s];
    return total;
}

// The normalised score (1024 x the percentage of the largest sum) turned into the
// confidence that detections report.
double confidenceOf(YUInt64 score, YUInt64 total)
{
    const YUInt64 normalizer = (total + 50) / 102400;
    const YUInt64 normalized = (score + normalizer / 2) / normalizer;
    return 2 * (static_cast<double>(normalized) / 1024 - 25);
}

class EveryRow : public ::testing::TestWithParam<int> {
protected:
    const ClassifierDescriptor& row = FaceClassifierTable[GetParam()];
};

TEST_P(EveryRow, DescriptorAndStageTablesKeepTheInvariants)
{
    EXPECT_EQ(row.Angle, rowAngles[GetParam()]);
    EXPECT_EQ(row.WindowWidth, 24u);
    EXPECT_EQ(row.WindowHeight, 24u);
    ASSERT_GE(row.StageCount, 1u);
    ASSERT_LE(row.StageCount, YUInt32(storedStageCount));
    YUInt32 features = 0;
    for (int s = 0; s < storedStageCount; ++s) {
        if (YUInt32(s) >= row.StageCount) {
            EXPECT_EQ(row.FeatureCounts[s], 0u) << "stage " << s;
            continue;
        }
        features += row.FeatureCounts[s];
        EXPECT_LT(row.Thresholds[s], row.TotalErrors[s]) << "stage " << s;
    }
    EXPECT_EQ(features, row.FeatureCount);
    const YUInt64 total = totalOf(row);
    EXPECT_LT(total, largestTotal);
    EXPECT_GE((total + 50) / 102400, 1u) << "Normalizer";
}

TEST_P(EveryRow, FeaturesKeepTheInvariants)
{
    const CalcFeature* calc = row.CalcFeatures;
    const HiddenFeature* hidden = row.HiddenFeatures;
    for (YUInt32 s = 0; s < row.StageCount; ++s) {
        YUInt64 largestSum = 0;
        int previousRank = 0;
        for (YUInt32 f = 0; f < row.FeatureCounts[s]; ++f, ++calc, ++hidden) {
            SCOPED_TRACE(::testing::Message() << "stage " << s << " feature " << f);
            const y::face::FeatureShape* shape = y::face::featureShapeOf(calc->Kind);
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(hidden->Kind, calc->Kind);
            EXPECT_EQ(hidden->CornerCount, shape->cornerCount);
            EXPECT_GE(rankOfKind(hidden->Kind), previousRank) << "grouped by kind";
            previousRank = rankOfKind(hidden->Kind);
            EXPECT_TRUE((hidden->VoteInside == 0) != (hidden->VoteOutside == 0));
            EXPECT_LE(std::max(hidden->VoteInside, hidden->VoteOutside), largestVote);
            EXPECT_GE(hidden->Low, -236);
            EXPECT_LE(hidden->Low, 104);
            EXPECT_LE(hidden->Range, 252u);
            largestSum += std::max(hidden->VoteInside, hidden->VoteOutside);

            y::face::GValues g;
            for (int i = 0; i < 6; ++i) g[i] = calc->G[i];
            const y::face::FeatureAreas areas = y::face::areasOf(*shape, g);
            EXPECT_GE(areas.a, 1);
            EXPECT_GE(areas.b, 1);
            y::face::FeatureRect rects[4];
            const int count = y::face::summedRectsOf(*shape, g, rects);
            for (int i = 0; i < count; ++i) {
                EXPECT_LE(calc->X + rects[i].left + rects[i].width, 24);
                EXPECT_LE(calc->Y + rects[i].top + rects[i].height, 24);
            }
        }
        // The largest sum a stage can reach, to within a few units.
        EXPECT_NEAR(double(row.TotalErrors[s]), double(largestSum), 8) << "stage " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(FaceClassifierTable, EveryRow, ::testing::Range(0, faceClassifierRowCount));

// Every row other than 0 and 1 is its family's row (0 upright, 1 tilted) under one or
// two transformations of the window, the second applied to the first one's output; its
// stage tables are the family row's.
struct DerivedRow {
    int index;
    int family;
    std::vector<WindowTransform> transforms;
};

const DerivedRow derivedRows[] = {
    {5, 0, {WindowTransform::quarterTurnClockwise}},
    {6, 0, {WindowTransform::quarterTurnCounterClockwise}},
    {11, 0, {WindowTransform::halfTurn}},
    {2, 1, {WindowTransform::mirrorLeftRight}},
    {3, 1, {WindowTransform::mirrorLeftRight, WindowTransform::quarterTurnClockwise}},
    {4, 1, {WindowTransform::quarterTurnCounterClockwise}},
    {7, 1, {WindowTransform::quarterTurnClockwise}},
    {8, 1, {WindowTransform::mirrorLeftRight, WindowTransform::quarterTurnCounterClockwise}},
    {9, 1, {WindowTransform::mirrorTopBottom}},
    {10, 1, {WindowTransform::halfTurn}},
};

TEST(FaceClassifierTable, DerivedRowsAreTheirFamilyRowTransformed)
{
    for (const DerivedRow& derived : derivedRows) {
        SCOPED_TRACE(derived.index);
        const ClassifierDescriptor& family = FaceClassifierTable[derived.family];
        const ClassifierDescriptor& row = FaceClassifierTable[derived.index];
        ASSERT_EQ(row.FeatureCount, family.FeatureCount);
        ASSERT_EQ(row.StageCount, family.StageCount);
        EXPECT_TRUE(std::equal(row.FeatureCounts, row.FeatureCounts + storedStageCount, family.FeatureCounts));
        EXPECT_TRUE(std::equal(row.Thresholds, row.Thresholds + storedStageCount, family.Thresholds));
        EXPECT_TRUE(std::equal(row.TotalErrors, row.TotalErrors + storedStageCount, family.TotalErrors));
        std::vector<CalcFeature> calc(family.CalcFeatures, family.CalcFeatures + family.FeatureCount);
        std::vector<HiddenFeature> hidden(family.HiddenFeatures, family.HiddenFeatures + family.FeatureCount);
        for (WindowTransform transform : derived.transforms) {
            const std::vector<CalcFeature> calcIn = calc;
            const std::vector<HiddenFeature> hiddenIn = hidden;
            ASSERT_EQ(y::face::transformCascadeFeatures(transform, 24, 24, family.StageCount, family.FeatureCounts,
                                                        calcIn.data(), hiddenIn.data(), calc.data(), hidden.data()),
                      0);
        }
        for (YUInt32 f = 0; f < family.FeatureCount; ++f) {
            const CalcFeature& c = row.CalcFeatures[f];
            const HiddenFeature& h = row.HiddenFeatures[f];
            ASSERT_EQ(std::make_tuple(c.FeatureId, c.Kind, c.X, c.Y, std::vector<YByte>(c.G, c.G + 6)),
                      std::make_tuple(calc[f].FeatureId, calc[f].Kind, calc[f].X, calc[f].Y,
                                      std::vector<YByte>(calc[f].G, calc[f].G + 6)))
                << "feature " << f;
            ASSERT_EQ(std::make_tuple(h.Kind, h.CornerCount, h.Low, h.Range, h.VoteInside, h.VoteOutside),
                      std::make_tuple(hidden[f].Kind, hidden[f].CornerCount, hidden[f].Low, hidden[f].Range,
                                      hidden[f].VoteInside, hidden[f].VoteOutside))
                << "feature " << f;
        }
    }
}

// In both families (row 0 upright, row 1 tilted) a window that passes every stage
// scores above every threshold, a confidence of 58 or more; one that fails any stage
// scores at most the sums of the stages before the last, a confidence below 50, so that
// no fallback window passes the default confidence threshold.
TEST(FaceClassifierTable, ConfidencesLieOnEitherSideOfFifty)
{
    for (int family : {0, 1}) {
        SCOPED_TRACE(family);
        const ClassifierDescriptor& row = FaceClassifierTable[family];
        const YUInt64 total = totalOf(row);
        YUInt64 leastAccepted = 0;
        for (YUInt32 s = 0; s < row.StageCount; ++s) leastAccepted += row.Thresholds[s] + 1ull;
        const YUInt64 mostRejected = total - row.TotalErrors[row.StageCount - 1];
        EXPECT_GE(confidenceOf(leastAccepted, total), 58);
        EXPECT_LT(confidenceOf(mostRejected, total), 50);
    }
}

// Pins the generated tables: a change of the recipe or of its inputs must come with a
// new value here and a note in data/README.md.
TEST(FaceClassifierTable, ChecksumPinsTheTables)
{
    ytest::TableChecksum sum;
    for (const ClassifierDescriptor& row : FaceClassifierTable) {
        sum.add(static_cast<YUInt16>(row.Angle));
        sum.add(row.WindowWidth);
        sum.add(row.WindowHeight);
        sum.add(row.FeatureCount);
        sum.add(row.StageCount);
        for (int s = 0; s < storedStageCount; ++s) {
            sum.add(row.FeatureCounts[s]);
            sum.add(row.Thresholds[s]);
            sum.add(row.TotalErrors[s]);
        }
        for (YUInt32 f = 0; f < row.FeatureCount; ++f) {
            const CalcFeature& c = row.CalcFeatures[f];
            const HiddenFeature& h = row.HiddenFeatures[f];
            sum.add(c.FeatureId);
            sum.add(c.Kind);
            sum.add(c.X);
            sum.add(c.Y);
            for (YByte g : c.G) sum.add(g);
            sum.add(h.Kind);
            sum.add(h.CornerCount);
            sum.add(static_cast<YUInt32>(h.Low));
            sum.add(h.Range);
            sum.add(h.VoteInside);
            sum.add(h.VoteOutside);
        }
    }
    EXPECT_EQ(sum.value(), 0x613fdd94aea57415ull) << std::hex << sum.value();
}

} // namespace
