// The finger extractor's public extraction and update.
#include "biometrics/extractors/finger_iris/FingerCropPlan.h"
#include "biometrics/extractors/finger_iris/FingerExtractionDriver.h"
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "core/YCheck.h"
#include "images/YImageInternal.h"

#include <memory>
#include <new>

namespace {

using y::images::ObjectHolder;

// A failure of the driver carries the public function's frame too.
YResult WithFrame(YResult result, const char* functionName)
{
    if (result < 0) YErrorAppendFrame(functionName, L"" __FILE__, __LINE__);
    return result;
}

// The empty record an extraction fills: the image's size and whole resolutions, of the
// extractor's kind, with the caller's impression type and position.
YResult NewRecordFor(HYFingerExtractor hExtractor, HYImage hImage, YInt32 position, YInt32 impressionType,
                     ObjectHolder* pRecord)
{
    const YImage& image = *y::images::imageOf(hImage);
    HYFingerRecord created = nullptr;
    Y_RETURN_IF_FAILED(YFingerRecordCreateEx(fingerExtractorOf(hExtractor)->isPalm, YUInt16(image.width),
                                             YUInt16(image.height),
                                             YUInt16(y::finger::RoundedResolution(image.horzResolution)),
                                             YUInt16(y::finger::RoundedResolution(image.vertResolution)), 0,
                                             &created));
    pRecord->reset(created);
    Y_RETURN_IF_FAILED(YFingerRecordSetImpressionType(created, impressionType));
    return YFingerRecordSetPosition(created, position);
}

YResult Extract(HYFingerExtractor hExtractor, HYImage hImage, YInt32 position, YInt32 impressionType,
                YExtractionStatus* pExtractionStatus, HYFingerRecord* pHRecord)
{
    ObjectHolder record;
    Y_RETURN_IF_FAILED(NewRecordFor(hExtractor, hImage, position, impressionType, &record));
    Y_RETURN_IF_FAILED(y::finger::ExtractOrUpdateRecord(hImage, hExtractor, record.get(), false, pExtractionStatus));
    // Only a made record is handed out; a too-poor print is a status, not an error.
    if (*pExtractionStatus == YFINGEREX_STATUS_EXTRACTED) *pHRecord = record.release();
    return Y_OK;
}

} // namespace

extern "C" {

YResult YFingerExtractorExtract(HYFingerExtractor hExtractor, HYImage hImage, YInt32 position, YInt32 impressionType,
                                YExtractionStatus* pExtractionStatus, HYFingerRecord* pHRecord)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(
        CheckExtractArguments(hExtractor, hImage, position, impressionType, pExtractionStatus, pHRecord));
    *pHRecord = nullptr;
    try {
        return WithFrame(Extract(hExtractor, hImage, position, impressionType, pExtractionStatus, pHRecord), __func__);
    } catch (const std::bad_alloc&) {
        return WithFrame(y::raise(Y_ERROR_OUT_OF_MEMORY), __func__);
    }
}

YResult YFingerExtractorUpdateRecord(HYFingerExtractor hExtractor, HYImage hImage, HYFingerRecord hRecord)
{
    YErrorClear();
    Y_RETURN_IF_FAILED(CheckUpdateArguments(hExtractor, hImage, hRecord));
    try {
        return WithFrame(y::finger::ExtractOrUpdateRecord(hImage, hExtractor, hRecord, true, nullptr), __func__);
    } catch (const std::bad_alloc&) {
        return WithFrame(y::raise(Y_ERROR_OUT_OF_MEMORY), __func__);
    }
}

} // extern "C"
