// Argument checks and error raising shared by every library of the system.
//
// Each helper records the calling thread's error with one of the fixed message shapes
// (the argument's name followed by " is NULL", " is out of range", ...) and returns
// the code, so that a check reads as one line:
//
//     Y_CHECK_NOT_NULL(pValue);
//     if (count < 0) return y::raiseLessThanZero(L"count");
//
// Internal to the libraries; not part of the C interface.
#pragma once

#include "core/YErrors.h"
#include "core/YTypes.h"

struct YType_;

namespace y {

// Records code with the given message (NULL: the code's default message) and
// parameter name (may be NULL); returns code.
YResult raise(YResult code, const YWChar* message = nullptr, const YWChar* paramName = nullptr);

// The argument-check shapes. "name" is the argument's name or the checked expression.
YResult raiseNull(const YWChar* name);             // -11 "<name> is NULL", param name
YResult raiseWrongType(const YWChar* name);        // -10 "<name> type is not the one that is expected"
YResult raiseLessThanZero(const YWChar* name);     // -12 "<name> is less than zero", param name
YResult raiseOutOfRange(const YWChar* name);       // -12 "<name> is out of range", param name
YResult raiseInvalid(const YWChar* name);          // -10 "<name> is invalid", param name
YResult raiseZero(const YWChar* name);             // -12 "<name> is zero"
YResult raiseNaN(const YWChar* name);              // -10 "<name> is NaN"
YResult raiseNotPowerOf2(const YWChar* name);      // -10 "<name> must be power of 2"
YResult raiseGreaterThanIntMax(const YWChar* expression);      // -10
YResult raiseGreaterThanSizeTypeMax(const YWChar* expression); // -10
YResult raiseGreaterThanUIntMax(const YWChar* expression);     // -12
YResult raiseGreaterThanMaxLength(const YWChar* expression);   // -12 "<expression> is greater than YBuffer.MaxLength"

// Records "<head><tail>" with the code, and the parameter name when given.
YResult raiseComposed(YResult code, const YWChar* head, const YWChar* tail, const YWChar* paramName);

// The errno route: maps a C library error with YResultFromErrno (the path becomes the
// parameter name where the map hands it back), records the run-time library's text
// and the failing call's name, and returns the mapped code.
YResult raiseErrno(int errnoValue, const char* externalCall, const YWChar* path = nullptr,
                   bool isDirectory = false);

// The Win32 route: maps a platform error number with YResultFromWin32ErrorW, records it
// with the failing call's name and returns the mapped code.
YResult raiseWin32(YUInt32 win32Error, const char* externalCall);

// NULL check then type check of a handle argument against an expected type (or one
// of its bases).
YResult checkHandle(const void* handle, const YType_* expectedType, const YWChar* name);

} // namespace y

#define Y_WIDE_NAME(arg) L"" #arg

// Returns from the calling function when the pointer argument is NULL.
#define Y_CHECK_NOT_NULL(arg)                                                                      \
    do {                                                                                           \
        if ((arg) == nullptr) return ::y::raiseNull(Y_WIDE_NAME(arg));                             \
    } while (0)

// Returns from the calling function when the handle is NULL or not of the type.
#define Y_CHECK_HANDLE(handle, typeDescriptor)                                                     \
    do {                                                                                           \
        YResult yCheckResult_ = ::y::checkHandle((handle), (typeDescriptor), Y_WIDE_NAME(handle)); \
        if (yCheckResult_ < 0) return yCheckResult_;                                               \
    } while (0)

// Returns the code from the calling function when an expression fails.
#define Y_RETURN_IF_FAILED(expression)                                                             \
    do {                                                                                           \
        YResult yResult_ = (expression);                                                           \
        if (yResult_ < 0) return yResult_;                                                         \
    } while (0)
