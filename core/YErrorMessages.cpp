// Default messages of the result codes (exact texts, misspellings included) and the
// run-time library's texts for errno values.
#include "core/YErrors.h"

#include "core/YTextInternal.h"

#include <cstring>
#include <cwchar>

namespace {

// Turns result codes and errno values into text for error records and for callers. Result codes
// are looked up in a constant table, while errno values go through the C library and are decoded
// to wide text in a stack buffer. The A and W getters share these two lookups and differ only in
// the copy-out at the end, so a change to a lookup reaches both widths.
struct DefaultMessage {
    YResult code;
    const YWChar* text;
};

constexpr DefaultMessage defaultMessages[] = {
    {-1, L"Operation failed"},
    {-2, L"Core error occured"},
    {-3, L"Attemted to reference a NULL object"},
    {-4, L"Out of memory"},
    {-5, L"Operation is not implemented"},
    {-6, L"Operation is not supported"},
    {-7, L"Attempted to execute operation that is not valid for the object"},
    {-8, L"Overflow occured"},
    {-9, L"Access with index was out of range"},
    {-10, L"Invalid argument"},
    {-11, L"Argument is NULL"},
    {-12, L"Argument is out of range"},
    {-13, L"Argument is of invalid format"},
    {-14, L"IO error occured"},
    {-15, L"Unexpected end of stream"},
    {-16, L"Argument is an invalid enum value"},
    {-17, L"Arithmetic error occured"},
    {-18, L"The cast is invalid"},
    {-19, L"Directory not found"},
    {-20, L"Drive not found"},
    {-21, L"File not found"},
    {-22, L"Error loading module from file"},
    {-23, L"Path is too long"},
    {-24, L"Security error occured"},
    {-90, L"External error occured"},
    {-91, L"Win32 error occured"},
    {-92, L"COM error occured"},
    {-93, L"CLR error occured"},
    {-94, L"Sys error occured"},
    {-100, L"Invalid parameter Id"},
    {-101, L"Attempted to set read-only parameter"},
};

// The run-time library's text for an errno value as wide text, or false when the
// value names no error.
bool sysMessage(int errnoValue, YWChar* buffer, size_t capacity)
{
    // strerror_r makes up a text such as "Unknown error 9999" for a value it does not know, so the
    // name lookup has to reject such values first.
    if (strerrorname_np(errnoValue) == nullptr) return false;
    char narrow[256];
    // The GNU strerror_r may return a constant string and leave narrow untouched, so only the
    // returned pointer is read.
    const char* text = strerror_r(errnoValue, narrow, sizeof narrow);
    // The + 1 sends the terminator through the decoder along with the text.
    long long length = y::text::decodeAnsi(text, std::strlen(text) + 1, buffer, capacity);
    return length > 0;
}

} // namespace

namespace y::text {

// Heap copy of the run-time library's text for an errno value, or NULL.
YWChar* sysMessageDup(int errnoValue)
{
    YWChar buffer[512];
    return sysMessage(errnoValue, buffer, 512) ? wideDup(buffer) : nullptr;
}

} // namespace y::text

extern "C" {

const YWChar* YErrorDefaultMessage(YResult code)
{
    if (code >= 0) return L"";
    for (const auto& entry : defaultMessages)
        if (entry.code == code) return entry.text;
    // A negative code missing from the table, such as -50, ends here, so callers always get a
    // static string and never NULL.
    return L"Unknown error occured";
}

YResult YErrorGetDefaultMessageA(YResult code, char* szValue)
{
    // Codes from 0 up are not errors and have no message, so they are refused here instead of
    // yielding the empty text of YErrorDefaultMessage.
    if (code >= 0) return -1;
    return y::text::copyOutAnsi(YErrorDefaultMessage(code), szValue);
}

YResult YErrorGetDefaultMessageW(YResult code, YWChar* szValue)
{
    if (code >= 0) return -1;
    return y::text::copyOutW(YErrorDefaultMessage(code), szValue);
}

YResult YErrorGetSysMessageA(int errnoValue, char* szValue)
{
    YWChar buffer[512];
    if (!sysMessage(errnoValue, buffer, 512)) return -1;
    return y::text::copyOutAnsi(buffer, szValue);
}

YResult YErrorGetSysMessageW(int errnoValue, YWChar* szValue)
{
    YWChar buffer[512];
    if (!sysMessage(errnoValue, buffer, 512)) return -1;
    return y::text::copyOutW(buffer, szValue);
}

} // extern "C"
