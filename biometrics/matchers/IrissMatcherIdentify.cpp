// Identification with the iris template matcher: one iris record matcher per probe
// record; each gallery template's records are scored by the matchers of the probe
// records of a compatible eye, and the best scores fused.
#include "biometrics/matchers/IrisMatcherInternal.h"
#include "biometrics/matchers/IrissMatcherInternal.h"
#include "biometrics/matchers/MatcherArguments.h"
#include "biometrics/matchers/MultiRecordScore.h"
#include "biometrics/matchers/VerifyByIdentification.h"
#include "biometrics/templates/YIrisTemplate.h"
#include "core/YCheck.h"
#include "core/YParameters.h"

using y::matchers::IrissMatcher;

namespace {

// The records of a saved iris template, located in place.
struct TemplateRecords {
    YInt32 count = 0;
    const void* records[y::matchers::maxIrissMatchingItems];
    YSizeType sizes[y::matchers::maxIrissMatchingItems];
};

YResult locateRecords(const void* pTemplate, YInt32 templateSize, TemplateRecords* pRecords)
{
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(y::matchers::bufferSizeOf(templateSize, &size));
    return YIrisTemplateGetRecordsMem(pTemplate, size, nullptr, nullptr, nullptr, nullptr, &pRecords->count,
                                      pRecords->records, pRecords->sizes);
}

YResult positionOf(const TemplateRecords& records, YInt32 i, YInt32* pPosition)
{
    YByte position = 0;
    Y_RETURN_IF_FAILED(YIrisRecordGetPositionMem(records.records[i], records.sizes[i], &position));
    *pPosition = position;
    return Y_OK;
}

// Either eye unknown (0) or the same eye.
bool eyesCompatible(YInt32 probePosition, YInt32 galleryPosition)
{
    return probePosition == 0 || galleryPosition == 0 || probePosition == galleryPosition;
}

// A matcher for probe record i with the template matcher's parameters, started on it;
// with details, item i receives that record's details.
YResult startProbeMatcher(IrissMatcher* pMatcher, const TemplateRecords& probe, YInt32 i)
{
    Y_RETURN_IF_FAILED(positionOf(probe, i, &pMatcher->probePositions[i]));
    HYIrisMatcher* slot = &pMatcher->probeMatchers[i];
    Y_RETURN_IF_FAILED(YIrisMatcherCreate(slot));
    Y_RETURN_IF_FAILED(YTypeCopyParameters(*slot, pMatcher->templateMatcher));
    YIrisMatchingDetails** ppItemDetails = pMatcher->details != nullptr ? &pMatcher->details->items[i].details : nullptr;
    return y::matchers::irisMatcherIdentifyStart(*slot, probe.records[i], static_cast<YInt32>(probe.sizes[i]),
                                                 ppItemDetails);
}

// Everything of a start after the handle check; the caller ends the identification
// and frees the details on failure.
YResult beginIdentification(IrissMatcher* pMatcher, const void* pTemplate, YInt32 templateSize,
                            YirissMatchingDetails** ppDetails, YirissMatchingDetails** ppMade)
{
    if (pTemplate == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    TemplateRecords probe;
    Y_RETURN_IF_FAILED(locateRecords(pTemplate, templateSize, &probe));
    pMatcher->identifying = Y_TRUE;
    if (ppDetails != nullptr) {
        Y_RETURN_IF_FAILED(y::matchers::YirissMatchingDetailsCreate(probe.count, ppMade));
        Y_RETURN_IF_FAILED(YIrisMatchingDetailsCreate(&pMatcher->scratchDetails));
    }
    pMatcher->details = *ppMade;
    for (YInt32 i = 0; i < probe.count; ++i) {
        pMatcher->probeRecordCount = i + 1; // the slots to free should a later step fail
        Y_RETURN_IF_FAILED(startProbeMatcher(pMatcher, probe, i));
    }
    return Y_OK;
}

// The template score before the threshold; fills the details as it goes, so that a
// failure leaves what was found before it.
YResult templateScore(IrissMatcher* pMatcher, const TemplateRecords& gallery, YirissMatchingDetails* pDetails,
                      YInt32* pScore)
{
    YInt32 galleryPositions[y::matchers::maxIrissMatchingItems];
    if (pMatcher->probeRecordCount > 0)
        for (YInt32 j = 0; j < gallery.count; ++j) Y_RETURN_IF_FAILED(positionOf(gallery, j, &galleryPositions[j]));
    YIrisMatchingDetails* pScratch = pDetails != nullptr ? pMatcher->scratchDetails : nullptr;

    const y::matchers::RecordsCompatible compatible = [&](YInt32 i, YInt32 j) {
        return eyesCompatible(pMatcher->probePositions[i], galleryPositions[j]);
    };
    const y::matchers::CompareRecords compare = [&](YInt32 i, YInt32 j, YInt32* pRecordScore) {
        return y::matchers::irisMatcherIdentifyNext(pMatcher->probeMatchers[i], gallery.records[j],
                                                    static_cast<YInt32>(gallery.sizes[j]), pScratch, pRecordScore);
    };
    const y::matchers::BetterRecord better = [&](YInt32 i, YInt32 j, YInt32 score) -> YResult {
        if (pDetails == nullptr) return Y_OK;
        YirissMatchingDetailsItem& item = pDetails->items[i];
        item.score = score;
        item.galleryRecordIndex = j;
        if (pScratch != nullptr && item.details != nullptr) return YIrisMatchingDetailsCopy(item.details, pScratch);
        return Y_OK;
    };
    const y::matchers::RecordFusion fusion{pMatcher->MinMatchedIrisCount, pMatcher->MinMatchedIrisCountThreshold,
                                           y::matchers::EarlyTest::everyRecordFromCount,
                                           y::matchers::irisRecordCountWeight};
    return y::matchers::multiRecordScore(pMatcher->probeRecordCount, gallery.count, fusion, compatible, compare,
                                         better, pScore);
}

} // namespace

namespace y::matchers {

void endIrissIdentification(IrissMatcher* pMatcher)
{
    for (YInt32 i = 0; i < pMatcher->probeRecordCount; ++i) {
        YObjectFree(pMatcher->probeMatchers[i]);
        pMatcher->probeMatchers[i] = nullptr;
    }
    pMatcher->probeRecordCount = 0;
    YIrisMatchingDetailsFree(pMatcher->scratchDetails);
    pMatcher->scratchDetails = nullptr;
    pMatcher->identifying = Y_FALSE;
    pMatcher->details = nullptr;
}

} // namespace y::matchers

extern "C" {

YResult YirissMatcherIdentifyStart(HYirissMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                   YirissMatchingDetails** ppDetails)
{
    YErrorClear();
    if (ppDetails != nullptr) *ppDetails = nullptr;
    Y_CHECK_HANDLE(hMatcher, YirissMatcherTypeDescriptor());
    IrissMatcher* pMatcher = y::matchers::irissMatcherOf(hMatcher);
    YirissMatchingDetails* pMade = nullptr;
    YResult result = beginIdentification(pMatcher, pTemplate, templateSize, ppDetails, &pMade);
    if (result < 0) {
        // Any failure ends the identification, a running one that refused this start
        // included, and frees what this start made.
        y::matchers::endIrissIdentification(pMatcher);
        YirissMatchingDetailsFree(pMade);
        return result;
    }
    if (ppDetails != nullptr) *ppDetails = pMade;
    return Y_OK;
}

YResult YirissMatcherIdentifyNext(HYirissMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                  YirissMatchingDetails* pDetails, YInt32* pScore)
{
    Y_CHECK_HANDLE(hMatcher, YirissMatcherTypeDescriptor());
    if (pTemplate == nullptr || pScore == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    IrissMatcher* pMatcher = y::matchers::irissMatcherOf(hMatcher);
    if (!pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    // Only the start's own record has an item, with room for its details, for every
    // probe record.
    if (pDetails != nullptr && pDetails != pMatcher->details) return y::raiseInvalid(L"pDetails");
    TemplateRecords gallery;
    Y_RETURN_IF_FAILED(locateRecords(pTemplate, templateSize, &gallery));
    if (pDetails != nullptr) y::matchers::YirissMatchingDetailsClear(pDetails);
    YInt32 score = 0;
    Y_RETURN_IF_FAILED(templateScore(pMatcher, gallery, pDetails, &score));
    if (score < pMatcher->MatchingThreshold) score = 0;
    if (pDetails != nullptr) pDetails->score = score;
    *pScore = score;
    return Y_OK;
}

YResult YirissMatcherIdentifyEnd(HYirissMatcher hMatcher)
{
    Y_CHECK_HANDLE(hMatcher, YirissMatcherTypeDescriptor());
    IrissMatcher* pMatcher = y::matchers::irissMatcherOf(hMatcher);
    if (!pMatcher->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    y::matchers::endIrissIdentification(pMatcher);
    return Y_OK;
}

YResult YirissMatcherVerify(HYirissMatcher hMatcher, const void* pTemplate1, YInt32 templateSize1,
                            const void* pTemplate2, YInt32 templateSize2, YirissMatchingDetails** ppDetails,
                            YInt32* pScore)
{
    return y::matchers::verifyByIdentification(
        ppDetails,
        [&](YirissMatchingDetails** ppMade) {
            return YirissMatcherIdentifyStart(hMatcher, pTemplate1, templateSize1, ppMade);
        },
        [&](YirissMatchingDetails* pMade) {
            return YirissMatcherIdentifyNext(hMatcher, pTemplate2, templateSize2, pMade, pScore);
        },
        // A failed start has ended the identification itself and found the handle.
        [&] {
            if (hMatcher != nullptr && YTypeIsInstance(YirissMatcherTypeDescriptor(), hMatcher))
                y::matchers::endIrissIdentification(y::matchers::irissMatcherOf(hMatcher));
        },
        YirissMatchingDetailsFree);
}

} // extern "C"
