// Part 1 of a template matcher: the parameter tree of its template record matcher,
// which every probe record's matcher copies, with the record matcher's
// MatchingThreshold held at 0: it answers as read-only and refuses to be set (-101).
// Any other part is refused with -10.
//
// RecordType is the record matcher's type descriptor getter, HeldThreshold the id of
// its threshold, RecordMatcherOf gives the template matcher's record matcher (NULL for
// a type-level call without an object).
//
// Internal to the matchers library.
#pragma once

#include "core/YCheck.h"
#include "core/YParameters.h"

namespace y::matchers {

// A sub-matcher's threshold that its owner holds at 0: asked whether it is read-only
// it answers 1 (a NULL answer pointer -11), and setting it is refused with -101.
template <YUInt16 Held>
struct HeldParameter {
    static bool asksReadOnly(YParameterId parameterId)
    {
        return parameterId == Y_PARAMETER_ID(Held, 0, ypcIsReadOnly);
    }
    static bool isHeld(YParameterId parameterId) { return (parameterId & 0xFFFFu) == Held; }
    static YResult answerReadOnly(void* pValue)
    {
        Y_CHECK_NOT_NULL(pValue);
        *static_cast<YBool*>(pValue) = Y_TRUE;
        return Y_OK;
    }
    static YResult refuseSet() { return raise(Y_ERROR_PARAMETER_READ_ONLY); }
};

template <HYType (*RecordType)(), YUInt16 HeldThreshold, YInt32 Part, HYObject (*RecordMatcherOf)(HYObject)>
class RecordMatcherPart {
public:
    static YResult getA(HYObject hMatcher, YInt32 part, YParameterId parameterId, void* pValue)
    {
        return get<YTypeGetParameterA>(hMatcher, part, parameterId, pValue);
    }
    static YResult getW(HYObject hMatcher, YInt32 part, YParameterId parameterId, void* pValue)
    {
        return get<YTypeGetParameterW>(hMatcher, part, parameterId, pValue);
    }
    static YResult setA(HYObject hMatcher, YInt32 part, YParameterId parameterId, const void* pValue)
    {
        return set<YTypeSetParameterA>(hMatcher, part, parameterId, pValue);
    }
    static YResult setW(HYObject hMatcher, YInt32 part, YParameterId parameterId, const void* pValue)
    {
        return set<YTypeSetParameterW>(hMatcher, part, parameterId, pValue);
    }

private:
    using Threshold = HeldParameter<HeldThreshold>;

    static YResult checkPart(YInt32 part)
    {
        if (part != Part) return raise(Y_ERROR_ARGUMENT);
        return Y_OK;
    }

    template <auto typeGet>
    static YResult get(HYObject hMatcher, YInt32 part, YParameterId parameterId, void* pValue)
    {
        Y_RETURN_IF_FAILED(checkPart(part));
        if (Threshold::asksReadOnly(parameterId)) return Threshold::answerReadOnly(pValue);
        return typeGet(RecordType(), RecordMatcherOf(hMatcher), 0, parameterId, pValue);
    }

    template <auto typeSet>
    static YResult set(HYObject hMatcher, YInt32 part, YParameterId parameterId, const void* pValue)
    {
        Y_RETURN_IF_FAILED(checkPart(part));
        if (Threshold::isHeld(parameterId)) return Threshold::refuseSet();
        return typeSet(RecordType(), RecordMatcherOf(hMatcher), 0, parameterId, pValue);
    }
};

} // namespace y::matchers
