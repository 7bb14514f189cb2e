#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_seam.h"
#include "platform/gdi/section_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using namespace gdi;

using Block = ytest::GdiBlock;
using ytest::createSection;
using ytest::sectionHeader;

// Suits sections only: a bitmap from CreateBitmap makes GetObjectW return sizeof(BITMAP) and would
// fail the check here. The structure starts zeroed, so fields that are not filled in read as 0.
DIBSECTION describe(HBITMAP bitmap)
{
    DIBSECTION ds{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(ds), &ds), int{sizeof(DIBSECTION)});
    return ds;
}

TEST(Gdi, SectionsReportAFortyByteHeaderAndTheirMasks)
{
    // Masks after a 40-byte header, or inside a version 4 or 5 header (alpha mask last).
    const Block masks = {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    for (const uint32_t headerSize : {40u, 108u, 124u}) {
        Block block = sectionHeader(headerSize, 3, -2, 16, BI_BITFIELDS, 0, headerSize == 40 ? masks : Block{});
        // The longer headers carry on past the fields of the 40-byte one, so the masks overwrite
        // zeroed header bytes from offset 40 and the block keeps its length.
        if (headerSize != 40) std::copy(masks.begin(), masks.end(), block.begin() + 40);
        void* bits = nullptr;
        const HBITMAP bitmap = createSection(block, &bits);
        ASSERT_NE(bitmap, nullptr) << headerSize;
        const DIBSECTION ds = describe(bitmap);
        EXPECT_EQ(ds.dsBmih.biSize, 40u);
        // The negative height, which marks rows stored top down, is kept in the header, while
        // bmHeight below gives the plain row count of 2.
        EXPECT_EQ(ds.dsBmih.biHeight, -2);
        // Three 16-bit pixels take 6 bytes, padded to 8 per row, and two rows make 16. The header
        // passed in left this field at 0, so the value is worked out.
        EXPECT_EQ(ds.dsBmih.biSizeImage, 16u);
        EXPECT_EQ(ds.dsBm.bmHeight, 2);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, 8); // rows padded to 4 bytes
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
        EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
        EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
        // Three masks of 4 bytes follow the short header, giving 40 + 12 = 52. The longer headers
        // already contain theirs, so nothing is added.
        EXPECT_EQ(seam::sectionHeaderBlock(bitmap).size(), headerSize == 40 ? 52u : headerSize);
        EXPECT_EQ(Block(static_cast<BYTE*>(bits), static_cast<BYTE*>(bits) + 16), Block(16, 0));
        BITMAP bm{};
        // A section also answers the smaller request, and the return value tells which structure
        // was filled.
        EXPECT_EQ(GetObjectW(bitmap, sizeof(bm), &bm), int{sizeof(BITMAP)});
        EXPECT_EQ(DeleteObject(bitmap), 1);
    }
    EXPECT_EQ(seam::liveObjectCount(), 0);
}

TEST(Gdi, SectionHeadersWindowsWouldRefuse)
{
    const struct {
        const char* what;
        Block block;
        UINT usage;
    } cases[] = {
        {"header size", sectionHeader(56, 1, 1, 24), DIB_RGB_COLORS},
        {"width 0", sectionHeader(40, 0, 1, 24), DIB_RGB_COLORS},
        {"height 0", sectionHeader(40, 1, 0, 24), DIB_RGB_COLORS},
        {"depth", sectionHeader(40, 1, 1, 2), DIB_RGB_COLORS},
        {"RLE8", sectionHeader(40, 1, 1, 8, 1), DIB_RGB_COLORS},
        {"bit fields at 24 bits", sectionHeader(40, 1, 1, 24, BI_BITFIELDS), DIB_RGB_COLORS},
        {"colours used", sectionHeader(40, 1, 1, 4, 0, 17), DIB_RGB_COLORS},
        {"palette indices", sectionHeader(40, 1, 1, 8), 1},
    };
    // Each header breaks one rule. For example, 17 colours used is one more than the 16 that a
    // 4-bit pixel can index. The error is cleared first so that a code left by the previous case
    // cannot pass for this one.
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(c.block.data()), c.usage, nullptr,
                                   nullptr, 0),
                  nullptr)
            << c.what;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    }
    SetLastError(0);
    // Each field is valid by itself, but the pixels would need almost 2^64 bytes, so the refusal
    // is a lack of memory and not a bad parameter.
    EXPECT_EQ(createSection(sectionHeader(40, 0x7FFFFFFF, 0x7FFFFFFF, 32)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST(Gdi, ColourTableThroughAMemoryDc)
{
    Block table(16 * 4);
    // Each byte holds its own offset in the table, so entry 15 starts at 15 × 4 = 60: blue reads
    // 60 and the reserved byte 63.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<BYTE>(i);
    const HBITMAP bitmap = createSection(sectionHeader(40, 2, 2, 8, 0, 16, table));
    ASSERT_NE(bitmap, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // Keeps the bitmap the new DC came with. Selecting it back later is what releases the section
    // from this DC.
    const HGDIOBJ stock = SelectObject(dc, bitmap);
    ASSERT_NE(stock, nullptr);
    std::vector<RGBQUAD> entries(20);
    // Twenty entries are asked for but the header declares 16, so the count returned is cut to the
    // table's size.
    EXPECT_EQ(GetDIBColorTable(dc, 0, 20, entries.data()), 16u);
    EXPECT_EQ(entries[15].rgbBlue, 60);
    EXPECT_EQ(entries[15].rgbReserved, 63);
    // Index 16 is just past the last entry, so nothing is copied.
    EXPECT_EQ(GetDIBColorTable(dc, 16, 1, entries.data()), 0u);

    // Held by the DC, the bitmap can be selected into no other DC and not be deleted.
    const HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, bitmap), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DeleteObject(bitmap), 0);
    // SelectObject returns what it replaces, which shows that the refused selection and deletion
    // left the section in place.
    EXPECT_EQ(SelectObject(dc, stock), bitmap);
    EXPECT_NE(SelectObject(other, bitmap), nullptr);
    EXPECT_EQ(DeleteDC(other), 1); // lets the bitmap go
    EXPECT_EQ(DeleteDC(dc), 1);
    EXPECT_EQ(DeleteObject(bitmap), 1);
    EXPECT_EQ(seam::liveObjectCount(), 0);
    // A bitmap handle passed off as a DC is refused, so handles are checked for their kind.
    EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(stock)), nullptr);
}

TEST(Gdi, DeviceDependentBitmapsAndDeletedHandles)
{
    const Block rows = {1, 2, 3, 0, 4, 5, 6, 0}; // 1×2 at 24 bits: rows padded to 2 bytes
    const HBITMAP bitmap = CreateBitmap(1, 2, 1, 24, rows.data());
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION ds{};
    // The buffer has room for a DIBSECTION, but this bitmap is not a section, so only the BITMAP
    // part is reported. Its pixels have no address to share and must be read with GetBitmapBits.
    EXPECT_EQ(GetObjectW(bitmap, sizeof(ds), &ds), int{sizeof(BITMAP)});
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 4);
    EXPECT_EQ(ds.dsBm.bmBits, nullptr);
    Block copied(8);
    // The request for 100 bytes is cut to the 8 stored: two rows of 3 bytes, each padded to 4.
    EXPECT_EQ(GetBitmapBits(bitmap, 100, copied.data()), 8);
    EXPECT_EQ(copied, rows);
    EXPECT_EQ(DeleteObject(bitmap), 1);

    // A handle that has been deleted must be refused just like a null one.
    for (const HGDIOBJ gone : {static_cast<HGDIOBJ>(bitmap), static_cast<HGDIOBJ>(nullptr)}) {
        SetLastError(0);
        EXPECT_EQ(GetObjectW(gone, sizeof(ds), &ds), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetBitmapBits(static_cast<HBITMAP>(gone), 8, copied.data()), 0);
        EXPECT_EQ(DeleteObject(gone), 0);
    }
    EXPECT_EQ(CreateBitmap(1, 1, 1, 2, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Gdi, SeamFailsTheNextCallOfTheNamedFunctionOnce)
{
    // The failure waits for the function it names, makes that one call fail with the given code,
    // and is then used up.
    seam::failNextCall("GdiFlush", ERROR_NOT_ENOUGH_MEMORY);
    const HDC dc = CreateCompatibleDC(nullptr); // another function: untouched
    EXPECT_NE(dc, nullptr);
    DeleteDC(dc);
    EXPECT_EQ(GdiFlush(), 0);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GdiFlush(), 1);
    seam::failNextCall("CreateBitmap", ERROR_INVALID_PARAMETER);
    // Drops the failure before any call has met it, so the CreateBitmap below succeeds.
    seam::clearFailure();
    const HBITMAP bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
}

TEST(Gdi, LastErrorIsPerThread)
{
    SetLastError(ERROR_INVALID_HANDLE);
    std::thread([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }).join();
    // Read after the join, when the other thread has certainly stored its own code, so a shared
    // variable would show up here.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
