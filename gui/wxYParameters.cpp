/*
 * Sets library parameters by id after checking that the value has the declared type. The typed
 * setters pass the address of their value and a type code to setTyped, which looks up the object's
 * native type and calls SetValue; that calls CheckType first and writes second. A mismatch or a
 * failing library call raises, so a setter that returns has had its value accepted.
 */
#include "gui/wxYParameters.h"

#include "gui/wxYException.h"

namespace Yarvelle {

namespace {

YParameterId parameterNumber(YParameterId parameterId) { return Y_PARAMETER_ID(parameterId, 0, ypcValue); }

// SetValue with the object's own native type.
void setTyped(wxYObject* object, YParameterId parameterId, YInt32 valueType, const void* pValue)
{
    // SetValue takes a NULL object to mean the type-level value; the typed setters refuse it, so
    // they cannot change that by accident.
    if (object == nullptr) wxYException::RaiseArgumentNull(L"object");
    HYType type = nullptr;
    wxYException::CheckResult(YObjectGetType(object->GetHandle(), &type));
    wxYParameters::SetValue(pValue, valueType, parameterId, type, object);
}

} // namespace

void wxYParameters::CheckType(HYType type, YParameterId parameterId, YInt32 expectedType)
{
    YInt32 declaredType = 0;
    // Asks the type, not an object, and uses ypcValueType where parameterNumber uses ypcValue: the
    // same parameter, but its declared type in place of its value.
    wxYException::CheckResult(
        YTypeGetParameterW(type, nullptr, 0, Y_PARAMETER_ID(parameterId, 0, ypcValueType), &declaredType));
    if (declaredType != expectedType)
        wxYException::RaiseArgumentWithoutParameter(
            L"The type of parameter specified by parameterId do not match with the specified type");
}

void wxYParameters::SetValue(const void* pValue, YInt32 valueType, YParameterId parameterId, HYType type,
                             wxYObject* object)
{
    // Must come first: pValue is an untyped pointer, so the library cannot notice a 4-byte integer
    // passed for an 8-byte double.
    CheckType(type, parameterId, valueType);
    wxYException::CheckResult(YTypeSetParameterW(type, object != nullptr ? object->GetHandle() : nullptr, 0,
                                                 parameterNumber(parameterId), pValue));
}

void wxYParameters::SetString(wxYObject* object, YParameterId parameterId, const wxString& value)
{
    // Passes the characters themselves, where the other setters pass the address of a variable.
    // The pointer has to last only until the call returns.
    setTyped(object, parameterId, ypvtString, value.wc_str());
}

void wxYParameters::SetByte(wxYObject* object, YParameterId parameterId, YByte value)
{
    setTyped(object, parameterId, ypvtByte, &value);
}

void wxYParameters::SetShort(wxYObject* object, YParameterId parameterId, YInt16 value)
{
    setTyped(object, parameterId, ypvtInt16, &value);
}

void wxYParameters::SetInt(wxYObject* object, YParameterId parameterId, YInt32 value)
{
    setTyped(object, parameterId, ypvtInt32, &value);
}

void wxYParameters::SetBool(wxYObject* object, YParameterId parameterId, bool value)
{
    // The library reads a YBool through the pointer, so a C++ bool, which may differ in size, is
    // converted first.
    const YBool flag = value ? Y_TRUE : Y_FALSE;
    setTyped(object, parameterId, ypvtBoolean, &flag);
}

void wxYParameters::SetDouble(wxYObject* object, YParameterId parameterId, YDouble value)
{
    setTyped(object, parameterId, ypvtDouble, &value);
}

} // namespace Yarvelle
