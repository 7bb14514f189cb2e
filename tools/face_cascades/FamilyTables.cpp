// The upright family's files and the rotation table.
#include "FamilyTables.h"

#include "RotationTable.h"
#include "TableWriter.h"
#include "TransformedRows.h"

namespace facecascades {

// Row 0 is written as it was given and the other three rows are derived from it. All turning
// happens before the first file is written, so a feature that cannot be turned leaves the folder
// untouched.
void writeUprightFamily(const std::string& outDir, const IntegerCascade& tables, const std::string& what)
{
    // One set of stage tables serves all four rows, since a turn changes only the features. That
    // is why the turned rows' source gets nullptr for its stages.
    const StageTables upright{"upright",          tables.stageCount,  static_cast<uint32_t>(tables.calcFeatures.size()),
                              tables.featureCounts, tables.thresholds, tables.totalErrors};
    const RowFeatures row0{"Upright", tables.calcFeatures, tables.hiddenFeatures};
    using y::face::WindowTransform;
    const std::vector<RowFeatures> turned = {transformedRow("Upright90", {WindowTransform::quarterTurnClockwise}, tables),
                                             transformedRow("UprightMinus90", {WindowTransform::quarterTurnCounterClockwise}, tables),
                                             transformedRow("Upright180", {WindowTransform::halfTurn}, tables)};
    // Turning keeps the number of features, so every row's arrays are declared with the same
    // length.
    const size_t n = tables.calcFeatures.size();
    writeFile(outDir + "/CascadeTables.h",
              declarationsHeader({upright}, {{"Upright", n}, {"Upright90", n}, {"UprightMinus90", n}, {"Upright180", n}}));
    writeFile(outDir + "/UprightCascade.cpp", cascadeSource(what, &upright, {row0}));
    writeFile(outDir + "/UprightTurnedCascades.cpp",
              cascadeSource("The upright cascade turned by 90, -90 and 180 degrees (rows 5, 6, 11).", nullptr, turned));
    writeRotationTable(outDir);
}

} // namespace facecascades
