/*
 * Holds a copied description of several video sources and answers questions about it by row and
 * format index. The grabber fills a row through the pointer from Row; afterwards the row and
 * format queries go through Row or formatAt, which turn a bad index into a null pointer that the
 * calling method maps to its own failure value. Text is meant to be read in two calls, the first
 * with no buffer to learn the size and the second with a buffer of that size. There is no lock
 * here, and Release ends the object.
 */
#include "modules/capture/MultipletCapabilities.h"

#include "modules/capture/BCommon.h"

#include <algorithm>
#include <cwchar>

namespace capture {

namespace {

// Length + 1; with a buffer, the text and its terminator.
int copyWide(const std::wstring& text, wchar_t* buffer)
{
    if (buffer != nullptr) std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size() + 1);
}

// Length + 1; with a buffer, the text in narrow form, one byte per character (characters
// outside ASCII become '?'), so that the size reported holds the text whatever it is.
int copyNarrow(const std::wstring& text, char* buffer)
{
    if (buffer != nullptr) {
        std::transform(text.begin(), text.end(), buffer, [](wchar_t c) {
            // wchar_t is signed on some platforms, so the lower bound keeps a negative value from
            // passing as ASCII.
            return c >= 0 && c < 0x80 ? static_cast<char>(c) : '?';
        });
        buffer[text.size()] = '\0';
    }
    return static_cast<int>(text.size() + 1);
}

} // namespace

MultipletCapabilities::MultipletCapabilities(int rowCount, const wchar_t* name)
    : rows_(static_cast<std::size_t>(std::max(rowCount, 0)))
{
    // One place of nameCapacity is kept for the terminator: of a 70-character name the first 63
    // are stored, and GetNameW then reports 64.
    if (name != nullptr) name_.assign(name, std::min(std::wcslen(name), nameCapacity - 1));
}

MultipletRow* MultipletCapabilities::Row(int row)
{
    return row >= 0 && row < GetRowCount() ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

const MultipletFormat* MultipletCapabilities::formatAt(int row, int format)
{
    const MultipletRow* found = Row(row);
    if (found == nullptr || format < 0 || static_cast<std::size_t>(format) >= found->formats.size()) return nullptr;
    return &found->formats[static_cast<std::size_t>(format)];
}

int MultipletCapabilities::GetNameA(char* buffer)
{
    return copyNarrow(name_, buffer);
}

int MultipletCapabilities::GetNameW(wchar_t* buffer)
{
    return copyWide(name_, buffer);
}

int MultipletCapabilities::GetRowNameA(int row, char* buffer)
{
    const MultipletRow* found = Row(row);
    return found == nullptr ? -1 : copyNarrow(found->name, buffer);
}

int MultipletCapabilities::GetRowNameW(int row, wchar_t* buffer)
{
    const MultipletRow* found = Row(row);
    return found == nullptr ? -1 : copyWide(found->name, buffer);
}

int MultipletCapabilities::GetFormatCount(int row)
{
    const MultipletRow* found = Row(row);
    return found == nullptr ? -1 : static_cast<int>(found->formats.size());
}

bool MultipletCapabilities::IsRowInUse(int row)
{
    const MultipletRow* found = Row(row);
    return found != nullptr && found->inUse;
}

bool MultipletCapabilities::IsCurrentFormat(int row, int format)
{
    // formatAt runs first, so Row(row) cannot be null here. It also refuses negative formats, so a
    // row whose current is -1 matches none.
    return formatAt(row, format) != nullptr && Row(row)->current == format;
}

int MultipletCapabilities::GetFormatSize(int row, int format, int* width, int* height)
{
    const MultipletFormat* found = formatAt(row, format);
    // The outputs are tested together before the first write, so a failed call leaves them
    // unchanged.
    if (found == nullptr || width == nullptr || height == nullptr) return -1;
    *width = found->width;
    *height = found->height;
    return 0;
}

int MultipletCapabilities::GetFormatFrameRate(int row, int format, float* rate)
{
    const MultipletFormat* found = formatAt(row, format);
    if (found == nullptr || rate == nullptr) return -1;
    *rate = found->frameRate;
    return 0;
}

int MultipletCapabilities::GetFormatPixelFormat(int row, int format, int* bitCount, int* planes, uint32_t* compression)
{
    const MultipletFormat* found = formatAt(row, format);
    if (found == nullptr || bitCount == nullptr || planes == nullptr || compression == nullptr) return -1;
    *bitCount = found->bitCount;
    *planes = found->planes;
    *compression = found->compression;
    return 0;
}

void MultipletCapabilities::Release()
{
    delete this;
}

void MultipletCapabilities::Destroy(int flags)
{
    destroyObject(this, flags);
}

} // namespace capture
