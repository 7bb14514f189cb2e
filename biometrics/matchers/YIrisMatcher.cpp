// The iris record matcher object: creation with its details, its two reusable records
// and the room for the probe's rotated codes; its parameters and their hooks; freeing.
#include "biometrics/matchers/YIrisMatcher.h"

#include "biometrics/matchers/IrisCodes.h"
#include "biometrics/matchers/IrisMatcherInternal.h"
#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YParametersInternal.h"

using y::matchers::IrisMatcher;

namespace {

constexpr YBool defaultUse = Y_TRUE;
constexpr YInt32 defaultMatchingThreshold = 48;
constexpr YInt32 minMatchingThreshold = 0;
constexpr YByte defaultRotationSteps = 5; // MaximalRotation 10

// MaximalRotation: above this it is refused; this itself and values below the least
// are taken in range.
constexpr YByte maxMaximalRotation = 128;
constexpr YByte largestMaximalRotation = 127;
constexpr YByte leastMaximalRotation = 2;

constexpr YInt32 speedLow = YIRISM_MATCHING_SPEED_LOW;
constexpr YInt32 speedMedium = YIRISM_MATCHING_SPEED_MEDIUM;
constexpr YInt32 speedHigh = YIRISM_MATCHING_SPEED_HIGH;
constexpr y::StandardValue<YInt32> matchingSpeeds[] = {
    {speedLow, L"Low"}, {speedMedium, L"Medium"}, {speedHigh, L"High"}};

// What each speed sets: the radial coarse search, the coarse measure up to which the
// fine search is skipped and the fine measure from which it is refined.
struct SpeedSettings {
    YInt32 speed;
    YBool radialSearch;
    YInt32 coarseThreshold;
    YInt32 refineThreshold;
};

constexpr SpeedSettings speedTable[] = {
    {speedLow, Y_TRUE, 1024, 65536},
    {speedMedium, Y_FALSE, 1024, 131072},
    {speedHigh, Y_FALSE, 1536, Y_INT_MAX},
};

void freeIrisMatcher(HYObject hMatcher);
YResult resetIrisMatcher(HYObject hMatcher);
YResult checkIdle(HYObject hMatcher, YInt32 part, YParameterId parameterId);
YResult copyIrisMatcher(HYObject hDstMatcher, HYObject hSrcMatcher);
YResult setMatchingSpeed(IrisMatcher* pMatcher, const YInt32* pValue);
YResult getMaximalRotation(IrisMatcher* pMatcher, YByte* pValue);
YResult setMaximalRotation(IrisMatcher* pMatcher, const YByte* pValue);

using y::matchers::IrisMatcherNormalization;

constexpr auto normalizationMembers = y::parameterList<IrisMatcherNormalization>(
    Y_PARAMETER(IrisMatcherNormalization, Use, ypvtBoolean, YIRISM_PARAMETER_NORMALIZATION_USE, L"Use"));

constexpr auto rootMembers = y::parameterList<IrisMatcher>(
    Y_PARAMETER_GROUP(IrisMatcher, Normalization, YIRISM_PARAMETER_NORMALIZATION, L"Normalization",
                      normalizationMembers),
    Y_PARAMETER(IrisMatcher, MatchingThreshold, ypvtInt32, YIRISM_PARAMETER_MATCHING_THRESHOLD, L"MatchingThreshold")
        .minimum(&minMatchingThreshold),
    Y_PARAMETER(IrisMatcher, MatchWithOculara20Records, ypvtBoolean, YIRISM_PARAMETER_MATCH_WITH_OCULARA20_RECORDS,
                L"MatchWithOculara20Records"),
    Y_PARAMETER(IrisMatcher, MatchingSpeed, ypvtInt32, YIRISM_PARAMETER_MATCHING_SPEED, L"MatchingSpeed")
        .standardValues<matchingSpeeds>()
        .setter<setMatchingSpeed>(),
    y::procedureParameter<IrisMatcher, ypvtByte>(YIRISM_PARAMETER_MAXIMAL_ROTATION, L"MaximalRotation")
        .getter<getMaximalRotation>()
        .setter<setMaximalRotation>());

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock parameterBlock =
    y::parameterBlock(&parameterRoot, resetIrisMatcher, checkIdle, copyIrisMatcher);

} // namespace

Y_DEFINE_TYPE(YIrisMatcher, YObjectTypeDescriptor, Y_FALSE, IrisMatcher, freeIrisMatcher, 0, nullptr,
              &parameterBlock)

namespace {

IrisMatcher* matcherOf(HYObject hMatcher) { return y::matchers::irisMatcherOf(hMatcher); }

// The settings that go with a speed; other speeds never get past the standard values.
void applySpeed(IrisMatcher* pMatcher, YInt32 speed)
{
    pMatcher->MatchingSpeed = speed;
    for (const SpeedSettings& settings : speedTable) {
        if (settings.speed != speed) continue;
        pMatcher->radialSearch = settings.radialSearch;
        pMatcher->coarseThreshold = settings.coarseThreshold;
        pMatcher->refineThreshold = settings.refineThreshold;
    }
}

YResult setMatchingSpeed(IrisMatcher* pMatcher, const YInt32* pValue)
{
    applySpeed(pMatcher, *pValue);
    return Y_OK;
}

YResult getMaximalRotation(IrisMatcher* pMatcher, YByte* pValue)
{
    *pValue = static_cast<YByte>(2 * pMatcher->rotationSteps);
    return Y_OK;
}

YResult setMaximalRotation(IrisMatcher* pMatcher, const YByte* pValue)
{
    YByte value = *pValue;
    if (value > maxMaximalRotation) return y::raiseOutOfRange(L"pValue");
    if (value < leastMaximalRotation) value = leastMaximalRotation;
    if (value == maxMaximalRotation) value = largestMaximalRotation;
    return y::matchers::allocateIrisVersions(pMatcher, static_cast<YByte>(value / 2));
}

YResult createRecordIfMissing(YTemplateFlags flags, HYIrisRecord* phRecord)
{
    if (*phRecord != nullptr) return Y_OK;
    return YIrisRecordCreate(1, 1, flags, phRecord);
}

YResult resetIrisMatcher(HYObject hMatcher)
{
    if (hMatcher == nullptr) return Y_OK; // no static parameters
    IrisMatcher* pMatcher = matcherOf(hMatcher);
    pMatcher->identifying = Y_FALSE;
    Y_RETURN_IF_FAILED(createRecordIfMissing(ytfReusable, &pMatcher->probeRecord));
    Y_RETURN_IF_FAILED(createRecordIfMissing(ytfReusable | ytfNoCopy, &pMatcher->galleryRecord));
    pMatcher->MatchingThreshold = defaultMatchingThreshold;
    pMatcher->MatchWithOculara20Records = Y_FALSE;
    pMatcher->Normalization.Use = defaultUse;
    Y_RETURN_IF_FAILED(y::matchers::allocateIrisVersions(pMatcher, defaultRotationSteps));
    applySpeed(pMatcher, speedLow);
    return Y_OK;
}

YResult checkIdle(HYObject hMatcher, YInt32 /*part*/, YParameterId /*parameterId*/)
{
    if (hMatcher != nullptr && matcherOf(hMatcher)->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    return Y_OK;
}

// The engine copies the plain values; the speed's settings and the room for the
// rotated copies are copied here.
YResult copyIrisMatcher(HYObject hDstMatcher, HYObject hSrcMatcher)
{
    Y_RETURN_IF_FAILED(checkIdle(hDstMatcher, 0, 0));
    IrisMatcher* pDst = matcherOf(hDstMatcher);
    const IrisMatcher* pSrc = matcherOf(hSrcMatcher);
    Y_RETURN_IF_FAILED(y::matchers::allocateIrisVersions(pDst, pSrc->rotationSteps));
    applySpeed(pDst, pSrc->MatchingSpeed);
    return Y_OK;
}

void freeIrisMatcher(HYObject hMatcher)
{
    IrisMatcher* pMatcher = matcherOf(hMatcher);
    YObjectFree(pMatcher->probeRecord);
    YObjectFree(pMatcher->galleryRecord);
    YMemFree(pMatcher->fineVersions);
    YMemFree(pMatcher->coarseVersions);
    YIrisMatchingDetailsFree(pMatcher->details);
    YObjectFreeInstance(hMatcher);
}

} // namespace

namespace y::matchers {

YResult allocateIrisVersions(IrisMatcher* pMatcher, YByte rotationSteps)
{
    if (rotationSteps == pMatcher->rotationSteps && pMatcher->fineVersions != nullptr) return Y_OK;
    void* fine = nullptr;
    void* coarse = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(static_cast<YSizeType>(fineVersionCount(rotationSteps) * fineCodeSize), &fine));
    YResult result = YMemAlloc(static_cast<YSizeType>(coarseVersionCount(rotationSteps) * coarseCodeSize), &coarse);
    if (result < 0) {
        YMemFree(fine);
        return result;
    }
    YMemFree(pMatcher->fineVersions);
    YMemFree(pMatcher->coarseVersions);
    pMatcher->fineVersions = static_cast<YByte*>(fine);
    pMatcher->coarseVersions = static_cast<YByte*>(coarse);
    pMatcher->rotationSteps = rotationSteps;
    return Y_OK;
}

} // namespace y::matchers

extern "C" {

YResult YIrisMatcherCreate(HYIrisMatcher* phMatcher)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(phMatcher);
    *phMatcher = nullptr;
    HYObject hMatcher = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YIrisMatcherTypeDescriptor(), &hMatcher));
    YResult result = YIrisMatchingDetailsCreate(&matcherOf(hMatcher)->details);
    if (result >= 0) result = resetIrisMatcher(hMatcher);
    if (result < 0) {
        YObjectFree(hMatcher);
        return result;
    }
    *phMatcher = hMatcher;
    return Y_OK;
}

} // extern "C"
