/*
 * Decides whether the locale's text counts as UTF-8, and otherwise converts one character at a
 * time through the C library.
 */
#include "platform/charset.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

namespace platform {

bool systemCodePageIsUtf8()
{
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr) return true;
    return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0 ||
           std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0;
}

size_t localeEncodeChar(wchar_t ch, char* out)
{
    // A fresh state makes each character stand alone; no shift state carries over.
    std::mbstate_t state{};
    size_t n = std::wcrtomb(out, ch, &state);
    return n == static_cast<size_t>(-1) ? 0 : n;
}

size_t localeDecodeChar(const char* in, size_t size, wchar_t* out)
{
    std::mbstate_t state{};
    size_t n = std::mbrtowc(out, in, size, &state);
    // Invalid (-1) and cut-short (-2) sequences both consume one byte, so a caller's loop still
    // advances.
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
        *out = 0xFFFD;
        return 1;
    }
    return n == 0 ? 1 : n; // an embedded NUL byte is one character
}

} // namespace platform
