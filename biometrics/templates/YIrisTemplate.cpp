// The iris template object: its record list, the build from saved bytes and saving,
// all served by the shared record-list template code.
#include "biometrics/templates/YIrisTemplate.h"

#include "biometrics/templates/IrisTemplateInternal.h"
#include "biometrics/templates/RecordListTemplate.h"
#include "core/YObjectInternal.h"

#include <cstddef>

using namespace y::templates;

namespace {

// Exposes the iris template as C functions that keep no list logic of their own. Nearly all of
// them forward to the one constant irisTemplateType, which ties together the type descriptor, the
// iris record kind and the place of the Records list in the instance. What is particular to iris
// records is passed in, either through irisTemplateKind or as a lambda that makes the new record
// for addRecord. Freeing takes the same route: the function named in the type definition calls
// irisTemplateType.free.
void freeIrisTemplate(HYObject hTemplate);

} // namespace

Y_DEFINE_TYPE(YIrisTemplate, YObjectTypeDescriptor, Y_FALSE, YIrisTemplate, freeIrisTemplate, 0, nullptr, nullptr)

namespace y::templates {

// The initialiser is positional, so its entries must keep the field order of RecordListKind.
const RecordListKind irisTemplateKind{&irisTemplateFormat,
                                      L"YIrisTemplate already contains YIRIST_MAX_RECORD_COUNT records",
                                      YIrisRecordClone, YIrisRecordSaveToMemory, nullptr};

} // namespace y::templates

namespace {

// constinit makes the compiler reject a run-time initialiser, so the object is ready before any
// dynamic initialisation runs. The offset stands in for the struct's type, so Records may move
// within YIrisTemplate without a change here.
constinit const RecordListTemplateType irisTemplateType{YIrisTemplateTypeDescriptor, &irisTemplateKind,
                                                        offsetof(YIrisTemplate, Records), nullptr};

void freeIrisTemplate(HYObject hTemplate) { irisTemplateType.free(hTemplate); }

} // namespace

extern "C" {

YResult YIrisTemplateCreate(HYIrisTemplate* pHTemplate) { return irisTemplateType.create(pHTemplate); }

// The flags have no effect: the parameter is unnamed and the call is the same as in
// YIrisTemplateCreate.
YResult YIrisTemplateCreateEx(YTemplateFlags, HYIrisTemplate* pHTemplate)
{
    return irisTemplateType.create(pHTemplate);
}

YResult YIrisTemplateCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                      YIrisTemplateReadInfo* pReadInfo, HYIrisTemplate* pHTemplate)
{
    // YIrisRecordCreateFromMemory is handed over as the record reader; on failure it frees its
    // partly built record and leaves a null handle.
    return irisTemplateType.createFromMemory<YIrisTemplateReadInfo, YIrisRecordReadInfo>(
        YIrisRecordCreateFromMemory, pBuffer, bufferSize, flags, pReadInfo, pHTemplate);
}

YResult YIrisTemplateGetRecordCount(HYIrisTemplate hTemplate, YInt32* pValue)
{
    return irisTemplateType.getRecordCount(hTemplate, pValue);
}

YResult YIrisTemplateGetRecord(HYIrisTemplate hTemplate, YInt32 index, HYIrisRecord* pValue)
{
    return irisTemplateType.getRecord(hTemplate, index, pValue);
}

YResult YIrisTemplateGetRecordCapacity(HYIrisTemplate hTemplate, YInt32* pValue)
{
    return irisTemplateType.getRecordCapacity(hTemplate, pValue);
}

YResult YIrisTemplateSetRecordCapacity(HYIrisTemplate hTemplate, YInt32 value)
{
    return irisTemplateType.setRecordCapacity(hTemplate, value);
}

YResult YIrisTemplateAddRecord(HYIrisTemplate hTemplate, YInt16 width, YInt16 height, YTemplateFlags flags,
                               HYIrisRecord* pHRecord)
{
    return irisTemplateType.addRecord(hTemplate, pHRecord, [=](HYObject* pHNew) {
        return YIrisRecordCreate(width, height, flags, pHNew);
    });
}

YResult YIrisTemplateAddRecordFromMemory(HYIrisTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                         YTemplateFlags flags, HYIrisRecord* pHRecord)
{
    // Passes no read info, so the record's stored version and sizes are not reported on this path.
    return irisTemplateType.addRecord(hTemplate, pHRecord, [=](HYObject* pHNew) {
        return YIrisRecordCreateFromMemory(pBuffer, bufferSize, flags, nullptr, pHNew);
    });
}

YResult YIrisTemplateAddRecordCopy(HYIrisTemplate hTemplate, HYIrisRecord hSrcRecord, HYIrisRecord* pHRecord)
{
    return irisTemplateType.addRecord(hTemplate, pHRecord, [hSrcRecord](HYObject* pHNew) {
        // A null source is refused inside the lambda, so that error appears only once addRecord
        // gets as far as making the record.
        return hSrcRecord != nullptr ? YIrisRecordClone(hSrcRecord, pHNew) : y::raise(Y_ERROR_ARGUMENT_NULL);
    });
}

YResult YIrisTemplateRemoveRecordAt(HYIrisTemplate hTemplate, YInt32 index)
{
    return irisTemplateType.removeRecordAt(hTemplate, index);
}

YResult YIrisTemplateClearRecords(HYIrisTemplate hTemplate) { return irisTemplateType.clearRecords(hTemplate); }

YResult YIrisTemplateClone(HYIrisTemplate hTemplate, HYIrisTemplate* pHClonedTemplate)
{
    return irisTemplateType.clone(hTemplate, pHClonedTemplate);
}

YResult YIrisTemplateSaveToMemory(HYIrisTemplate hTemplate, void* pBuffer, YSizeType bufferSize,
                                  YTemplateFlags flags, YSizeType* pSize)
{
    return irisTemplateType.saveToMemory(hTemplate, pBuffer, bufferSize, flags, pSize);
}

YResult YIrisTemplateGetSize(HYIrisTemplate hTemplate, YTemplateFlags flags, YSizeType* pSize)
{
    // Runs the save path itself, so the flags shape the answer: with ytfFirstRecordOnly it is the
    // size of a one-record template.
    return YIrisTemplateSaveToMemory(hTemplate, nullptr, 0, flags, pSize);
}

YResult YIrisTemplateReadInfoDispose(YIrisTemplateReadInfo* pReadInfo)
{
    disposeTemplateReadInfo(pReadInfo);
    return Y_OK;
}

} // extern "C"
