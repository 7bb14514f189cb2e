#include "gui/wxYFaceTemplate.h"

#include "gui/wxYException.h"

namespace Yarvelle::Biometrics {

wxIMPLEMENT_ABSTRACT_CLASS(wxYFaceTemplate, wxYObject);

namespace {
const HYType faceTemplateType = YFaceTemplateTypeDescriptor();
} // namespace

HYType wxYFaceTemplate::NativeType() { return faceTemplateType; }

wxYFaceTemplate::RecordCollection::RecordCollection(wxYFaceTemplate* pOwner)
    : wxYObjectCollection<wxYFaceRecord>(pOwner, YFaceTemplateGetRecordCount, YFaceTemplateGetRecord,
                                         wxYFaceRecord::FromHandle, YFaceTemplateGetRecordCapacity,
                                         YFaceTemplateSetRecordCapacity, YFaceTemplateRemoveRecordAt, nullptr,
                                         YFaceTemplateClearRecords)
{
}

// The base claims at once, so that a template whose records cannot be wrapped is freed
// by the base's destructor when the body raises.
wxYFaceTemplate::wxYFaceTemplate(HYFaceTemplate handle) : wxYObject(handle, faceTemplateType, true)
{
    records_ = new RecordCollection(this);
}

wxYFaceTemplate::~wxYFaceTemplate() { delete records_; }

wxYFaceTemplate* wxYFaceTemplate::FromHandle(HYFaceTemplate handle) { return new wxYFaceTemplate(handle); }

YSizeType wxYFaceTemplate::Save(void* pBuffer, YSizeType bufferSize) const
{
    YSizeType size = 0;
    wxYException::CheckResult(YFaceTemplateSaveToMemory(GetHandle(), pBuffer, bufferSize, 0, &size));
    return size;
}

} // namespace Yarvelle::Biometrics
