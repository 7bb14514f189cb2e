// The upright family's files, with the tilted placeholder and the rotation table.
#include "FamilyTables.h"

#include "TableWriter.h"
#include "biometrics/extractors/face/detection/FeatureTransform.h"

#include <stdexcept>

namespace facecascades {

namespace {

// The tilted family is not trained yet: its rows hold a cascade that keeps the
// invariants and accepts no window. Its two features read the same rectangle pair and
// vote inside disjoint intervals, so a window's sum never exceeds one vote, the
// threshold; its largest sum of two votes makes the normaliser 1.
constexpr YUInt32 placeholderVote = 51200;

RowFeatures placeholderRow()
{
    RowFeatures row{"Placeholder", {}, {}};
    const CalcFeature halves{0, 20, 0, 0, {24, 12, 12, 0, 0, 0}};
    row.calc = {halves, halves};
    row.hidden = {HiddenFeature{20, 8, -236, 236, placeholderVote, 0}, HiddenFeature{20, 8, 1, 252, placeholderVote, 0}};
    return row;
}

StageTables placeholderStages()
{
    StageTables stages{"placeholder", 1, 2, {}, {}, {}};
    stages.featureCounts.assign(storedStageCount, 0);
    stages.thresholds.assign(storedStageCount, 0);
    stages.totalErrors.assign(storedStageCount, 0);
    stages.featureCounts[0] = 2;
    stages.thresholds[0] = placeholderVote;
    stages.totalErrors[0] = 2 * placeholderVote;
    return stages;
}

RowFeatures transformedRow(const std::string& suffix, y::face::WindowTransform transform, const IntegerCascade& tables)
{
    RowFeatures row{suffix, tables.calcFeatures, tables.hiddenFeatures};
    if (y::face::transformCascadeFeatures(transform, 24, 24, tables.stageCount, tables.featureCounts.data(),
                                          tables.calcFeatures.data(), tables.hiddenFeatures.data(), row.calc.data(),
                                          row.hidden.data()) != 0)
        throw std::runtime_error("a feature cannot be turned for row " + suffix);
    return row;
}

// The rotation table: the upright family at 0, 90, -90 and 180 degrees, the tilted
// placeholder elsewhere.
std::string classifierTableSource()
{
    struct Row {
        int angle;
        const char* family;
        const char* features;
    };
    const Row rows[] = {{0, "upright", "Upright"},        {30, "placeholder", "Placeholder"},
                        {-30, "placeholder", "Placeholder"}, {60, "placeholder", "Placeholder"},
                        {-60, "placeholder", "Placeholder"}, {90, "upright", "Upright90"},
                        {-90, "upright", "UprightMinus90"},   {120, "placeholder", "Placeholder"},
                        {-120, "placeholder", "Placeholder"}, {150, "placeholder", "Placeholder"},
                        {-150, "placeholder", "Placeholder"}, {180, "upright", "Upright180"}};
    std::string out = generatedBanner("The rotation table: one trained cascade per in-plane rotation.") +
                      "#include \"data/face_cascades/FaceClassifierTable.h\"\n\n"
                      "#include \"data/face_cascades/CascadeTables.h\"\n\n"
                      "using namespace y::face::cascades;\n\n"
                      "const ClassifierDescriptor FaceClassifierTable[faceClassifierRowCount] = {\n";
    for (const Row& row : rows) {
        const std::string f = row.family;
        out += "    {" + std::to_string(row.angle) + ", 24, 24, " + f + "FeatureCount, " + f + "StageCount, " + f +
               "FeatureCounts, " + f + "Thresholds, " + f + "TotalErrors, calcFeatures" + row.features +
               ", hiddenFeatures" + row.features + ", nullptr},\n";
    }
    return out + "};\n";
}

} // namespace

void writeUprightFamily(const std::string& outDir, const IntegerCascade& tables, const std::string& what)
{
    const StageTables upright{"upright",          tables.stageCount,  static_cast<uint32_t>(tables.calcFeatures.size()),
                              tables.featureCounts, tables.thresholds, tables.totalErrors};
    const StageTables placeholder = placeholderStages();
    const RowFeatures row0{"Upright", tables.calcFeatures, tables.hiddenFeatures};
    using y::face::WindowTransform;
    const std::vector<RowFeatures> turned = {transformedRow("Upright90", WindowTransform::quarterTurnClockwise, tables),
                                             transformedRow("UprightMinus90", WindowTransform::quarterTurnCounterClockwise, tables),
                                             transformedRow("Upright180", WindowTransform::halfTurn, tables)};
    const size_t n = tables.calcFeatures.size();
    writeFile(outDir + "/CascadeTables.h",
              declarationsHeader({upright, placeholder}, {{"Upright", n}, {"Upright90", n}, {"UprightMinus90", n},
                                                          {"Upright180", n}, {"Placeholder", 2}}));
    writeFile(outDir + "/UprightCascade.cpp", cascadeSource(what, &upright, {row0}));
    writeFile(outDir + "/UprightTurnedCascades.cpp",
              cascadeSource("The upright cascade turned by 90, -90 and 180 degrees (rows 5, 6, 11).", nullptr, turned));
    writeFile(outDir + "/TiltedPlaceholder.cpp",
              cascadeSource("A cascade that accepts no window, in the rows of the untrained tilted family.",
                            &placeholder, {placeholderRow()}));
    writeFile(outDir + "/FaceClassifierTable.cpp", classifierTableSource());
}

} // namespace facecascades
