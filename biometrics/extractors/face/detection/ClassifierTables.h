// The records of a trained cascade as it is compiled into the program: one CalcFeature
// (geometry) and one HiddenFeature (kind, interval, votes) per feature, the per-stage
// uint32 tables, and the row descriptor that names them together with the window
// size, the counts and the row's scanning routine.
//
// Every field has a fixed width so that the table generator can emit the tables as
// constant arrays of these records. Internal to the face extractor.
#pragma once

#include "core/YList.h"
#include "core/YTypes.h"

struct CascadeClassifier;
struct FaceCandidate;
struct ScanRegion;

// The fourteen feature kinds (their rectangles: FeatureShapes.h). Kinds below this one
// are adjacent rectangles (two bands, three bands, a 2 x 2 checkerboard, a
// centre-surround), whose region A is read as an enclosing rectangle less region B; from
// it on, separated rectangles.
inline constexpr YUInt16 firstSeparatedFeatureKind = 100;

// The order of the kind groups within every stage of a table.
inline constexpr YUInt16 featureKindOrder[] = {20, 21, 30, 31, 50, 40, 122, 123, 132, 133, 134, 135, 141, 142};

// The per-stage tables hold this many entries; cascades of fewer stages hold 0 in the rest.
inline constexpr int storedStageCount = 20;

// The geometry of one feature inside the window. G[0] to G[5] are the sizes and
// offsets G1 to G6 whose meaning depends on Kind (FeatureShapes.h).
struct CalcFeature {
    YUInt32 FeatureId; // identifies the trained feature; detection does not read it
    YByte Kind;
    YByte X; // the feature's origin inside the window
    YByte Y;
    YByte G[6];
};

// How one feature votes. The feature votes VoteInside when its value lies in Low to
// Low + Range inclusive, otherwise VoteOutside.
struct HiddenFeature {
    YUInt16 Kind;        // equal to the CalcFeature's Kind
    YUInt16 CornerCount; // integral cells read: 8, 12 or 16, fixed by Kind
    YInt32 Low;
    YUInt32 Range;
    YUInt32 VoteInside;
    YUInt32 VoteOutside;
};

// A scanning routine: evaluates every window origin of one scale (within the region
// when one is given), appends the accepted windows to detected and keeps the best
// running score in pBest (may be NULL). CascadeClassifierScan is the generic one.
using CascadeClassifierScanner = YResult (*)(CascadeClassifier* pClassifier, YInt32 scaleIndex,
                                             const ScanRegion* pRegion, YList* detected, FaceCandidate* pBest);

// One row of a rotation table: a trained cascade as seen by a detector turned by Angle.
struct ClassifierDescriptor {
    YInt16 Angle; // degrees of in-plane rotation; positive turns clockwise on screen
    YUInt32 WindowWidth;
    YUInt32 WindowHeight;
    YUInt32 FeatureCount;
    YUInt32 StageCount;
    const YUInt32* FeatureCounts; // features per stage; their sum is FeatureCount
    const YUInt32* Thresholds;    // a window passes a stage when its sum of votes is above this
    const YUInt32* TotalErrors;   // the largest sum each stage can reach
    const CalcFeature* CalcFeatures;
    const HiddenFeature* HiddenFeatures;
    CascadeClassifierScanner Scanner; // NULL: the generic scanner
};
