/*
 * Builds and frees strings as single heap blocks with a count in front, while callers hold only
 * the address of the text. ScanBStrAllocLen makes every block; length and free step back one
 * prefix from the text, so they work only on the exact pointer an allocator returned, not on an
 * ordinary wide string or a pointer into the text.
 */
#include "platform/bstr.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The count sits right before the first unit; wide units are 4 bytes, so the text
// stays aligned behind it.
using Prefix = uint32_t;
static_assert(sizeof(Prefix) % alignof(wchar_t) == 0, "the text behind the prefix stays aligned");
static_assert(sizeof(size_t) > sizeof(uint32_t), "the size of any 32-bit length fits");

Prefix* prefixOf(const wchar_t* text)
{
    return reinterpret_cast<Prefix*>(const_cast<wchar_t*>(text)) - 1;
}

} // namespace

extern "C" {

ScanBStr ScanBStrAllocLen(const wchar_t* text, uint32_t length)
{
    // Widened before the 1 is added, so length 0xFFFFFFFF does not wrap to 0.
    size_t textBytes = (static_cast<size_t>(length) + 1) * sizeof(wchar_t);
    auto* block = static_cast<Prefix*>(std::malloc(sizeof(Prefix) + textBytes));
    if (block == nullptr) return nullptr;
    *block = length;
    auto* units = reinterpret_cast<wchar_t*>(block + 1);
    if (text != nullptr)
        std::memcpy(units, text, length * sizeof(wchar_t));
    else
        std::memset(units, 0, length * sizeof(wchar_t));
    units[length] = L'\0';
    return units;
}

ScanBStr ScanBStrAlloc(const wchar_t* text)
{
    if (text == nullptr) return nullptr;
    size_t length = std::wcslen(text);
    if (length > UINT32_MAX) return nullptr;
    return ScanBStrAllocLen(text, static_cast<uint32_t>(length));
}

uint32_t ScanBStrLen(const wchar_t* text)
{
    return text != nullptr ? *prefixOf(text) : 0;
}

void ScanBStrFree(ScanBStr text)
{
    if (text != nullptr) std::free(prefixOf(text));
}

} // extern "C"
