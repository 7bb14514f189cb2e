// The tuning values of the finger extractor's two ridge passes: the normal pass's group
// at the processing resolution and the light pass's at half of it. The member defaults
// are the general scanner profile's; a scanner profile then overrides a few.
#pragma once

#include "core/YTypes.h"

namespace y::finger {

// The setters in the source file start from a default-constructed group, so a new member needs an
// initializer here; without one a profile change would copy an indeterminate value into the
// caller's group.
struct Params {
    YBool UareU4KTweaks = Y_FALSE;
    YByte UareU4KEdgesMinWhite = 230;
    YInt32 UareU4KEdgesWindow = 5;
    YInt32 UareU4KEdgesPercent = 30;
    YInt32 UareU4KEdgesSmoothWindow = 2;
    YBool WienerFirst = Y_FALSE;
    YInt32 NormalizationSmoothingWindow = 4;
    YInt32 NormalizationWindow = 128;
    YBool UseOldOrients = Y_FALSE;
    YInt32 OrientsWindow = 12;
    // Together with BadAreaMinCoherence this is what the scanner profiles override most; mode 300,
    // for example, turns 70 and 60 into 50 and 80.
    YByte OrientsMinModule = 70;
    YInt32 BadAreaWindow = 16;
    YByte BadAreaMinCoherence = 60;
    YInt32 BadAreaSPDistance = 16;
    YInt32 SPCurvatureWindow = 2;
    YInt32 SPDirectionRadius = 40;
    YBool UseGImage = Y_TRUE;
    YInt32 GImageWindow = 16;
    YInt32 GImageSmoothingWindow = 16;
    YInt32 BinarizationWindow1 = 3;
    YInt32 BinarizationWindow2 = 5;
    YInt32 BinarizationWindow3 = 7;
    // Modes 300, 400 and 700 replace both thresholds; the other modes leave 130 and 115.
    YByte BinarizationThreshold1 = 130;
    YByte BinarizationThreshold2 = 115;
    YInt32 OrientFilteringWindow = 12;
    YInt32 OrientFilteringIterations = 2;
    YInt32 FilteringOrientsWindow = 12;
    YByte FilteringMaxCoherence = 255;
    YByte FilteringMinCoherence = 245;
    YInt32 FilteringNecessaryIterations = 0;
    YInt32 FilteringAdditionalIterations = 4;
    YInt32 SkeletonizationMaxIterations = 6;
    YInt32 LinesEliminationTraceLength = 10;
    YInt32 LinesEliminationMinLength = 4;
    YInt32 LinesEliminationWindow = 15;
    YByte LinesEliminationDirDiff = 117;
    YInt32 EyesEliminationTraceLength = 30;
    YByte EyesEliminationDir1 = 117;
    YByte EyesEliminationDir2 = 100;
    YByte EyesEliminationDir3 = 75;
    YByte EyesEliminationDir4 = 53;
    YByte EyesEliminationDir5 = 32;
    // LightParams halves these four lengths and rounds up: 10, 15, 5 and 3 become 5, 8, 3 and 2.
    // The Dir values above and the DirDiff below are the same in both groups.
    YInt32 EyesEliminationLength1 = 10;
    YInt32 EyesEliminationLength2 = 15;
    YInt32 EyesEliminationLength3 = 5;
    YInt32 EyesEliminationLengthT = 3;
    YByte EyesEliminationDirDiff = 43;
    YInt32 LineTraceLength = 20;
    YInt32 EndMinLength = 20;
    YInt32 BranchMinLength = 10;
    YBool TraceCorrectLength = Y_FALSE;
    YBool UseOldDirCompute = Y_FALSE;
    // Like the other five values a profile change keeps, this default reaches a group when it is
    // constructed, not through SetParamsDefaults.
    YBool UseBranchHeuristics = Y_TRUE;
    YInt32 MinutiaQualityWindow = 16;
    YInt32 MinutiaCurvatureWindow = 10;
    YInt32 BadMinutiaeDistance = 15;
    YInt32 BadMinutiaeCount = 5;
    YInt32 BadMinutiaeEndsDistance = 3;
    YInt32 BadMinutiaeBifurcationsDistance = 6;
    YByte BadMinutiaeDirDiff = 21;
    YInt32 BadMinutiaeEdgeDistance = 10;
    YBool RidgeCountsPWA = Y_TRUE;
    YInt32 RidgeCountsWindow = 4;
    YInt32 RidgeCountsEdge = 10;
    YBool DoNotInvertInvertedMinutiaTypes = Y_FALSE;
};

// A type of its own rather than a second Params, because the members differ: it has no WienerFirst
// and no Filtering values, and one BadMinutiaeTwoDistance where Params has separate distances for
// ends and bifurcations. Members that the templates in the source file touch must keep the same
// names in both types.
struct LightParams {
    YBool UareU4KTweaks = Y_FALSE;
    YByte UareU4KEdgesMinWhite = 230;
    YInt32 UareU4KEdgesWindow = 5;
    YInt32 UareU4KEdgesPercent = 30;
    YInt32 UareU4KEdgesSmoothWindow = 2;
    YInt32 NormalizationSmoothingWindow = 2;
    YInt32 NormalizationWindow = 64;
    YBool UseOldOrients = Y_FALSE;
    YInt32 OrientsWindow = 6;
    YByte OrientsMinModule = 70;
    YInt32 BadAreaWindow = 8;
    YByte BadAreaMinCoherence = 70;
    YInt32 BadAreaSPDistance = 8;
    YInt32 SPCurvatureWindow = 2;
    YInt32 SPDirectionRadius = 20;
    YBool UseGImage = Y_TRUE;
    // Not halved like most windows here: both GImage windows are 16 in Params as well.
    YInt32 GImageWindow = 16;
    YInt32 GImageSmoothingWindow = 16;
    YInt32 BinarizationWindow1 = 1;
    YInt32 BinarizationWindow2 = 2;
    YInt32 BinarizationWindow3 = 3;
    // Higher than the 130 and 115 of the normal pass, and no profile overrides them for the light
    // group.
    YByte BinarizationThreshold1 = 160;
    YByte BinarizationThreshold2 = 140;
    YInt32 OrientFilteringWindow = 6;
    YInt32 OrientFilteringIterations = 3;
    YInt32 SkeletonizationMaxIterations = 6;
    YInt32 LinesEliminationTraceLength = 5;
    YInt32 LinesEliminationMinLength = 3;
    YInt32 LinesEliminationWindow = 8;
    YByte LinesEliminationDirDiff = 117;
    YInt32 EyesEliminationTraceLength = 15;
    YByte EyesEliminationDir1 = 117;
    YByte EyesEliminationDir2 = 100;
    YByte EyesEliminationDir3 = 75;
    YByte EyesEliminationDir4 = 53;
    YByte EyesEliminationDir5 = 32;
    YInt32 EyesEliminationLength1 = 5;
    YInt32 EyesEliminationLength2 = 8;
    YInt32 EyesEliminationLength3 = 3;
    YInt32 EyesEliminationLengthT = 2;
    YByte EyesEliminationDirDiff = 43;
    YInt32 LineTraceLength = 10;
    // Below half of the normal pass's 20, so it cannot be derived by halving.
    YInt32 EndMinLength = 9;
    YInt32 BranchMinLength = 5;
    YBool TraceCorrectLength = Y_FALSE;
    YBool UseOldDirCompute = Y_FALSE;
    YBool UseBranchHeuristics = Y_TRUE;
    YInt32 MinutiaQualityWindow = 8;
    YInt32 MinutiaCurvatureWindow = 5;
    YInt32 BadMinutiaeDistance = 8;
    YInt32 BadMinutiaeCount = 5;
    YInt32 BadMinutiaeTwoDistance = 3;
    YInt32 BadMinutiaeEdgeDistance = 5;
    YBool RidgeCountsPWA = Y_TRUE;
    YInt32 RidgeCountsWindow = 2;
    YInt32 RidgeCountsEdge = 5;
    YBool DoNotInvertInvertedMinutiaTypes = Y_FALSE;
};

// Writes every value of the group for the scanner profile mode: the general profile's
// value, then the profile's overrides. UseOldOrients, TraceCorrectLength,
// UseOldDirCompute, UseBranchHeuristics, RidgeCountsPWA and
// DoNotInvertInvertedMinutiaTypes are left as they are: only a full reset writes them.
// A profile without overrides (any unknown value too) gives the general values.
void SetParamsDefaults(Params& params, YUInt32 mode);
// Has overrides for modes 100, 201, 810, 1000 and 1100 only. Mode 300, which changes four values
// in Params, gives the general values here, so a scanner change has to call both functions with
// the same mode.
void SetLightParamsDefaults(LightParams& params, YUInt32 mode);

} // namespace y::finger
