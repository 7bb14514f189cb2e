// The iris template matcher object: creation with its template record matcher, its
// own parameters and the record matcher's as part 1, the hooks, and freeing.
#include "biometrics/matchers/YirissMatcher.h"

#include "biometrics/matchers/IrissMatcherInternal.h"
#include "biometrics/matchers/RecordMatcherPart.h"
#include "biometrics/matchers/TemplateMatcherObject.h"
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

struct IrissMatcherTraits {
    using Instance = IrissMatcher;
    static IrissMatcher* of(HYObject hMatcher) { return y::matchers::irissMatcherOf(hMatcher); }
    static void endIdentification(IrissMatcher* pMatcher) { y::matchers::endIrissIdentification(pMatcher); }
    static void applyDefaults(IrissMatcher* pMatcher)
    {
        pMatcher->MatchingThreshold = defaultMatchingThreshold;
        pMatcher->MinMatchedIrisCount = defaultMinMatchedIrisCount;
        pMatcher->MinMatchedIrisCountThreshold = defaultMinMatchedIrisCountThreshold;
    }
    static YResult holdRecordThreshold(HYObject hRecordMatcher)
    {
        return YObjectSetParameterW(hRecordMatcher, YIRISM_PARAMETER_MATCHING_THRESHOLD, &heldRecordThreshold);
    }
};
using Object = y::matchers::TemplateMatcherObject<IrissMatcherTraits>;
using RecordPart = y::matchers::RecordMatcherPart<YIrisMatcherTypeDescriptor, YIRISM_PARAMETER_MATCHING_THRESHOLD,
                                                  YIRISSM_PART_YIRISM, Object::recordMatcherOf>;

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
constexpr YParameterBlock parameterBlock =
    y::matchers::templateMatcherBlock<Object, RecordPart>(&parameterRoot);
constexpr YPartInfo parts[] = {{YIRISSM_PART_YIRISM, L"Yirism"}};

} // namespace

Y_DEFINE_TYPE(YirissMatcher, YObjectTypeDescriptor, Y_FALSE, IrissMatcher, Object::free, 1, parts, &parameterBlock)

extern "C" YResult YirissMatcherCreate(HYirissMatcher* phMatcher)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(phMatcher);
    return Object::create(
        YirissMatcherTypeDescriptor(),
        [](IrissMatcher* pMatcher) { return YIrisMatcherCreate(&pMatcher->templateMatcher); }, phMatcher);
}
