// The wrapper of one face record. Records belong to their face template: the wrapper
// never frees its record and is made by the template's record collection.
#pragma once

#include "biometrics/templates/YFaceRecord.h"
#include "gui/wxYObject.h"

namespace Yarvelle::Biometrics {

class wxYFaceRecord : public wxYObject {
    wxDECLARE_ABSTRACT_CLASS(wxYFaceRecord);

public:
    explicit wxYFaceRecord(HYFaceRecord handle);

    static wxYFaceRecord* FromHandle(HYFaceRecord handle);
    static HYType NativeType();
};

} // namespace Yarvelle::Biometrics
