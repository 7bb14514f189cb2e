// The face record matcher object: creation with its two reusable records and its
// kernel, its parameters and their hooks, and freeing.
#include "biometrics/matchers/YFaceMatcher.h"

#include "biometrics/matchers/FaceMatcherInternal.h"
#include "core/YCheck.h"
#include "core/YParametersInternal.h"

#include <algorithm>
#include <cmath>

using y::matchers::FaceMatcher;
using y::matchers::FaceMatcherNormalization;

namespace {

constexpr YInt32 noLimit = Y_INT_MAX;
constexpr YBool defaultUse = Y_TRUE;
constexpr YDouble defaultScoreLow = 0.4;
constexpr YDouble defaultScoreHigh = 0.6;
constexpr YDouble defaultMatchingThreshold = 0.65;
constexpr YInt32 speedLow = YFACEM_MATCHING_SPEED_LOW;
constexpr YInt32 speedHigh = YFACEM_MATCHING_SPEED_HIGH;
// Speed Low stops early only when more than six blocks are compared, High always.
constexpr YInt32 lowSpeedEarlyExitBlockCount = 6;
constexpr YInt32 highSpeedEarlyExitBlockCount = 0;
// Half of the 18144 bits of the face extractor's 2268-byte blocks.
constexpr YInt32 earlyExitSimilarity = 9072;
// The smallest gap kept between ScoreLow and ScoreHigh.
constexpr YDouble scoreGap = 0x1p-52;
// Records read from version 3.1 on carry at most this many blocks: a gallery record
// with room for them refills without allocating.
constexpr YInt32 galleryBlockRoom = 25;

constexpr YDouble scoreMin = 0.0;
constexpr YDouble scoreMax = 1.0;
constexpr y::StandardValue<YInt32> matchingSpeeds[] = {{speedLow, L"Low"}, {speedHigh, L"High"}};

void freeFaceMatcher(HYObject hMatcher);
YResult resetFaceMatcher(HYObject hMatcher);
YResult checkIdle(HYObject hMatcher, YInt32 part, YParameterId parameterId);
YResult copyFaceMatcher(HYObject hDstMatcher, HYObject hSrcMatcher);
YResult setScoreLow(FaceMatcherNormalization* pNormalization, const YDouble* pValue);
YResult setScoreHigh(FaceMatcherNormalization* pNormalization, const YDouble* pValue);
YResult setMatchingSpeed(FaceMatcher* pMatcher, const YInt32* pValue);

constexpr auto normalizationMembers = y::parameterList<FaceMatcherNormalization>(
    Y_PARAMETER(FaceMatcherNormalization, Use, ypvtBoolean, YFACEM_PARAMETER_NORMALIZATION_USE, L"Use"),
    Y_PARAMETER(FaceMatcherNormalization, ScoreLow, ypvtDouble, YFACEM_PARAMETER_NORMALIZATION_SCORE_LOW,
                L"ScoreLow")
        .range(&scoreMin, &scoreMax)
        .setter<setScoreLow>(),
    Y_PARAMETER(FaceMatcherNormalization, ScoreHigh, ypvtDouble, YFACEM_PARAMETER_NORMALIZATION_SCORE_HIGH,
                L"ScoreHigh")
        .range(&scoreMin, &scoreMax)
        .setter<setScoreHigh>());

constexpr auto rootMembers = y::parameterList<FaceMatcher>(
    Y_PARAMETER(FaceMatcher, LimitProbeSubrecordCountTo, ypvtInt32, YFACEM_PARAMETER_LIMIT_PROBE_SUBRECORD_COUNT_TO,
                L"LimitProbeSubrecordCountTo"),
    Y_PARAMETER(FaceMatcher, LimitGallerySubrecordCountTo, ypvtInt32,
                YFACEM_PARAMETER_LIMIT_GALLERY_SUBRECORD_COUNT_TO, L"LimitGallerySubrecordCountTo"),
    Y_PARAMETER_GROUP(FaceMatcher, Normalization, YFACEM_PARAMETER_NORMALIZATION, L"Normalization",
                      normalizationMembers),
    Y_PARAMETER(FaceMatcher, MatchingThreshold, ypvtDouble, YFACEM_PARAMETER_MATCHING_THRESHOLD,
                L"MatchingThreshold")
        .range(&scoreMin, &scoreMax),
    Y_PARAMETER(FaceMatcher, MatchingSpeed, ypvtInt32, YFACEM_PARAMETER_MATCHING_SPEED, L"MatchingSpeed")
        .standardValues<matchingSpeeds>()
        .setter<setMatchingSpeed>());

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock parameterBlock =
    y::parameterBlock(&parameterRoot, resetFaceMatcher, checkIdle, copyFaceMatcher);

} // namespace

Y_DEFINE_TYPE(YFaceMatcher, YObjectTypeDescriptor, Y_FALSE, FaceMatcher, freeFaceMatcher, 0, nullptr,
              &parameterBlock)

namespace {

FaceMatcher* matcherOf(HYObject hMatcher) { return y::matchers::faceMatcherOf(hMatcher); }

void updateNormalisationFactor(FaceMatcherNormalization* pNormalization)
{
    pNormalization->normalisationFactor = 1.0 / (pNormalization->ScoreHigh - pNormalization->ScoreLow);
}

// ScoreLow stays strictly below ScoreHigh, so the factor is always finite: a value at
// or above ScoreHigh is taken just below it (never below 0).
YResult setScoreLow(FaceMatcherNormalization* pNormalization, const YDouble* pValue)
{
    YDouble value = *pValue;
    if (std::isnan(value)) return y::raiseNaN(L"Value pValue points to");
    if (value >= pNormalization->ScoreHigh) value = std::max(scoreMin, pNormalization->ScoreHigh - scoreGap);
    pNormalization->ScoreLow = value;
    updateNormalisationFactor(pNormalization);
    return Y_OK;
}

// ... and a ScoreHigh at or below ScoreLow is taken just above it (never above 1).
YResult setScoreHigh(FaceMatcherNormalization* pNormalization, const YDouble* pValue)
{
    YDouble value = *pValue;
    if (std::isnan(value)) return y::raiseNaN(L"Value pValue points to");
    if (value <= pNormalization->ScoreLow) value = std::min(scoreMax, pNormalization->ScoreLow + scoreGap);
    pNormalization->ScoreHigh = value;
    updateNormalisationFactor(pNormalization);
    return Y_OK;
}

// The early-exit values that go with a speed; other speeds keep the previous ones.
void applySpeed(FaceMatcher* pMatcher, YInt32 speed)
{
    pMatcher->MatchingSpeed = speed;
    if (speed != speedLow && speed != speedHigh) return;
    pMatcher->earlyExitBlockCount = speed == speedLow ? lowSpeedEarlyExitBlockCount : highSpeedEarlyExitBlockCount;
    pMatcher->earlyExitSimilarity = earlyExitSimilarity;
}

YResult setMatchingSpeed(FaceMatcher* pMatcher, const YInt32* pValue)
{
    applySpeed(pMatcher, *pValue);
    return Y_OK;
}

YResult createRecordIfMissing(YTemplateFlags flags, HYFaceRecord* phRecord)
{
    if (*phRecord != nullptr) return Y_OK;
    return YFaceRecordCreate(flags, phRecord);
}

YResult createRecords(FaceMatcher* pMatcher)
{
    Y_RETURN_IF_FAILED(createRecordIfMissing(ytfReusable, &pMatcher->probeRecord));
    Y_RETURN_IF_FAILED(createRecordIfMissing(ytfReusable | ytfNoCopy, &pMatcher->galleryRecord));
    auto* pGallery = reinterpret_cast<YFaceRecord*>(pMatcher->galleryRecord);
    return Y_LIST_ENSURE_CAPACITY(pGallery->Subrecords, void*, galleryBlockRoom);
}

YResult resetFaceMatcher(HYObject hMatcher)
{
    if (hMatcher == nullptr) return Y_OK; // no static parameters
    FaceMatcher* pMatcher = matcherOf(hMatcher);
    pMatcher->identifying = Y_FALSE;
    pMatcher->Normalization.Use = defaultUse;
    pMatcher->Normalization.ScoreLow = defaultScoreLow;
    pMatcher->Normalization.ScoreHigh = defaultScoreHigh;
    updateNormalisationFactor(&pMatcher->Normalization);
    Y_RETURN_IF_FAILED(createRecords(pMatcher));
    pMatcher->LimitProbeSubrecordCountTo = noLimit;
    pMatcher->LimitGallerySubrecordCountTo = noLimit;
    pMatcher->MatchingThreshold = defaultMatchingThreshold;
    applySpeed(pMatcher, speedLow);
    return Y_OK;
}

YResult checkIdle(HYObject hMatcher, YInt32 /*part*/, YParameterId /*parameterId*/)
{
    if (hMatcher != nullptr && matcherOf(hMatcher)->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    return Y_OK;
}

// The engine copies the plain values; what hangs on setters is copied here.
YResult copyFaceMatcher(HYObject hDstMatcher, HYObject hSrcMatcher)
{
    Y_RETURN_IF_FAILED(checkIdle(hDstMatcher, 0, 0));
    FaceMatcher* pDst = matcherOf(hDstMatcher);
    const FaceMatcher* pSrc = matcherOf(hSrcMatcher);
    pDst->MatchingSpeed = pSrc->MatchingSpeed;
    pDst->earlyExitBlockCount = pSrc->earlyExitBlockCount;
    pDst->earlyExitSimilarity = pSrc->earlyExitSimilarity;
    pDst->Normalization.ScoreLow = pSrc->Normalization.ScoreLow;
    pDst->Normalization.ScoreHigh = pSrc->Normalization.ScoreHigh;
    pDst->Normalization.normalisationFactor = pSrc->Normalization.normalisationFactor;
    return Y_OK;
}

void freeFaceMatcher(HYObject hMatcher)
{
    FaceMatcher* pMatcher = matcherOf(hMatcher);
    YObjectFree(pMatcher->probeRecord);
    YObjectFree(pMatcher->galleryRecord);
    if (pMatcher->masks != nullptr) y::matchers::BitCountMasksFree(pMatcher->masks);
    YObjectFreeInstance(hMatcher);
}

// The fastest kernel the processor runs; the SSE2 one needs its masks.
YResult chooseKernel(FaceMatcher* pMatcher)
{
    using namespace y::matchers;
    const BitAgreementKernelKind kind = chooseBitAgreementKernel();
    if (kind == BitAgreementKernelKind::sse2) {
        Y_RETURN_IF_FAILED(BitCountMasksCreate(&pMatcher->masks));
        pMatcher->kernelData = pMatcher->masks;
    }
    pMatcher->kernel = bitAgreementKernelOf(kind);
    return Y_OK;
}

} // namespace

extern "C" {

YResult YFaceMatcherCreate(HYFaceMatcher* pHMatcher)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pHMatcher);
    *pHMatcher = nullptr;
    HYObject hMatcher = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YFaceMatcherTypeDescriptor(), &hMatcher));
    YResult result = resetFaceMatcher(hMatcher);
    if (result >= 0) result = chooseKernel(matcherOf(hMatcher));
    if (result < 0) {
        YObjectFree(hMatcher);
        return result;
    }
    *pHMatcher = hMatcher;
    return Y_OK;
}

} // extern "C"
