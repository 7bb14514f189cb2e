/*
 * Turns a failed check or a platform error into a record for the calling thread and a code to
 * return. Most of the raise functions only choose a code, a text ending and whether to record the
 * name, then leave the rest to raiseComposed. raiseErrno and raiseWin32 first map the platform's
 * number to a library code. checkHandle uses raiseNull and raiseWrongType, and returns Y_OK when
 * the handle fits.
 */
#include "core/YCheck.h"

#include "core/YErrorInternal.h"
#include "core/YObject.h"

#include <cstdlib>
#include <cwchar>

namespace y {

YResult raise(YResult code, const YWChar* message, const YWChar* paramName)
{
    YErrorSet(code, message, paramName, nullptr, nullptr, 0, Y_FALSE);
    return code;
}

YResult raiseComposed(YResult code, const YWChar* head, const YWChar* tail, const YWChar* paramName)
{
    size_t headLength = std::wcslen(head), tailLength = std::wcslen(tail);
    // One extra character for the terminator: "count" with " is NULL" needs 5 + 8 + 1 = 14.
    auto* message = static_cast<YWChar*>(std::malloc((headLength + tailLength + 1) * sizeof(YWChar)));
    if (message == nullptr) {
        YErrorClear(); // no room for the message: the thread is left without a record
        return code;
    }
    std::wmemcpy(message, head, headLength);
    // The added 1 copies the tail's terminator, which ends the joined text.
    std::wmemcpy(message + headLength, tail, tailLength + 1);
    // message is handed to the error record and not freed here afterwards, whereas paramName
    // remains the caller's string; hence the different flag behind each.
    YErrorSetEx(code, message, Y_FALSE, const_cast<YWChar*>(paramName), Y_TRUE, nullptr, Y_FALSE, nullptr, nullptr, 0,
                0, 0, Y_FALSE);
    return code;
}

YResult raiseNull(const YWChar* name) { return raiseComposed(Y_ERROR_ARGUMENT_NULL, name, L" is NULL", name); }

YResult raiseWrongType(const YWChar* name)
{
    return raiseComposed(Y_ERROR_ARGUMENT, name, L" type is not the one that is expected", name);
}

YResult raiseLessThanZero(const YWChar* name)
{
    return raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, name, L" is less than zero", name);
}

YResult raiseOutOfRange(const YWChar* name)
{
    return raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, name, L" is out of range", name);
}

YResult raiseInvalid(const YWChar* name) { return raiseComposed(Y_ERROR_ARGUMENT, name, L" is invalid", name); }

// Here and in the functions below down to raiseGreaterThanMaxLength, the name goes into the text
// only and the record gets no parameter name.
YResult raiseZero(const YWChar* name)
{
    return raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, name, L" is zero", nullptr);
}

YResult raiseNaN(const YWChar* name) { return raiseComposed(Y_ERROR_ARGUMENT, name, L" is NaN", nullptr); }

YResult raiseNotPowerOf2(const YWChar* name)
{
    return raiseComposed(Y_ERROR_ARGUMENT, name, L" must be power of 2", nullptr);
}

YResult raiseGreaterThanIntMax(const YWChar* expression)
{
    return raiseComposed(Y_ERROR_ARGUMENT, expression, L" is greater than Y_INT_MAX", nullptr);
}

YResult raiseGreaterThanSizeTypeMax(const YWChar* expression)
{
    return raiseComposed(Y_ERROR_ARGUMENT, expression, L" is greater than Y_SIZE_TYPE_MAX", nullptr);
}

YResult raiseGreaterThanUIntMax(const YWChar* expression)
{
    return raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, expression, L" is greater than Y_UINT_MAX", nullptr);
}

YResult raiseGreaterThanMaxLength(const YWChar* expression)
{
    return raiseComposed(Y_ERROR_ARGUMENT_OUT_OF_RANGE, expression, L" is greater than YBuffer.MaxLength", nullptr);
}

YResult raiseErrno(int errnoValue, const char* externalCall, const YWChar* path, bool isDirectory)
{
    // Stays null unless the mapping hands the path back, so an error that does not concern the
    // path is recorded without one.
    const YWChar* reportedPath = nullptr;
    YResult code = YResultFromErrno(errnoValue, isDirectory ? Y_TRUE : Y_FALSE, path, &reportedPath);
    detail::setSysErrorW(code, errnoValue, reportedPath, externalCall);
    return code;
}

YResult raiseWin32(YUInt32 win32Error, const char* externalCall)
{
    const YResult code = YResultFromWin32ErrorW(win32Error, nullptr, nullptr);
    // Both numbers are recorded: the mapped code that callers receive and the original platform
    // error.
    YErrorSetWin32W(code, win32Error, nullptr, externalCall);
    return code;
}

YResult checkHandle(const void* handle, const YType_* expectedType, const YWChar* name)
{
    // Tested first so that a null handle gets its own error code and never reaches the type test.
    if (handle == nullptr) return raiseNull(name);
    if (!YTypeIsInstance(expectedType, static_cast<HYObject>(const_cast<void*>(handle)))) return raiseWrongType(name);
    return Y_OK;
}

} // namespace y
