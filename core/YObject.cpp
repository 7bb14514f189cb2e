// Object creation, freeing, ownership and the type walk.
#include "core/YObject.h"

#include "core/YCheck.h"
#include "core/YMemory.h"
#include "core/YObjectInternal.h"
#include "core/YParameters.h"
#include "core/YStrings.h"

#include <cwchar>

// Creates, frees and classifies objects by way of the static descriptor that the header of each
// instance points to. Creation hands out zeroed memory with the type set and no owner; taking
// ownership then makes YObjectFree ignore the object until its owner releases it. YObjectFree only
// dispatches to the type's free procedure, while YObjectFreeInstance gives back the parameter
// strings and the memory itself. The type queries share one walk up the chain of base types.
Y_DEFINE_TYPE(YObject, nullptr, Y_TRUE, YObject, nullptr, 0, nullptr, nullptr)

namespace {

// True when start, or one of the types it derives from, is sought.
bool derivesFrom(HYType start, HYType sought)
{
    // Types are compared by descriptor address, not by name. A null start, or a null type sought,
    // ends in false.
    for (HYType current = start; current != nullptr;) {
        if (current == sought) return true;
        if (current->getBaseType == nullptr) return false;
        current = current->getBaseType();
    }
    return false;
}

} // namespace

namespace y {

YResult takeOwnership(HYObject owner, HYObject object)
{
    // An object has at most one owner, so a second call fails even when it names the same owner.
    if (object->owner != nullptr) return raise(Y_ERROR_ARGUMENT, L"The specified other object already has an owner");
    object->owner = owner;
    return Y_OK;
}

void releaseOwned(HYObject owner, HYObject object)
{
    // An object that has another owner, or none, is left alone, so an owner may pass any handle it
    // holds here.
    if (object == nullptr || object->owner != owner) return;
    // This must come first: YObjectFree returns at once for an object that still has an owner.
    object->owner = nullptr;
    YObjectFree(object);
}

} // namespace y

extern "C" {

YResult YObjectCreateInstance(HYType pType, HYObject* ppObject)
{
    // Cleared before the checks, so that a failed call leaves a null handle behind.
    if (ppObject != nullptr) *ppObject = nullptr;
    Y_CHECK_NOT_NULL(pType);
    if (pType->isAbstract) return y::raise(Y_ERROR_ARGUMENT, L"pType points to abstract YType", L"pType");
    Y_CHECK_NOT_NULL(ppObject);
    void* instance = nullptr;
    // The zeroed block makes owner null and every field of a derived type zero, so only the type
    // remains to be set.
    Y_RETURN_IF_FAILED(YMemAllocZeroed(pType->instanceSize, &instance));
    auto* object = static_cast<HYObject>(instance);
    object->type = pType;
    *ppObject = object;
    return Y_OK;
}

void YObjectFree(HYObject hObject)
{
    // A static singleton is its own owner, so this test also keeps it from being freed.
    if (hObject == nullptr || hObject->owner != nullptr) return;
    if (hObject->type->free != nullptr) hObject->type->free(hObject);
}

void YObjectFreeInstance(HYObject hObject)
{
    if (hObject == nullptr) return;
    const YParameterBlock* block = hObject->type->parameterBlock;
    // The strings hang off the instance, so they have to go before its memory does.
    if (block != nullptr && block->root != nullptr)
        YParametersFreeStrings(block->root, reinterpret_cast<YByte*>(hObject) - hObject->type->headerOffset);
    YMemFree(hObject);
}

YResult YObjectGetType(HYObject hObject, HYType* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    Y_CHECK_NOT_NULL(pValue);
    *pValue = hObject->type;
    return Y_OK;
}

YResult YObjectGetOwner(HYObject hObject, HYObject* pValue)
{
    Y_CHECK_NOT_NULL(hObject);
    Y_CHECK_NOT_NULL(pValue);
    *pValue = hObject->owner;
    return Y_OK;
}

YBool YTypeIsInstance(HYType hType, HYObject hObject)
{
    // The handle must not be null here; YTypeIsInstanceChecked accepts a null handle and answers
    // false.
    return derivesFrom(hObject->type, hType) ? Y_TRUE : Y_FALSE;
}

YResult YTypeIsInstanceChecked(HYType hType, HYObject hObject, YBool* pValue)
{
    Y_CHECK_NOT_NULL(hType);
    Y_CHECK_NOT_NULL(pValue);
    *pValue = hObject != nullptr && derivesFrom(hObject->type, hType) ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YTypeIsAssignableFrom(HYType hType, HYType hOtherType, YBool* pValue)
{
    Y_CHECK_NOT_NULL(hType);
    Y_CHECK_NOT_NULL(pValue);
    *pValue = derivesFrom(hOtherType, hType) ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YTypeIsSubclassOf(HYType hType, HYType hOtherType, YBool* pValue)
{
    Y_CHECK_NOT_NULL(hType);
    Y_CHECK_NOT_NULL(hOtherType);
    Y_CHECK_NOT_NULL(pValue);
    // Starting at the base keeps a type from counting as its own subclass, whereas
    // YTypeIsAssignableFrom accepts equal types.
    HYType base = hType->getBaseType != nullptr ? hType->getBaseType() : nullptr;
    *pValue = derivesFrom(base, hOtherType) ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YTypeGetNameA(HYType hType, char* szValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(hType);
    return YStringWToUtf8(hType->name, szValue);
}

YResult YTypeGetNameW(HYType hType, YWChar* szValue)
{
    YErrorClear();
    Y_CHECK_NOT_NULL(hType);
    return YStringCopyW(hType->name, szValue);
}

YResult YTypeGetBaseType(HYType hType, HYType* pValue)
{
    Y_CHECK_NOT_NULL(hType);
    Y_CHECK_NOT_NULL(pValue);
    *pValue = hType->getBaseType != nullptr ? hType->getBaseType() : nullptr;
    return Y_OK;
}

YResult YTypeIsAbstract(HYType hType, YBool* pValue)
{
    Y_CHECK_NOT_NULL(hType);
    Y_CHECK_NOT_NULL(pValue);
    *pValue = hType->isAbstract ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

YResult YTypeHasParameters(HYType hType, YBool* pValue)
{
    Y_CHECK_NOT_NULL(hType);
    Y_CHECK_NOT_NULL(pValue);
    *pValue = hType->parameterBlock != nullptr ? Y_TRUE : Y_FALSE;
    return Y_OK;
}

} // extern "C"
