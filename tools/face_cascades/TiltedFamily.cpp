#include "TiltedFamily.h"

#include "RotationTable.h"
#include "TableWriter.h"
#include "TransformedRows.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace facecascades {

namespace {

using y::face::WindowTransform;

constexpr YUInt32 placeholderVote = 51200;

// A derived row: the family's row 1 under one or two transformations, the second
// applied to the first one's output.
struct DerivedRow {
    const char* suffix;
    std::vector<WindowTransform> transforms;
};

const std::vector<DerivedRow>& derivedRows()
{
    static const std::vector<DerivedRow> rows = {
        {"TiltedMinus30", {WindowTransform::mirrorLeftRight}},
        {"Tilted60", {WindowTransform::mirrorLeftRight, WindowTransform::quarterTurnClockwise}},
        {"TiltedMinus60", {WindowTransform::quarterTurnCounterClockwise}},
        {"Tilted120", {WindowTransform::quarterTurnClockwise}},
        {"TiltedMinus120", {WindowTransform::mirrorLeftRight, WindowTransform::quarterTurnCounterClockwise}},
        {"Tilted150", {WindowTransform::mirrorTopBottom}},
        {"TiltedMinus150", {WindowTransform::halfTurn}},
    };
    return rows;
}

bool sameFeatures(const IntegerCascade& a, const IntegerCascade& b)
{
    auto calcEqual = [](const CalcFeature& x, const CalcFeature& y) {
        return x.FeatureId == y.FeatureId && x.Kind == y.Kind && x.X == y.X && x.Y == y.Y &&
               std::equal(std::begin(x.G), std::end(x.G), std::begin(y.G));
    };
    auto hiddenEqual = [](const HiddenFeature& x, const HiddenFeature& y) {
        return x.Kind == y.Kind && x.CornerCount == y.CornerCount && x.Low == y.Low && x.Range == y.Range &&
               x.VoteInside == y.VoteInside && x.VoteOutside == y.VoteOutside;
    };
    return a.stageCount == b.stageCount && a.featureCounts == b.featureCounts && a.thresholds == b.thresholds &&
           a.totalErrors == b.totalErrors &&
           std::equal(a.calcFeatures.begin(), a.calcFeatures.end(), b.calcFeatures.begin(), b.calcFeatures.end(), calcEqual) &&
           std::equal(a.hiddenFeatures.begin(), a.hiddenFeatures.end(), b.hiddenFeatures.begin(), b.hiddenFeatures.end(),
                      hiddenEqual);
}

} // namespace

IntegerCascade tiltedPlaceholder()
{
    IntegerCascade c;
    c.stageCount = 1;
    c.featureCounts.assign(storedStageCount, 0);
    c.thresholds.assign(storedStageCount, 0);
    c.totalErrors.assign(storedStageCount, 0);
    c.featureCounts[0] = 2;
    c.thresholds[0] = placeholderVote;
    c.totalErrors[0] = 2 * placeholderVote;
    // Intervals -104 to 0 and 1 to 104: disjoint, and still within the bounds where a
    // derived row negates them.
    const CalcFeature halves{0, 20, 0, 0, {24, 12, 12, 0, 0, 0}};
    c.calcFeatures = {halves, halves};
    c.hiddenFeatures = {HiddenFeature{20, 8, -104, 104, placeholderVote, 0}, HiddenFeature{20, 8, 1, 103, placeholderVote, 0}};
    return c;
}

IntegerCascade cascadeOfRow(const ClassifierDescriptor& row)
{
    IntegerCascade c;
    c.stageCount = row.StageCount;
    c.featureCounts.assign(row.FeatureCounts, row.FeatureCounts + storedStageCount);
    c.thresholds.assign(row.Thresholds, row.Thresholds + storedStageCount);
    c.totalErrors.assign(row.TotalErrors, row.TotalErrors + storedStageCount);
    c.calcFeatures.assign(row.CalcFeatures, row.CalcFeatures + row.FeatureCount);
    c.hiddenFeatures.assign(row.HiddenFeatures, row.HiddenFeatures + row.FeatureCount);
    return c;
}

void writeTiltedFamily(const std::string& outDir, const IntegerCascade& row1)
{
    const auto featureCount = static_cast<uint32_t>(row1.calcFeatures.size());
    const StageTables tilted{"tilted", row1.stageCount, featureCount, row1.featureCounts, row1.thresholds, row1.totalErrors};
    const std::string what = sameFeatures(row1, tiltedPlaceholder())
                                 ? "A cascade that accepts no window, in the rows of the untrained tilted family (row 1)."
                                 : "The tilted face cascade (row 1: faces turned 30 degrees clockwise), trained by "
                                   "face_cascades_train from OpenCV's sample faces.";
    std::vector<RowFeatures> derived;
    std::vector<std::pair<std::string, size_t>> arrays{{"Tilted", featureCount}};
    for (const DerivedRow& row : derivedRows()) {
        derived.push_back(transformedRow(row.suffix, row.transforms, row1));
        arrays.emplace_back(row.suffix, featureCount);
    }
    const std::string header = "TiltedCascadeTables.h";
    writeFile(outDir + "/" + header, declarationsHeader({tilted}, arrays));
    writeFile(outDir + "/TiltedCascade.cpp",
              cascadeSource(what, &tilted, {RowFeatures{"Tilted", row1.calcFeatures, row1.hiddenFeatures}}, header));
    writeFile(outDir + "/TiltedDerivedCascades.cpp",
              cascadeSource("The tilted cascade mirrored and turned (rows 2, 3, 4, 7, 8, 9, 10).", nullptr, derived, header));
    writeRotationTable(outDir);
}

} // namespace facecascades
