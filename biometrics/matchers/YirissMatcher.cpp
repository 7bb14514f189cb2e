// The iris template matcher object: creation with its template record matcher, its
// own parameters and the record matcher's as part 1, the hooks, and freeing.
#include "biometrics/matchers/YirissMatcher.h"

#include "biometrics/matchers/IrissMatcherInternal.h"
#include "biometrics/matchers/RecordMatcherPart.h"
#include "core/YCheck.h"
#include "core/YParametersInternal.h"

using y::matchers::IrissMatcher;

namespace {

constexpr YInt32 defaultMatchingThreshold = 48;
constexpr YInt32 defaultMinMatchedIrisCount = 255;
constexpr YInt32 defaultMinMatchedIrisCountThreshold = 24;
constexpr YInt32 zero = 0;
constexpr YInt32 minMatchedIrisCountMin = 1;
constexpr YInt32 minMatchedIrisCountMax = 255;
// The record matchers hand every record score up unthresholded.
constexpr YInt32 heldRecordThreshold = 0;

void freeIrissMatcher(HYObject hMatcher);
YResult resetIrissMatcher(HYObject hMatcher);
YResult checkIdle(HYObject hMatcher, YInt32 part, YParameterId parameterId);
YResult copyIrissMatcher(HYObject hDstMatcher, HYObject hSrcMatcher);
// The template record matcher, or none for a type-level call.
HYObject recordMatcherOf(HYObject hMatcher);
using RecordPart = y::matchers::RecordMatcherPart<YIrisMatcherTypeDescriptor, YIRISM_PARAMETER_MATCHING_THRESHOLD,
                                                  YIRISSM_PART_YIRISM, recordMatcherOf>;

constexpr auto rootMembers = y::parameterList<IrissMatcher>(
    Y_PARAMETER(IrissMatcher, MatchingThreshold, ypvtInt32, YIRISSM_PARAMETER_MATCHING_THRESHOLD,
                L"MatchingThreshold")
        .minimum(&zero),
    Y_PARAMETER(IrissMatcher, MinMatchedIrisCount, ypvtInt32, YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT,
                L"MinMatchedIrisCount")
        .range(&minMatchedIrisCountMin, &minMatchedIrisCountMax),
    Y_PARAMETER(IrissMatcher, MinMatchedIrisCountThreshold, ypvtInt32,
                YIRISSM_PARAMETER_MIN_MATCHED_IRIS_COUNT_THRESHOLD, L"MinMatchedIrisCountThreshold")
        .minimum(&zero));

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock parameterBlock{.root = &parameterRoot,
                                         .reset = resetIrissMatcher,
                                         .beforeSet = checkIdle,
                                         .getPartA = RecordPart::getA,
                                         .getPartW = RecordPart::getW,
                                         .setPartA = RecordPart::setA,
                                         .setPartW = RecordPart::setW,
                                         .beforeCopy = copyIrissMatcher};
constexpr YPartInfo parts[] = {{YIRISSM_PART_YIRISM, L"Yirism"}};

} // namespace

Y_DEFINE_TYPE(YirissMatcher, YObjectTypeDescriptor, Y_FALSE, IrissMatcher, freeIrissMatcher, 1, parts,
              &parameterBlock)

namespace {

IrissMatcher* matcherOf(HYObject hMatcher) { return y::matchers::irissMatcherOf(hMatcher); }

HYObject recordMatcherOf(HYObject hMatcher)
{
    return hMatcher != nullptr ? matcherOf(hMatcher)->templateMatcher : nullptr;
}

YResult holdRecordThreshold(HYObject hRecordMatcher)
{
    return YObjectSetParameterW(hRecordMatcher, YIRISM_PARAMETER_MATCHING_THRESHOLD, &heldRecordThreshold);
}

void applyDefaults(IrissMatcher* pMatcher)
{
    pMatcher->MatchingThreshold = defaultMatchingThreshold;
    pMatcher->MinMatchedIrisCount = defaultMinMatchedIrisCount;
    pMatcher->MinMatchedIrisCountThreshold = defaultMinMatchedIrisCountThreshold;
}

YResult resetIrissMatcher(HYObject hMatcher)
{
    if (hMatcher == nullptr) return Y_OK; // no static parameters
    IrissMatcher* pMatcher = matcherOf(hMatcher);
    y::matchers::endIrissIdentification(pMatcher);
    applyDefaults(pMatcher);
    Y_RETURN_IF_FAILED(YObjectResetParameters(pMatcher->templateMatcher));
    return holdRecordThreshold(pMatcher->templateMatcher);
}

YResult checkIdle(HYObject hMatcher, YInt32 /*part*/, YParameterId /*parameterId*/)
{
    if (hMatcher != nullptr && matcherOf(hMatcher)->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    return Y_OK;
}

YResult copyIrissMatcher(HYObject hDstMatcher, HYObject hSrcMatcher)
{
    Y_RETURN_IF_FAILED(checkIdle(hDstMatcher, 0, 0));
    return YTypeCopyParameters(matcherOf(hDstMatcher)->templateMatcher, matcherOf(hSrcMatcher)->templateMatcher);
}

void freeIrissMatcher(HYObject hMatcher)
{
    IrissMatcher* pMatcher = matcherOf(hMatcher);
    y::matchers::endIrissIdentification(pMatcher);
    YObjectFree(pMatcher->templateMatcher);
    YObjectFreeInstance(hMatcher);
}

} // namespace

extern "C" {

YResult YirissMatcherCreate(HYirissMatcher* phMatcher)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(phMatcher);
    *phMatcher = nullptr;
    HYObject hMatcher = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YirissMatcherTypeDescriptor(), &hMatcher));
    IrissMatcher* pMatcher = matcherOf(hMatcher);
    YResult result = YIrisMatcherCreate(&pMatcher->templateMatcher);
    if (result >= 0) {
        applyDefaults(pMatcher);
        result = holdRecordThreshold(pMatcher->templateMatcher);
    }
    if (result < 0) {
        YObjectFree(hMatcher);
        return result;
    }
    *phMatcher = hMatcher;
    return Y_OK;
}

} // extern "C"
