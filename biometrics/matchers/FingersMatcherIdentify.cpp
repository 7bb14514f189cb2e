// Identification with the finger template matcher: one finger record matcher per probe
// record; each gallery template's records are scored by the matchers of the probe
// records whose positions allow it, and the best scores fused.
#include "biometrics/matchers/FingerMatcherInternal.h"
#include "biometrics/matchers/FingerPositions.h"
#include "biometrics/matchers/FingersMatcherInternal.h"
#include "biometrics/matchers/MatcherArguments.h"
#include "biometrics/matchers/MultiRecordScore.h"
#include "biometrics/matchers/VerifyByIdentification.h"
#include "biometrics/templates/YFingerTemplate.h"
#include "core/YCheck.h"
#include "core/YParameters.h"

#include <algorithm>

using y::matchers::FingersMatcher;

namespace {

const YWChar* const wrongKindMessage = L"Passed finger YFingerTemplate to palm YfingersMatcher or vice versa";

// The records of a saved finger or palm template, located in place.
struct TemplateRecords {
    YInt32 isPalm = 0;
    YInt32 count = 0;
    const void* records[y::matchers::maxFingersMatchingItems];
    YSizeType sizes[y::matchers::maxFingersMatchingItems];
};

// Locates the records and refuses a template of the other kind.
YResult locateRecords(const FingersMatcher& matcher, const void* pTemplate, YInt32 templateSize,
                      TemplateRecords* pRecords)
{
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(y::matchers::bufferSizeOf(templateSize, &size));
    Y_RETURN_IF_FAILED(YFingerTemplateGetRecordsMem(pTemplate, size, &pRecords->isPalm, nullptr, nullptr, nullptr,
                                                    nullptr, &pRecords->count, pRecords->records, pRecords->sizes));
    if ((pRecords->isPalm != 0) != (matcher.isPalm != 0)) return y::raise(Y_ERROR_ARGUMENT, wrongKindMessage);
    return Y_OK;
}

YResult positionOf(const TemplateRecords& records, YInt32 i, YInt32* pPosition)
{
    return YFingerRecordGetPositionMem(records.records[i], records.sizes[i], pPosition);
}

// A matcher for probe record i with the template matcher's parameters, started on it;
// with details, item i receives that record's details.
YResult startProbeMatcher(FingersMatcher* pMatcher, const TemplateRecords& probe, YInt32 i)
{
    Y_RETURN_IF_FAILED(positionOf(probe, i, &pMatcher->probePositions[i]));
    HYFingerMatcher* slot = &pMatcher->probeMatchers[i];
    Y_RETURN_IF_FAILED(YFingerMatcherCreateEx(pMatcher->isPalm, slot));
    Y_RETURN_IF_FAILED(YTypeCopyParameters(*slot, pMatcher->templateMatcher));
    YFingerMatchingDetails** ppItemDetails = pMatcher->details != nullptr ? &pMatcher->details->items[i].details : nullptr;
    return y::matchers::fingerMatcherIdentifyStart(*slot, probe.records[i], static_cast<YInt32>(probe.sizes[i]),
                                                   ppItemDetails);
}

// Details that every probe record's comparison fits: per slot the largest room the
// probe records' own details have.
YResult createScratchDetails(FingersMatcher* pMatcher)
{
    YInt32 capacities[YFINGERMD_SUB_RECORD_COUNT] = {-1, -1, -1, -1, -1, -1};
    for (YInt32 i = 0; i < pMatcher->probeRecordCount; ++i) {
        YInt32 recordCapacities[YFINGERMD_SUB_RECORD_COUNT];
        y::matchers::probePairCapacities(*y::matchers::fingerMatcherOf(pMatcher->probeMatchers[i]), recordCapacities);
        for (int k = 0; k < YFINGERMD_SUB_RECORD_COUNT; ++k) capacities[k] = std::max(capacities[k], recordCapacities[k]);
    }
    return YFingerMatchingDetailsCreate(pMatcher->isPalm, capacities, &pMatcher->scratchDetails);
}

// Everything of a start after the handle check; the caller ends the identification
// and frees the details on failure.
YResult beginIdentification(FingersMatcher* pMatcher, const void* pTemplate, YInt32 templateSize,
                            YfingersMatchingDetails** ppDetails, YfingersMatchingDetails** ppMade)
{
    if (pTemplate == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    TemplateRecords probe;
    Y_RETURN_IF_FAILED(locateRecords(*pMatcher, pTemplate, templateSize, &probe));
    pMatcher->identifying = Y_TRUE;
    if (ppDetails != nullptr)
        Y_RETURN_IF_FAILED(y::matchers::YfingersMatchingDetailsCreate(pMatcher->isPalm, probe.count, ppMade));
    pMatcher->details = *ppMade;
    for (YInt32 i = 0; i < probe.count; ++i) {
        pMatcher->probeRecordCount = i + 1; // the slots to free should a later step fail
        Y_RETURN_IF_FAILED(startProbeMatcher(pMatcher, probe, i));
    }
    if (ppDetails != nullptr) Y_RETURN_IF_FAILED(createScratchDetails(pMatcher));
    return Y_OK;
}

// The template score before the threshold; fills the details as it goes, so that a
// failure leaves what was found before it.
YResult templateScore(FingersMatcher* pMatcher, const TemplateRecords& gallery, YfingersMatchingDetails* pDetails,
                      YInt32* pScore)
{
    YInt32 galleryPositions[y::matchers::maxFingersMatchingItems];
    if (pMatcher->probeRecordCount > 0)
        for (YInt32 j = 0; j < gallery.count; ++j) Y_RETURN_IF_FAILED(positionOf(gallery, j, &galleryPositions[j]));
    YFingerMatchingDetails* pScratch = pDetails != nullptr ? pMatcher->scratchDetails : nullptr;
    const bool palm = pMatcher->isPalm != 0;

    const y::matchers::RecordsCompatible compatible = [&](YInt32 i, YInt32 j) {
        return y::matchers::positionsCompatible(palm, pMatcher->probePositions[i], galleryPositions[j]);
    };
    const y::matchers::CompareRecords compare = [&](YInt32 i, YInt32 j, YInt32* pRecordScore) {
        return y::matchers::fingerMatcherIdentifyNext(pMatcher->probeMatchers[i], gallery.records[j],
                                                      static_cast<YInt32>(gallery.sizes[j]), pScratch, pRecordScore);
    };
    const y::matchers::BetterRecord better = [&](YInt32 i, YInt32 j, YInt32 score) -> YResult {
        if (pDetails == nullptr) return Y_OK;
        YfingersMatchingDetailsItem& item = pDetails->items[i];
        item.score = score;
        item.galleryRecordIndex = j;
        if (pScratch != nullptr && item.details != nullptr) return YFingerMatchingDetailsCopy(item.details, pScratch);
        return Y_OK;
    };
    const y::matchers::RecordFusion fusion{pMatcher->MinMatchedFingerCount, pMatcher->MinMatchedFingerCountThreshold};
    return y::matchers::multiRecordScore(pMatcher->probeRecordCount, gallery.count, fusion, compatible, compare,
                                         better, pScore);
}

} // namespace

namespace y::matchers {

void endFingersIdentification(FingersMatcher* pMatcher)
{
    for (YInt32 i = 0; i < pMatcher->probeRecordCount; ++i) {
        YObjectFree(pMatcher->probeMatchers[i]);
        pMatcher->probeMatchers[i] = nullptr;
    }
    pMatcher->probeRecordCount = 0;
    YFingerMatchingDetailsFree(pMatcher->scratchDetails);
    pMatcher->scratchDetails = nullptr;
    pMatcher->identifying = Y_FALSE;
    pMatcher->details = nullptr;
}

} // namespace y::matchers

extern "C" {

YResult YfingersMatcherIdentifyStart(HYfingersMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                     YfingersMatchingDetails** ppDetails)
{
    YErrorClear();
    if (ppDetails != nullptr) *ppDetails = nullptr;
    Y_CHECK_HANDLE(hMatcher, YfingersMatcherTypeDescriptor());
    FingersMatcher* pMatcher = y::matchers::fingersMatcherOf(hMatcher);
    YfingersMatchingDetails* pMade = nullptr;
    YResult result = beginIdentification(pMatcher, pTemplate, templateSize, ppDetails, &pMade);
    if (result < 0) {
        // Any failure ends the identification, a running one that refused this start
        // included, and frees what this start made.
        y::matchers::endFingersIdentification(pMatcher);
        YfingersMatchingDetailsFree(pMade);
        return result;
    }
    if (ppDetails != nullptr) *ppDetails = pMade;
    return Y_OK;
}

YResult YfingersMatcherIdentifyNext(HYfingersMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                    YfingersMatchingDetails* pDetails, YInt32* pScore)
{
    Y_CHECK_HANDLE(hMatcher, YfingersMatcherTypeDescriptor());
    if (pTemplate == nullptr || pScore == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    FingersMatcher* pMatcher = y::matchers::fingersMatcherOf(hMatcher);
    if (!pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    // Only the start's own record has an item, with room for its details, for every
    // probe record.
    if (pDetails != nullptr && pDetails != pMatcher->details) return y::raiseInvalid(L"pDetails");
    TemplateRecords gallery;
    Y_RETURN_IF_FAILED(locateRecords(*pMatcher, pTemplate, templateSize, &gallery));
    if (pDetails != nullptr) y::matchers::YfingersMatchingDetailsClear(pDetails);
    YInt32 score = 0;
    Y_RETURN_IF_FAILED(templateScore(pMatcher, gallery, pDetails, &score));
    if (score < pMatcher->MatchingThreshold) score = 0;
    if (pDetails != nullptr) pDetails->score = score;
    *pScore = score;
    return Y_OK;
}

YResult YfingersMatcherIdentifyEnd(HYfingersMatcher hMatcher)
{
    Y_CHECK_HANDLE(hMatcher, YfingersMatcherTypeDescriptor());
    FingersMatcher* pMatcher = y::matchers::fingersMatcherOf(hMatcher);
    if (!pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    y::matchers::endFingersIdentification(pMatcher);
    return Y_OK;
}

YResult YfingersMatcherVerify(HYfingersMatcher hMatcher, const void* pTemplate1, YInt32 templateSize1,
                              const void* pTemplate2, YInt32 templateSize2, YfingersMatchingDetails** ppDetails,
                              YInt32* pScore)
{
    return y::matchers::verifyByIdentification(
        ppDetails,
        [&](YfingersMatchingDetails** ppMade) {
            return YfingersMatcherIdentifyStart(hMatcher, pTemplate1, templateSize1, ppMade);
        },
        [&](YfingersMatchingDetails* pMade) {
            return YfingersMatcherIdentifyNext(hMatcher, pTemplate2, templateSize2, pMade, pScore);
        },
        // A failed start has ended the identification itself and found the handle.
        [&] {
            if (hMatcher != nullptr && YTypeIsInstance(YfingersMatcherTypeDescriptor(), hMatcher))
                y::matchers::endFingersIdentification(y::matchers::fingersMatcherOf(hMatcher));
        },
        YfingersMatchingDetailsFree);
}

} // extern "C"
