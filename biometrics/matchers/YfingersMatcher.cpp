// The finger template matcher object: creation with its template record matcher, its
// own parameters and the record matcher's as part 1, the hooks, and freeing.
#include "biometrics/matchers/YfingersMatcher.h"

#include "biometrics/matchers/FingersMatcherInternal.h"
#include "biometrics/matchers/RecordMatcherPart.h"
#include "biometrics/matchers/TemplateMatcherObject.h"
#include "core/YCheck.h"
#include "core/YParametersInternal.h"

using y::matchers::FingersMatcher;

namespace {

constexpr YInt32 defaultMatchingThreshold = 48;
constexpr YInt32 defaultMinMatchedFingerCount = 255;
constexpr YInt32 defaultMinMatchedFingerCountThreshold = 24;
constexpr YInt32 zero = 0;
constexpr YInt32 minMatchedFingerCountMin = 1;
constexpr YInt32 minMatchedFingerCountMax = 255;
// The record matchers hand every record score up unthresholded.
constexpr YInt32 heldRecordThreshold = 0;

struct FingersMatcherTraits {
    using Instance = FingersMatcher;
    static FingersMatcher* of(HYObject hMatcher) { return y::matchers::fingersMatcherOf(hMatcher); }
    static void endIdentification(FingersMatcher* pMatcher) { y::matchers::endFingersIdentification(pMatcher); }
    static void applyDefaults(FingersMatcher* pMatcher)
    {
        pMatcher->MatchingThreshold = defaultMatchingThreshold;
        pMatcher->MinMatchedFingerCount = defaultMinMatchedFingerCount;
        pMatcher->MinMatchedFingerCountThreshold = defaultMinMatchedFingerCountThreshold;
    }
    static YResult holdRecordThreshold(HYObject hRecordMatcher)
    {
        return YObjectSetParameterW(hRecordMatcher, YFINGERM_PARAMETER_MATCHING_THRESHOLD, &heldRecordThreshold);
    }
};
using Object = y::matchers::TemplateMatcherObject<FingersMatcherTraits>;
using RecordPart = y::matchers::RecordMatcherPart<YFingerMatcherTypeDescriptor, YFINGERM_PARAMETER_MATCHING_THRESHOLD,
                                                  YFINGERSM_PART_YFINGERM, Object::recordMatcherOf>;
YResult copyFingersMatcher(HYObject hDstMatcher, HYObject hSrcMatcher);

constexpr auto rootMembers = y::parameterList<FingersMatcher>(
    Y_PARAMETER(FingersMatcher, MatchingThreshold, ypvtInt32, YFINGERSM_PARAMETER_MATCHING_THRESHOLD,
                L"MatchingThreshold")
        .minimum(&zero),
    Y_PARAMETER(FingersMatcher, MinMatchedFingerCount, ypvtInt32, YFINGERSM_PARAMETER_MIN_MATCHED_FINGER_COUNT,
                L"MinMatchedFingerCount")
        .range(&minMatchedFingerCountMin, &minMatchedFingerCountMax),
    Y_PARAMETER(FingersMatcher, MinMatchedFingerCountThreshold, ypvtInt32,
                YFINGERSM_PARAMETER_MIN_MATCHED_FINGER_COUNT_THRESHOLD, L"MinMatchedFingerCountThreshold")
        .minimum(&zero));

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock parameterBlock =
    y::matchers::templateMatcherBlock<Object, RecordPart>(&parameterRoot, copyFingersMatcher);
constexpr YPartInfo parts[] = {{YFINGERSM_PART_YFINGERM, L"Yfingerm"}};

} // namespace

Y_DEFINE_TYPE(YfingersMatcher, YObjectTypeDescriptor, Y_FALSE, FingersMatcher, Object::free, 1, parts,
              &parameterBlock)

namespace {

FingersMatcher* matcherOf(HYObject hMatcher) { return y::matchers::fingersMatcherOf(hMatcher); }

// Finger and palm matchers do not share parameters.
YResult copyFingersMatcher(HYObject hDstMatcher, HYObject hSrcMatcher)
{
    if (matcherOf(hDstMatcher)->isPalm != matcherOf(hSrcMatcher)->isPalm) return y::raise(Y_ERROR_ARGUMENT);
    return Object::copy(hDstMatcher, hSrcMatcher);
}

} // namespace

extern "C" {

YResult YfingersMatcherCreateEx(YBool isPalm, HYfingersMatcher* phMatcher)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(phMatcher);
    const YBool palm = isPalm != 0 ? Y_TRUE : Y_FALSE;
    return Object::create(
        YfingersMatcherTypeDescriptor(),
        [palm](FingersMatcher* pMatcher) {
            pMatcher->isPalm = palm;
            return YFingerMatcherCreateEx(palm, &pMatcher->templateMatcher);
        },
        phMatcher);
}

YResult YfingersMatcherCreate(HYfingersMatcher* phMatcher) { return YfingersMatcherCreateEx(Y_FALSE, phMatcher); }

YResult YfingersMatcherIsPalm(HYfingersMatcher hMatcher, YBool* pValue)
{
    YErrorClear();
    Y_CHECK_HANDLE(hMatcher, YfingersMatcherTypeDescriptor());
    Y_CHECK_NOT_NULL(pValue);
    *pValue = matcherOf(hMatcher)->isPalm;
    return Y_OK;
}

} // extern "C"
