// The "system code page" of narrow text that is not UTF-8 by contract (error texts,
// narrow file paths): the C library's current locale charset. UTF-8 and plain ASCII
// (the "C" locale) are both treated as UTF-8, so the core converts them itself; any
// other charset goes through the C library one character at a time.
#pragma once

#include <cstddef>

namespace platform {

bool systemCodePageIsUtf8();

// Converts one wide character to the locale charset. Returns the number of bytes
// written to out (room for at least 16 bytes), or 0 when it has no representation.
size_t localeEncodeChar(wchar_t ch, char* out);

// Decodes one character from the locale charset. Returns the number of bytes
// consumed (at least 1 when size > 0), storing the character, or U+FFFD for bytes
// that do not form one.
size_t localeDecodeChar(const char* in, size_t size, wchar_t* out);

} // namespace platform
