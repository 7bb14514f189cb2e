// The argument checks of the finger extractor's extraction, update and generalisation:
// which images, impression types, positions and records each kind of extractor accepts.
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/templates/YFingerRecord.h"
#include "biometrics/extractors/finger_iris/finger/Generalization.h"
#include "core/YCheck.h"
#include "images/YImage.h"

namespace {

// Impression types 0..9 are finger impressions, 10..15 palm impressions.
constexpr YInt32 firstPalmImpression = 10;
constexpr YInt32 lastPalmImpression = 15;
constexpr YInt32 lastFingerPosition = 10;
constexpr YInt32 firstPalmPosition = 20;
constexpr YInt32 lastPalmPosition = 36;

// Reads the extractor's own instance, so the callers below check the handle before they ask for
// the kind.
bool isPalmExtractor(HYFingerExtractor hExtractor) { return fingerExtractorOf(hExtractor)->isPalm != Y_FALSE; }

bool impressionFitsKind(YInt32 impressionType, bool palm)
{
    return palm ? impressionType >= firstPalmImpression && impressionType <= lastPalmImpression
                : impressionType >= 0 && impressionType < firstPalmImpression;
}

// The record's kind is read from its impression type alone. Values of 10 and above count as palm
// with no upper bound here, so 12 fits a palm extractor and 3 a finger one.
bool recordFitsKind(HYObject hRecord, bool palm)
{
    return (y::instanceOf<YFingerRecord>(hRecord)->impressionType >= firstPalmImpression) == palm;
}

// The impression type picks the range, so it has to pass impressionFitsKind first. Positions 11 to
// 19 belong to neither range: with impression type 12, position 21 passes while 5 and 15 fail.
bool positionFitsImpression(YInt32 position, YInt32 impressionType)
{
    return impressionType >= firstPalmImpression ? position >= firstPalmPosition && position <= lastPalmPosition
                                                 : position >= 0 && position <= lastFingerPosition;
}

} // namespace

YResult CheckExtractArguments(HYFingerExtractor hExtractor, HYImage hImage, YInt32 position, YInt32 impressionType,
                              const void* pExtractionStatus, const void* pHRecord)
{
    Y_CHECK_HANDLE(hExtractor, YFingerExtractorTypeDescriptor());
    Y_RETURN_IF_FAILED(CheckFingerImage(hImage, L"hImage"));
    Y_CHECK_NOT_NULL(pExtractionStatus);
    Y_CHECK_NOT_NULL(pHRecord);
    // Types outside 0..15 end here as well, because neither range takes them: -1 and 16 get this
    // same error from both kinds of extractor.
    if (!impressionFitsKind(impressionType, isPalmExtractor(hExtractor)))
        return y::raise(Y_ERROR_ARGUMENT,
                        L"The specified impressionType is non-palm and the specified hExtractor is palm or vice versa");
    if (!positionFitsImpression(position, impressionType)) return y::raiseInvalid(L"position");
    return Y_OK;
}

YResult CheckUpdateArguments(HYFingerExtractor hExtractor, HYImage hImage, HYObject hRecord)
{
    Y_CHECK_HANDLE(hExtractor, YFingerExtractorTypeDescriptor());
    Y_CHECK_HANDLE(hImage, YGrayscaleImageTypeDescriptor());
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    // The image's content is examined only after all three handles have passed, so a bad record
    // handle is reported ahead of an unsuitable image.
    Y_RETURN_IF_FAILED(CheckFingerImage(hImage, L"hImage"));
    if (!recordFitsKind(hRecord, isPalmExtractor(hExtractor)))
        return y::raise(Y_ERROR_ARGUMENT,
                        L"The specified hRecord is non-palm and the specified hExtractor is palm or vice versa");
    return Y_OK;
}

YResult CheckGeneralizeArguments(HYFingerExtractor hExtractor, YInt32 recordCount, const HYFingerRecord* arHRecords,
                                 const void* pStatus, const void* pBaseTemplateIndex, const void* pHRecord)
{
    Y_CHECK_HANDLE(hExtractor, YFingerExtractorTypeDescriptor());
    Y_CHECK_NOT_NULL(arHRecords);
    Y_CHECK_NOT_NULL(pHRecord);
    Y_CHECK_NOT_NULL(pBaseTemplateIndex);
    Y_CHECK_NOT_NULL(pStatus);
    // The count bounds the reads of the loop below, so it is settled before an element of the
    // array is touched.
    if (recordCount < y::finger::minGeneralizedRecords || recordCount > y::finger::maxGeneralizedRecords)
        return y::raiseOutOfRange(L"recordCount");
    const bool palm = isPalmExtractor(hExtractor);
    // The first element that fails decides the result. Its handle is checked before its kind,
    // because recordFitsKind reads the impression type out of the record.
    for (YInt32 i = 0; i < recordCount; ++i) {
        // A missing or foreign element is answered like a bad handle argument, under the
        // array's name.
        Y_RETURN_IF_FAILED(y::checkHandle(arHRecords[i], YFingerRecordTypeDescriptor(), L"arHRecords"));
        if (!recordFitsKind(arHRecords[i], palm))
            return y::raise(Y_ERROR_ARGUMENT,
                            L"One of elements in arHRecords is non-palm and the specified hExtractor is palm or vice "
                            L"versa");
    }
    return Y_OK;
}
