// Setters for errors reported by the system: platform (Win32-style) error numbers,
// C run-time errno values and COM results. This platform has no message tables for
// Win32 numbers or HRESULTs and no COM error objects, so those records carry the
// code's default message; errno values carry the C library's own text.
#include "core/YErrors.h"

#include "core/YErrorInternal.h"
#include "core/YTextInternal.h"

#include <cstdlib>

namespace {

constexpr YResult win32Code = -91;
constexpr YResult comCode = -92;
constexpr YResult sysCode = -94;

// Replaces the record: takes over message and param, converts the external call's name.
void setRecord(YResult code, YWChar* message, YWChar* param, bool paramWanted, const char* externalCall,
               YInt32 externalCode)
{
    y::detail::setSystemError(code, message, param, paramWanted, y::text::ansiToWideDup(externalCall),
                              externalCall != nullptr, externalCode);
}

YWChar* defaultMessageCopy(YResult code)
{
    return y::text::wideDup(YErrorDefaultMessage(code));
}

} // namespace

extern "C" {

void YErrorSetWin32A(YResult code, YUInt32 win32Error, const char* paramName, const char* externalCall)
{
    setRecord(code, defaultMessageCopy(code), y::text::ansiToWideDup(paramName), paramName != nullptr, externalCall,
              code == win32Code ? static_cast<YInt32>(win32Error) : 0);
}

void YErrorSetWin32W(YResult code, YUInt32 win32Error, const YWChar* paramName, const char* externalCall)
{
    setRecord(code, defaultMessageCopy(code), y::text::wideDup(paramName), paramName != nullptr, externalCall,
              code == win32Code ? static_cast<YInt32>(win32Error) : 0);
}

void YErrorSetSys(YResult code, int errnoValue, const char* paramName, const char* externalCall)
{
    // No text for the value: no record.
    setRecord(code, y::text::sysMessageDup(errnoValue), y::text::ansiToWideDup(paramName), paramName != nullptr,
              externalCall, code == sysCode ? errnoValue : 0);
}

void YErrorSetFromCom(YResult code, YInt32 hresult, const YWChar* paramName, const char* externalCall)
{
    setRecord(code, defaultMessageCopy(code), y::text::wideDup(paramName), paramName != nullptr, externalCall,
              code == comCode ? hresult : 0);
}

} // extern "C"

namespace y::detail {

// The errno route with a wide parameter name (a path), used by the core's own checks.
void setSysErrorW(YResult code, int errnoValue, const YWChar* paramName, const char* externalCall)
{
    setRecord(code, text::sysMessageDup(errnoValue), text::wideDup(paramName), paramName != nullptr, externalCall,
              code == sysCode ? errnoValue : 0);
}

} // namespace y::detail
