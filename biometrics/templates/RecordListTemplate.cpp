/*
 * Carries out the operations shared by the record-list templates by forwarding them to the list
 * helpers, with the descriptor's fields supplying what differs between types. A call on an
 * existing template clears the error record and checks the handle before it touches the list,
 * because records() casts the handle and adds recordsOffset without any check. Creation and
 * cloning both go through createInstance, which yields an instance with an initialised list.
 * Out-handles are set to null first and receive an object only on success.
 */
#include "biometrics/templates/RecordListTemplate.h"

#include "core/YObjectInternal.h"

namespace y::templates {

YResult RecordListTemplateType::checkTemplate(HYObject hTemplate) const
{
    return checkHandle(hTemplate, typeDescriptor(), L"hTemplate");
}

// Writes pHTemplate only when the instance and its list are both ready. For a type without
// palmFlag the palm argument has no effect; with one, the flag is stored as exactly 1 or 0.
YResult RecordListTemplateType::createInstance(HYObject* pHTemplate, bool palm) const
{
    HYObject hTemplate = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(typeDescriptor(), &hTemplate));
    if (palmFlag != nullptr) *palmFlag(hTemplate) = palm ? 1 : 0;
    YResult result = initRecords(records(hTemplate));
    // The list did not initialise, so only the bare instance is released here; free() would walk
    // that list.
    if (result < 0) {
        YObjectFreeInstance(hTemplate);
        return result;
    }
    *pHTemplate = hTemplate;
    return Y_OK;
}

void RecordListTemplateType::free(HYObject hTemplate) const
{
    // The records go first because the list that holds their handles lies inside the instance.
    freeRecords(hTemplate, records(hTemplate));
    YObjectFreeInstance(hTemplate);
}

YResult RecordListTemplateType::create(HYObject* pHTemplate, bool palm) const
{
    YErrorClear();
    if (pHTemplate == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    *pHTemplate = nullptr;
    return createInstance(pHTemplate, palm);
}

YResult RecordListTemplateType::getRecordCount(HYObject hTemplate, YInt32* pValue) const
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
    if (pValue == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = records(hTemplate).Count;
    return Y_OK;
}

YResult RecordListTemplateType::getRecord(HYObject hTemplate, YInt32 index, HYObject* pValue) const
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
    return templates::getRecord(records(hTemplate), index, pValue);
}

YResult RecordListTemplateType::getRecordCapacity(HYObject hTemplate, YInt32* pValue) const
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
    if (pValue == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = records(hTemplate).Capacity;
    return Y_OK;
}

YResult RecordListTemplateType::setRecordCapacity(HYObject hTemplate, YInt32 value) const
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
    // The element size is that of a handle: the list stores HYObject values, not the records
    // themselves.
    return YListSetCapacity(&records(hTemplate), sizeof(HYObject), value);
}

YResult RecordListTemplateType::removeRecordAt(HYObject hTemplate, YInt32 index) const
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
    return templates::removeRecordAt(hTemplate, records(hTemplate), index);
}

YResult RecordListTemplateType::clearRecords(HYObject hTemplate) const
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
    templates::clearRecords(hTemplate, records(hTemplate));
    return Y_OK;
}

YResult RecordListTemplateType::clone(HYObject hTemplate, HYObject* pHClonedTemplate) const
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
    if (pHClonedTemplate == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
    *pHClonedTemplate = nullptr;
    HYObject hClone = nullptr;
    Y_RETURN_IF_FAILED(createInstance(&hClone, isPalm(hTemplate)));
    YResult result = cloneRecords(records(hTemplate), hClone, records(hClone), *kind);
    // The clone's list is already initialised, so the whole object is freed, including records
    // copied before the failure. The source template is left as it was.
    if (result < 0) {
        YObjectFree(hClone);
        return result;
    }
    *pHClonedTemplate = hClone;
    return Y_OK;
}

YResult RecordListTemplateType::saveToMemory(HYObject hTemplate, void* pBuffer, YSizeType bufferSize,
                                             YTemplateFlags flags, YSizeType* pSize) const
{
    YErrorClear();
    Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
    return saveRecords(records(hTemplate), *kind, isPalm(hTemplate), pBuffer, bufferSize, flags, pSize);
}

} // namespace y::templates
