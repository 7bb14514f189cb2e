// The finger extractor object: its type, creation with the defaults of its kind, and
// the kind query, the image checks of its operations, and the small-record query.
#include "biometrics/extractors/finger_iris/FingerExtractorInternal.h"
#include "biometrics/extractors/face/FaceExtractorArguments.h"
#include "biometrics/templates/YFingerRecord.h"
#include "core/YCheck.h"

namespace {

// The scanners the extractor serves, in pixels per inch.
constexpr YSingle minResolution = 50;
constexpr YSingle maxResolution = 5000;

} // namespace

// The extractor holds nothing but its kind and its parameters: the core's instance free
// serves.
Y_DEFINE_TYPE(YFingerExtractor, YObjectTypeDescriptor, Y_FALSE, FingerExtractor, YObjectFreeInstance, 0, nullptr,
              &fingerExtractorParameterBlock)

YResult CheckFingerImage(HYImage hImage, const YWChar* name)
{
    Y_RETURN_IF_FAILED(CheckExtractorImage(hImage, name));
    return CheckExtractorImageResolution(hImage, name, minResolution, maxResolution);
}

extern "C" {

YResult YFingerExtractorCreateEx(YBool isPalm, HYFingerExtractor* pHExtractor)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(pHExtractor);
    *pHExtractor = nullptr;
    HYObject hExtractor = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YFingerExtractorTypeDescriptor(), &hExtractor));
    FingerExtractor* pExtractor = fingerExtractorOf(hExtractor);
    pExtractor->isPalm = isPalm != Y_FALSE ? Y_TRUE : Y_FALSE;
    FingerExtractorSetDefaults(pExtractor);
    *pHExtractor = hExtractor;
    return Y_OK;
}

YResult YFingerExtractorCreate(HYFingerExtractor* pHExtractor) { return YFingerExtractorCreateEx(Y_FALSE, pHExtractor); }

YResult YFingerExtractorIsPalm(HYFingerExtractor hExtractor, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hExtractor, YFingerExtractorTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = fingerExtractorOf(hExtractor)->isPalm;
    return Y_OK;
}

YResult YFingerExtractorIsSmallRecord(HYFingerRecord hRecord, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hRecord, YFingerRecordTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    // A small record carries the main sub-record alone.
    *pValue = y::instanceOf<YFingerRecord>(hRecord)->subRecordFlags == 0 ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

} // extern "C"
