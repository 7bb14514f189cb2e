/*
 * Derives a row's features by running the family's features through a list of window
 * transformations, in order, each on the previous one's result. An empty list gives the family's
 * features unchanged.
 */
#include "TransformedRows.h"

#include <stdexcept>

namespace facecascades {

RowFeatures transformedRow(const std::string& suffix, const std::vector<y::face::WindowTransform>& transforms,
                           const IntegerCascade& family)
{
    RowFeatures row{suffix, family.calcFeatures, family.hiddenFeatures};
    for (y::face::WindowTransform transform : transforms) {
        // Copies serve as input because the call writes its result into row's own arrays, which
        // already have the right size.
        const std::vector<CalcFeature> calc = row.calc;
        const std::vector<HiddenFeature> hidden = row.hidden;
        if (y::face::transformCascadeFeatures(transform, 24, 24, family.stageCount, family.featureCounts.data(),
                                              calc.data(), hidden.data(), row.calc.data(), row.hidden.data()) != 0)
            throw std::runtime_error("a feature cannot be transformed for row " + suffix);
    }
    return row;
}

} // namespace facecascades
