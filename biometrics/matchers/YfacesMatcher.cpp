// The face template matcher object: creation with its template record matcher, its
// own parameter and the record matcher's as part 1, the hooks, and freeing.
#include "biometrics/matchers/YfacesMatcher.h"

#include "biometrics/matchers/FacesMatcherInternal.h"
#include "biometrics/matchers/RecordMatcherPart.h"
#include "biometrics/matchers/TemplateMatcherObject.h"
#include "core/YCheck.h"
#include "core/YParametersInternal.h"

using y::matchers::FacesMatcher;

namespace {

constexpr YDouble defaultMatchingThreshold = 0.625;
constexpr YDouble thresholdMin = 0.0;
constexpr YDouble thresholdMax = 1.0;
// The record matchers hand every normalised similarity up unthresholded.
constexpr YDouble heldRecordThreshold = 0.0;

struct FacesMatcherTraits {
    using Instance = FacesMatcher;
    static FacesMatcher* of(HYObject hMatcher) { return y::matchers::facesMatcherOf(hMatcher); }
    static void endIdentification(FacesMatcher* pMatcher) { y::matchers::endFacesIdentification(pMatcher); }
    static void applyDefaults(FacesMatcher* pMatcher) { pMatcher->MatchingThreshold = defaultMatchingThreshold; }
    static YResult holdRecordThreshold(HYObject hRecordMatcher)
    {
        return YObjectSetParameterW(hRecordMatcher, YFACEM_PARAMETER_MATCHING_THRESHOLD, &heldRecordThreshold);
    }
};
using Object = y::matchers::TemplateMatcherObject<FacesMatcherTraits>;
using RecordPart = y::matchers::RecordMatcherPart<YFaceMatcherTypeDescriptor, YFACEM_PARAMETER_MATCHING_THRESHOLD,
                                                  YFACESM_PART_YFACEM, Object::recordMatcherOf>;

constexpr auto rootMembers = y::parameterList<FacesMatcher>(
    Y_PARAMETER(FacesMatcher, MatchingThreshold, ypvtDouble, YFACESM_PARAMETER_MATCHING_THRESHOLD,
                L"MatchingThreshold")
        .range(&thresholdMin, &thresholdMax));

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock parameterBlock =
    y::matchers::templateMatcherBlock<Object, RecordPart>(&parameterRoot);
constexpr YPartInfo parts[] = {{YFACESM_PART_YFACEM, L"Yfacem"}};

} // namespace

Y_DEFINE_TYPE(YfacesMatcher, YObjectTypeDescriptor, Y_FALSE, FacesMatcher, Object::free, 1, parts,
              &parameterBlock)

extern "C" {

YResult YfacesMatcherCreate(HYfacesMatcher* phMatcher)
{
    YErrorClear();
    if (phMatcher == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    return Object::create(
        YfacesMatcherTypeDescriptor(),
        [](FacesMatcher* pMatcher) { return YFaceMatcherCreate(&pMatcher->templateMatcher); }, phMatcher);
}

} // extern "C"
