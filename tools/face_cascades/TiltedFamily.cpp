/*
 * Turns one trained row into the whole tilted family: the row itself, seven rows derived by
 * mirrors and turns, and the stage tables they share. cascadeOfRow goes the other way, lifting a
 * row of the compiled table into the form that writeTiltedFamily takes. Derivation comes before
 * any writing, so a feature that cannot be transformed leaves the old files in place.
 */
#include "TiltedFamily.h"

#include "RotationTable.h"
#include "TableWriter.h"
#include "TransformedRows.h"

#include <vector>

namespace facecascades {

namespace {

using y::face::WindowTransform;

// A derived row: the family's row 1 under one or two transformations, the second
// applied to the first one's output.
struct DerivedRow {
    // Used both for the row's array names and in the rotation table, so the two spellings must
    // agree.
    const char* suffix;
    std::vector<WindowTransform> transforms;
};

// The angles follow from row 1 at 30 degrees. A left-right mirror gives -30, and a clockwise
// quarter turn after it gives 60. A top-bottom mirror gives 180 - 30 = 150, and a half turn gives
// 210, which is -150.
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

} // namespace

// Copies the arrays, so the result does not depend on the row's pointers afterwards.
IntegerCascade cascadeOfRow(const ClassifierDescriptor& row)
{
    IntegerCascade c;
    c.stageCount = row.StageCount;
    // The stage arrays are copied at their full stored length, storedStageCount, not just
    // StageCount entries; the feature arrays have FeatureCount entries.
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
    const std::string what = "The tilted face cascade (row 1: faces turned 30 degrees clockwise), trained by "
                             "face_cascades_train from OpenCV's sample faces.";
    std::vector<RowFeatures> derived;
    std::vector<std::pair<std::string, size_t>> arrays{{"Tilted", featureCount}};
    // Fills both lists in the same pass, so each derived row has its declaration. Transformation
    // keeps the feature count, hence one length for all.
    for (const DerivedRow& row : derivedRows()) {
        derived.push_back(transformedRow(row.suffix, row.transforms, row1));
        arrays.emplace_back(row.suffix, featureCount);
    }
    const std::string header = "TiltedCascadeTables.h";
    writeFile(outDir + "/" + header, declarationsHeader({tilted}, arrays));
    // Only this source defines the stage tables; the derived one passes nullptr, as a second
    // definition would clash at link time.
    writeFile(outDir + "/TiltedCascade.cpp",
              cascadeSource(what, &tilted, {RowFeatures{"Tilted", row1.calcFeatures, row1.hiddenFeatures}}, header));
    writeFile(outDir + "/TiltedDerivedCascades.cpp",
              cascadeSource("The tilted cascade mirrored and turned (rows 2, 3, 4, 7, 8, 9, 10).", nullptr, derived, header));
    // The same text as the upright family's writer produces, so it does not matter which family is
    // written last.
    writeRotationTable(outDir);
}

} // namespace facecascades
