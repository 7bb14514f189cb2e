// The finger extractor's parameter table, its defaults by kind, the setters that keep
// the counts within the kind's limits and keep palm-only restrictions, the scanner
// profile switch, and the reset and before-copy hooks.
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/matchers/FingerScannerModes.h"
#include "core/YParametersInternal.h"

#include <cstdint>

using y::finger::LightParams;
using y::finger::Params;

namespace {

// Bounds are handed to the parameter table by address, so these constants need static storage and
// the same type as the values they limit.
constexpr YInt32 zero = 0;
constexpr YInt32 one = 1;
constexpr YInt32 seven = 7;
constexpr YInt32 hundred = 100;
// Serves as the upper bound of GeneralizationMaximalRotation and as its default. It is a YByte
// because that parameter is a byte.
constexpr YByte maxGeneralizationRotation = 128;
// The largest int32, so by default no crop size that fits the type exceeds the limit.
constexpr YInt32 unlimited = INT32_MAX;
constexpr YInt32 processingResolution = 500;
// Shared by the full reset and by setMode, so both bring the variance to the same value.
constexpr YByte cropMaxVarianceDefault = 50;

// Record lists hold at most 255 minutiae and 15 singular points of each kind for
// fingers; palm records are larger.
constexpr YInt32 fingerMinutiaLimit = 255;
constexpr YInt32 palmMinutiaLimit = 65535;
constexpr YInt32 fingerSingularPointLimit = 15;
constexpr YInt32 palmSingularPointLimit = 255;

// The name tables are passed as template arguments to standardValues, which requires objects with
// static storage. The values are the public TemplateSize numbers and not positions in the array:
// LargeMedium is 128 at index 2.
constexpr y::StandardValue<YInt32> templateSizes[] = {{YFINGEREX_TEMPLATE_SIZE_SMALL, L"Small"},
                                                      {YFINGEREX_TEMPLATE_SIZE_SMALL_MEDIUM, L"SmallMedium"},
                                                      {YFINGEREX_TEMPLATE_SIZE_LARGE_MEDIUM, L"LargeMedium"},
                                                      {YFINGEREX_TEMPLATE_SIZE_LARGE, L"Large"}};

// The values jump from 2 to 5, so an array index must not be used as a ridge-count kind:
// FourNeighborsWithIndexes is at index 3 but has the value 5.
constexpr y::StandardValue<YInt32> ridgeCountKinds[] = {
    {YFINGEREX_RIDGE_COUNTS_NONE, L"None"},
    {YFINGEREX_RIDGE_COUNTS_FOUR_NEIGHBORS, L"FourNeighbors"},
    {YFINGEREX_RIDGE_COUNTS_EIGHT_NEIGHBORS, L"EightNeighbors"},
    {YFINGEREX_RIDGE_COUNTS_FOUR_NEIGHBORS_WITH_INDEXES, L"FourNeighborsWithIndexes"},
    {YFINGEREX_RIDGE_COUNTS_EIGHT_NEIGHBORS_WITH_INDEXES, L"EightNeighborsWithIndexes"}};

constexpr y::StandardValue<YInt32> returnedImages[] = {{YFINGEREX_RETURNED_IMAGE_NONE, L"None"},
                                                       {YFINGEREX_RETURNED_IMAGE_BINARIZED, L"Binarized"},
                                                       {YFINGEREX_RETURNED_IMAGE_SKELETONIZED, L"Skeletonized"}};

constexpr y::StandardValue<YInt32> minutiaTypes[] = {{YFINGEREX_MINUTIA_TYPE_UNKNOWN, L"Unknown"},
                                                     {YFINGEREX_MINUTIA_TYPE_END, L"End"},
                                                     {YFINGEREX_MINUTIA_TYPE_BIFURCATION, L"Bifurcation"}};

// A palm extractor keeps these off unless blocked parameters are enabled: palm records
// carry no singular points, no qualities and only the main sub-record.
template <typename T>
void storeUnlessBlocked(const FingerExtractor& extractor, T& field, T value)
{
    // The whole && expression is the condition of the ?:. For a palm extractor with blocked
    // parameters off, setting TemplateSize to 256 stores 0, while a finger extractor stores 256.
    // The test is made when the value is set, so EnableBlockedParams has to be switched on first;
    // switching it on later does not bring back a value that was replaced by 0, and switching it
    // off does not clear one already stored.
    field = extractor.isPalm != Y_FALSE && extractor.EnableBlockedParams == Y_FALSE ? T{0} : value;
}

YResult setExtractSingularPoints(FingerExtractor* pExtractor, const YBool* pValue)
{
    // The setter succeeds even when the restriction replaces the value, so a caller learns of it
    // only by reading the parameter back.
    storeUnlessBlocked(*pExtractor, pExtractor->ExtractSingularPoints, *pValue);
    return Y_OK;
}

YResult setUseQuality(FingerExtractor* pExtractor, const YBool* pValue)
{
    // The palm default is also 0, so a restricted set leaves the same value as a reset.
    storeUnlessBlocked(*pExtractor, pExtractor->UseQuality, *pValue);
    return Y_OK;
}

YResult setUseSubRecordQualities(FingerExtractor* pExtractor, const YBool* pValue)
{
    // Restricted separately from UseQuality: setting one of the two flags does not change the
    // other.
    storeUnlessBlocked(*pExtractor, pExtractor->UseSubRecordQualities, *pValue);
    return Y_OK;
}

YResult setTemplateSize(FingerExtractor* pExtractor, const YInt32* pValue)
{
    // The stored 0 is YFINGEREX_TEMPLATE_SIZE_SMALL, a valid size in its own right, so a
    // restricted palm extractor keeps a usable setting.
    storeUnlessBlocked(*pExtractor, pExtractor->TemplateSize, *pValue);
    return Y_OK;
}

// Common path of the count setters. The limit is passed in because it depends on the extractor's
// kind, which a fixed bound in the parameter table could not express.
YResult storeCount(YInt32& field, YInt32 value, YInt32 limit)
{
    // Both ends are allowed, and a refused value leaves the field as it was. MaxMinutiaCount 300
    // fails on a finger extractor, since 300 > 255, but is stored on a palm extractor, whose limit
    // is 65535.
    if (value < 0 || value > limit) return y::raise(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"Value pValue points to is out of range");
    field = value;
    return Y_OK;
}

// Read by the setters and by FingerExtractorSetDefaults, so a default maximum equals the largest
// value that the setter accepts.
YInt32 minutiaLimitOf(const FingerExtractor& extractor)
{
    return extractor.isPalm != Y_FALSE ? palmMinutiaLimit : fingerMinutiaLimit;
}

// One limit serves cores, deltas and double cores. It applies to each count separately and not to
// their sum.
YInt32 singularPointLimitOf(const FingerExtractor& extractor)
{
    return extractor.isPalm != Y_FALSE ? palmSingularPointLimit : fingerSingularPointLimit;
}

YResult setMinMinutiaCount(FingerExtractor* pExtractor, const YInt32* pValue)
{
    // Zero passes the check.
    return storeCount(pExtractor->MinMinutiaCount, *pValue, minutiaLimitOf(*pExtractor));
}

YResult setMaxMinutiaCount(FingerExtractor* pExtractor, const YInt32* pValue)
{
    return storeCount(pExtractor->MaxMinutiaCount, *pValue, minutiaLimitOf(*pExtractor));
}

YResult setGeneralizationMinMinutiaCount(FingerExtractor* pExtractor, const YInt32* pValue)
{
    // The merged record is held to the same limits as an extracted one, although its minimum is a
    // separate parameter.
    return storeCount(pExtractor->GeneralizationMinMinutiaCount, *pValue, minutiaLimitOf(*pExtractor));
}

YResult setMaxCoreCount(FingerExtractor* pExtractor, const YInt32* pValue)
{
    // Stored independently of the delta and double-core maxima: a finger extractor accepts 15 for
    // each of the three.
    return storeCount(pExtractor->MaxCoreCount, *pValue, singularPointLimitOf(*pExtractor));
}

YResult setMaxDeltaCount(FingerExtractor* pExtractor, const YInt32* pValue)
{
    return storeCount(pExtractor->MaxDeltaCount, *pValue, singularPointLimitOf(*pExtractor));
}

YResult setMaxDoubleCoreCount(FingerExtractor* pExtractor, const YInt32* pValue)
{
    return storeCount(pExtractor->MaxDoubleCoreCount, *pValue, singularPointLimitOf(*pExtractor));
}

// A scanner profile rewrites both pass groups with its values (the profile-independent
// ones stay) and brings the crop's background variance back to its default.
YResult setMode(FingerExtractor* pExtractor, const YUInt32* pValue)
{
    // The mode is stored first because the two calls below read it back from the extractor.
    pExtractor->Mode = *pValue;
    // Values of the two groups that were set one by one before a mode change are overwritten where
    // the profile defines them. A caller who wants a profile with adjustments must set Mode first
    // and the single values afterwards.
    y::finger::SetParamsDefaults(pExtractor->Params, pExtractor->Mode);
    y::finger::SetLightParamsDefaults(pExtractor->LightParams, pExtractor->Mode);
    // CropMaxVariance lies outside both groups, so the calls above do not reach it. A custom
    // variance also has to be set after the mode.
    pExtractor->CropMaxVariance = cropMaxVarianceDefault;
    return Y_OK;
}

// The parameter's text name is made from the field's own identifier: #field gives "OrientsWindow"
// and the L prefix makes it a wide string. Renaming a field therefore also renames the public
// parameter.
#define Y_NORMAL_PARAM(field, type, id) Y_PARAMETER(Params, field, type, id, L## #field)
#define Y_LIGHT_PARAM(field, type, id) Y_PARAMETER(LightParams, field, type, id, L## #field)

// Each entry ties a field of Params to its type, id and bounds. The type given must agree with the
// field, because values are passed as untyped pointers. Most int32 entries have a minimum of 0;
// BadMinutiaeCount starts at 1, UareU4KEdgesPercent runs from 0 to 100 and the two filtering
// iteration counts from 0 to 7. OrientFilteringIterations and SkeletonizationMaxIterations carry
// no bound in this table.
constexpr auto paramsMembers = y::parameterList<Params>(
    Y_NORMAL_PARAM(UareU4KTweaks, ypvtBoolean, 10210),
    Y_NORMAL_PARAM(UareU4KEdgesMinWhite, ypvtByte, 10211),
    Y_NORMAL_PARAM(UareU4KEdgesWindow, ypvtInt32, 10212).minimum(&zero),
    Y_NORMAL_PARAM(UareU4KEdgesPercent, ypvtInt32, 10213).range(&zero, &hundred),
    Y_NORMAL_PARAM(UareU4KEdgesSmoothWindow, ypvtInt32, 10214).minimum(&zero),
    Y_NORMAL_PARAM(WienerFirst, ypvtBoolean, 10301),
    Y_NORMAL_PARAM(NormalizationSmoothingWindow, ypvtInt32, 10401).minimum(&zero),
    Y_NORMAL_PARAM(NormalizationWindow, ypvtInt32, 10402).minimum(&zero),
    Y_NORMAL_PARAM(UseOldOrients, ypvtBoolean, 10500),
    Y_NORMAL_PARAM(OrientsWindow, ypvtInt32, 10501).minimum(&zero),
    Y_NORMAL_PARAM(OrientsMinModule, ypvtByte, 10502),
    Y_NORMAL_PARAM(BadAreaWindow, ypvtInt32, 10511).minimum(&zero),
    Y_NORMAL_PARAM(BadAreaMinCoherence, ypvtByte, 10512),
    Y_NORMAL_PARAM(BadAreaSPDistance, ypvtInt32, 10513).minimum(&zero),
    Y_NORMAL_PARAM(SPCurvatureWindow, ypvtInt32, 10541).minimum(&zero),
    Y_NORMAL_PARAM(SPDirectionRadius, ypvtInt32, 10542).minimum(&zero),
    Y_NORMAL_PARAM(UseGImage, ypvtBoolean, 10600),
    Y_NORMAL_PARAM(GImageWindow, ypvtInt32, 10601).minimum(&zero),
    Y_NORMAL_PARAM(GImageSmoothingWindow, ypvtInt32, 10602).minimum(&zero),
    Y_NORMAL_PARAM(BinarizationWindow1, ypvtInt32, 10701).minimum(&zero),
    Y_NORMAL_PARAM(BinarizationWindow2, ypvtInt32, 10702).minimum(&zero),
    Y_NORMAL_PARAM(BinarizationWindow3, ypvtInt32, 10703).minimum(&zero),
    Y_NORMAL_PARAM(BinarizationThreshold1, ypvtByte, 10711),
    Y_NORMAL_PARAM(BinarizationThreshold2, ypvtByte, 10712),
    Y_NORMAL_PARAM(OrientFilteringWindow, ypvtInt32, 10801).minimum(&zero),
    Y_NORMAL_PARAM(OrientFilteringIterations, ypvtInt32, 10802),
    Y_NORMAL_PARAM(FilteringOrientsWindow, ypvtInt32, 10901).minimum(&zero),
    Y_NORMAL_PARAM(FilteringMaxCoherence, ypvtByte, 10902),
    Y_NORMAL_PARAM(FilteringMinCoherence, ypvtByte, 10903),
    Y_NORMAL_PARAM(FilteringNecessaryIterations, ypvtInt32, 10911).range(&zero, &seven),
    Y_NORMAL_PARAM(FilteringAdditionalIterations, ypvtInt32, 10912).range(&zero, &seven),
    Y_NORMAL_PARAM(SkeletonizationMaxIterations, ypvtInt32, 11001),
    Y_NORMAL_PARAM(LinesEliminationTraceLength, ypvtInt32, 11101).minimum(&zero),
    Y_NORMAL_PARAM(LinesEliminationMinLength, ypvtInt32, 11102).minimum(&zero),
    Y_NORMAL_PARAM(LinesEliminationWindow, ypvtInt32, 11103).minimum(&zero),
    Y_NORMAL_PARAM(LinesEliminationDirDiff, ypvtByte, 11104),
    Y_NORMAL_PARAM(EyesEliminationTraceLength, ypvtInt32, 11201).minimum(&zero),
    Y_NORMAL_PARAM(EyesEliminationDir1, ypvtByte, 11202),
    Y_NORMAL_PARAM(EyesEliminationDir2, ypvtByte, 11203),
    Y_NORMAL_PARAM(EyesEliminationDir3, ypvtByte, 11204),
    Y_NORMAL_PARAM(EyesEliminationDir4, ypvtByte, 11205),
    Y_NORMAL_PARAM(EyesEliminationDir5, ypvtByte, 11206),
    Y_NORMAL_PARAM(EyesEliminationLength1, ypvtInt32, 11207).minimum(&zero),
    Y_NORMAL_PARAM(EyesEliminationLength2, ypvtInt32, 11208).minimum(&zero),
    Y_NORMAL_PARAM(EyesEliminationLength3, ypvtInt32, 11209).minimum(&zero),
    Y_NORMAL_PARAM(EyesEliminationLengthT, ypvtInt32, 11210).minimum(&zero),
    Y_NORMAL_PARAM(EyesEliminationDirDiff, ypvtByte, 11211),
    Y_NORMAL_PARAM(LineTraceLength, ypvtInt32, 11301).minimum(&zero),
    Y_NORMAL_PARAM(EndMinLength, ypvtInt32, 11302).minimum(&zero),
    Y_NORMAL_PARAM(BranchMinLength, ypvtInt32, 11303).minimum(&zero),
    Y_NORMAL_PARAM(TraceCorrectLength, ypvtBoolean, 11304),
    Y_NORMAL_PARAM(UseOldDirCompute, ypvtBoolean, 11305),
    Y_NORMAL_PARAM(UseBranchHeuristics, ypvtBoolean, 11306),
    Y_NORMAL_PARAM(MinutiaQualityWindow, ypvtInt32, 11311).minimum(&zero),
    Y_NORMAL_PARAM(MinutiaCurvatureWindow, ypvtInt32, 11321).minimum(&zero),
    Y_NORMAL_PARAM(BadMinutiaeDistance, ypvtInt32, 11401).minimum(&zero),
    Y_NORMAL_PARAM(BadMinutiaeCount, ypvtInt32, 11402).minimum(&one),
    Y_NORMAL_PARAM(BadMinutiaeEndsDistance, ypvtInt32, 11403).minimum(&zero),
    Y_NORMAL_PARAM(BadMinutiaeBifurcationsDistance, ypvtInt32, 11404).minimum(&zero),
    Y_NORMAL_PARAM(BadMinutiaeDirDiff, ypvtByte, 11405),
    Y_NORMAL_PARAM(BadMinutiaeEdgeDistance, ypvtInt32, 11406).minimum(&zero),
    Y_NORMAL_PARAM(RidgeCountsPWA, ypvtBoolean, 18000),
    Y_NORMAL_PARAM(RidgeCountsWindow, ypvtInt32, 18001).minimum(&zero),
    Y_NORMAL_PARAM(RidgeCountsEdge, ypvtInt32, 18002).minimum(&zero),
    Y_NORMAL_PARAM(DoNotInvertInvertedMinutiaTypes, ypvtBoolean, 19200));

// A field that both passes share has the normal id plus 10000: OrientsWindow is 10501 there and
// 20501 here. The light pass has no WienerFirst and none of the entries 10901 to 10912. Id 21403
// is BadMinutiaeTwoDistance, while 11403 is BadMinutiaeEndsDistance, so adding 10000 to that id
// reaches a different value. A new shared field needs an entry in both lists.
constexpr auto lightParamsMembers = y::parameterList<LightParams>(
    Y_LIGHT_PARAM(UareU4KTweaks, ypvtBoolean, 20210),
    Y_LIGHT_PARAM(UareU4KEdgesMinWhite, ypvtByte, 20211),
    Y_LIGHT_PARAM(UareU4KEdgesWindow, ypvtInt32, 20212).minimum(&zero),
    Y_LIGHT_PARAM(UareU4KEdgesPercent, ypvtInt32, 20213).range(&zero, &hundred),
    Y_LIGHT_PARAM(UareU4KEdgesSmoothWindow, ypvtInt32, 20214).minimum(&zero),
    Y_LIGHT_PARAM(NormalizationSmoothingWindow, ypvtInt32, 20401).minimum(&zero),
    Y_LIGHT_PARAM(NormalizationWindow, ypvtInt32, 20402).minimum(&zero),
    Y_LIGHT_PARAM(UseOldOrients, ypvtBoolean, 20500),
    Y_LIGHT_PARAM(OrientsWindow, ypvtInt32, 20501).minimum(&zero),
    Y_LIGHT_PARAM(OrientsMinModule, ypvtByte, 20502),
    Y_LIGHT_PARAM(BadAreaWindow, ypvtInt32, 20511).minimum(&zero),
    Y_LIGHT_PARAM(BadAreaMinCoherence, ypvtByte, 20512),
    Y_LIGHT_PARAM(BadAreaSPDistance, ypvtInt32, 20513).minimum(&zero),
    Y_LIGHT_PARAM(SPCurvatureWindow, ypvtInt32, 20541).minimum(&zero),
    Y_LIGHT_PARAM(SPDirectionRadius, ypvtInt32, 20542).minimum(&zero),
    Y_LIGHT_PARAM(UseGImage, ypvtBoolean, 20600),
    Y_LIGHT_PARAM(GImageWindow, ypvtInt32, 20601).minimum(&zero),
    Y_LIGHT_PARAM(GImageSmoothingWindow, ypvtInt32, 20602).minimum(&zero),
    Y_LIGHT_PARAM(BinarizationWindow1, ypvtInt32, 20701).minimum(&zero),
    Y_LIGHT_PARAM(BinarizationWindow2, ypvtInt32, 20702).minimum(&zero),
    Y_LIGHT_PARAM(BinarizationWindow3, ypvtInt32, 20703).minimum(&zero),
    Y_LIGHT_PARAM(BinarizationThreshold1, ypvtByte, 20711),
    Y_LIGHT_PARAM(BinarizationThreshold2, ypvtByte, 20712),
    Y_LIGHT_PARAM(OrientFilteringWindow, ypvtInt32, 20801).minimum(&zero),
    Y_LIGHT_PARAM(OrientFilteringIterations, ypvtInt32, 20802),
    Y_LIGHT_PARAM(SkeletonizationMaxIterations, ypvtInt32, 21001),
    Y_LIGHT_PARAM(LinesEliminationTraceLength, ypvtInt32, 21101).minimum(&zero),
    Y_LIGHT_PARAM(LinesEliminationMinLength, ypvtInt32, 21102).minimum(&zero),
    Y_LIGHT_PARAM(LinesEliminationWindow, ypvtInt32, 21103).minimum(&zero),
    Y_LIGHT_PARAM(LinesEliminationDirDiff, ypvtByte, 21104),
    Y_LIGHT_PARAM(EyesEliminationTraceLength, ypvtInt32, 21201).minimum(&zero),
    Y_LIGHT_PARAM(EyesEliminationDir1, ypvtByte, 21202),
    Y_LIGHT_PARAM(EyesEliminationDir2, ypvtByte, 21203),
    Y_LIGHT_PARAM(EyesEliminationDir3, ypvtByte, 21204),
    Y_LIGHT_PARAM(EyesEliminationDir4, ypvtByte, 21205),
    Y_LIGHT_PARAM(EyesEliminationDir5, ypvtByte, 21206),
    Y_LIGHT_PARAM(EyesEliminationLength1, ypvtInt32, 21207).minimum(&zero),
    Y_LIGHT_PARAM(EyesEliminationLength2, ypvtInt32, 21208).minimum(&zero),
    Y_LIGHT_PARAM(EyesEliminationLength3, ypvtInt32, 21209).minimum(&zero),
    Y_LIGHT_PARAM(EyesEliminationLengthT, ypvtInt32, 21210).minimum(&zero),
    Y_LIGHT_PARAM(EyesEliminationDirDiff, ypvtByte, 21211),
    Y_LIGHT_PARAM(LineTraceLength, ypvtInt32, 21301).minimum(&zero),
    Y_LIGHT_PARAM(EndMinLength, ypvtInt32, 21302).minimum(&zero),
    Y_LIGHT_PARAM(BranchMinLength, ypvtInt32, 21303).minimum(&zero),
    Y_LIGHT_PARAM(TraceCorrectLength, ypvtBoolean, 21304),
    Y_LIGHT_PARAM(UseOldDirCompute, ypvtBoolean, 21305),
    Y_LIGHT_PARAM(UseBranchHeuristics, ypvtBoolean, 21306),
    Y_LIGHT_PARAM(MinutiaQualityWindow, ypvtInt32, 21311).minimum(&zero),
    Y_LIGHT_PARAM(MinutiaCurvatureWindow, ypvtInt32, 21321).minimum(&zero),
    Y_LIGHT_PARAM(BadMinutiaeDistance, ypvtInt32, 21401).minimum(&zero),
    Y_LIGHT_PARAM(BadMinutiaeCount, ypvtInt32, 21402).minimum(&one),
    Y_LIGHT_PARAM(BadMinutiaeTwoDistance, ypvtInt32, 21403).minimum(&zero),
    Y_LIGHT_PARAM(BadMinutiaeEdgeDistance, ypvtInt32, 21406).minimum(&zero),
    Y_LIGHT_PARAM(RidgeCountsPWA, ypvtBoolean, 28000),
    Y_LIGHT_PARAM(RidgeCountsWindow, ypvtInt32, 28001).minimum(&zero),
    Y_LIGHT_PARAM(RidgeCountsEdge, ypvtInt32, 28002).minimum(&zero),
    Y_LIGHT_PARAM(DoNotInvertInvertedMinutiaTypes, ypvtBoolean, 29200));

#undef Y_NORMAL_PARAM
#undef Y_LIGHT_PARAM

// Same scheme as the group macros, but for fields that lie directly in FingerExtractor; the ids
// come from the public header, since callers use them by name.
#define Y_TOP_PARAM(field, type, id) Y_PARAMETER(FingerExtractor, field, type, id, L## #field)

// Entries without a setter are plain values, with their bounds given beside them. Entries with a
// setter need one because their limits depend on the kind, because a palm restriction applies, or,
// for Mode, because other values change with it. Each field with a setter must also be copied in
// copyFingerExtractor. The last two entries attach the groups under the ids 10000 and 20000.
constexpr auto rootMembers = y::parameterList<FingerExtractor>(
    Y_TOP_PARAM(EnableBlockedParams, ypvtBoolean, YFINGEREX_PARAMETER_ENABLE_BLOCKED_PARAMS),
    Y_TOP_PARAM(Crop, ypvtBoolean, YFINGEREX_PARAMETER_CROP),
    Y_TOP_PARAM(CropMaxVariance, ypvtByte, YFINGEREX_PARAMETER_CROP_MAX_VARIANCE),
    Y_TOP_PARAM(MaxCroppedWidth, ypvtInt32, YFINGEREX_PARAMETER_MAX_CROPPED_WIDTH).minimum(&zero),
    Y_TOP_PARAM(MaxCroppedHeight, ypvtInt32, YFINGEREX_PARAMETER_MAX_CROPPED_HEIGHT).minimum(&zero),
    Y_TOP_PARAM(ProcHorzResolution, ypvtInt32, YFINGEREX_PARAMETER_PROC_HORZ_RESOLUTION).minimum(&zero),
    Y_TOP_PARAM(ProcVertResolution, ypvtInt32, YFINGEREX_PARAMETER_PROC_VERT_RESOLUTION).minimum(&zero),
    Y_TOP_PARAM(HelpStretch, ypvtBoolean, YFINGEREX_PARAMETER_HELP_STRETCH),
    Y_TOP_PARAM(Mode, ypvtUInt32, YFINGEREX_PARAMETER_MODE)
        .suggestedValues<y::matchers::scannerModes>()
        .setter<setMode>(),
    Y_TOP_PARAM(ExtractSingularPoints, ypvtBoolean, YFINGEREX_PARAMETER_EXTRACT_SINGULAR_POINTS)
        .setter<setExtractSingularPoints>(),
    Y_TOP_PARAM(ExtractQualities, ypvtBoolean, YFINGEREX_PARAMETER_EXTRACT_QUALITIES),
    Y_TOP_PARAM(ExtractCurvatures, ypvtBoolean, YFINGEREX_PARAMETER_EXTRACT_CURVATURES),
    Y_TOP_PARAM(ExtractGs, ypvtBoolean, YFINGEREX_PARAMETER_EXTRACT_GS),
    Y_TOP_PARAM(ExtractedRidgeCounts, ypvtInt32, YFINGEREX_PARAMETER_EXTRACTED_RIDGE_COUNTS)
        .standardValues<ridgeCountKinds>(),
    Y_TOP_PARAM(MinMinutiaCount, ypvtInt32, YFINGEREX_PARAMETER_MIN_MINUTIA_COUNT).setter<setMinMinutiaCount>(),
    Y_TOP_PARAM(MaxMinutiaCount, ypvtInt32, YFINGEREX_PARAMETER_MAX_MINUTIA_COUNT).setter<setMaxMinutiaCount>(),
    Y_TOP_PARAM(MaxCoreCount, ypvtInt32, YFINGEREX_PARAMETER_MAX_CORE_COUNT).setter<setMaxCoreCount>(),
    Y_TOP_PARAM(MaxDeltaCount, ypvtInt32, YFINGEREX_PARAMETER_MAX_DELTA_COUNT).setter<setMaxDeltaCount>(),
    Y_TOP_PARAM(MaxDoubleCoreCount, ypvtInt32, YFINGEREX_PARAMETER_MAX_DOUBLE_CORE_COUNT)
        .setter<setMaxDoubleCoreCount>(),
    Y_TOP_PARAM(TemplateSize, ypvtInt32, YFINGEREX_PARAMETER_TEMPLATE_SIZE)
        .standardValues<templateSizes>()
        .setter<setTemplateSize>(),
    Y_TOP_PARAM(ExtractMinutiaType, ypvtInt32, YFINGEREX_PARAMETER_EXTRACT_MINUTIA_TYPE).standardValues<minutiaTypes>(),
    Y_TOP_PARAM(UseQuality, ypvtBoolean, YFINGEREX_PARAMETER_USE_QUALITY).setter<setUseQuality>(),
    Y_TOP_PARAM(UseSubRecordQualities, ypvtBoolean, YFINGEREX_PARAMETER_USE_SUB_RECORD_QUALITIES)
        .setter<setUseSubRecordQualities>(),
    Y_TOP_PARAM(SelfMatchMaximalRotation, ypvtByte, YFINGEREX_PARAMETER_SELF_MATCH_MAXIMAL_ROTATION),
    Y_TOP_PARAM(QualityThreshold, ypvtByte, YFINGEREX_PARAMETER_QUALITY_THRESHOLD),
    Y_TOP_PARAM(SelfMatchYfingermUseNeighborRidgeCounts, ypvtBoolean,
                YFINGEREX_PARAMETER_SELF_MATCH_USE_NEIGHBOR_RIDGE_COUNTS),
    Y_TOP_PARAM(SelfMatchYfingermUseCurvatures, ypvtBoolean, YFINGEREX_PARAMETER_SELF_MATCH_USE_CURVATURES),
    Y_TOP_PARAM(SelfMatchYfingermUseGs, ypvtBoolean, YFINGEREX_PARAMETER_SELF_MATCH_USE_GS),
    Y_TOP_PARAM(ReturnedImage, ypvtInt32, YFINGEREX_PARAMETER_RETURNED_IMAGE).standardValues<returnedImages>(),
    Y_TOP_PARAM(GeneralizationThreshold, ypvtInt32, YFINGEREX_PARAMETER_GENERALIZATION_THRESHOLD).minimum(&zero),
    Y_TOP_PARAM(GeneralizationMaximalRotation, ypvtByte, YFINGEREX_PARAMETER_GENERALIZATION_MAXIMAL_ROTATION)
        .maximum(&maxGeneralizationRotation),
    Y_TOP_PARAM(GeneralizationMinMinutiaCount, ypvtInt32, YFINGEREX_PARAMETER_GENERALIZATION_MIN_MINUTIA_COUNT)
        .setter<setGeneralizationMinMinutiaCount>(),
    Y_PARAMETER_GROUP(FingerExtractor, Params, YFINGEREX_PARAMETER_PARAMS, L"Params", paramsMembers),
    Y_PARAMETER_GROUP(FingerExtractor, LightParams, YFINGEREX_PARAMETER_LIGHT_PARAMS, L"LightParams",
                      lightParamsMembers));

#undef Y_TOP_PARAM

// The parameter block below refers to this descriptor by address, so it is a namespace constant
// that exists for the whole run.
constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);

YResult resetFingerExtractor(HYObject hExtractor)
{
    // A null handle means that there is no extractor to reset, and the call then succeeds without
    // doing anything.
    if (hExtractor != nullptr) FingerExtractorSetDefaults(fingerExtractorOf(hExtractor)); // no static parameters
    return Y_OK;
}

// The engine copies the plain values after this hook; the values with setters are
// copied here as stored, since their setters would apply the profile switch or the
// palm restrictions again.
YResult copyFingerExtractor(HYObject hDstExtractor, HYObject hSrcExtractor)
{
    // Only the destination is written; the source is taken as const.
    FingerExtractor& dst = *fingerExtractorOf(hDstExtractor);
    const FingerExtractor& src = *fingerExtractorOf(hSrcExtractor);
    // Comparing the truth values and not the raw fields lets two palm extractors match even if
    // their non-zero isPalm values differ. The check comes before the first assignment, so a
    // refused copy leaves the destination unchanged by this hook. Equal kinds also mean equal
    // count limits, which is why the counts below need no new range check.
    if ((dst.isPalm != Y_FALSE) != (src.isPalm != Y_FALSE))
        return y::raise(Y_ERROR_ARGUMENT,
                        L"Both hDstExtractor and hSrcExtractor are either not both palm nor both non-palm");
    // Only the number of the profile is copied. Going through setMode would rewrite both groups
    // and CropMaxVariance with defaults, and adjustments made after the source's mode was set
    // could be lost.
    dst.Mode = src.Mode;
    // The destination's EnableBlockedParams is a plain value and is not copied yet at this point.
    // If a palm source has it on and holds 1 here, the setter would still see the destination's
    // old 0 and store 0.
    dst.ExtractSingularPoints = src.ExtractSingularPoints;
    dst.MinMinutiaCount = src.MinMinutiaCount;
    dst.MaxMinutiaCount = src.MaxMinutiaCount;
    dst.MaxCoreCount = src.MaxCoreCount;
    dst.MaxDeltaCount = src.MaxDeltaCount;
    dst.MaxDoubleCoreCount = src.MaxDoubleCoreCount;
    // Also taken as stored: a palm source with blocked parameters enabled may hold 256, which the
    // setter could turn into 0.
    dst.TemplateSize = src.TemplateSize;
    dst.UseQuality = src.UseQuality;
    dst.UseSubRecordQualities = src.UseSubRecordQualities;
    // Last of the eleven fields that have setters in rootMembers. The list here and the setters
    // there have to be kept in step.
    dst.GeneralizationMinMinutiaCount = src.GeneralizationMinMinutiaCount;
    return Y_OK;
}

} // namespace

// Brings together the parameter table and the two hooks, through which the parameter engine resets
// an extractor and prepares a copy.
const YParameterBlock fingerExtractorParameterBlock =
    y::parameterBlock(&parameterRoot, resetFingerExtractor, nullptr, copyFingerExtractor);

// Writes every default directly, without the setters, so the values chosen here must themselves
// respect the kind's limits and the palm restrictions. isPalm is read and not written: it has to
// be set before the first call, and a reset never changes an extractor's kind.
void FingerExtractorSetDefaults(FingerExtractor* pExtractor)
{
    FingerExtractor& e = *pExtractor;
    const bool palm = e.isPalm != Y_FALSE;
    // Switched off again by every reset, so on a palm extractor the restricted parameters are
    // blocked once more afterwards.
    e.EnableBlockedParams = Y_FALSE;
    e.Crop = Y_TRUE;
    e.CropMaxVariance = cropMaxVarianceDefault;
    e.MaxCroppedWidth = unlimited;
    e.MaxCroppedHeight = unlimited;
    e.ProcHorzResolution = processingResolution;
    e.ProcVertResolution = processingResolution;
    e.HelpStretch = Y_TRUE;
    // For palms this equals what storeUnlessBlocked would store while EnableBlockedParams is 0, so
    // the defaults and the setters agree.
    e.ExtractSingularPoints = palm ? Y_FALSE : Y_TRUE;
    e.ExtractQualities = Y_FALSE;
    e.ExtractCurvatures = Y_TRUE;
    e.ExtractGs = Y_TRUE;
    e.ExtractedRidgeCounts = YFINGEREX_RIDGE_COUNTS_EIGHT_NEIGHBORS_WITH_INDEXES;
    // Both numbers lie within the limits that setMinMinutiaCount enforces, 65535 for palms and 255
    // for fingers.
    e.MinMinutiaCount = palm ? 100 : 10;
    // The maximum starts at the limit itself, so it can only be lowered from here: 255 for a
    // finger extractor, 65535 for a palm one.
    e.MaxMinutiaCount = minutiaLimitOf(e);
    e.MaxCoreCount = singularPointLimitOf(e);
    e.MaxDeltaCount = singularPointLimitOf(e);
    e.MaxDoubleCoreCount = singularPointLimitOf(e);
    // Palms get 0, the main sub-record alone, and fingers 256, the full set of sub-records.
    e.TemplateSize = palm ? YFINGEREX_TEMPLATE_SIZE_SMALL : YFINGEREX_TEMPLATE_SIZE_LARGE;
    e.ExtractMinutiaType = YFINGEREX_MINUTIA_TYPE_UNKNOWN;
    e.UseQuality = palm ? Y_FALSE : Y_TRUE;
    e.UseSubRecordQualities = palm ? Y_FALSE : Y_TRUE;
    e.SelfMatchMaximalRotation = 11;
    // Quality is refused only when it is below the threshold. With 0 for palms no unsigned quality
    // can be below it, so a palm print is not turned down for quality by default.
    e.QualityThreshold = palm ? 0 : 100;
    e.SelfMatchYfingermUseNeighborRidgeCounts = Y_TRUE;
    e.SelfMatchYfingermUseCurvatures = Y_TRUE;
    e.SelfMatchYfingermUseGs = Y_TRUE;
    e.ReturnedImage = YFINGEREX_RETURNED_IMAGE_BINARIZED;
    e.GeneralizationThreshold = 60;
    // The default is the highest value that the table accepts, so a caller can only narrow the
    // rotation.
    e.GeneralizationMaximalRotation = maxGeneralizationRotation;
    e.GeneralizationMinMinutiaCount = palm ? 100 : 10;
    // A full reset also writes the values that a profile change keeps.
    e.Mode = 0;
    // The groups are emptied before the profile is applied. SetParamsDefaults leaves the
    // profile-independent fields alone, so without this step they would keep their old values
    // through a reset; emptying the groups after the calls below would erase the profile's values.
    e.Params = Params{};
    e.LightParams = LightParams{};
    // Uses the Mode assigned just above, so a reset ends with the values of profile 0, whichever
    // profile was active before.
    y::finger::SetParamsDefaults(e.Params, e.Mode);
    y::finger::SetLightParamsDefaults(e.LightParams, e.Mode);
}
