// Bitmaps: device-dependent ones, DIB sections from a header block, what GetObjectW
// reports of them, their rows, and their deletion.
#include "platform/gdi/objects.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gdi {

namespace {

using detail::Bitmap;
using detail::fail;

// The size in a header's first field tells the three versions apart. The 12 bytes are three 32-bit
// colour masks, which follow a 40-byte header but lie inside the longer two.
constexpr DWORD infoHeaderSize = 40;
constexpr DWORD v4HeaderSize = 108;
constexpr DWORD v5HeaderSize = 124;
constexpr DWORD maskBytes = 12;
// The largest block of rows a bitmap may have; anything larger is "not enough memory".
constexpr uint64_t maxRowsSize = 0x7FFFFFFF;

bool isSupportedDepth(uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Joining single bytes needs no alignment and ignores the host's byte order. The top byte is
// widened first, because 0x80 or more shifted by 24 would not fit a signed int.
uint32_t readLe32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t readLe16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Allocates zeroed rows of height × row bytes; false when they are too large or the
// memory is not there.
bool allocateRows(Bitmap& bitmap, uint64_t rowBytes, uint64_t height)
{
    // The product cannot wrap: the widest row is 4 × (2^31 − 1) bytes and the height is below
    // 2^31, which stays under 2^64.
    const uint64_t size = rowBytes * height;
    if (rowBytes > maxRowsSize || size > maxRowsSize) return false;
    bitmap.rows.reset(new (std::nothrow) BYTE[size]());
    if (bitmap.rows == nullptr) return false;
    bitmap.rowsSize = static_cast<size_t>(size);
    bitmap.bitmap.bmWidthBytes = static_cast<LONG>(rowBytes);
    return true;
}

// The information header as a section reports it: the first 40 bytes of the caller's.
BITMAPINFOHEADER readInfoHeader(const BYTE* block)
{
    BITMAPINFOHEADER header{};
    // Always 40, even for a longer header, since only these fields are kept here. The caller's
    // real size is read separately.
    header.biSize = infoHeaderSize;
    header.biWidth = static_cast<LONG>(readLe32(block + 4));
    header.biHeight = static_cast<LONG>(readLe32(block + 8));
    header.biPlanes = readLe16(block + 12);
    header.biBitCount = readLe16(block + 14);
    header.biCompression = readLe32(block + 16);
    header.biSizeImage = readLe32(block + 20);
    header.biXPelsPerMeter = static_cast<LONG>(readLe32(block + 24));
    header.biYPelsPerMeter = static_cast<LONG>(readLe32(block + 28));
    header.biClrUsed = readLe32(block + 32);
    header.biClrImportant = readLe32(block + 36);
    return header;
}

// The header fields a section can be made of: a width and a height, one plane, a
// supported depth, uncompressed rows or bit fields at 16 and 32 bits, and no more
// colours than the depth indexes.
bool isValidSectionHeader(DWORD size, const BITMAPINFOHEADER& h)
{
    if (size != infoHeaderSize && size != v4HeaderSize && size != v5HeaderSize) return false;
    // A negative height is accepted, but INT32_MIN is not: CreateDIBSection negates negative
    // heights, and this one has no positive 32-bit counterpart.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) return false;
    if (!isSupportedDepth(h.biBitCount)) return false;
    const bool bitFields = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
    if (h.biCompression != BI_RGB && !bitFields) return false;
    // A depth of 4 allows 16 colours and a depth of 8 allows 256; deeper bitmaps may still carry a
    // table of up to 256.
    const DWORD maxColours = h.biBitCount <= 8 ? 1u << h.biBitCount : 256;
    return h.biClrUsed <= maxColours;
}

// Expects the height as a positive row count. The row width comes from allocateRows, and bmBits is
// set only for sections.
void fillBitmapFields(Bitmap& bitmap, LONG width, LONG height, WORD bits)
{
    bitmap.bitmap.bmType = 0;
    bitmap.bitmap.bmWidth = width;
    bitmap.bitmap.bmHeight = height;
    bitmap.bitmap.bmPlanes = 1;
    bitmap.bitmap.bmBitsPixel = bits;
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (detail::seamFails("CreateBitmap")) return nullptr;
    if (width <= 0 || height <= 0 || planes != 1 || !isSupportedDepth(bitsPerPixel)) {
        return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
    }
    auto bitmap = std::make_unique<Bitmap>();
    fillBitmapFields(*bitmap, width, height, static_cast<WORD>(bitsPerPixel));
    // Rows are rounded up to whole 16-bit words: 10 pixels of 24 bits are 240 bits, (240 + 15) /
    // 16 = 15 words, so 30 bytes.
    const uint64_t rowBytes = (uint64_t{bitsPerPixel} * static_cast<uint64_t>(width) + 15) / 16 * 2;
    if (!allocateRows(*bitmap, rowBytes, static_cast<uint64_t>(height))) {
        return fail<HBITMAP>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    }
    // The caller's buffer must hold rowsSize bytes, with its rows padded in the same way. Without
    // a buffer the rows stay zero.
    if (bits != nullptr) std::memcpy(bitmap->rows.get(), bits, bitmap->rowsSize);
    // Taken only now, so allocating and copying do not hold up other users of the table.
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    return detail::addBitmap(std::move(bitmap));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** ppBits, void* section, DWORD offset)
{
    // Cleared before any check, so a failed call never leaves an old pointer behind.
    if (ppBits != nullptr) *ppBits = nullptr;
    if (detail::seamFails("CreateDIBSection")) return nullptr;
    // Colour tables of palette indices and file mappings are not offered.
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr || offset != 0) {
        return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);
    }
    const auto* block = reinterpret_cast<const BYTE*>(info);
    const DWORD headerSize = readLe32(block);
    // Reads 40 bytes before the size is checked, so the block must be at least that long whatever
    // its first field says.
    const BITMAPINFOHEADER header = readInfoHeader(block);
    if (!isValidSectionHeader(headerSize, header)) return fail<HBITMAP>(ERROR_INVALID_PARAMETER, nullptr);

    auto bitmap = std::make_unique<Bitmap>();
    bitmap->isSection = true;
    bitmap->header = header;
    const bool masksAfterHeader = header.biCompression == BI_BITFIELDS && headerSize == infoHeaderSize;
    if (header.biCompression == BI_BITFIELDS) {
        // One offset serves all versions: the masks follow a 40-byte header directly, and the
        // longer headers hold them at byte 40 too.
        const BYTE* masks = block + infoHeaderSize;
        for (int i = 0; i < 3; ++i) bitmap->masks[i] = readLe32(masks + 4 * i);
    }
    // The colour table starts after any separate masks: at 52 for a 40-byte header with bit
    // fields, at 40 without them, and at 108 or 124 for the longer headers.
    const DWORD tableOffset = headerSize + (masksAfterHeader ? maskBytes : 0);
    bitmap->headerBlock.assign(block, block + tableOffset);
    // A zero count means a full table up to 8 bits, so 16 entries at depth 4, but no table above
    // that. A count that is given is used as it is.
    const DWORD colours = header.biClrUsed != 0 || header.biBitCount > 8 ? header.biClrUsed : 1u << header.biBitCount;
    const auto* table = reinterpret_cast<const RGBQUAD*>(block + tableOffset);
    bitmap->colourTable.assign(table, table + colours);

    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    fillBitmapFields(*bitmap, header.biWidth, height, header.biBitCount);
    // Section rows are rounded up to 32 bits: the same 10 pixels of 24 bits give (240 + 31) / 32 =
    // 8 units, so 32 bytes instead of 30.
    const uint64_t rowBytes = (uint64_t{header.biBitCount} * static_cast<uint64_t>(header.biWidth) + 31) / 32 * 4;
    if (!allocateRows(*bitmap, rowBytes, static_cast<uint64_t>(height))) {
        return fail<HBITMAP>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    }
    bitmap->bitmap.bmBits = bitmap->rows.get();
    // The caller's value is replaced by the size really allocated, which is what GetObjectW then
    // reports.
    bitmap->header.biSizeImage = static_cast<DWORD>(bitmap->rowsSize);
    // Points at the bitmap's own rows, so writes through it change the bitmap directly. The bitmap
    // keeps ownership, and the caller must not free it.
    if (ppBits != nullptr) *ppBits = bitmap->rows.get();
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    return detail::addBitmap(std::move(bitmap));
}

int GetObjectW(HGDIOBJ object, int size, void* buffer)
{
    if (detail::seamFails("GetObjectW")) return 0;
    // Held until the copy is done, so DeleteObject cannot remove the bitmap in between.
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    const Bitmap* bitmap = detail::findBitmap(object);
    if (bitmap == nullptr) return fail(ERROR_INVALID_HANDLE, 0);
    // A section answers with the full DIBSECTION when only the size is asked for or the buffer has
    // room for it; a smaller buffer gets the plain BITMAP part.
    const bool wholeSection = bitmap->isSection && (buffer == nullptr || size >= int{sizeof(DIBSECTION)});
    const int filled = wholeSection ? int{sizeof(DIBSECTION)} : int{sizeof(BITMAP)};
    if (buffer == nullptr) return filled;
    if (size < filled) return fail(ERROR_INVALID_PARAMETER, 0);
    if (!wholeSection) {
        std::memcpy(buffer, &bitmap->bitmap, sizeof(BITMAP));
        return filled;
    }
    DIBSECTION section{};
    section.dsBm = bitmap->bitmap;
    section.dsBmih = bitmap->header;
    std::copy_n(bitmap->masks, 3, section.dsBitfields);
    std::memcpy(buffer, &section, sizeof(section));
    return filled;
}

LONG GetBitmapBits(HBITMAP handle, LONG size, void* bits)
{
    if (detail::seamFails("GetBitmapBits")) return 0;
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    const Bitmap* bitmap = detail::findBitmap(handle);
    if (bitmap == nullptr) return fail<LONG>(ERROR_INVALID_HANDLE, 0);
    if (size <= 0 || bits == nullptr) return fail<LONG>(ERROR_INVALID_PARAMETER, 0);
    // A request beyond the end is cut to the rows there are, and the return value tells how many
    // bytes were copied.
    const size_t count = std::min(static_cast<size_t>(size), bitmap->rowsSize);
    std::memcpy(bits, bitmap->rows.get(), count);
    return static_cast<LONG>(count);
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (detail::seamFails("DeleteObject")) return 0;
    const std::lock_guard<std::mutex> lock(detail::tableLock());
    const Bitmap* bitmap = detail::findBitmap(object);
    if (bitmap == nullptr) return fail<BOOL>(ERROR_INVALID_HANDLE, 0);
    // Stock bitmaps report success but stay in the table.
    if (bitmap->isStock) return 1;
    // A bitmap a DC still holds stays until the DC lets it go.
    if (bitmap->selectedInto != nullptr) return fail<BOOL>(ERROR_INVALID_PARAMETER, 0);
    // The lock is still held from the lookup, so the checks above remain true here.
    detail::removeBitmap(object);
    return 1;
}

} // namespace gdi
