// Identification with the face record matcher: load a probe record, score gallery
// records against it block pair by block pair, end; and verify.
#include "biometrics/matchers/FaceMatcherInternal.h"
#include "biometrics/matchers/FaceRecordScore.h"
#include "core/YCheck.h"

#include <algorithm>

using y::matchers::FaceMatcher;

namespace {

const YFaceRecord& recordOf(HYFaceRecord hRecord) { return *reinterpret_cast<const YFaceRecord*>(hRecord); }

const void* const* blocksOf(const YFaceRecord& record)
{
    return static_cast<const void* const*>(record.Subrecords.Items);
}

// The checks shared by start and next: the handle and the record bytes.
YResult checkRecordArguments(HYFaceMatcher hMatcher, const void* pTemplate)
{
    Y_CHECK_HANDLE(hMatcher, YFaceMatcherTypeDescriptor());
    Y_CHECK_NOT_NULL(pTemplate);
    return Y_OK;
}

// The best agreement over the p x g block pairs. It stops after the first pair when
// that pair agrees on fewer than stop bits: best only grows, so "best < stop" can hold
// after the first pair only.
YInt32 bestAgreement(const FaceMatcher& matcher, const YFaceRecord& probe, const YFaceRecord& gallery,
                     YInt32 probeBlocks, YInt32 galleryBlocks)
{
    const YInt32 stop = probeBlocks + galleryBlocks > matcher.earlyExitBlockCount ? matcher.earlyExitSimilarity : 0;
    const void* const* probeBlocksOf = blocksOf(probe);
    const void* const* galleryBlocksOf = blocksOf(gallery);
    YInt32 best = 0;
    for (YInt32 i = 0; i < probeBlocks; ++i) {
        for (YInt32 j = 0; j < galleryBlocks; ++j) {
            const YInt32 agreement =
                matcher.kernel(probeBlocksOf[i], galleryBlocksOf[j], probe.blockSize, matcher.kernelData);
            best = std::max(best, agreement);
            if (best < stop) return best;
        }
    }
    return best;
}

YResult scoreGalleryRecord(const FaceMatcher& matcher, YDouble* pScore)
{
    const YFaceRecord& probe = recordOf(matcher.probeRecord);
    const YFaceRecord& gallery = recordOf(matcher.galleryRecord);
    if (probe.blockSize != gallery.blockSize) return y::raise(Y_ERROR_FAILED);
    const YInt32 blockSize = probe.blockSize;
    if (blockSize == 0) {
        *pScore = 0.0;
        return Y_OK;
    }
    if (blockSize > y::matchers::maxComparedBlockSize) return y::raise(Y_ERROR_OVERFLOW);
    const YInt32 probeBlocks = std::min(probe.Subrecords.Count, matcher.LimitProbeSubrecordCountTo);
    const YInt32 galleryBlocks = std::min(gallery.Subrecords.Count, matcher.LimitGallerySubrecordCountTo);
    const YInt32 best = bestAgreement(matcher, probe, gallery, probeBlocks, galleryBlocks);
    *pScore = y::matchers::faceRecordScore(matcher.Normalization, matcher.MatchingThreshold, best, probeBlocks,
                                           galleryBlocks, blockSize);
    return Y_OK;
}

} // namespace

namespace y::matchers {

YResult faceMatcherIdentifyStart(HYFaceMatcher hMatcher, const void* pTemplate, YInt32 templateSize)
{
    Y_RETURN_IF_FAILED(checkRecordArguments(hMatcher, pTemplate));
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(bufferSizeOf(templateSize, &size));
    FaceMatcher* pMatcher = faceMatcherOf(hMatcher);
    if (pMatcher->identifying) return raise(Y_ERROR_INVALID_OPERATION);
    Y_RETURN_IF_FAILED(YFaceRecordReadFromMemory(pMatcher->probeRecord, pTemplate, size, 0, &pMatcher->probeReadInfo));
    pMatcher->identifying = Y_TRUE;
    return Y_OK;
}

YResult faceMatcherIdentifyNext(HYFaceMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                YDouble* pScore)
{
    Y_RETURN_IF_FAILED(checkRecordArguments(hMatcher, pTemplate));
    Y_CHECK_NOT_NULL(pScore);
    YSizeType size = 0;
    Y_RETURN_IF_FAILED(bufferSizeOf(templateSize, &size));
    FaceMatcher* pMatcher = faceMatcherOf(hMatcher);
    if (!pMatcher->identifying) return raise(Y_ERROR_INVALID_OPERATION);
    Y_RETURN_IF_FAILED(
        YFaceRecordReadFromMemory(pMatcher->galleryRecord, pTemplate, size, 0, &pMatcher->galleryReadInfo));
    return scoreGalleryRecord(*pMatcher, pScore);
}

YResult faceMatcherIdentifyEnd(HYFaceMatcher hMatcher)
{
    Y_CHECK_HANDLE(hMatcher, YFaceMatcherTypeDescriptor());
    FaceMatcher* pMatcher = faceMatcherOf(hMatcher);
    if (!pMatcher->identifying) return raise(Y_ERROR_INVALID_OPERATION);
    pMatcher->identifying = Y_FALSE;
    return Y_OK;
}

} // namespace y::matchers

extern "C" {

YResult YFaceMatcherIdentifyStart(HYFaceMatcher hMatcher, const void* pTemplate, YInt32 templateSize)
{
    YErrorClear();
    return y::matchers::faceMatcherIdentifyStart(hMatcher, pTemplate, templateSize);
}

YResult YFaceMatcherIdentifyNext(HYFaceMatcher hMatcher, const void* pTemplate, YInt32 templateSize,
                                 YDouble* pScore)
{
    YErrorClear();
    return y::matchers::faceMatcherIdentifyNext(hMatcher, pTemplate, templateSize, pScore);
}

YResult YFaceMatcherIdentifyEnd(HYFaceMatcher hMatcher) { return y::matchers::faceMatcherIdentifyEnd(hMatcher); }

YResult YFaceMatcherVerify(HYFaceMatcher hMatcher, const void* pTemplate1, YInt32 templateSize1,
                           const void* pTemplate2, YInt32 templateSize2, YDouble* pScore)
{
    YErrorClear();
    YResult result = y::matchers::faceMatcherIdentifyStart(hMatcher, pTemplate1, templateSize1);
    if (result >= 0) result = y::matchers::faceMatcherIdentifyNext(hMatcher, pTemplate2, templateSize2, pScore);
    // Ends on every path (a start refused as a second one leaves the running one to
    // end here), without touching the error record of a failure.
    if (hMatcher != nullptr && YTypeIsInstance(YFaceMatcherTypeDescriptor(), hMatcher) &&
        y::matchers::faceMatcherOf(hMatcher)->identifying) {
        y::matchers::faceMatcherIdentifyEnd(hMatcher);
    }
    return result;
}

} // extern "C"
