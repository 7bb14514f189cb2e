// The fusion matcher object: creation with its four sub-matchers, its own parameters
// and the sub-matchers' parts routed through parts 10 to 49, the hooks, and freeing.
#include "biometrics/matchers/YMatcher.h"

#include "biometrics/matchers/FusionMatcherInternal.h"
#include "biometrics/matchers/RecordMatcherPart.h"
#include "core/YCheck.h"
#include "core/YParametersInternal.h"

using y::matchers::FusionMatcher;

namespace {

// Defines the fusion matcher's object type and its settings, and forwards the settings of its
// parts to four owned sub-matchers. parameterBlock ties the hooks to the type; routePart turns a
// part number into a sub-matcher's type, handle and own part, and the call is then passed on. The
// table subMatcherParts drives routing, reset, copying and freeing alike. Creation makes the
// sub-matchers, applies the defaults and then holds their thresholds at 0; a reset repeats the
// last two steps, because it also resets the sub-matchers.
constexpr YInt32 defaultFusionType = YM_FUSION_TYPE_FUSE_ALWAYS;
constexpr YDouble defaultFacesMatchingThreshold = 0.6;
// By the formula in YMatcher.h, this and FacesK map a similarity of 0.6 to (0.6 - 0.55) x 400 =
// 20, and 0.55 or less to 0.
constexpr YDouble defaultFacesB = 0.55;
constexpr YInt32 defaultFacesK = 400;
constexpr YInt32 defaultIrisesMatchingThreshold = 12;
constexpr YInt32 defaultMatchingThreshold = 48;
// A weight of 1000 cancels the 1000 in the formula of YMatcher.h and leaves the plain mean: scores
// 40 and 60 give 1000 x 100 / (1000 x 2) = 50.
constexpr YInt32 defaultFusionWeight = 1000;

// The limits are named constants because the parameter descriptors store their addresses; static
// storage keeps these valid for the life of the program and usable in a constexpr.
constexpr YInt32 zero = 0;
constexpr YDouble unitMin = 0.0;
constexpr YDouble unitMax = 1.0;

constexpr YInt32 fuseAlways = YM_FUSION_TYPE_FUSE_ALWAYS;
constexpr YInt32 selectByFace = YM_FUSION_TYPE_SELECT_BY_FACE_THEN_FUSE;
constexpr YInt32 selectByIris = YM_FUSION_TYPE_SELECT_BY_IRIS_THEN_FUSE;
constexpr y::StandardValue<YInt32> fusionTypes[] = {
    {fuseAlways, L"FuseAlways"}, {selectByFace, L"SelectByFaceThenFuse"}, {selectByIris, L"SelectByIrisThenFuse"}};

// Every sub-matcher's own MatchingThreshold has this number; the fusion matcher holds
// it at 0 so that every raw score reaches the fusion.
constexpr YUInt16 subThreshold = 100;
using HeldThreshold = y::matchers::HeldParameter<subThreshold>;
constexpr YInt32 heldIntThreshold = 0;
// The setter takes an untyped pointer, so the constant's type must match the parameter's: the face
// threshold is a double, the other three are int32.
constexpr YDouble heldFaceThreshold = 0.0;

// The parts of one sub-matcher: part numbers first to first + 9 reach its type's
// parts 0 to 9.
struct SubMatcherParts {
    YInt32 firstPart;
    HYType (*type)();
    // A pointer to member rather than a handle, so that one constant table serves every
    // FusionMatcher instance.
    HYObject FusionMatcher::*matcher;
};
constexpr YInt32 partsPerSubMatcher = 10;
// Fingers and palms share one type and differ only in the instance reached. A sub-matcher left out
// of this table would be neither routed to, reset, copied nor freed.
constexpr SubMatcherParts subMatcherParts[] = {
    {YM_PART_FINGERS, YfingersMatcherTypeDescriptor, &FusionMatcher::fingersMatcher},
    {YM_PART_FACES, YfacesMatcherTypeDescriptor, &FusionMatcher::facesMatcher},
    {YM_PART_IRISES, YirissMatcherTypeDescriptor, &FusionMatcher::irisesMatcher},
    {YM_PART_PALMS, YfingersMatcherTypeDescriptor, &FusionMatcher::palmsMatcher},
};

// Declared ahead because parameterBlock and the type definition name these hooks before their
// bodies appear.
void freeFusionMatcher(HYObject hMatcher);
YResult resetFusionMatcher(HYObject hMatcher);
YResult checkIdle(HYObject hMatcher, YInt32 part, YParameterId parameterId);
YResult copyFusionMatcher(HYObject hDstMatcher, HYObject hSrcMatcher);
YResult getPartA(HYObject hMatcher, YInt32 part, YParameterId parameterId, void* pValue);
YResult getPartW(HYObject hMatcher, YInt32 part, YParameterId parameterId, void* pValue);
YResult setPartA(HYObject hMatcher, YInt32 part, YParameterId parameterId, const void* pValue);
YResult setPartW(HYObject hMatcher, YInt32 part, YParameterId parameterId, const void* pValue);

constexpr auto rootMembers = y::parameterList<FusionMatcher>(
    Y_PARAMETER(FusionMatcher, FusionType, ypvtInt32, YM_PARAMETER_FUSION_TYPE, L"FusionType")
        .standardValues<fusionTypes>(),
    Y_PARAMETER(FusionMatcher, FacesMatchingThreshold, ypvtDouble, YM_PARAMETER_FACES_MATCHING_THRESHOLD,
                L"FacesMatchingThreshold")
        .range(&unitMin, &unitMax),
    Y_PARAMETER(FusionMatcher, FacesB, ypvtDouble, YM_PARAMETER_FACES_B, L"FacesB").range(&unitMin, &unitMax),
    Y_PARAMETER(FusionMatcher, FacesK, ypvtInt32, YM_PARAMETER_FACES_K, L"FacesK").minimum(&zero),
    Y_PARAMETER(FusionMatcher, IrisesMatchingThreshold, ypvtInt32, YM_PARAMETER_IRISES_MATCHING_THRESHOLD,
                L"IrisesMatchingThreshold")
        .minimum(&zero),
    Y_PARAMETER(FusionMatcher, MatchingThreshold, ypvtInt32, YM_PARAMETER_MATCHING_THRESHOLD, L"MatchingThreshold")
        .minimum(&zero));

constexpr YParameterDescriptor parameterRoot = y::parameterRoot(rootMembers);
constexpr YParameterBlock parameterBlock{.root = &parameterRoot,
                                         .reset = resetFusionMatcher,
                                         .beforeSet = checkIdle,
                                         .getPartA = getPartA,
                                         .getPartW = getPartW,
                                         .setPartA = setPartA,
                                         .setPartW = setPartW,
                                         .beforeCopy = copyFusionMatcher};
constexpr YPartInfo parts[] = {
    {YM_PART_FINGERS, L"Fingers"}, {YM_PART_FINGERS_YFINGERM, L"Fingers+Yfingerm"},
    {YM_PART_FACES, L"Faces"},     {YM_PART_FACES_YFACEM, L"Faces+Yfacem"},
    {YM_PART_IRISES, L"Irises"},   {YM_PART_IRISES_YIRISM, L"Irises+Yirism"},
    {YM_PART_PALMS, L"Palms"},     {YM_PART_PALMS_YFINGERM, L"Palms+Yfingerm"}};

} // namespace

// The 8 matches the number of entries in parts and has to change together with that table.
Y_DEFINE_TYPE(YMatcher, YObjectTypeDescriptor, Y_FALSE, FusionMatcher, freeFusionMatcher, 8, parts,
              &parameterBlock)

namespace {

FusionMatcher* matcherOf(HYObject hMatcher) { return y::matchers::fusionMatcherOf(hMatcher); }

// Where a part number leads: the sub-matcher's type, the sub-matcher (NULL for a
// type-level call) and its own part.
struct PartRoute {
    HYType type = nullptr;
    HYObject matcher = nullptr;
    YInt32 part = 0;
};

// Finds the block of ten that holds the part. Part 31 falls in 30 to 39 and becomes part 1 of the
// irises matcher; part 45 becomes part 5 of the palms matcher; 9 and 50 match no block and give an
// argument error. The blocks must not overlap, since the first match wins.
YResult routePart(HYObject hMatcher, YInt32 part, PartRoute* pRoute)
{
    for (const SubMatcherParts& sub : subMatcherParts) {
        if (part < sub.firstPart || part >= sub.firstPart + partsPerSubMatcher) continue;
        *pRoute = {sub.type(), hMatcher != nullptr ? matcherOf(hMatcher)->*sub.matcher : nullptr,
                   part - sub.firstPart};
        return Y_OK;
    }
    return y::raise(Y_ERROR_ARGUMENT);
}

// Shared by the narrow and wide getters, which differ only in the type-level function passed as
// typeGet. The call goes through the type, not the object, so it also works when there is no
// matcher instance.
template <auto typeGet>
YResult getPart(HYObject hMatcher, YInt32 part, YParameterId parameterId, void* pValue)
{
    PartRoute route;
    Y_RETURN_IF_FAILED(routePart(hMatcher, part, &route));
    // The read-only question about the held threshold is answered here instead of by the
    // sub-matcher's type. The test on part 0 lets the same number in a deeper part, such as part
    // 11, pass through.
    if (route.part == 0 && HeldThreshold::asksReadOnly(parameterId)) return HeldThreshold::answerReadOnly(pValue);
    return typeGet(route.type, route.matcher, route.part, parameterId, pValue);
}

template <auto typeSet>
YResult setPart(HYObject hMatcher, YInt32 part, YParameterId parameterId, const void* pValue)
{
    PartRoute route;
    Y_RETURN_IF_FAILED(routePart(hMatcher, part, &route));
    // Refused before forwarding: a sub-threshold above 0 would cut raw scores before they reach
    // the fusion.
    if (route.part == 0 && HeldThreshold::isHeld(parameterId)) return HeldThreshold::refuseSet();
    return typeSet(route.type, route.matcher, route.part, parameterId, pValue);
}

YResult getPartA(HYObject hMatcher, YInt32 part, YParameterId parameterId, void* pValue)
{
    return getPart<YTypeGetParameterA>(hMatcher, part, parameterId, pValue);
}

YResult getPartW(HYObject hMatcher, YInt32 part, YParameterId parameterId, void* pValue)
{
    return getPart<YTypeGetParameterW>(hMatcher, part, parameterId, pValue);
}

YResult setPartA(HYObject hMatcher, YInt32 part, YParameterId parameterId, const void* pValue)
{
    return setPart<YTypeSetParameterA>(hMatcher, part, parameterId, pValue);
}

YResult setPartW(HYObject hMatcher, YInt32 part, YParameterId parameterId, const void* pValue)
{
    return setPart<YTypeSetParameterW>(hMatcher, part, parameterId, pValue);
}

// Sets each sub-matcher's own threshold to 0 (a double for the face matcher).
YResult holdSubThresholds(FusionMatcher* pMatcher)
{
    for (HYObject hSub : {pMatcher->fingersMatcher, pMatcher->irisesMatcher, pMatcher->palmsMatcher})
        Y_RETURN_IF_FAILED(YObjectSetParameterWithPartW(hSub, 0, subThreshold, &heldIntThreshold));
    return YObjectSetParameterWithPartW(pMatcher->facesMatcher, 0, subThreshold, &heldFaceThreshold);
}

void applyDefaults(FusionMatcher* pMatcher)
{
    pMatcher->FusionType = defaultFusionType;
    pMatcher->FacesMatchingThreshold = defaultFacesMatchingThreshold;
    pMatcher->FacesB = defaultFacesB;
    pMatcher->IrisesMatchingThreshold = defaultIrisesMatchingThreshold;
    pMatcher->fusionWeight = defaultFusionWeight;
    pMatcher->FacesK = defaultFacesK;
    pMatcher->MatchingThreshold = defaultMatchingThreshold;
}

// Ends a running identification instead of refusing, unlike a set or a copy. A failing sub-matcher
// stops the loop, with this matcher's own defaults already applied.
YResult resetFusionMatcher(HYObject hMatcher)
{
    if (hMatcher == nullptr) return Y_OK; // no static parameters
    FusionMatcher* pMatcher = matcherOf(hMatcher);
    y::matchers::endFusionIdentification(pMatcher);
    applyDefaults(pMatcher);
    for (const SubMatcherParts& sub : subMatcherParts) Y_RETURN_IF_FAILED(YObjectResetParameters(pMatcher->*sub.matcher));
    // Must follow the loop, which has just reset the sub-matchers' parameters, their thresholds
    // among them.
    return holdSubThresholds(pMatcher);
}

YResult checkIdle(HYObject hMatcher, YInt32 /*part*/, YParameterId /*parameterId*/)
{
    // A type-level call has no matcher and so no identification to disturb; it passes.
    if (hMatcher != nullptr && matcherOf(hMatcher)->identifying) return y::raise(Y_ERROR_INVALID_OPERATION);
    return Y_OK;
}

// Copies the sub-matchers' parameters pairwise; only the destination has to be idle. The
// thresholds need no new hold afterwards, as the source's are held at 0 too.
YResult copyFusionMatcher(HYObject hDstMatcher, HYObject hSrcMatcher)
{
    Y_RETURN_IF_FAILED(checkIdle(hDstMatcher, 0, 0));
    for (const SubMatcherParts& sub : subMatcherParts)
        Y_RETURN_IF_FAILED(YTypeCopyParameters(matcherOf(hDstMatcher)->*sub.matcher, matcherOf(hSrcMatcher)->*sub.matcher));
    return Y_OK;
}

// The sub-matchers go first, because their handles are stored in the instance that
// YObjectFreeInstance releases.
void freeFusionMatcher(HYObject hMatcher)
{
    FusionMatcher* pMatcher = matcherOf(hMatcher);
    // Each sub-matcher ends its own running identification as it goes.
    for (const SubMatcherParts& sub : subMatcherParts) YObjectFree(pMatcher->*sub.matcher);
    YObjectFreeInstance(hMatcher);
}

// Stops at the first failure and leaves the handles made so far in the matcher, for the caller to
// free with it. The flag is what makes the last finger matcher a palm one.
YResult createSubMatchers(FusionMatcher* pMatcher)
{
    Y_RETURN_IF_FAILED(YfingersMatcherCreateEx(Y_FALSE, &pMatcher->fingersMatcher));
    Y_RETURN_IF_FAILED(YfacesMatcherCreate(&pMatcher->facesMatcher));
    Y_RETURN_IF_FAILED(YirissMatcherCreate(&pMatcher->irisesMatcher));
    return YfingersMatcherCreateEx(Y_TRUE, &pMatcher->palmsMatcher);
}

} // namespace

extern "C" {

HYType YMatcherGetType(void) { return YMatcherTypeDescriptor(); }

YResult YMatcherCreate(HYMatcher* phMatcher)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(phMatcher);
    *phMatcher = nullptr;
    HYObject hMatcher = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YMatcherTypeDescriptor(), &hMatcher));
    FusionMatcher* pMatcher = matcherOf(hMatcher);
    YResult result = createSubMatchers(pMatcher);
    // The thresholds can be held only once all four sub-matchers exist.
    if (result >= 0) {
        applyDefaults(pMatcher);
        result = holdSubThresholds(pMatcher);
    }
    if (result < 0) {
        // Runs the type's free hook, which also releases the sub-matchers already made. *phMatcher
        // stays null on this path.
        YObjectFree(hMatcher);
        return result;
    }
    *phMatcher = hMatcher;
    return Y_OK;
}

} // extern "C"
