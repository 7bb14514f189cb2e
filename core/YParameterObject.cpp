// Parameters of objects and types: the public entries that check the type and its
// parameter block, run the type's hooks and route part ids to the part hooks.
#include "core/YCheck.h"
#include "core/YParameters.h"

namespace {

// The data that a type's parameter tree addresses: the instance, NULL for no object.
void* parameterData(HYType hType, HYObject hObject)
{
    // Static parameters stay reachable with NULL data, since valueAddress takes their storage from
    // the descriptor.
    if (hObject == nullptr) return nullptr;
    // The handle points at the header inside the instance, while the offsets in the tree count
    // from the instance's start. With headerOffset 16, a handle at 0x1010 gives data at 0x1000.
    return reinterpret_cast<YByte*>(hObject) - hType->headerOffset;
}

YResult noParameters()
{
    return y::raise(Y_ERROR_NOT_SUPPORTED, L"The specified object type does not support parameters");
}

// The checks every type function makes; gives the type's parameter block.
YResult checkType(HYType hType, HYObject hObject, const YParameterBlock** ppBlock)
{
    Y_CHECK_NOT_NULL(hType);
    // A NULL hObject passes, as a call on the type alone addresses no instance. An object must
    // have this very type, because headerOffset, the block and its hooks are all taken from hType.
    if (hObject != nullptr && hObject->type != hType)
        return y::raise(Y_ERROR_ARGUMENT, L"The specified hObject type is not hType");
    if (hType->parameterBlock == nullptr) return noParameters();
    *ppBlock = hType->parameterBlock;
    return Y_OK;
}

// The low 16 bits decide: 0x00010000 counts as the whole object, 0x00010002 as a part. The hooks
// still receive the full value, high bits included.
bool addressesPart(YInt32 part) { return (part & 0xFFFF) != 0; }

// Needs a successful checkType first, since it uses hType and its block unchecked. Value is void*
// for gets and const void* for sets, which lets one body serve both directions and both text
// forms.
template <typename Value, typename PartProc, typename EngineProc>
YResult routeToPartOrEngine(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId, Value pValue,
                            PartProc partProc, EngineProc engineProc, const YWChar* noPartMessage)
{
    const YParameterBlock& block = *hType->parameterBlock;
    if (addressesPart(part)) {
        // A part without a hook is an error and does not fall back to the engine, which would
        // address the whole object's value instead.
        if (partProc == nullptr) return y::raise(Y_ERROR_NOT_SUPPORTED, noPartMessage);
        return partProc(hObject, part, parameterId, pValue);
    }
    return engineProc(block.root, parameterData(hType, hObject), parameterId, pValue);
}

// The narrow flag picks the part hook and the engine function together, so both routes use the
// same text form. Unlike a set, a get runs no hook before the routing.
YResult getParameter(bool narrow, HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId,
                     void* pValue)
{
    const YParameterBlock* block = nullptr;
    Y_RETURN_IF_FAILED(checkType(hType, hObject, &block));
    return routeToPartOrEngine(hType, hObject, part, parameterId, pValue, narrow ? block->getPartA : block->getPartW,
                               narrow ? YParameterGetA : YParameterGetW,
                               L"The specified object type does not support parameter retrieval with part");
}

YResult setParameter(bool narrow, HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId,
                     const void* pValue)
{
    const YParameterBlock* block = nullptr;
    Y_RETURN_IF_FAILED(checkType(hType, hObject, &block));
    // Called before the route is chosen, so it sees part and whole-object sets alike and can stop
    // either by failing. It receives the id but not the value, and hObject may be NULL.
    if (block->beforeSet != nullptr) Y_RETURN_IF_FAILED(block->beforeSet(hObject, part, parameterId));
    return routeToPartOrEngine(hType, hObject, part, parameterId, pValue, narrow ? block->setPartA : block->setPartW,
                               narrow ? YParameterSetA : YParameterSetW,
                               L"The specified object type does not support parameter set with part");
}

} // namespace

extern "C" {

YResult YTypeResetParameters(HYType hType, HYObject hObject)
{
    const YParameterBlock* block = nullptr;
    Y_RETURN_IF_FAILED(checkType(hType, hObject, &block));
    // A type without a reset hook reports success and its values stay as they are. The hook gets a
    // NULL hObject when the caller gave none.
    return block->reset != nullptr ? block->reset(hObject) : Y_OK;
}

YResult YTypeGetParameterA(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue)
{
    return getParameter(true, hType, hObject, part, parameterId, pValue);
}

YResult YTypeGetParameterW(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue)
{
    return getParameter(false, hType, hObject, part, parameterId, pValue);
}

YResult YTypeSetParameterA(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId,
                           const void* pValue)
{
    return setParameter(true, hType, hObject, part, parameterId, pValue);
}

YResult YTypeSetParameterW(HYType hType, HYObject hObject, YInt32 part, YParameterId parameterId,
                           const void* pValue)
{
    return setParameter(false, hType, hObject, part, parameterId, pValue);
}

YResult YTypeCopyParameters(HYObject hDstObject, HYObject hSrcObject)
{
    Y_CHECK_NOT_NULL(hDstObject);
    Y_CHECK_NOT_NULL(hSrcObject);
    HYType type = hDstObject->type;
    if (hSrcObject->type != type)
        return y::raise(Y_ERROR_ARGUMENT, L"hDstObject and hSrcObject have different types");
    const YParameterBlock* block = type->parameterBlock;
    if (block == nullptr) return noParameters();
    // Placed after the block check, so a type without parameters is refused even for a self copy,
    // and before the hook, so beforeCopy does not run when there is nothing to copy.
    if (hDstObject == hSrcObject) return Y_OK; // an object's parameters onto themselves
    if (block->beforeCopy != nullptr) Y_RETURN_IF_FAILED(block->beforeCopy(hDstObject, hSrcObject));
    // The equal types checked above let one root describe both instances. If beforeCopy failed,
    // this line is not reached and the engine has changed nothing in the destination.
    return YParametersCopy(block->root, parameterData(type, hDstObject), parameterData(type, hSrcObject));
}

YResult YObjectResetParameters(HYObject hObject)
{
    // The next line reads the type through the handle, so NULL has to be refused here; checkType
    // would see it too late.
    Y_CHECK_NOT_NULL(hObject);
    return YTypeResetParameters(hObject->type, hObject);
}

YResult YObjectGetParameterA(HYObject hObject, YParameterId parameterId, void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    // Part 0 has no low bits set, so the call takes the engine route and needs no part hook.
    return YTypeGetParameterA(hObject->type, hObject, 0, parameterId, pValue);
}

YResult YObjectGetParameterW(HYObject hObject, YParameterId parameterId, void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    return YTypeGetParameterW(hObject->type, hObject, 0, parameterId, pValue);
}

YResult YObjectSetParameterA(HYObject hObject, YParameterId parameterId, const void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    return YTypeSetParameterA(hObject->type, hObject, 0, parameterId, pValue);
}

YResult YObjectSetParameterW(HYObject hObject, YParameterId parameterId, const void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    return YTypeSetParameterW(hObject->type, hObject, 0, parameterId, pValue);
}

YResult YObjectGetParameterWithPartA(HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    // The type comes from the object itself, so the mismatch test in checkType cannot fail on this
    // path; a missing parameter block still can.
    return YTypeGetParameterA(hObject->type, hObject, part, parameterId, pValue);
}

YResult YObjectGetParameterWithPartW(HYObject hObject, YInt32 part, YParameterId parameterId, void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    return YTypeGetParameterW(hObject->type, hObject, part, parameterId, pValue);
}

YResult YObjectSetParameterWithPartA(HYObject hObject, YInt32 part, YParameterId parameterId, const void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    // A part of 0 is accepted and behaves just as YObjectSetParameterA does, including the 0 that
    // beforeSet receives.
    return YTypeSetParameterA(hObject->type, hObject, part, parameterId, pValue);
}

YResult YObjectSetParameterWithPartW(HYObject hObject, YInt32 part, YParameterId parameterId, const void* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    return YTypeSetParameterW(hObject->type, hObject, part, parameterId, pValue);
}

} // extern "C"
