// The wrapper of a face template: it always owns its template, and mirrors the
// template's records in a collection of record wrappers that it owns.
#pragma once

#include "biometrics/templates/YFaceTemplate.h"
#include "gui/wxYCollections.h"
#include "gui/wxYFaceRecord.h"
#include "gui/wxYObject.h"

namespace Yarvelle::Biometrics {

class wxYFaceTemplate : public wxYObject {
    wxDECLARE_ABSTRACT_CLASS(wxYFaceTemplate);

public:
    // The template's records; the record wrappers have the template's wrapper as owner.
    class RecordCollection : public Collections::wxYObjectCollection<wxYFaceRecord> {
    public:
        explicit RecordCollection(wxYFaceTemplate* pOwner);
    };

    // Takes over the template: the wrapper frees it, and a handle it cannot wrap is freed
    // before the exception leaves.
    explicit wxYFaceTemplate(HYFaceTemplate handle);
    // Deletes the record collection (and its wrappers), then frees the template.
    ~wxYFaceTemplate() override;

    static wxYFaceTemplate* FromHandle(HYFaceTemplate handle);

    RecordCollection* GetRecords() const { return records_; }

    // Serialises the template into pBuffer and returns the bytes written; a NULL buffer
    // with size 0 returns the size needed.
    YSizeType Save(void* pBuffer, YSizeType bufferSize) const;

    static HYType NativeType();

private:
    RecordCollection* records_ = nullptr;
};

} // namespace Yarvelle::Biometrics
