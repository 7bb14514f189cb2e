// The face template object: its record list, the build from saved bytes and saving.
#include "biometrics/templates/YFaceTemplate.h"

#include "biometrics/templates/FaceTemplateInternal.h"
#include "core/YCheck.h"
#include "core/YObjectInternal.h"

using namespace y::templates;

namespace {

void freeFaceTemplate(HYObject hTemplate);

} // namespace

Y_DEFINE_TYPE(YFaceTemplate, YObjectTypeDescriptor, Y_FALSE, YFaceTemplate, freeFaceTemplate, 0, nullptr, nullptr)

namespace y::templates {

const RecordListKind faceTemplateKind{&faceTemplateFormat,
                                      L"YFaceTemplate already contains YFACET_MAX_RECORD_COUNT records",
                                      YFaceRecordClone, YFaceRecordSaveToMemory};

} // namespace y::templates

namespace {

YFaceTemplate* faceTemplateOf(HYObject hTemplate) { return y::instanceOf<YFaceTemplate>(hTemplate); }

void freeFaceTemplate(HYObject hTemplate)
{
    freeRecords(hTemplate, faceTemplateOf(hTemplate)->Records);
    YObjectFreeInstance(hTemplate);
}

YResult createFaceTemplate(HYObject* pHTemplate)
{
    HYObject hTemplate = nullptr;
    Y_RETURN_IF_FAILED(YObjectCreateInstance(YFaceTemplateTypeDescriptor(), &hTemplate));
    YResult result = initRecords(faceTemplateOf(hTemplate)->Records);
    if (result < 0) {
        YObjectFreeInstance(hTemplate);
        return result;
    }
    *pHTemplate = hTemplate;
    return Y_OK;
}

// The handle checks of every object function; gives the template's record list.
YResult recordsOf(HYFaceTemplate hTemplate, YList** ppRecords)
{
    Y_CHECK_HANDLE(hTemplate, YFaceTemplateTypeDescriptor());
    *ppRecords = &faceTemplateOf(hTemplate)->Records;
    return Y_OK;
}

// The add functions: make a record with makeRecord(&hRecord), append it and hand it
// out. A record the template refuses is freed.
template <typename MakeRecord>
YResult addRecord(HYFaceTemplate hTemplate, HYFaceRecord* pHRecord, MakeRecord makeRecord)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    if (pHRecord == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHRecord = nullptr;
    HYObject hRecord = nullptr;
    Y_RETURN_IF_FAILED(makeRecord(&hRecord));
    Y_RETURN_IF_FAILED(appendRecord(hTemplate, *records, faceTemplateKind, hRecord));
    *pHRecord = hRecord;
    return Y_OK;
}

} // namespace

extern "C" {

YResult YFaceTemplateCreate(HYFaceTemplate* pHTemplate)
{
    return YFaceTemplateCreateEx(0, pHTemplate);
}

YResult YFaceTemplateCreateEx(YTemplateFlags, HYFaceTemplate* pHTemplate)
{
    YErrorClear();
    if (pHTemplate == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHTemplate = nullptr;
    return createFaceTemplate(pHTemplate);
}

YResult YFaceTemplateCreateFromMemory(const void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                                      YFaceTemplateReadInfo* pReadInfo, HYFaceTemplate* pHTemplate)
{
    YErrorClear();
    if (pHTemplate != nullptr) *pHTemplate = nullptr;
    if (pHTemplate == nullptr || pBuffer == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    if (pReadInfo != nullptr) pReadInfo->records = nullptr;
    HYObject hTemplate = nullptr;
    Y_RETURN_IF_FAILED(createFaceTemplate(&hTemplate));
    YResult result = readRecords<YFaceTemplateReadInfo, YFaceRecordReadInfo>(
        hTemplate, faceTemplateOf(hTemplate)->Records, faceTemplateKind, YFaceRecordCreateFromMemory, pBuffer,
        bufferSize, flags, pReadInfo);
    if (result < 0) {
        YObjectFree(hTemplate);
        disposeTemplateReadInfo(pReadInfo);
        return result;
    }
    *pHTemplate = hTemplate;
    return Y_OK;
}

YResult YFaceTemplateGetRecordCount(HYFaceTemplate hTemplate, YInt32* pValue)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = records->Count;
    return Y_OK;
}

YResult YFaceTemplateGetRecord(HYFaceTemplate hTemplate, YInt32 index, HYFaceRecord* pValue)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    return getRecord(*records, index, pValue);
}

YResult YFaceTemplateGetRecordCapacity(HYFaceTemplate hTemplate, YInt32* pValue)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    if (pValue == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pValue = records->Capacity;
    return Y_OK;
}

YResult YFaceTemplateSetRecordCapacity(HYFaceTemplate hTemplate, YInt32 value)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    return YListSetCapacity(records, sizeof(HYObject), value);
}

YResult YFaceTemplateAddRecord(HYFaceTemplate hTemplate, YTemplateFlags flags, HYFaceRecord* pHRecord)
{
    return addRecord(hTemplate, pHRecord, [flags](HYObject* pHNew) { return YFaceRecordCreate(flags, pHNew); });
}

YResult YFaceTemplateAddRecordFromMemory(HYFaceTemplate hTemplate, const void* pBuffer, YSizeType bufferSize,
                                         YTemplateFlags flags, HYFaceRecord* pHRecord)
{
    return addRecord(hTemplate, pHRecord, [=](HYObject* pHNew) {
        return YFaceRecordCreateFromMemory(pBuffer, bufferSize, flags, nullptr, pHNew);
    });
}

YResult YFaceTemplateAddRecordCopy(HYFaceTemplate hTemplate, HYFaceRecord hSrcRecord, HYFaceRecord* pHRecord)
{
    return addRecord(hTemplate, pHRecord, [hSrcRecord](HYObject* pHNew) {
        return hSrcRecord != nullptr ? YFaceRecordClone(hSrcRecord, pHNew) : y::raise(Y_ERROR_ARGUMENT_NULL);
    });
}

YResult YFaceTemplateRemoveRecordAt(HYFaceTemplate hTemplate, YInt32 index)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    return removeRecordAt(hTemplate, *records, index);
}

YResult YFaceTemplateClearRecords(HYFaceTemplate hTemplate)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    clearRecords(hTemplate, *records);
    return Y_OK;
}

YResult YFaceTemplateClone(HYFaceTemplate hTemplate, HYFaceTemplate* pHClonedTemplate)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    if (pHClonedTemplate == nullptr) return y::raise(Y_ERROR_ARGUMENT_NULL);
    *pHClonedTemplate = nullptr;
    HYObject hClone = nullptr;
    Y_RETURN_IF_FAILED(createFaceTemplate(&hClone));
    YResult result = cloneRecords(*records, hClone, faceTemplateOf(hClone)->Records, faceTemplateKind);
    if (result < 0) {
        YObjectFree(hClone);
        return result;
    }
    *pHClonedTemplate = hClone;
    return Y_OK;
}

YResult YFaceTemplateSaveToMemory(HYFaceTemplate hTemplate, void* pBuffer, YSizeType bufferSize,
                                  YTemplateFlags flags, YSizeType* pSize)
{
    YErrorClear();
    YList* records = nullptr;
    Y_RETURN_IF_FAILED(recordsOf(hTemplate, &records));
    return saveRecords(*records, faceTemplateKind, pBuffer, bufferSize, flags, pSize);
}

YResult YFaceTemplateGetSize(HYFaceTemplate hTemplate, YTemplateFlags flags, YSizeType* pSize)
{
    return YFaceTemplateSaveToMemory(hTemplate, nullptr, 0, flags, pSize);
}

YResult YFaceTemplateReadInfoDispose(YFaceTemplateReadInfo* pReadInfo)
{
    disposeTemplateReadInfo(pReadInfo);
    return Y_OK;
}

} // extern "C"
