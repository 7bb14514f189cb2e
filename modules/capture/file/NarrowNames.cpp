/*
 * Converts names between narrow and wide text in two passes: a call without a buffer measures, a
 * second one fills.
 */
#include "modules/capture/file/NarrowNames.h"

#include "core/YTextInternal.h"

#include <cstring>
#include <vector>

namespace capture {

bool narrowToWide(const char* text, std::wstring* wide)
{
    const size_t length = std::strlen(text);
    long long needed = y::text::decodeAnsi(text, length, nullptr, 0);
    if (needed < 0) return false;
    // The spare element gives even an empty name a real buffer; assign leaves it out.
    std::vector<wchar_t> units(static_cast<size_t>(needed) + 1);
    if (y::text::decodeAnsi(text, length, units.data(), units.size()) < 0) return false;
    wide->assign(units.data(), static_cast<size_t>(needed));
    return true;
}

void wideToNarrow(const std::wstring& text, char* buffer, size_t size)
{
    if (size == 0) return;
    long long needed = y::text::encodeAnsi(text.data(), text.size(), nullptr, 0);
    std::vector<char> bytes(needed > 0 ? static_cast<size_t>(needed) : 0);
    // A failed conversion yields an empty string.
    if (needed <= 0 || y::text::encodeAnsi(text.data(), text.size(), bytes.data(), bytes.size()) < 0) bytes.clear();
    // One byte is kept for the terminator: ten bytes into a size of 4 copies three.
    size_t copied = std::min(bytes.size(), size - 1);
    std::memcpy(buffer, bytes.data(), copied);
    buffer[copied] = '\0';
}

} // namespace capture
