// The finger record matcher object: creation with its workspace, its parameters with
// the scanner modes and the values derived from speed and mode, the hooks, freeing.
#include "biometrics/matchers/YFingerMatcher.h"

#include "biometrics/matchers/FingerMatcherInternal.h"
#include "biometrics/matchers/FingerScannerModes.h"
#include "core/YCheck.h"
#include "core/YParametersInternal.h"

#include <algorithm>
#include <cstdint>

using y::matchers::FingerMatcher;
using y::matchers::FingerMatcherParams;

namespace {

constexpr YInt32 defaultMatchingThreshold = 48;
constexpr YByte defaultMaximalRotation = 128;
constexpr YInt32 zero = 0;
constexpr YByte minMaximalRotation = 0;
constexpr YByte maxMaximalRotation = 128;

constexpr YInt32 speedLow = YFINGERM_MATCHING_SPEED_LOW;
constexpr YInt32 speedMedium = YFINGERM_MATCHING_SPEED_MEDIUM;
constexpr YInt32 speedHigh = YFINGERM_MATCHING_SPEED_HIGH;
constexpr y::StandardValue<YInt32> matchingSpeeds[] = {
    {speedLow, L"Low"}, {speedMedium, L"Medium"}, {speedHigh, L"High"}};

constexpr y::StandardValue<YInt32> usedSubRecordSets[] = {
    {0, L"None"},
    {1, L"Inverted"},
    {2, L"NotFiltered"},
    {4, L"NotFilteredInverted"},
    {8, L"Light"},
    {16, L"LightInverted"},
    {7, L"NotFilteredWithInverted"},
    {31, L"NotFilteredAndLightWithInverted"}};

using y::matchers::ScannerMode;
using y::matchers::scannerModes;

void freeFingerMatcher(HYObject hMatcher);
YResult resetFingerMatcher(HYObject hMatcher);
YResult checkIdle(HYObject hMatcher, YInt32 part, YParameterId parameterId);
YResult copyFingerMatcher(HYObject hDstMatcher, HYObject hSrcMatcher);
YResult setMatchingSpeed(FingerMatcher* pMatcher, const YInt32* pValue);
YResult setMode(FingerMatcher* pMatcher, const YUInt32* pValue);
YResult setUsePro(FingerMatcherParams* pParams, const YBool* pValue);
YResult setUseAsm(FingerMatcherParams* pParams, const YBool* pValue);

#define Y_FINGER_PARAM(field, type, id) Y_PARAMETER(FingerMatcherParams, field, type, id, L## #field)

constexpr auto paramsMembers = y::parameterList<FingerMatcherParams>(
    Y_FINGER_PARAM(UseOld, ypvtBoolean, YFINGERM_PARAMETER_USE_OLD),
    Y_FINGER_PARAM(UsePro, ypvtBoolean, YFINGERM_PARAMETER_USE_PRO).setter<setUsePro>(),
    Y_FINGER_PARAM(UseAsm, ypvtBoolean, YFINGERM_PARAMETER_USE_ASM).setter<setUseAsm>(),
    Y_FINGER_PARAM(UseMinutiaeParts, ypvtBoolean, YFINGERM_PARAMETER_USE_MINUTIAE_PARTS),
    Y_FINGER_PARAM(MinutiaePartRadius, ypvtInt32, YFINGERM_PARAMETER_MINUTIAE_PART_RADIUS).minimum(&zero),
    Y_FINGER_PARAM(MaxNeighborDistDiff, ypvtInt32, YFINGERM_PARAMETER_MAX_NEIGHBOR_DIST_DIFF).minimum(&zero),
    Y_FINGER_PARAM(MaxNeighborAngleDiff, ypvtByte, YFINGERM_PARAMETER_MAX_NEIGHBOR_ANGLE_DIFF),
    Y_FINGER_PARAM(MinutiaCurvatureDiffMax, ypvtByte, YFINGERM_PARAMETER_MINUTIA_CURVATURE_DIFF_MAX),
    Y_FINGER_PARAM(MinutiaGDiffMax, ypvtByte, YFINGERM_PARAMETER_MINUTIA_G_DIFF_MAX),
    Y_FINGER_PARAM(NeighborMinutiaTypeK, ypvtInt32, YFINGERM_PARAMETER_NEIGHBOR_MINUTIA_TYPE_K).minimum(&zero),
    Y_FINGER_PARAM(MaxDistDiff, ypvtInt32, YFINGERM_PARAMETER_MAX_DIST_DIFF).minimum(&zero),
    Y_FINGER_PARAM(MaxAngleDiff, ypvtByte, YFINGERM_PARAMETER_MAX_ANGLE_DIFF),
    Y_FINGER_PARAM(K, ypvtInt32, YFINGERM_PARAMETER_K).minimum(&zero),
    Y_FINGER_PARAM(UseFourNeighbors, ypvtBoolean, YFINGERM_PARAMETER_USE_FOUR_NEIGHBORS),
    Y_FINGER_PARAM(MatchMinutiaeWithSameTypeOnly, ypvtBoolean, YFINGERM_PARAMETER_MATCH_MINUTIAE_WITH_SAME_TYPE_ONLY),
    Y_FINGER_PARAM(UseCurvatures, ypvtBoolean, YFINGERM_PARAMETER_USE_CURVATURES),
    Y_FINGER_PARAM(UseGs, ypvtBoolean, YFINGERM_PARAMETER_USE_GS),
    Y_FINGER_PARAM(UseNeighborRidgeCounts, ypvtBoolean, YFINGERM_PARAMETER_USE_NEIGHBOR_RIDGE_COUNTS),
    Y_FINGER_PARAM(UseSubRecordQualities, ypvtBoolean, YFINGERM_PARAMETER_USE_SUB_RECORD_QUALITIES),
    Y_FINGER_PARAM(UseEerGain, ypvtBoolean, YFINGERM_PARAMETER_USE_EER_GAIN),
    Y_FINGER_PARAM(EerGainWeight, ypvtInt32, YFINGERM_PARAMETER_EER_GAIN_WEIGHT).minimum(&zero),
    Y_FINGER_PARAM(UseQuality, ypvtBoolean, YFINGERM_PARAMETER_USE_QUALITY),
    Y_FINGER_PARAM(QualityK, ypvtInt32, YFINGERM_PARAMETER_QUALITY_K).minimum(&zero),
    Y_FINGER_PARAM(UseSubRecord, ypvtBoolean, YFINGERM_PARAMETER_USE_SUB_RECORD),
    Y_FINGER_PARAM(UsedSubRecords, ypvtInt32, YFINGERM_PARAMETER_USED_SUB_RECORDS)
        .standardValues<usedSubRecordSets>(),
    Y_FINGER_PARAM(SubRecordUseMinScore, ypvtInt32, YFINGERM_PARAMETER_SUB_RECORD_USE_MIN_SCORE),
    Y_FINGER_PARAM(SubRecordUseMaxScore, ypvtInt32, YFINGERM_PARAMETER_SUB_RECORD_USE_MAX_SCORE),
    Y_FINGER_PARAM(SubRecordWeight, ypvtInt32, YFINGERM_PARAMETER_SUB_RECORD_WEIGHT).minimum(&zero),
    Y_FINGER_PARAM(InvertedSubRecordWeight, ypvtInt32, YFINGERM_PARAMETER_INVERTED_SUB_RECORD_WEIGHT)
        .minimum(&zero),
    Y_FINGER_PARAM(NotFilteredSubRecordWeight, ypvtInt32, YFINGERM_PARAMETER_NOT_FILTERED_SUB_RECORD_WEIGHT)
        .minimum(&zero),
    Y_FINGER_PARAM(NotFilteredInvertedSubRecordWeight, ypvtInt32,
                   YFINGERM_PARAMETER_NOT_FILTERED_INVERTED_SUB_RECORD_WEIGHT)
        .minimum(&zero),
    Y_FINGER_PARAM(LightSubRecordWeight, ypvtInt32, YFINGERM_PARAMETER_LIGHT_SUB_RECORD_WEIGHT).minimum(&zero),
    Y_FINGER_PARAM(LightInvertedSubRecordWeight, ypvtInt32, YFINGERM_PARAMETER_LIGHT_INVERTED_SUB_RECORD_WEIGHT)
        .minimum(&zero),
    Y_FINGER_PARAM(NormalizeScore, ypvtBoolean, YFINGERM_PARAMETER_NORMALIZE_SCORE),
    Y_FINGER_PARAM(NoSubRecordQualitiesK, ypvtInt32, YFINGERM_PARAMETER_NO_SUB_RECORD_QUALITIES_K).minimum(&zero),
    Y_FINGER_PARAM(NoneRidgeCountsK, ypvtInt32, YFINGERM_PARAMETER_NONE_RIDGE_COUNTS_K).minimum(&zero),
    Y_FINGER_PARAM(FourNeighborsRidgeCountsK, ypvtInt32, YFINGERM_PARAMETER_FOUR_NEIGHBORS_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_PARAM(EightNeighborsRidgeCountsK, ypvtInt32, YFINGERM_PARAMETER_EIGHT_NEIGHBORS_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_PARAM(SmallK, ypvtInt32, YFINGERM_PARAMETER_SMALL_K).minimum(&zero),
    Y_FINGER_PARAM(LargeK, ypvtInt32, YFINGERM_PARAMETER_LARGE_K).minimum(&zero),
    Y_FINGER_PARAM(LightSmallK, ypvtInt32, YFINGERM_PARAMETER_LIGHT_SMALL_K).minimum(&zero),
    Y_FINGER_PARAM(LightLargeK, ypvtInt32, YFINGERM_PARAMETER_LIGHT_LARGE_K).minimum(&zero),
    Y_FINGER_PARAM(FillAdvancedMatchDetails, ypvtBoolean, YFINGERM_PARAMETER_FILL_ADVANCED_MATCH_DETAILS));

#define Y_FINGER_MATCHER_PARAM(field, type, id) Y_PARAMETER(FingerMatcher, field, type, id, L## #field)

constexpr auto rootMembers = y::parameterList<FingerMatcher>(
    Y_FINGER_MATCHER_PARAM(EnableBlockedParams, ypvtBoolean, YFINGERM_PARAMETER_ENABLE_BLOCKED_PARAMS),
    Y_FINGER_MATCHER_PARAM(MatchingThreshold, ypvtInt32, YFINGERM_PARAMETER_MATCHING_THRESHOLD).minimum(&zero),
    Y_FINGER_MATCHER_PARAM(MaximalRotation, ypvtByte, YFINGERM_PARAMETER_MAXIMAL_ROTATION)
        .range(&minMaximalRotation, &maxMaximalRotation),
    Y_FINGER_MATCHER_PARAM(MatchingSpeed, ypvtInt32, YFINGERM_PARAMETER_MATCHING_SPEED)
        .standardValues<matchingSpeeds>()
        .setter<setMatchingSpeed>(),
    Y_FINGER_MATCHER_PARAM(Mode, ypvtUInt32, YFINGERM_PARAMETER_MODE)
        .standardValues<scannerModes>()
        .setter<setMode>(),
    Y_FINGER_MATCHER_PARAM(LowSpeedNoneRidgeCountsK, ypvtInt32, YFINGERM_PARAMETER_LOW_SPEED_NONE_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(LowSpeedFourNeighborsRidgeCountsK, ypvtInt32,
                           YFINGERM_PARAMETER_LOW_SPEED_FOUR_NEIGHBORS_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(LowSpeedEightNeighborsRidgeCountsK, ypvtInt32,
                           YFINGERM_PARAMETER_LOW_SPEED_EIGHT_NEIGHBORS_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(MediumSpeedNoneRidgeCountsK, ypvtInt32,
                           YFINGERM_PARAMETER_MEDIUM_SPEED_NONE_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(MediumSpeedFourNeighborsRidgeCountsK, ypvtInt32,
                           YFINGERM_PARAMETER_MEDIUM_SPEED_FOUR_NEIGHBORS_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(MediumSpeedEightNeighborsRidgeCountsK, ypvtInt32,
                           YFINGERM_PARAMETER_MEDIUM_SPEED_EIGHT_NEIGHBORS_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(HighSpeedNoneRidgeCountsK, ypvtInt32, YFINGERM_PARAMETER_HIGH_SPEED_NONE_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(HighSpeedFourNeighborsRidgeCountsK, ypvtInt32,
                           YFINGERM_PARAMETER_HIGH_SPEED_FOUR_NEIGHBORS_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(HighSpeedEightNeighborsRidgeCountsK, ypvtInt32,
                           YFINGERM_PARAMETER_HIGH_SPEED_EIGHT_NEIGHBORS_RIDGE_COUNTS_K)
        .minimum(&zero),
    Y_FINGER_MATCHER_PARAM(LowSpeedK, ypvtInt32, YFINGERM_PARAMETER_LOW_SPEED_K).minimum(&zero),
    Y_FINGER_MATCHER_PARAM(MediumSpeedK, ypvtInt32, YFINGERM_PARAMETER_MEDIUM_SPEED_K).minimum(&zero),
    Y_FINGER_MATCHER_PARAM(HighSpeedK, ypvtInt32, YFINGERM_PARAMETER_HIGH_SPEED_K).minimum(&zero),
    Y_PARAMETER_GROUP(FingerMatcher, Params, YFINGERM_PARAMETER_PARAMS, L"Params", paramsMembers));

#undef Y_FINGER_PARAM
#undef Y_FINGER_MATCHER_PARAM

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock parameterBlock =
    y::parameterBlock(&parameterRoot, resetFingerMatcher, checkIdle, copyFingerMatcher);

} // namespace

Y_DEFINE_TYPE(YFingerMatcher, YObjectTypeDescriptor, Y_FALSE, FingerMatcher, freeFingerMatcher, 0, nullptr,
              &parameterBlock)

namespace {

FingerMatcher* matcherOf(HYObject hMatcher) { return y::matchers::fingerMatcherOf(hMatcher); }

// The constants that a speed selects.
struct SpeedConstants {
    YInt32 noneRidgeCountsK;
    YInt32 fourNeighborsRidgeCountsK;
    YInt32 eightNeighborsRidgeCountsK;
    YInt32 k;
};

SpeedConstants speedConstantsOf(const FingerMatcher& matcher)
{
    switch (matcher.MatchingSpeed) {
    case speedMedium:
        return {matcher.MediumSpeedNoneRidgeCountsK, matcher.MediumSpeedFourNeighborsRidgeCountsK,
                matcher.MediumSpeedEightNeighborsRidgeCountsK, matcher.MediumSpeedK};
    case speedHigh:
        return {matcher.HighSpeedNoneRidgeCountsK, matcher.HighSpeedFourNeighborsRidgeCountsK,
                matcher.HighSpeedEightNeighborsRidgeCountsK, matcher.HighSpeedK};
    default:
        return {matcher.LowSpeedNoneRidgeCountsK, matcher.LowSpeedFourNeighborsRidgeCountsK,
                matcher.LowSpeedEightNeighborsRidgeCountsK, matcher.LowSpeedK};
    }
}

YInt32 kFactorOf(YUInt32 mode)
{
    for (const ScannerMode& entry : scannerModes)
        if (entry.value == mode) return entry.kFactor;
    return scannerModes[0].kFactor; // other modes never get past the standard values
}

// The ridge-count constants and K from the speed and the mode. A palm matcher's K is
// the speed's own; a finger matcher's is scaled by the scanner's factor (in 64 bits,
// as the constants may be large).
void deriveValues(FingerMatcher& matcher)
{
    const SpeedConstants constants = speedConstantsOf(matcher);
    matcher.Params.NoneRidgeCountsK = constants.noneRidgeCountsK;
    matcher.Params.FourNeighborsRidgeCountsK = constants.fourNeighborsRidgeCountsK;
    matcher.Params.EightNeighborsRidgeCountsK = constants.eightNeighborsRidgeCountsK;
    if (matcher.isPalm) {
        matcher.Params.K = constants.k;
        return;
    }
    const int64_t k = (int64_t{constants.k} * kFactorOf(matcher.Mode) + 500) / 1000;
    matcher.Params.K = static_cast<YInt32>(std::min<int64_t>(k, INT32_MAX));
}

// High is Medium unless blocked parameters are enabled; the speed decides whether
// minutiae pair only with their own type and how many neighbours the lists keep.
void applySpeed(FingerMatcher& matcher, YInt32 speed)
{
    if (speed == speedHigh && !matcher.EnableBlockedParams) speed = speedMedium;
    matcher.MatchingSpeed = speed;
    matcher.Params.MatchMinutiaeWithSameTypeOnly = speed != speedLow ? Y_TRUE : Y_FALSE;
    matcher.Params.UseFourNeighbors = speed == speedHigh ? Y_TRUE : Y_FALSE;
    deriveValues(matcher);
}

// A mode brings back the neighbourhood and pairing tolerances of the reset state.
void applyMode(FingerMatcher& matcher, YUInt32 mode)
{
    const FingerMatcherParams defaults = y::matchers::defaultFingerMatcherParams(matcher.isPalm != 0);
    matcher.Mode = mode;
    matcher.Params.MaxNeighborDistDiff = defaults.MaxNeighborDistDiff;
    matcher.Params.MaxNeighborAngleDiff = defaults.MaxNeighborAngleDiff;
    matcher.Params.MinutiaCurvatureDiffMax = defaults.MinutiaCurvatureDiffMax;
    matcher.Params.MinutiaGDiffMax = defaults.MinutiaGDiffMax;
    matcher.Params.NeighborMinutiaTypeK = defaults.NeighborMinutiaTypeK;
    matcher.Params.MaxDistDiff = defaults.MaxDistDiff;
    matcher.Params.MaxAngleDiff = defaults.MaxAngleDiff;
    deriveValues(matcher);
}

YResult setMatchingSpeed(FingerMatcher* pMatcher, const YInt32* pValue)
{
    applySpeed(*pMatcher, *pValue);
    return Y_OK;
}

YResult setMode(FingerMatcher* pMatcher, const YUInt32* pValue)
{
    applyMode(*pMatcher, *pValue);
    return Y_OK;
}

// Method switches: set through their own procedures, so that the plain copy between
// matchers leaves them to the copy hook.
YResult setUsePro(FingerMatcherParams* pParams, const YBool* pValue)
{
    pParams->UsePro = *pValue != 0 ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult setUseAsm(FingerMatcherParams* pParams, const YBool* pValue)
{
    pParams->UseAsm = *pValue != 0 ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult resetFingerMatcher(HYObject hMatcher)
{
    if (hMatcher == nullptr) return Y_OK; // no static parameters
    FingerMatcher& matcher = *matcherOf(hMatcher);
    matcher.identifying = Y_FALSE;
    matcher.EnableBlockedParams = Y_FALSE;
    matcher.MatchingThreshold = defaultMatchingThreshold;
    matcher.MaximalRotation = defaultMaximalRotation;
    using namespace y::matchers;
    matcher.LowSpeedNoneRidgeCountsK = lowSpeedNoneRidgeCountsK;
    matcher.LowSpeedFourNeighborsRidgeCountsK = lowSpeedFourNeighborsRidgeCountsK;
    matcher.LowSpeedEightNeighborsRidgeCountsK = lowSpeedEightNeighborsRidgeCountsK;
    matcher.MediumSpeedNoneRidgeCountsK = mediumSpeedNoneRidgeCountsK;
    matcher.MediumSpeedFourNeighborsRidgeCountsK = mediumSpeedFourNeighborsRidgeCountsK;
    matcher.MediumSpeedEightNeighborsRidgeCountsK = mediumSpeedEightNeighborsRidgeCountsK;
    matcher.HighSpeedNoneRidgeCountsK = highSpeedNoneRidgeCountsK;
    matcher.HighSpeedFourNeighborsRidgeCountsK = highSpeedFourNeighborsRidgeCountsK;
    matcher.HighSpeedEightNeighborsRidgeCountsK = highSpeedEightNeighborsRidgeCountsK;
    matcher.LowSpeedK = lowSpeedK;
    matcher.MediumSpeedK = mediumSpeedK;
    matcher.HighSpeedK = highSpeedK;
    matcher.Params = y::matchers::defaultFingerMatcherParams(matcher.isPalm != 0);
    matcher.Mode = scannerModes[0].value;
    applySpeed(matcher, speedLow);
    return Y_OK;
}

YResult checkIdle(HYObject hMatcher, YInt32 /*part*/, YParameterId /*parameterId*/)
{
    if (hMatcher != nullptr && matcherOf(hMatcher)->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    return Y_OK;
}

// The engine then copies every value without procedures, the derived ones included;
// the values with setters are copied here as they stand. The method switches go along,
// so that a template matcher's settings reach the matchers of its probe records.
YResult copyFingerMatcher(HYObject hDstMatcher, HYObject hSrcMatcher)
{
    FingerMatcher& destination = *matcherOf(hDstMatcher);
    const FingerMatcher& source = *matcherOf(hSrcMatcher);
    if (destination.isPalm != source.isPalm) return y::raise(Y_ERROR_ARGUMENT);
    Y_RETURN_IF_FAILED(checkIdle(hDstMatcher, 0, 0));
    destination.EnableBlockedParams = source.EnableBlockedParams;
    destination.MatchingSpeed = source.MatchingSpeed;
    destination.Mode = source.Mode;
    destination.Params.UsePro = source.Params.UsePro;
    destination.Params.UseAsm = source.Params.UseAsm;
    return Y_OK;
}

void freeFingerMatcher(HYObject hMatcher)
{
    FingerMatcher* pMatcher = matcherOf(hMatcher);
    y::matchers::freeFingerMatchWorkspace(pMatcher->workspace);
    YFingerMatchingDetailsFree(pMatcher->details);
    YObjectFreeInstance(hMatcher);
}

} // namespace

extern "C" {

YResult YFingerMatcherCreateEx(YBool isPalm, HYFingerMatcher* phMatcher)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(phMatcher);
    *phMatcher = nullptr;
    HYObject hMatcher = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YFingerMatcherTypeDescriptor(), &hMatcher));
    FingerMatcher* pMatcher = matcherOf(hMatcher);
    pMatcher->isPalm = isPalm != 0 ? Y_TRUE : Y_FALSE;
    YResult result = y::matchers::createFingerMatchWorkspace(pMatcher->isPalm != 0, &pMatcher->workspace);
    if (result >= 0) result = resetFingerMatcher(hMatcher);
    if (result < 0) {
        YObjectFree(hMatcher);
        return result;
    }
    *phMatcher = hMatcher;
    return Y_OK;
}

YResult YFingerMatcherCreate(HYFingerMatcher* phMatcher) { return YFingerMatcherCreateEx(Y_FALSE, phMatcher); }

YResult YFingerMatcherIsPalm(HYFingerMatcher hMatcher, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hMatcher, YFingerMatcherTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = matcherOf(hMatcher)->isPalm;
    return Y_OK;
}

} // extern "C"
