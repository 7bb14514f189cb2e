/*
 * Ties native face record handles to their type descriptor and to wrappers created on the heap.
 */
#include "gui/wxYFaceRecord.h"

namespace Yarvelle::Biometrics {

wxIMPLEMENT_ABSTRACT_CLASS(wxYFaceRecord, wxYObject);

namespace {
const HYType faceRecordType = YFaceRecordTypeDescriptor();
} // namespace

HYType wxYFaceRecord::NativeType() { return faceRecordType; }

// False leaves the record unclaimed; the template's wrapper passes true.
wxYFaceRecord::wxYFaceRecord(HYFaceRecord handle) : wxYObject(handle, faceRecordType, false) {}

wxYFaceRecord* wxYFaceRecord::FromHandle(HYFaceRecord handle) { return new wxYFaceRecord(handle); }

} // namespace Yarvelle::Biometrics
