#include "core/YTextInternal.h"

#include "core/YStrings.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace y::text {

YWChar* wideDup(const YWChar* text)
{
    if (text == nullptr) return nullptr;
    size_t bytes = (std::wcslen(text) + 1) * sizeof(YWChar);
    auto* copy = static_cast<YWChar*>(std::malloc(bytes));
    if (copy != nullptr) std::memcpy(copy, text, bytes);
    return copy;
}

YWChar* ansiToWideDup(const char* text)
{
    if (text == nullptr) return nullptr;
    size_t count = std::strlen(text) + 1;
    long long length = decodeAnsi(text, count, nullptr, 0);
    if (length <= 0) return nullptr;
    auto* copy = static_cast<YWChar*>(std::malloc(static_cast<size_t>(length) * sizeof(YWChar)));
    if (copy != nullptr) decodeAnsi(text, count, copy, static_cast<size_t>(length));
    return copy;
}

YResult copyOutW(const YWChar* text, YWChar* buffer)
{
    size_t length = std::wcslen(text);
    if (buffer != nullptr) std::memcpy(buffer, text, (length + 1) * sizeof(YWChar));
    return static_cast<YResult>(length);
}

YResult copyOutAnsi(const YWChar* text, char* buffer)
{
    return YWCharsToAChars(Y_FALSE, text, -1, buffer, buffer == nullptr ? 0 : Y_CHARS_UNKNOWN_LENGTH, Y_FALSE);
}

} // namespace y::text
