// The object of a template matcher (faces, fingers and palms, irises): an instance
// that owns a template record matcher holding the part-1 parameters, whose own
// threshold is held at 0, and that identifies with one record matcher per probe
// record. The type-level hooks and creation are the same for every modality; each
// gives its traits:
//
//     struct Traits {
//         using Instance = ...;   // with the fields templateMatcher and identifying
//         static Instance* of(HYObject hMatcher);
//         static void endIdentification(Instance* pMatcher); // quiet; nothing when idle
//         static void applyDefaults(Instance* pMatcher);
//         static YResult holdRecordThreshold(HYObject hRecordMatcher);
//     };
//
// Internal to the matchers library.
#pragma once

#include "core/YCheck.h"
#include "core/YParameters.h"

namespace y::matchers {

template <typename Traits>
struct TemplateMatcherObject {
    // The template record matcher, or none for a type-level call.
    static HYObject recordMatcherOf(HYObject hMatcher)
    {
        return hMatcher != nullptr ? Traits::of(hMatcher)->templateMatcher : nullptr;
    }

    // Ends a running identification, restores the defaults and the record matcher's.
    static YResult reset(HYObject hMatcher)
    {
        if (hMatcher == nullptr) return Y_OK; // no static parameters
        auto* pMatcher = Traits::of(hMatcher);
        Traits::endIdentification(pMatcher);
        Traits::applyDefaults(pMatcher);
        Y_RETURN_IF_FAILED(YObjectResetParameters(pMatcher->templateMatcher));
        return Traits::holdRecordThreshold(pMatcher->templateMatcher);
    }

    // Parameters cannot change while identifying.
    static YResult checkIdle(HYObject hMatcher, YInt32 /*part*/, YParameterId /*parameterId*/)
    {
        if (hMatcher != nullptr && Traits::of(hMatcher)->identifying) return raise(Y_ERROR_INVALID_OPERATION);
        return Y_OK;
    }

    // Besides the plain values the engine copies: the record matcher's parameters.
    static YResult copy(HYObject hDstMatcher, HYObject hSrcMatcher)
    {
        Y_RETURN_IF_FAILED(checkIdle(hDstMatcher, 0, 0));
        return YTypeCopyParameters(Traits::of(hDstMatcher)->templateMatcher, Traits::of(hSrcMatcher)->templateMatcher);
    }

    static void free(HYObject hMatcher)
    {
        auto* pMatcher = Traits::of(hMatcher);
        Traits::endIdentification(pMatcher);
        YObjectFree(pMatcher->templateMatcher);
        YObjectFreeInstance(hMatcher);
    }

    // A new instance of type whose record matcher makeRecordMatcher(pMatcher) creates,
    // with the defaults and the held threshold; on failure nothing is handed out.
    template <typename MakeRecordMatcher>
    static YResult create(HYType type, MakeRecordMatcher makeRecordMatcher, HYObject* phMatcher)
    {
        *phMatcher = nullptr;
        HYObject hMatcher = nullptr;
        Y_RETURN_IF_FAILED(YObjectCreateInstance(type, &hMatcher));
        auto* pMatcher = Traits::of(hMatcher);
        YResult result = makeRecordMatcher(pMatcher);
        if (result >= 0) {
            Traits::applyDefaults(pMatcher);
            result = Traits::holdRecordThreshold(pMatcher->templateMatcher);
        }
        if (result < 0) {
            YObjectFree(hMatcher);
            return result;
        }
        *phMatcher = hMatcher;
        return Y_OK;
    }
};

// The parameter block of a template matcher: its root, Object's hooks and part 1
// served by RecordPart (RecordMatcherPart.h); beforeCopy replaces Object::copy where
// a kind checks more.
template <typename Object, typename RecordPart>
constexpr YParameterBlock templateMatcherBlock(const YParameterDescriptor* root,
                                               YParametersBeforeCopyProc beforeCopy = Object::copy)
{
    return YParameterBlock{.root = root,
                           .reset = Object::reset,
                           .beforeSet = Object::checkIdle,
                           .getPartA = RecordPart::getA,
                           .getPartW = RecordPart::getW,
                           .setPartA = RecordPart::setA,
                           .setPartW = RecordPart::setW,
                           .beforeCopy = beforeCopy};
}

} // namespace y::matchers
