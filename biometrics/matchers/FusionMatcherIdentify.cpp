// Identification with the fusion matcher: the probe's parts go to their template
// matchers at the start; each gallery template's parts are scored by them in one or
// two passes, as the fusion type says, and the modality scores fused.
#include "biometrics/matchers/FacesMatcherInternal.h"
#include "biometrics/matchers/FingersMatcherInternal.h"
#include "biometrics/matchers/FusionMatcherInternal.h"
#include "biometrics/matchers/FusionScore.h"
#include "biometrics/matchers/IrissMatcherInternal.h"
#include "biometrics/matchers/MatcherArguments.h"
#include "biometrics/matchers/MatchingDetailsInternal.h"
#include "biometrics/matchers/VerifyByIdentification.h"
#include "biometrics/templates/YTemplate.h"
#include "core/YCheck.h"

using y::matchers::FusionMatcher;

namespace {

const YWChar* const palmFusionMessage = L"Palm fusion with other modalities is not supported";

// The parts of a saved container, located in place; NULL for an absent part.
struct TemplateParts {
    const void* fingers = nullptr;
    YSizeType fingersSize = 0;
    const void* faces = nullptr;
    YSizeType facesSize = 0;
    const void* irises = nullptr;
    YSizeType irisesSize = 0;
    const void* palms = nullptr;
    YSizeType palmsSize = 0;
};

YResult locateParts(const void* pTemplate, YInt32 templateSize, TemplateParts* pParts)
{
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(y::matchers::bufferSizeOf(templateSize, &size));
    return YTemplateGetPartsMem(pTemplate, size, nullptr, nullptr, nullptr, nullptr, &pParts->fingers,
                                &pParts->fingersSize, &pParts->faces, &pParts->facesSize, &pParts->irises,
                                &pParts->irisesSize, &pParts->palms, &pParts->palmsSize);
}

// A part's size as the sub-matchers take it; parts of a container in memory are far
// smaller than 2 GB, their container's size being an int32.
YInt32 sizeOf(YSizeType size) { return static_cast<YInt32>(size); }

template <typename Details>
Details** subDetailsSlot(YMatchingDetails* pDetails, Details* YMatchingDetails::*slot)
{
    return pDetails != nullptr ? &(pDetails->*slot) : nullptr;
}

template <typename Details>
Details* subDetails(YMatchingDetails* pDetails, Details* YMatchingDetails::*slot)
{
    return pDetails != nullptr ? pDetails->*slot : nullptr;
}

// Starts the sub-matchers of the probe's parts and sets the fusion weight.
YResult startSubMatchers(FusionMatcher* pMatcher, const TemplateParts& probe, YMatchingDetails* pDetails)
{
    YInt32 fingerRecordCount = 0;
    if (pMatcher->hasFingers) {
        Y_RETURN_IF_FAILED(YfingersMatcherIdentifyStart(pMatcher->fingersMatcher, probe.fingers,
                                                        sizeOf(probe.fingersSize),
                                                        subDetailsSlot(pDetails, &YMatchingDetails::fingers)));
        Y_RETURN_IF_FAILED(YFingerTemplateGetRecordCountMem(probe.fingers, probe.fingersSize, &fingerRecordCount));
    }
    if (pMatcher->hasFaces)
        Y_RETURN_IF_FAILED(YfacesMatcherIdentifyStart(pMatcher->facesMatcher, probe.faces, sizeOf(probe.facesSize),
                                                      subDetailsSlot(pDetails, &YMatchingDetails::faces)));
    if (pMatcher->hasIrises)
        Y_RETURN_IF_FAILED(YirissMatcherIdentifyStart(pMatcher->irisesMatcher, probe.irises,
                                                      sizeOf(probe.irisesSize),
                                                      subDetailsSlot(pDetails, &YMatchingDetails::irises)));
    if (pMatcher->hasPalms)
        Y_RETURN_IF_FAILED(YfingersMatcherIdentifyStart(pMatcher->palmsMatcher, probe.palms, sizeOf(probe.palmsSize),
                                                        subDetailsSlot(pDetails, &YMatchingDetails::palms)));
    pMatcher->fusionWeight = y::matchers::fusionWeight(pMatcher->modalityCount, pMatcher->hasFaces != 0,
                                                       pMatcher->hasIrises != 0, fingerRecordCount);
    return Y_OK;
}

// Everything of a start after the handle check; the caller ends the identification
// and frees the details on failure.
YResult beginIdentification(FusionMatcher* pMatcher, const void* pTemplate, YInt32 templateSize,
                            YMatchingDetails** ppDetails, YMatchingDetails** ppMade)
{
    if (pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    if (pTemplate == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    TemplateParts probe;
    Y_RETURN_IF_FAILED(locateParts(pTemplate, templateSize, &probe));
    pMatcher->identifying = Y_TRUE;
    pMatcher->hasFingers = probe.fingers != nullptr ? Y_TRUE : Y_FALSE;
    pMatcher->hasFaces = probe.faces != nullptr ? Y_TRUE : Y_FALSE;
    pMatcher->hasIrises = probe.irises != nullptr ? Y_TRUE : Y_FALSE;
    pMatcher->hasPalms = probe.palms != nullptr ? Y_TRUE : Y_FALSE;
    pMatcher->modalityCount = pMatcher->hasFingers + pMatcher->hasFaces + pMatcher->hasIrises + pMatcher->hasPalms;
    if (pMatcher->modalityCount > 1 && pMatcher->hasPalms) return y::raise(Y_ERROR_NOT_SUPPORTED, palmFusionMessage);
    if (ppDetails != nullptr) Y_RETURN_IF_FAILED(y::matchers::YMatchingDetailsCreate(ppMade));
    pMatcher->details = *ppMade;
    return startSubMatchers(pMatcher, probe, *ppMade);
}

// One or two passes over the modalities in the order fingers, faces, irises, palms:
// FuseAlways adds every modality in the first; a selecting type scores its modality
// alone in the first pass, stops there when it falls below its threshold and adds
// the other modalities in the second.
class Fusion {
public:
    Fusion(FusionMatcher& matcher, const TemplateParts& gallery, YMatchingDetails* pDetails)
        : matcher_(matcher), gallery_(gallery), details_(pDetails)
    {
    }

    YResult run(YInt64* pSum)
    {
        const YInt32 type = matcher_.FusionType;
        bool stop = false;
        for (int pass = 0; pass < 2 && !stop; ++pass) {
            const bool first = pass == 0;
            const bool everyModality = !first || type == YM_FUSION_TYPE_FUSE_ALWAYS;
            bool selectedFailed = false;
            if (matcher_.hasFingers && everyModality) Y_RETURN_IF_FAILED(addFingers());
            if (matcher_.hasFaces && (first ? type == YM_FUSION_TYPE_FUSE_ALWAYS || type == YM_FUSION_TYPE_SELECT_BY_FACE_THEN_FUSE
                                            : type != YM_FUSION_TYPE_SELECT_BY_FACE_THEN_FUSE))
                Y_RETURN_IF_FAILED(addFaces(&selectedFailed));
            if (!selectedFailed && matcher_.hasIrises &&
                (first ? type == YM_FUSION_TYPE_FUSE_ALWAYS || type == YM_FUSION_TYPE_SELECT_BY_IRIS_THEN_FUSE
                       : type != YM_FUSION_TYPE_SELECT_BY_IRIS_THEN_FUSE))
                Y_RETURN_IF_FAILED(addIrises(&selectedFailed));
            if (!selectedFailed && matcher_.hasPalms && everyModality) Y_RETURN_IF_FAILED(addPalms());
            stop = selectedFailed || type == YM_FUSION_TYPE_FUSE_ALWAYS;
        }
        *pSum = sum_;
        return Y_OK;
    }

private:
    YResult addFingers()
    {
        return addFingerKind(matcher_.fingersMatcher, gallery_.fingers, gallery_.fingersSize,
                             subDetails(details_, &YMatchingDetails::fingers));
    }

    YResult addPalms()
    {
        return addFingerKind(matcher_.palmsMatcher, gallery_.palms, gallery_.palmsSize,
                             subDetails(details_, &YMatchingDetails::palms));
    }

    YResult addFingerKind(HYfingersMatcher hSub, const void* pPart, YSizeType size, YfingersMatchingDetails* pSubDetails)
    {
        YInt32 score = 0;
        if (pPart != nullptr)
            Y_RETURN_IF_FAILED(YfingersMatcherIdentifyNext(hSub, pPart, sizeOf(size), pSubDetails, &score));
        sum_ += score;
        return Y_OK;
    }

    YResult addFaces(bool* pSelectedFailed)
    {
        YDouble similarity = 0.0;
        if (gallery_.faces != nullptr)
            Y_RETURN_IF_FAILED(YfacesMatcherIdentifyNext(matcher_.facesMatcher, gallery_.faces,
                                                         sizeOf(gallery_.facesSize),
                                                         subDetails(details_, &YMatchingDetails::faces), &similarity));
        if (matcher_.FusionType == YM_FUSION_TYPE_SELECT_BY_FACE_THEN_FUSE &&
            similarity < matcher_.FacesMatchingThreshold) {
            *pSelectedFailed = true;
            return Y_OK;
        }
        sum_ += y::matchers::faceScore(similarity, matcher_.FacesB, matcher_.FacesK);
        return Y_OK;
    }

    YResult addIrises(bool* pSelectedFailed)
    {
        YInt32 score = 0;
        if (gallery_.irises != nullptr)
            Y_RETURN_IF_FAILED(YirissMatcherIdentifyNext(matcher_.irisesMatcher, gallery_.irises,
                                                         sizeOf(gallery_.irisesSize),
                                                         subDetails(details_, &YMatchingDetails::irises), &score));
        if (matcher_.FusionType == YM_FUSION_TYPE_SELECT_BY_IRIS_THEN_FUSE && score < matcher_.IrisesMatchingThreshold) {
            *pSelectedFailed = true;
            return Y_OK;
        }
        sum_ += score;
        return Y_OK;
    }

    FusionMatcher& matcher_;
    const TemplateParts& gallery_;
    YMatchingDetails* details_;
    YInt64 sum_ = 0;
};

} // namespace

namespace y::matchers {

void endFusionIdentification(FusionMatcher* pMatcher)
{
    if (!pMatcher->identifying) return;
    if (pMatcher->hasFingers) endFingersIdentification(fingersMatcherOf(pMatcher->fingersMatcher));
    if (pMatcher->hasFaces) endFacesIdentification(facesMatcherOf(pMatcher->facesMatcher));
    if (pMatcher->hasIrises) endIrissIdentification(irissMatcherOf(pMatcher->irisesMatcher));
    if (pMatcher->hasPalms) endFingersIdentification(fingersMatcherOf(pMatcher->palmsMatcher));
    pMatcher->identifying = Y_FALSE;
    pMatcher->modalityCount = 0;
    pMatcher->details = nullptr;
}

} // namespace y::matchers

extern "C" {

YResult YMatcherIdentifyStart(HYMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                              YMatchingDetails** ppDetails)
{
    YErrorClear();
    if (ppDetails != nullptr) *ppDetails = nullptr;
    Y_CHECK_HANDLE(hMatcher, YMatcherTypeDescriptor());
    FusionMatcher* pMatcher = y::matchers::fusionMatcherOf(hMatcher);
    YMatchingDetails* pMade = nullptr;
    const YResult result = beginIdentification(pMatcher, pTemplate, templateSize, ppDetails, &pMade);
    if (result < 0) {
        // Any failure ends the identification, a running one that refused this start
        // included, and frees what this start made.
        y::matchers::endFusionIdentification(pMatcher);
        YMatchingDetailsFree(pMade);
        return result;
    }
    if (ppDetails != nullptr) *ppDetails = pMade;
    return Y_OK;
}

YResult YMatcherIdentifyNext(HYMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                             YMatchingDetails* pDetails, YInt32* pScore)
{
    Y_CHECK_HANDLE(hMatcher, YMatcherTypeDescriptor());
    if (pTemplate == nullptr || pScore == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    FusionMatcher* pMatcher = y::matchers::fusionMatcherOf(hMatcher);
    if (!pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    // Only the start's own record has the sub-records of this probe's modalities, of
    // the shapes their matchers made.
    if (pDetails != nullptr && pDetails != pMatcher->details) return y::raiseInvalid(L"pDetails");
    TemplateParts gallery;
    Y_RETURN_IF_FAILED(locateParts(pTemplate, templateSize, &gallery));
    if (pDetails != nullptr) y::matchers::YMatchingDetailsClear(pDetails);
    YInt64 sum = 0;
    Y_RETURN_IF_FAILED(Fusion(*pMatcher, gallery, pDetails).run(&sum));
    YInt32 score = y::matchers::fusedScore(pMatcher->fusionWeight, sum, pMatcher->modalityCount);
    if (score < pMatcher->MatchingThreshold) score = 0;
    if (pDetails != nullptr) pDetails->score = score;
    *pScore = score;
    return Y_OK;
}

YResult YMatcherIdentifyEnd(HYMatcher hMatcher)
{
    Y_CHECK_HANDLE(hMatcher, YMatcherTypeDescriptor());
    FusionMatcher* pMatcher = y::matchers::fusionMatcherOf(hMatcher);
    if (!pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    y::matchers::endFusionIdentification(pMatcher);
    return Y_OK;
}

YResult YMatcherVerify(HYMatcher hMatcher, const void* pTemplate1, YInt32 templateSize1, const void* pTemplate2,
                       YInt32 templateSize2, YMatchingDetails** ppDetails, YInt32* pScore)
{
    return y::matchers::verifyByIdentification(
        ppDetails,
        [&](YMatchingDetails** ppMade) { return YMatcherIdentifyStart(hMatcher, pTemplate1, templateSize1, ppMade); },
        [&](YMatchingDetails* pMade) {
            return YMatcherIdentifyNext(hMatcher, pTemplate2, templateSize2, pMade, pScore);
        },
        // A failed start has ended the identification itself and found the handle.
        [&] {
            if (hMatcher != nullptr && YTypeIsInstance(YMatcherTypeDescriptor(), hMatcher))
                y::matchers::endFusionIdentification(y::matchers::fusionMatcherOf(hMatcher));
        },
        YMatchingDetailsFree);
}

} // extern "C"
