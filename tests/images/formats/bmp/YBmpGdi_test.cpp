/*
 * Exchanges images with GDI bitmaps in both directions and checks pixels, headers and error
 * reports. Saving creates a DIB section from an image; loading reads a section or a
 * device-dependent bitmap back into an image, selecting it into a device context on the way. GDI
 * is reached through a seam that can make a chosen call fail and counts live objects, so leaks and
 * leftover selections show up. The last test skips GDI and feeds hand-made bitmap descriptions to
 * the layout check that loading depends on.
 */
#include "images/formats/bmp/YBmp.h"

#include "images/formats/bmp/YBmpGdiInternal.h"
#include "images/images.h"
#include "platform/gdi/gdi_seam.h"
#include "platform/gdi/section_blocks.h"
#include "support/error_assertions.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::GdiBlock;
using ytest::Image;
using ytest::pixelAt;

constexpr YPixelFormat rgb24 = 0x303003;
constexpr YPixelFormat rgba32 = 0x304103;
constexpr YPixelFormat indexed8 = 0x4303003;

// Deletes the bitmap at the end of the test.
struct Bitmap {
    // Save calls write their result straight into this field through its address; null means there
    // is nothing to delete.
    HBITMAP handle = nullptr;
    Bitmap() = default;
    explicit Bitmap(HBITMAP h) : handle(h) {}
    // A copy would delete the same handle a second time.
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap()
    {
        if (handle != nullptr) gdi::DeleteObject(handle);
    }
};

Image load(HBITMAP bitmap)
{
    // A failed load is recorded but does not stop the test, so the Image returned can be empty;
    // check it with ASSERT_TRUE before reading its fields.
    HYImage image = nullptr;
    EXPECT_EQ(YBmpLoadImageFromHBitmap(bitmap, &image), 0);
    return Image(image);
}

gdi::DIBSECTION describe(HBITMAP bitmap)
{
    gdi::DIBSECTION ds{};
    // GetObjectW returns the number of bytes it filled. The full size comes back for a DIB section
    // only; a device-dependent bitmap fills just the BITMAP part.
    EXPECT_EQ(gdi::GetObjectW(bitmap, sizeof(ds), &ds), int{sizeof(ds)});
    return ds;
}

std::vector<YByte> sectionBytes(HBITMAP bitmap)
{
    const gdi::DIBSECTION ds = describe(bitmap);
    const auto* bits = static_cast<const YByte*>(ds.dsBm.bmBits);
    // Bytes come in memory order with the row padding included, so a bottom-up section starts with
    // its lowest row.
    return std::vector<YByte>(bits, bits + size_t(ds.dsBm.bmWidthBytes) * ds.dsBm.bmHeight);
}

Image imageWithResolutions(YPixelFormat format, YUInt32 width, YUInt32 height, YSingle horz, YSingle vert)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreate(format, width, height, 0, horz, vert, &handle), 0);
    Image image(handle);
    ytest::fillRandom(image, width * 31 + height);
    return image;
}

// An 8-bit section of 2×2 indices with a 16-entry table; entry i is (i, 2i, 3i) in
// blue, green, red order.
HBITMAP indexedSection()
{
    GdiBlock table;
    // The fourth byte of each entry is the reserved one. Entry 15 is 15, 30, 45, 0.
    for (int i = 0; i < 16; ++i) table.insert(table.end(), {YByte(i), YByte(2 * i), YByte(3 * i), 0});
    void* bits = nullptr;
    const HBITMAP bitmap = ytest::createSection(ytest::sectionHeader(40, 2, 2, 8, 0, 16, table), &bits);
    // Two 8-bit pixels take 2 bytes and are padded to 4, hence the zeros after 1, 15 and after 7,
    // 9.
    const YByte rows[] = {1, 15, 0, 0, 7, 9, 0, 0}; // bottom row first
    std::copy(std::begin(rows), std::end(rows), static_cast<YByte*>(bits));
    return bitmap;
}

TEST(YBmpGdi, RgbImageRoundTripsThroughADibSection)
{
    // The two resolutions differ so that a swap of horizontal and vertical would be noticed.
    const Image image = imageWithResolutions(rgb24, 5, 3, 72, 300);
    Bitmap section;
    ASSERT_EQ(YBmpSaveImageToHBitmap(image.get(), &section.handle), 0);
    const gdi::DIBSECTION ds = describe(section.handle);
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    EXPECT_EQ(ds.dsBmih.biHeight, 3); // bottom-up by default
    const Image loaded = load(section.handle);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fieldsOf(loaded).pixelFormat, rgb24);
    EXPECT_EQ(ytest::pixelsOf(loaded), ytest::pixelsOf(image));
    // The header stores whole pixels per metre: 72 / 0.0254 rounds to 2835, and 2835 × 0.0254 is
    // 72.01 after rounding to two decimals. For 300 the stored 11811 comes back as 300.
    EXPECT_EQ(fieldsOf(loaded).horzResolution, 72.01f);
    EXPECT_EQ(fieldsOf(loaded).vertResolution, 300.0f);
}

TEST(YBmpGdi, DeviceDependentBitmaps)
{
    // Rows given to CreateBitmap are aligned to 16 bits, so the single byte of eight pixels is
    // followed by a padding byte.
    const YByte mono[] = {0xA5, 0};
    const Bitmap monochrome(gdi::CreateBitmap(8, 1, 1, 1, mono));
    HYImage image = nullptr;
    EXPECT_Y_ERROR(YBmpLoadImageFromHBitmap(monochrome.handle, &image), Y_ERROR_NOT_SUPPORTED,
                   L"Retreival of BITMAP palette is not supported");
    // The refused load must leave the output null, not a half-built image.
    EXPECT_EQ(image, nullptr);

    // 2×2 at 24 bits, rows of 6 bytes, top row first.
    const YByte rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Bitmap colour(gdi::CreateBitmap(2, 2, 1, 24, rows));
    const Image loaded = load(colour.handle);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fieldsOf(loaded).pixelFormat, rgb24);
    // The first stored bytes 1, 2, 3 are blue, green, red and appear at the top, since these rows
    // are not bottom-up.
    EXPECT_EQ(pixelAt(loaded, 0, 0), (std::vector<YByte>{3, 2, 1}));
    EXPECT_EQ(pixelAt(loaded, 1, 1), (std::vector<YByte>{12, 11, 10}));
    // A device-dependent bitmap carries no resolution, so both fields are 0.
    EXPECT_EQ(fieldsOf(loaded).horzResolution, 0.0f);
    EXPECT_EQ(fieldsOf(loaded).vertResolution, 0.0f);
}

TEST(YBmpGdi, SectionColourTables)
{
    const Bitmap indexed(indexedSection());
    const Image loaded = load(indexed.handle);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(fieldsOf(loaded).pixelFormat, indexed8);
    ASSERT_EQ(fieldsOf(loaded).paletteLength, 16u);
    const auto* palette = static_cast<const YByte*>(fieldsOf(loaded).palette);
    // Entry 15 starts at byte 45 of the image's 3-byte palette. Its stored 15, 30, 45 has turned
    // into red 45, green 30, blue 15.
    EXPECT_EQ(std::vector<YByte>(palette + 45, palette + 48), (std::vector<YByte>{45, 30, 15}));
    EXPECT_EQ(ytest::rowBytes(loaded, 0)[0], 7); // top row: the section's last
    // Position (1, 1) is in the bottom row, which was stored first as 1, 15; index 15 leads to the
    // last table entry.
    EXPECT_EQ(pixelAt(loaded, 1, 1), (std::vector<YByte>{45, 30, 15}));

    // A 24-bit section that states colours used loads as RGB without a palette.
    const Bitmap direct(ytest::createSection(ytest::sectionHeader(40, 1, 1, 24, 0, 4, GdiBlock(16, 9))));
    const Image rgb = load(direct.handle);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(fieldsOf(rgb).pixelFormat, rgb24);
    EXPECT_EQ(fieldsOf(rgb).paletteLength, 0u);
}

TEST(YBmpGdi, TopDownSections)
{
    void* bits = nullptr;
    // A negative height makes the section top-down, so row 0 of the image is the first row in
    // memory.
    const Bitmap topDown(ytest::createSection(ytest::sectionHeader(40, 1, -2, 24), &bits));
    const YByte rows[] = {0, 0, 255, 0, 255, 0, 0, 0}; // red row, then blue, each padded to 4 bytes
    std::copy(std::begin(rows), std::end(rows), static_cast<YByte*>(bits));
    const Image loaded = load(topDown.handle);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(pixelAt(loaded, 0, 0), (std::vector<YByte>{255, 0, 0}));
    EXPECT_EQ(pixelAt(loaded, 0, 1), (std::vector<YByte>{0, 0, 255}));

    const Image image = imageWithResolutions(rgb24, 2, 3, 0, 0);
    // The second field is the bottom-up flag; 0 asks for a top-down section, seen below as a
    // height of -3.
    const YBmpWriteInfo settings{ybpkRgb24, 0};
    Bitmap saved;
    ASSERT_EQ(YBmpSaveImageToHBitmapEx(image.get(), &settings, &saved.handle), 0);
    EXPECT_EQ(describe(saved.handle).dsBmih.biHeight, -3);
    const std::vector<YByte> bytes = sectionBytes(saved.handle);
    const YByte* top = ytest::rowBytes(image, 0);
    // The buffer now begins with the top row. The first and third bytes of a pixel are swapped,
    // because the image holds red first and the section blue first.
    EXPECT_EQ(std::vector<YByte>(bytes.begin(), bytes.begin() + 3), (std::vector<YByte>{top[2], top[1], top[0]}));
    EXPECT_EQ(ytest::pixelsOf(load(saved.handle)), ytest::pixelsOf(image));
}

TEST(YBmpGdi, RgbaSectionCarriesAVersion4HeaderAndComplementedAlpha)
{
    const Image image = imageWithResolutions(rgba32, 2, 1, 0, 0);
    YByte* row = ytest::rowBytes(image, 0);
    // Sets two known alpha values over the random fill: 0 for the first pixel and 200 for the
    // second.
    row[3] = 0;
    row[7] = 200;
    Bitmap section;
    ASSERT_EQ(YBmpSaveImageToHBitmap(image.get(), &section.handle), 0);
    // The header is read through the seam because a DIBSECTION has room only for the 40-byte form,
    // which ends before the masks.
    const GdiBlock header = gdi::seam::sectionHeaderBlock(section.handle);
    ASSERT_EQ(header.size(), 108u);
    EXPECT_EQ(header[0], 108);
    // Bytes 52 to 55 are the alpha mask of a version 4 header, 0xFF000000 in little-endian order.
    EXPECT_EQ(std::vector<YByte>(header.begin() + 52, header.begin() + 56), (std::vector<YByte>{0, 0, 0, 0xFF}));
    const std::vector<YByte> bytes = sectionBytes(section.handle);
    // The section stores 255 minus alpha: 0 becomes 255 and 200 becomes 55.
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ(bytes[7], 55);
    EXPECT_EQ(bytes[2], row[0]); // red in the third byte
    // Without an alpha mask the section loads as RGB.
    const Image loaded = load(section.handle);
    ASSERT_TRUE(loaded);
    // A DIBSECTION reports three colour masks and none for alpha, so a loader that works from it
    // can't see the mask in the longer header. Alpha is lost in this round trip.
    EXPECT_EQ(fieldsOf(loaded).pixelFormat, rgb24);
    EXPECT_EQ(pixelAt(loaded, 1, 0), (std::vector<YByte>{row[4], row[5], row[6]}));
}

// Each call the exchange makes fails through the seam: the mapped code with the call's
// name, no section left behind, and the caller's bitmap unselected and unchanged.
TEST(YBmpGdi, EachFailingCallIsReportedAndLeavesNothingBehind)
{
    // The flag saves picks the direction under test. The flag deviceDependent picks the source
    // bitmap, since pixels are fetched with GetBitmapBits only for a bitmap that is not a section.
    const struct {
        const char* call;
        gdi::DWORD error;
        bool saves;
        bool deviceDependent;
    } cases[] = {
        {"GetObjectW", gdi::ERROR_INVALID_HANDLE, false, false},
        {"CreateCompatibleDC", gdi::ERROR_NOT_ENOUGH_MEMORY, false, false},
        {"SelectObject", gdi::ERROR_INVALID_PARAMETER, false, false},
        {"GetDIBColorTable", gdi::ERROR_NOT_ENOUGH_MEMORY, false, false},
        {"GetBitmapBits", gdi::ERROR_INVALID_PARAMETER, false, true},
        {"CreateDIBSection", gdi::ERROR_NOT_ENOUGH_MEMORY, true, false},
        {"GdiFlush", gdi::ERROR_INVALID_PARAMETER, true, false},
    };
    const YByte ddbRows[] = {1, 2, 3, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Bitmap bitmap(c.deviceDependent ? gdi::CreateBitmap(1, 1, 1, 24, ddbRows) : indexedSection());
        const Image image = imageWithResolutions(rgb24, 3, 2, 0, 0);
        // Counted after the test's own bitmap exists, so a higher number later means that the
        // tested call left an object behind.
        const int liveBefore = gdi::seam::liveObjectCount();
        std::vector<YByte> bitsBefore(4);
        // Read before the failure is armed; otherwise, in the GetBitmapBits row, this read would
        // use it up instead of the tested load.
        gdi::GetBitmapBits(bitmap.handle, 4, bitsBefore.data());

        gdi::seam::failNextCall(c.call, c.error);
        const YResult expected = YResultFromWin32ErrorW(c.error, nullptr, nullptr);
        if (c.saves) {
            HBITMAP section = nullptr;
            EXPECT_EQ(YBmpSaveImageToHBitmap(image.get(), &section), expected);
            EXPECT_EQ(section, nullptr);
        } else {
            HYImage loaded = nullptr;
            EXPECT_EQ(YBmpLoadImageFromHBitmap(bitmap.handle, &loaded), expected);
            EXPECT_EQ(loaded, nullptr);
        }
        // Disarms a failure that was not reached, so it can't hit the GDI calls used for the
        // checks below.
        gdi::seam::clearFailure();
        EXPECT_EQ(ytest::lastCode(), expected);
        // The names are ASCII, so widening char by char gives the text to compare with.
        EXPECT_EQ(ytest::lastExternalCall(), std::wstring(c.call, c.call + std::strlen(c.call)));
        EXPECT_EQ(gdi::seam::liveObjectCount(), liveBefore);

        std::vector<YByte> bitsAfter(4);
        gdi::GetBitmapBits(bitmap.handle, 4, bitsAfter.data());
        EXPECT_EQ(bitsAfter, bitsBefore);
        const HDC dc = gdi::CreateCompatibleDC(nullptr);
        // A bitmap can be selected into one device context at a time. A null result here would
        // mean that the load had left it selected in its own.
        const HGDIOBJ previous = gdi::SelectObject(dc, bitmap.handle);
        EXPECT_NE(previous, nullptr); // not left selected anywhere
        // The old bitmap goes back in first, because a selected bitmap can't be deleted when the
        // guard's destructor runs.
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
    }
}

TEST(YBmpGdi, DeletedAndSelectedBitmaps)
{
    // Held as a plain handle, because the guard would delete it a second time.
    const HBITMAP deleted = indexedSection();
    gdi::DeleteObject(deleted);
    HYImage image = nullptr;
    EXPECT_EQ(YBmpLoadImageFromHBitmap(deleted, &image), YResultFromWin32ErrorW(gdi::ERROR_INVALID_HANDLE, nullptr, nullptr));
    EXPECT_EQ(ytest::lastExternalCall(), L"GetObjectW");

    const Bitmap held(indexedSection());
    const HDC dc = gdi::CreateCompatibleDC(nullptr);
    // With the bitmap held by this context, the loader's own SelectObject has to fail.
    const HGDIOBJ stock = gdi::SelectObject(dc, held.handle);
    EXPECT_EQ(YBmpLoadImageFromHBitmap(held.handle, &image),
              YResultFromWin32ErrorW(gdi::ERROR_INVALID_PARAMETER, nullptr, nullptr));
    EXPECT_EQ(ytest::lastExternalCall(), L"SelectObject");
    EXPECT_EQ(image, nullptr);
    // SelectObject returns the object it replaces. Getting the held bitmap back shows that the
    // failed load did not disturb this selection.
    EXPECT_EQ(gdi::SelectObject(dc, stock), held.handle); // still the other DC's
    gdi::DeleteDC(dc);
}

TEST(YBmpGdi, ArgumentAndSettingErrors)
{
    const Bitmap bitmap(indexedSection());
    HYImage image = nullptr;
    EXPECT_Y_ERROR(YBmpLoadImageFromHBitmap(nullptr, &image), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    EXPECT_Y_ERROR(YBmpLoadImageFromHBitmap(bitmap.handle, nullptr), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    const Image rgba = imageWithResolutions(rgba32, 2, 2, 0, 0);
    EXPECT_Y_ERROR(YBmpSaveImageToHBitmap(rgba.get(), nullptr), Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");

    // Colour tables with alpha and premultiplied alpha have no DIB section form.
    const Image indexed = load(bitmap.handle);
    // Taken after the source images are loaded, so it covers just the refused saves in the loop.
    const int liveBefore = gdi::seam::liveObjectCount();
    // Each source suits its kind, an indexed image for the colour table with alpha and an RGBA
    // image for premultiplied alpha, so the kind itself is what gets refused.
    for (const auto& [source, kind] : {std::pair{&indexed, ybpkIndexedAlpha8}, std::pair{&rgba, ybpkPArgb32}}) {
        const YBmpWriteInfo settings{kind, 1};
        HBITMAP section = nullptr;
        EXPECT_EQ(YBmpSaveImageToHBitmapEx(source->get(), &settings, &section), Y_ERROR_ARGUMENT) << kind;
        EXPECT_EQ(section, nullptr);
    }
    EXPECT_EQ(gdi::seam::liveObjectCount(), liveBefore);
}

TEST(YBmpGdiLayout, FieldsThatDisagreeAreRefused)
{
    using y::images::bmpCodec::describeGdiBitmap;
    using y::images::bmpCodec::GdiBitmapLayout;
    gdi::DIBSECTION base{};
    // Four pixels of 24 bits make a row of 12 bytes; two rows give the data size of 24 checked
    // below.
    base.dsBm = {0, 4, 2, 12, 1, 24, nullptr};
    base.dsBmih = {40, 4, 2, 1, 24, 0, 0, 0, 0, 0, 0};
    // Each row breaks one rule of the valid base. A row of 10 bytes is below the 12 needed, an
    // image size of 23 is below 24, 257 colours exceed 256, and 1 important colour exceeds the 0
    // used. Rows with isSection false change dsBm alone; the others change the header.
    const struct {
        const char* what;
        bool isSection;
        std::function<void(gdi::DIBSECTION&)> change;
    } cases[] = {
        {"type", false, [](auto& s) { s.dsBm.bmType = 1; }},
        {"negative width", false, [](auto& s) { s.dsBm.bmWidth = -1; }},
        {"planes", false, [](auto& s) { s.dsBm.bmPlanes = 2; }},
        {"depth", false, [](auto& s) { s.dsBm.bmBitsPixel = 2; }},
        {"row shorter than a word-aligned row", false, [](auto& s) { s.dsBm.bmWidthBytes = 10; }},
        {"data beyond 32 bits", false, [](auto& s) { s.dsBm.bmHeight = 0x7FFFFFFF; s.dsBm.bmWidthBytes = 0x7FFFFFF0; }},
        {"header size", true, [](auto& s) { s.dsBmih.biSize = 108; }},
        {"width", true, [](auto& s) { s.dsBmih.biWidth = 3; }},
        {"height", true, [](auto& s) { s.dsBmih.biHeight = -3; }},
        {"bit count", true, [](auto& s) { s.dsBmih.biBitCount = 32; }},
        {"RLE8 at 24 bits", true, [](auto& s) { s.dsBmih.biCompression = 1; }},
        {"compression 6", true, [](auto& s) { s.dsBmih.biCompression = 6; }},
        {"image size", true, [](auto& s) { s.dsBmih.biSizeImage = 23; }},
        {"JPEG without a size", true, [](auto& s) { s.dsBmih.biCompression = 4; }},
        {"colours used", true, [](auto& s) { s.dsBmih.biClrUsed = 257; }},
        {"colours important", true, [](auto& s) { s.dsBmih.biClrImportant = 1; }},
        {"4-bit colours used", true, [](auto& s) {
             // Both depths change together, or their mismatch would be refused on its own. At 4
             // bits a table has at most 16 entries, so 17 is one too many.
             s.dsBm.bmBitsPixel = s.dsBmih.biBitCount = 4;
             s.dsBmih.biClrUsed = 17;
         }},
    };
    GdiBitmapLayout layout;
    // The unchanged base must pass first; only then does a refusal below prove something about the
    // one changed field.
    ASSERT_EQ(describeGdiBitmap(base, true, &layout), 0);
    EXPECT_EQ(layout.dataSize, 24u);
    EXPECT_TRUE(layout.bottomUp);
    for (const auto& c : cases) {
        // A fresh copy keeps one row's change from reaching the next.
        gdi::DIBSECTION changed = base;
        c.change(changed);
        EXPECT_EQ(describeGdiBitmap(changed, c.isSection, &layout), Y_ERROR_FORMAT) << c.what;
    }
    gdi::DIBSECTION jpeg = base;
    jpeg.dsBmih.biCompression = 4;
    jpeg.dsBmih.biSizeImage = 100;
    ASSERT_EQ(describeGdiBitmap(jpeg, true, &layout), 0);
    // Compressed data has no size that follows from the rows, so the header's 100 is taken.
    EXPECT_EQ(layout.dataSize, 100u);
    // The layout uses its own compression numbers: the header's 4 comes out as 5.
    EXPECT_EQ(layout.compression, 5u);
}

} // namespace
