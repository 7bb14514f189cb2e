// face_cascades_convert: the detector's trained face tables from OpenCV's frontal-face
// cascade, written as C++ sources into data/face_cascades/.
//
//   face_cascades_convert <haarcascade_frontalface_default.xml> <output folder>
//   face_cascades_convert --measure <cascade.xml> <media folder> <face_truth.tsv>
//
// The first form writes the tables and prints what the conversion chose; the second
// prints the measurements on which the fixed recipe below rests.
#include "RecipeMeasurement.h"
#include "TableWriter.h"
#include "UprightConversion.h"
#include "biometrics/extractors/face/detection/FeatureTransform.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

using namespace facecascades;

// The recipe. The first four values are measured with --measure on the marked stills
// (data/README.md) and rounded: the median deviation of OpenCV's detection windows (inner
// 22 x 22 pixels), the mean eye midpoint in them and 8 over the mean eye distance. Stages
// 15 to 24 are merged pairwise into 5, so that 20 stages remain; the last one asks for
// 60 percent of its largest sum instead of OpenCV's 58.
constexpr ConversionRecipe recipe{41.7, 11.45, 9.07, 0.905, 15, 0.60};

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

RowFeatures transformedRow(const std::string& suffix, y::face::WindowTransform transform, const UprightTables& tables)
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

int convert(const std::string& cascadePath, const std::string& outDir)
{
    const HaarCascade cascade = readHaarCascade(cascadePath);
    const UprightTables tables = convertUprightCascade(cascade, recipe);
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
    writeFile(outDir + "/UprightCascade.cpp",
              cascadeSource("The upright frontal-face cascade (row 0), converted from OpenCV's.", &upright, {row0}));
    writeFile(outDir + "/UprightTurnedCascades.cpp",
              cascadeSource("The upright cascade turned by 90, -90 and 180 degrees (rows 5, 6, 11).", nullptr, turned));
    writeFile(outDir + "/TiltedPlaceholder.cpp",
              cascadeSource("A cascade that accepts no window, in the rows of the untrained tilted family.",
                            &placeholder, {placeholderRow()}));
    writeFile(outDir + "/FaceClassifierTable.cpp", classifierTableSource());
    writeFile(outDir + "/LICENSE.haarcascade_frontalface_default.txt",
              "The upright face tables in this folder are converted from OpenCV's\n"
              "haarcascade_frontalface_default.xml, distributed under this notice:\n" +
                  cascade.notice + "\n");

    std::cout << "upright cascade: " << cascade.stages.size() << " OpenCV stages into " << tables.stageCount
              << " stages of " << n << " features\n";
    for (const std::string& note : tables.notes) std::cout << "  " << note << "\n";
    std::cout << "intervals limited to mean differences -236 to 236; clipped further: " << tables.clipped.size()
              << " of " << n << "\n";
    for (const ClippedInterval& c : tables.clipped) {
        std::cout << "  stage " << c.stage << " feature " << c.feature << ": " << c.misplacedValues
                  << " differences vote the other way\n";
    }

    return 0;
}

int measure(const std::string& cascadePath, const std::string& mediaDir, const std::string& truthPath)
{
    const RecipeMeasurement m = measureRecipe(cascadePath, mediaDir, truthPath);
    std::printf("OpenCV found %d of %d marked faces\n", m.faces, m.marked);
    std::printf("median window deviation %.2f\n", m.deviation);
    std::printf("mean eye midpoint (%.2f, %.2f), eye distance %.3f: scale %.4f\n", m.eyeMidpointX, m.eyeMidpointY,
                m.eyeDistance, m.eyeDistance > 0 ? 8 / m.eyeDistance : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string first = argc > 1 ? argv[1] : "";
        if (first == "--measure" && argc == 5) return measure(argv[2], argv[3], argv[4]);
        if (argc == 3 && first != "--measure") return convert(argv[1], argv[2]);
        std::cerr << "usage: face_cascades_convert <cascade.xml> <output folder>\n"
                     "       face_cascades_convert --measure <cascade.xml> <media folder> <face_truth.tsv>\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "face_cascades_convert: " << e.what() << "\n";
        return 1;
    }
}
