// A boosted cascade of rectangle features bound to one padded integral image and a
// geometric series of scales, and the scan of one scale over window positions.
//
// Calling order: create, bind the trained tables (Init), set the scale range or bind an
// image (either builds the scales for the current integral size), then scan scale by
// scale. A new image of another size or margin rebuilds the scales on its bind; one of
// the same size and margins only swaps the integral image reference. The classifier
// never owns the trained tables nor the integral image: the caller keeps both alive
// while scanning.
//
// Functions return a YResult and record the calling thread's error on failure. Internal
// to the face extractor.
#pragma once

#include "biometrics/extractors/face/detection/ClassifierTables.h"
#include "core/YList.h"
#include "core/YTypes.h"

// The largest window that a scale may have. Its regions, even a few cells larger from
// rounding, hold fewer than maxRegionPixels pixels, so that every rectangle sum fits a
// uint32 and every division by an area can be done by its exact reciprocal. Faces wider
// than 4,096 cells of the integral image are therefore not searched.
inline constexpr YUInt64 maxScaleWindowPixels = YUInt64{4096} * 4096;

// The largest scale tables (ScaleInfo records, per-scale references and ScaledFeature
// records together) that a build allocates; larger ones are refused with -4.
inline constexpr YUInt64 maxScaleTableBytes = YUInt64{1} << 30;

// One scale of the series.
struct ScaleInfo {
    YSingle Scale;
    YInt32 WindowWidth;  // the window size at this scale
    YInt32 WindowHeight;
    YInt32 XStart;       // window origins XStart <= x < XEnd, YStart <= y < YEnd are scanned
    YInt32 XEnd;
    YInt32 YStart;
    YInt32 YEnd;
    YInt32 Step;         // distance between neighbouring window origins, both directions
};

// One feature at one scale: its region areas and the integral cells it reads, as
// offsets from the window origin, 4 per rectangle sum (top-left, top-right,
// bottom-left, bottom-right) in the order of FeatureShapes.h's summedRectsOf. Only the
// first CornerCount cells are meaningful; the others are 0. The reciprocals of the two
// areas (ExactReciprocal.h) let a window's evaluation multiply where it would divide.
struct ScaledFeature {
    YInt32 AreaA;
    YInt32 AreaB;
    YInt32 Cells[16];
    YUInt64 ReciprocalA;
    YUInt64 ReciprocalB;
};

// The record of one window: its origin in integral cells, its size, three angles and
// its score.
struct FaceCandidate {
    YInt32 X;
    YInt32 Y;
    YInt32 Width;
    YInt32 Height;
    YInt16 Angle1;
    YInt16 Angle2;
    YInt16 Angle3;
    YUInt32 Score;
};

// Window origins to scan, in integral cells.
struct ScanRegion {
    YInt32 X;
    YInt32 Y;
    YInt32 Width;
    YInt32 Height;
};

struct CascadeClassifier {
    // The trained cascade (Init); the tables are not owned.
    YInt16 Angle;
    YUInt32 WindowWidth;
    YUInt32 WindowHeight;
    YUInt32 FeatureCount;
    YUInt32 StageCount;
    const YUInt32* FeatureCounts;
    const YUInt32* Thresholds;
    const YUInt32* TotalErrors;
    YUInt32 Normalizer; // a window score s normalises to (s + Normalizer / 2) / Normalizer
    const CalcFeature* CalcFeatures;
    const HiddenFeature* HiddenFeatures;

    // The image size the classifier was created for.
    YUInt32 CreatedWidth;
    YUInt32 CreatedHeight;

    // The bound integral image (not owned). IntegralWidth 0: no integral size is set,
    // and nothing can be scanned before the next bind.
    YUInt32 MarginX;
    YUInt32 MarginY;
    YUInt32 Reserved1; // 0
    YUInt32 IntegralWidth;
    YUInt32 IntegralHeight;
    const YUInt32* Integral;

    // The scales: ScaleCount ScaleInfo records and, per scale, its FeatureCount
    // ScaledFeature records within one owned block.
    YInt32 ScaleCount;
    ScaleInfo* Scales;
    ScaledFeature** ScaledFeatures;

    CascadeClassifierScanner Scanner;
    YUInt32 Reserved2; // 0
};

// A zero-filled classifier for images of createdWidth x createdHeight, with margins of
// an eighth of each side and the integral size that follows from them; no tables, no
// integral image, no scales. NULL ppClassifier -11; no memory -4 with *ppClassifier NULL.
YResult CascadeClassifierCreate(YUInt32 createdWidth, YUInt32 createdHeight, CascadeClassifier** ppClassifier);

// Binds the trained tables and computes Normalizer; a NULL scanner selects
// CascadeClassifierScan. The scales are not touched. A NULL pointer argument -11, the
// classifier left as it was.
YResult CascadeClassifierInit(CascadeClassifier* pClassifier, YInt16 angle, YUInt32 windowWidth,
                              YUInt32 windowHeight, YUInt32 featureCount, YUInt32 stageCount,
                              const YUInt32* pFeatureCounts, const YUInt32* pThresholds, const YUInt32* pTotalErrors,
                              const CalcFeature* pCalcFeatures, const HiddenFeature* pHiddenFeatures,
                              CascadeClassifierScanner scanner, YUInt32 reserved1, YUInt32 reserved2);

// Frees the scales and the classifier (not the tables, not the integral image). NULL: 0.
YResult CascadeClassifierFree(CascadeClassifier* pClassifier);

// The scale range of a detector: when the image will be shrunk by an integer factor
// f = trunc(minScale + FLT_EPSILON) - 2 above 1, the range is divided by f; then the
// scales are built.
YResult CascadeClassifierSetScaleRange(CascadeClassifier* pClassifier, YSingle minScale, YSingle step,
                                       YSingle maxScale);

// Binds an integral image. The reference is always stored; the scales are rebuilt
// with the given range only when the integral size or margins differ from the bound ones.
YResult CascadeClassifierSetImage(CascadeClassifier* pClassifier, YUInt32 integralWidth, YUInt32 integralHeight,
                                  YUInt32 marginX, YUInt32 marginY, const YUInt32* pIntegral, YSingle minScale,
                                  YSingle step, YSingle maxScale);

// Builds the scale series minScale, minScale x step, ... up to maxScale for the bound
// integral size, with each scale's scan region and ScaledFeature records. No integral
// size -1; tables above maxScaleTableBytes or no memory -4. A failed build leaves no
// scales and forgets the integral size, so that the next bind rebuilds.
YResult CascadeClassifierBuildScales(CascadeClassifier* pClassifier, YSingle minScale, YSingle step,
                                     YSingle maxScale);

// Fills the ScaledFeature records of one built scale and keeps its scan region to
// origins whose cells all lie inside the integral image. No integral size -1; -1 also
// for a table that cannot be evaluated at this scale: a kind outside the fourteen, a
// region of no pixels, cells beyond int32 offsets, or a scale below 0.5 (whose windows
// would not advance); scaleIndex outside 0 to ScaleCount - 1 -12.
YResult CascadeClassifierPrepareScale(CascadeClassifier* pClassifier, YInt32 scaleIndex);

// The generic scanner: every window origin of scale scaleIndex (0 to ScaleCount - 1,
// not checked) within pRegion (NULL: the whole scale), stepping by the scale's Step.
// Accepted windows are appended to detected; pBest (may be NULL) keeps the window with
// the highest running score, the first one on ties. No integral size or no integral
// image -1; a failed append ends the scan with its code, what was appended stays.
YResult CascadeClassifierScan(CascadeClassifier* pClassifier, YInt32 scaleIndex, const ScanRegion* pRegion,
                              YList* detected, FaceCandidate* pBest);
