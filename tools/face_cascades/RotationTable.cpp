/*
 * Builds the source text of the rotation table from a fixed list of rows and writes it in one go.
 * Only array names are put together here, not their contents, so the arrays must be defined by the
 * sources of the two families under exactly these names.
 */
#include "RotationTable.h"

#include "TableWriter.h"

namespace facecascades {

namespace {

// The two strings are pasted into identifiers, so they must match the prefixes and suffixes that
// the family writers use.
struct Row {
    int angle;
    const char* family;   // prefix of the stage tables
    const char* features; // suffix of the feature arrays
};

// Rows 0, 5, 6 and 11 hold the upright family, the others the tilted one.
constexpr Row rows[] = {{0, "upright", "Upright"},          {30, "tilted", "Tilted"},
                        {-30, "tilted", "TiltedMinus30"},   {60, "tilted", "Tilted60"},
                        {-60, "tilted", "TiltedMinus60"},   {90, "upright", "Upright90"},
                        {-90, "upright", "UprightMinus90"}, {120, "tilted", "Tilted120"},
                        {-120, "tilted", "TiltedMinus120"}, {150, "tilted", "Tilted150"},
                        {-150, "tilted", "TiltedMinus150"}, {180, "upright", "Upright180"}};

} // namespace

void writeRotationTable(const std::string& outDir)
{
    std::string out = generatedBanner("The rotation table: one trained cascade per in-plane rotation.") +
                      "#include \"data/face_cascades/FaceClassifierTable.h\"\n\n"
                      "#include \"data/face_cascades/CascadeTables.h\"\n"
                      "#include \"data/face_cascades/TiltedCascadeTables.h\"\n\n"
                      "using namespace y::face::cascades;\n\n"
                      "const ClassifierDescriptor FaceClassifierTable[faceClassifierRowCount] = {\n";
    // List order becomes row number, so moving an entry renumbers the rows.
    for (const Row& row : rows) {
        const std::string f = row.family;
        // The row for 30 starts "{30, 24, 24, tiltedFeatureCount, tiltedStageCount" and ends with
        // "calcFeaturesTilted, hiddenFeaturesTilted, nullptr}". Rows of one family thus share the
        // stage tables and differ in angle and features.
        out += "    {" + std::to_string(row.angle) + ", 24, 24, " + f + "FeatureCount, " + f + "StageCount, " + f +
               "FeatureCounts, " + f + "Thresholds, " + f + "TotalErrors, calcFeatures" + row.features +
               ", hiddenFeatures" + row.features + ", nullptr},\n";
    }
    writeFile(outDir + "/FaceClassifierTable.cpp", out + "};\n");
}

} // namespace facecascades
