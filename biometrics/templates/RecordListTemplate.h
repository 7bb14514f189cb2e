// The template objects that are an ordered list of records of one modality (face,
// iris, finger and palm): creation, the handle checks and every object function they share. A type
// describes itself once in a RecordListTemplateType; its public functions are then
// one call each, and every such template behaves alike.
#pragma once

#include "biometrics/templates/RecordList.h"
#include "core/YCheck.h"

namespace y::templates {

struct RecordListTemplateType {
    HYType (*typeDescriptor)();
    const RecordListKind* kind;
    YSizeType recordsOffset; // of the instance's Records list
    // The instance's kind field of a type with finger and palm templates; NULL for the
    // other types, whose templates are never palm templates.
    YInt32* (*palmFlag)(HYObject hTemplate);

    // The instance's list; the handle is of this type.
    YList& records(HYObject hTemplate) const
    {
        return *reinterpret_cast<YList*>(reinterpret_cast<YByte*>(hTemplate) + recordsOffset);
    }

    // The type's free routine: frees the owned records, then the instance.
    void free(HYObject hTemplate) const;

    bool isPalm(HYObject hTemplate) const { return palmFlag != nullptr && *palmFlag(hTemplate) != 0; }

    // The object functions. Each clears the error record, then checks its handle
    // ("hTemplate is NULL", "hTemplate type is not the one that is expected") and its
    // out-argument (default message).
    YResult create(HYObject* pHTemplate, bool palm = false) const;
    YResult getRecordCount(HYObject hTemplate, YInt32* pValue) const;
    YResult getRecord(HYObject hTemplate, YInt32 index, HYObject* pValue) const;
    YResult getRecordCapacity(HYObject hTemplate, YInt32* pValue) const;
    YResult setRecordCapacity(HYObject hTemplate, YInt32 value) const;
    YResult removeRecordAt(HYObject hTemplate, YInt32 index) const;
    YResult clearRecords(HYObject hTemplate) const;
    YResult clone(HYObject hTemplate, HYObject* pHClonedTemplate) const;
    // pBuffer NULL with bufferSize 0 asks for the size only.
    YResult saveToMemory(HYObject hTemplate, void* pBuffer, YSizeType bufferSize, YTemplateFlags flags,
                         YSizeType* pSize) const;

    // The add functions: makeRecord(&hRecord) makes the record, which is appended and
    // handed out. A record the template refuses is freed.
    template <typename MakeRecord>
    YResult addRecord(HYObject hTemplate, HYObject* pHRecord, MakeRecord makeRecord) const
    {
        YErrorClear();
        Y_RETURN_IF_FAILED(checkTemplate(hTemplate));
        if (pHRecord == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
        *pHRecord = nullptr;
        HYObject hRecord = nullptr;
        Y_RETURN_IF_FAILED(makeRecord(&hRecord));
        Y_RETURN_IF_FAILED(appendRecord(hTemplate, records(hTemplate), *kind, hRecord));
        *pHRecord = hRecord;
        return Y_OK;
    }

    // Builds a template with its records from a saved template or a bare record. On
    // failure nothing is handed out and the read info is disposed.
    template <typename TemplateReadInfo, typename RecordReadInfo>
    YResult createFromMemory(CreateRecordFromMemory<RecordReadInfo> createRecord, const void* pBuffer,
                             YSizeType bufferSize, YTemplateFlags flags, TemplateReadInfo* pReadInfo,
                             HYObject* pHTemplate) const
    {
        YErrorClear();
        if (pHTemplate != nullptr) *pHTemplate = nullptr;
        if (pHTemplate == nullptr || pBuffer == nullptr) return raise(Y_ERROR_ARGUMENT_NULL);
        if (pReadInfo != nullptr) pReadInfo->records = nullptr;
        HYObject hTemplate = nullptr;
        Y_RETURN_IF_FAILED(createInstance(&hTemplate, false));
        YResult result = readRecords<TemplateReadInfo, RecordReadInfo>(
            hTemplate, records(hTemplate), *kind, palmFlag != nullptr ? palmFlag(hTemplate) : nullptr, createRecord,
            pBuffer, bufferSize, flags, pReadInfo);
        if (result < 0) {
            YObjectFree(hTemplate);
            disposeTemplateReadInfo(pReadInfo);
            return result;
        }
        *pHTemplate = hTemplate;
        return Y_OK;
    }

private:
    YResult checkTemplate(HYObject hTemplate) const;
    YResult createInstance(HYObject* pHTemplate, bool palm) const;
};

} // namespace y::templates
