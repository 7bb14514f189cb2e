// File names in narrow text: the C library's current locale charset (UTF-8 in a UTF-8
// or the "C" locale), as the core converts system code page text.
#pragma once

#include <cstddef>
#include <string>

namespace capture {

// False when the text cannot be converted.
bool narrowToWide(const char* text, std::wstring* wide);
// The text in at most size bytes, terminated and cut to fit; a character without a
// narrow form becomes '?'.
void wideToNarrow(const std::wstring& text, char* buffer, size_t size);

} // namespace capture
