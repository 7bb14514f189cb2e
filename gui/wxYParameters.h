// Typed setters of the parameters of wrapped objects. Each first checks that the
// parameter is declared with the value type it passes, so that a wrong pairing of id and
// type is refused before a value of the wrong width reaches the library. Only the low 16
// bits of an id (the parameter number) reach the library: a setter always addresses the
// value itself.
#pragma once

#include "core/YParameters.h"
#include "gui/wxYObject.h"

#include <wx/string.h>

namespace Yarvelle {

class wxYParameters {
public:
    wxYParameters() = delete;

    // Raises wxYArgumentException when the parameter's declared value type is not
    // expectedType.
    static void CheckType(HYType type, YParameterId parameterId, YInt32 expectedType);
    // CheckType, then sets the parameter of the object, or the type-level value of type
    // when object is NULL.
    static void SetValue(const void* pValue, YInt32 valueType, YParameterId parameterId, HYType type,
                         wxYObject* object);

    static void SetString(wxYObject* object, YParameterId parameterId, const wxString& value);
    static void SetByte(wxYObject* object, YParameterId parameterId, YByte value);
    static void SetShort(wxYObject* object, YParameterId parameterId, YInt16 value);
    static void SetInt(wxYObject* object, YParameterId parameterId, YInt32 value);
    static void SetBool(wxYObject* object, YParameterId parameterId, bool value);
    static void SetDouble(wxYObject* object, YParameterId parameterId, YDouble value);
};

} // namespace Yarvelle
