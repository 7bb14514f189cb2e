// Re-expressing a trained cascade for a turned or mirrored window: every feature's
// rectangles mapped by the transformation and described again as Kind, X, Y and G1 to
// G6, then each stage regrouped by kind. The table generator stores the derived rows;
// the detector never derives them while running.
//
// Where the kind that describes the mapped rectangles has the roles of the two regions
// swapped (the mapped region A is its region B), the feature's value changes sign and
// its interval becomes Low' = -Low - Range with the same Range, so it votes as before.
#pragma once

#include "biometrics/extractors/face/detection/ClassifierTables.h"

namespace y::face {

// A point (x, y), y downward, of a W x H window goes to:
enum class WindowTransform {
    quarterTurnClockwise,        // (H - y, x)
    quarterTurnCounterClockwise, // (y, W - x)
    halfTurn,                    // (W - x, H - y)
    mirrorLeftRight,             // (W - x, y)
    mirrorTopBottom,             // (x, H - y)
};

// One feature of a windowWidth x windowHeight window as the transformation shows it.
// -1 for a kind outside the fourteen or a feature that leaves the window.
YResult transformFeature(WindowTransform transform, YUInt32 windowWidth, YUInt32 windowHeight,
                         const CalcFeature& calc, const HiddenFeature& hidden, CalcFeature* pCalc,
                         HiddenFeature* pHidden);

// A cascade's features, stage by stage (featureCounts), transformed into the output
// tables (which must not overlap the input), each stage's features grouped by kind in
// featureKindOrder and otherwise kept in order. A transformation after another is the
// second one applied to the first one's output. -1 as for transformFeature.
YResult transformCascadeFeatures(WindowTransform transform, YUInt32 windowWidth, YUInt32 windowHeight,
                                 YUInt32 stageCount, const YUInt32* featureCounts, const CalcFeature* calcFeatures,
                                 const HiddenFeature* hiddenFeatures, CalcFeature* pCalcFeatures,
                                 HiddenFeature* pHiddenFeatures);

} // namespace y::face
