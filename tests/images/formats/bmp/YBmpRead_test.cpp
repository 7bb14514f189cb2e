/*
 * Loads BMP files that are built in memory and checks the image, the header info and the error
 * code. A fixture describes one file field by field, bmpBytes turns it into bytes, and the load
 * helper passes those to the reader and wraps the image. The tests go from header forms and colour
 * tables through row order, channel masks and field limits to run-length data. Stored rows are
 * mostly bottom-up with blue first, while images are read from the top with red first, so expected
 * values look reversed against the input.
 */
#include "images/formats/bmp/YBmp.h"

#include "core/YMemory.h"
#include "images/formats/bmp/bmp_fixtures.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <cstring>

namespace {

using ytest::BmpFixture;
using ytest::Bytes;
using ytest::fieldsOf;
using ytest::Image;
using ytest::le32;
using ytest::pixelAt;
using ytest::operator+;

// Reads the raw index of a pixel, so the indexed tests don't depend on what the palette holds.
YByte indexAt(const Image& image, YUInt32 x, YUInt32 y)
{
    YUInt32 index = 0;
    EXPECT_EQ(YImageGetPixelIndex(image.get(), x, y, &index), 0);
    return static_cast<YByte>(index);
}

// Loads the bytes with a YBmpInfo; the info's colour table is freed.
Image load(const Bytes& bytes, YResult expected = 0, YBmpInfo* pInfo = nullptr)
{
    YBmpInfo info{};
    HYImage image = nullptr;
    EXPECT_EQ(YBmpLoadImageFromMemoryEx(bytes.data(), static_cast<YSizeType>(bytes.size()), 0, &info, &image),
              expected);
    // A failed load must not hand out an image.
    if (expected != 0) {
        EXPECT_EQ(image, nullptr);
    }
    if (pInfo != nullptr) *pInfo = info;
    // The reader allocates the table for its caller, so it is freed here even when the test did
    // not ask for the info.
    YMemFree(info.colourTable);
    // The caller's copy would point to freed memory. Its colourTableSize stays, so tests can still
    // check the length.
    if (pInfo != nullptr) pInfo->colourTable = nullptr;
    return Image(image);
}

// A 24-bit fixture whose rows hold the given bytes (blue, green, red per pixel).
BmpFixture rgbFixture(int32_t width, int32_t height, Bytes pixels)
{
    BmpFixture f;
    f.width = width;
    f.height = height;
    f.pixels = std::move(pixels);
    return f;
}

TEST(YBmpRead, HeaderSizesAndTheirKinds)
{
    // 24-bit pixels, except for the OS/2 sizes, which take uncompressed 1-, 4- and 8-bit
    // data: index 1 into a table of 256 zero entries.
    const struct {
        uint32_t headerSize;
        YResult result;
        YInt32 kind;
        Bytes tail;
    } cases[] = {
        {12, 0, 2, {}},
        {16, 0, 22, {}},
        {40, 0, 3, {}},
        {41, Y_ERROR_FORMAT, 0, {}},
        {11, Y_ERROR_FORMAT, 0, {}},
        {13, Y_ERROR_FORMAT, 0, {}},
        {38, Y_ERROR_FORMAT, 0, {}},
        {56, 0, 3, {}},
        {64, 0, 22, {}},
        {70, 0, 22, {}},
        {108, 0, 4, ytest::v4Tail(0, 0, 0, 0)},
        {124, 0, 5, ytest::v5Tail(0, 0, 0, 0)},
        {200, 0, 5, ytest::v5Tail(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        // The four bytes serve both depths: one padded 24-bit pixel, or index 1 in a padded 8-bit
        // row.
        BmpFixture f = rgbFixture(1, 1, {1, 2, 3, 0});
        f.headerSize = c.headerSize;
        f.headerTail = c.tail;
        const bool os2 = c.kind == 22;
        if (os2) {
            f.bitsPerPixel = 8;
            // 256 entries of 4 bytes, the full table for 8 bits when the number of colours used is
            // left unset.
            f.colourTable = Bytes(1024, 0);
        }
        YBmpInfo info{};
        const Image image = load(bmpBytes(f), c.result, &info);
        // Refused rows have no info to compare; the 0 in their kind column is a filler.
        if (c.result != 0) continue;
        EXPECT_EQ(info.headerKind, c.kind) << c.headerSize;
        EXPECT_EQ(info.headerSize, c.headerSize);
        if (os2) EXPECT_EQ(indexAt(image, 0, 0), 1) << c.headerSize;
        else EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<YByte>{3, 2, 1})) << c.headerSize;
    }
}

TEST(YBmpRead, ColourTableFollowsSkippedHeaderBytes)
{
    // 200-byte version 5 header (76 bytes skipped), 70-byte OS/2 header (6 skipped),
    // 56-byte header with compression 0 (16 mask bytes skipped): the table comes after.
    const struct {
        uint32_t headerSize;
        Bytes tail;
    } cases[] = {{200, ytest::v5Tail(0, 0, 0, 0)}, {70, Bytes(24, 0) + Bytes(6, 0xEE)}, {56, le32({0xEE, 0xEE, 0xEE, 0xEE})}};
    for (const auto& c : cases) {
        BmpFixture f;
        f.headerSize = c.headerSize;
        f.headerTail = c.tail;
        f.width = 2;
        f.height = 1;
        f.bitsPerPixel = 8;
        // Two entries of 4 bytes make the table size of 8 expected below.
        f.coloursUsed = 2;
        f.colourTable = {10, 20, 30, 0, 40, 50, 60, 0};
        f.pixels = {1, 0, 0, 0};
        YBmpInfo info{};
        const Image image = load(bmpBytes(f), 0, &info);
        ASSERT_TRUE(image) << c.headerSize;
        EXPECT_EQ(fieldsOf(image).pixelFormat, 0x4303003u);
        ASSERT_EQ(fieldsOf(image).paletteLength, 2u);
        const auto* palette = static_cast<const YByte*>(fieldsOf(image).palette);
        // Stored entries are blue, green, red and a reserved byte, so 10 20 30 0 reads as 30 20
        // 10. With a wrong number of skipped bytes, header filler would land in the palette.
        EXPECT_EQ(Bytes(palette, palette + 6), (Bytes{30, 20, 10, 60, 50, 40})) << c.headerSize;
        EXPECT_EQ(indexAt(image, 0, 0), 1);
        EXPECT_EQ(info.colourTableSize, 8u);
    }
}

TEST(YBmpRead, InfoCarriesTheHeaderAndOwnsTheColourTable)
{
    BmpFixture f;
    f.headerSize = 124;
    f.headerTail = ytest::v5Tail(0xFF0000, 0xFF00, 0xFF, 0xFF000000, 2);
    f.width = 1;
    // The sign gives the row order and is then dropped: the info reports bottomUp 0 and height 1.
    f.height = -1;
    f.bitsPerPixel = 32;
    f.compression = 3;
    f.horzPixelsPerMetre = 2835;
    f.vertPixelsPerMetre = -5;
    f.coloursUsed = 1;
    f.colourTable = {1, 2, 3, 4};
    f.pixels = {0x30, 0x20, 0x10, 0x40};
    f.hotspotX = 7;
    const Bytes bytes = bmpBytes(f);
    YBmpInfo info{};
    HYImage handle = nullptr;
    // Called directly because the load helper frees the colour table, which this test has to
    // inspect.
    ASSERT_EQ(YBmpLoadImageFromMemoryEx(bytes.data(), static_cast<YSizeType>(bytes.size()), 0, &info, &handle), 0);
    const Image image(handle);
    EXPECT_EQ(info.headerKind, 5);
    EXPECT_EQ(info.fileSize, bytes.size());
    EXPECT_EQ(info.hotspotX, 7);
    // File header 14, info header 124 and one table entry of 4 put the pixels at byte 142.
    EXPECT_EQ(info.pixelDataOffset, 14u + 124 + 4);
    EXPECT_EQ(info.bottomUp, 0);
    EXPECT_EQ(info.height, 1u);
    EXPECT_EQ(info.rowBytes, 4u);
    EXPECT_EQ(info.imageSize, 4u);
    EXPECT_EQ(info.compression, 3);
    EXPECT_EQ(info.horzPixelsPerMetre, 2835);
    // The stored -5 is not kept; a negative resolution reads as 0.
    EXPECT_EQ(info.vertPixelsPerMetre, 0);
    EXPECT_EQ(info.coloursUsed, 1u);
    EXPECT_EQ(info.alphaMask, 0xFF000000u);
    EXPECT_EQ(info.colourSpaceType, 1);
    EXPECT_EQ(info.intent, 2);
    ASSERT_EQ(info.colourTableSize, 4u);
    ASSERT_NE(info.colourTable, nullptr);
    EXPECT_EQ(std::memcmp(info.colourTable, "\x01\x02\x03\x04", 4), 0);
    // The info does not free its table, so the caller has to.
    YMemFree(info.colourTable);
    // 32-bit RGBA: no palette for the image although the file has a table.
    EXPECT_EQ(fieldsOf(image).pixelFormat, 0x304103u);
    EXPECT_EQ(fieldsOf(image).paletteLength, 0u);
    // Alpha is stored as its complement, so 0x40 becomes 255 - 64 = 191, while the colours are
    // only reordered.
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<YByte>{0x10, 0x20, 0x30, 255 - 0x40}));
    // 2835 pixels per metre × 0.0254 is 72.009, rounded to 72.01.
    EXPECT_FLOAT_EQ(fieldsOf(image).horzResolution, 72.01f);
}

TEST(YBmpRead, OptionalColourTablesOfDirectColourFiles)
{
    // These depths don't need a table, but a file may carry one. The reader has to take its 1024
    // bytes before the pixels and report them in the info.
    for (const uint32_t bits : {16u, 24u, 32u}) {
        BmpFixture f;
        f.width = 1;
        f.height = 1;
        f.bitsPerPixel = bits;
        f.coloursUsed = 256;
        f.colourTable = Bytes(1024, 7);
        f.pixels = Bytes(4, 0);
        YBmpInfo info{};
        const Image image = load(bmpBytes(f), 0, &info);
        EXPECT_TRUE(image) << bits;
        EXPECT_EQ(info.colourTableSize, 1024u);
    }
}

TEST(YBmpRead, LastRowWithoutPaddingAndRowOrder)
{
    // 24-bit, 1 pixel wide: stored rows are 4 bytes; the last one stops after its pixel.
    const Bytes bottomUp = {1, 2, 3, 0, 4, 5, 6};
    Image image = load(bmpBytes(rgbFixture(1, 2, bottomUp)));
    ASSERT_TRUE(image);
    // The top row is the second one stored, 4 5 6. It is complete with 3 bytes, although the row
    // before it needed its padding byte.
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<YByte>{6, 5, 4}));
    EXPECT_EQ(pixelAt(image, 0, 1), (std::vector<YByte>{3, 2, 1}));
    // The same bytes with a negative height put the first stored row on top.
    image = load(bmpBytes(rgbFixture(1, -2, bottomUp)));
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<YByte>{3, 2, 1}));
    // One byte less is a stream that ends inside the rows.
    load(bmpBytes(rgbFixture(1, 2, Bytes(bottomUp.begin(), bottomUp.end() - 1))), Y_ERROR_END_OF_STREAM);
}

TEST(YBmpRead, MaskedPixelsScaleToTheirFormat)
{
    // A channel is scaled to the full range of its output. In the 5-6-5 case the bytes 20 F8 form
    // 0xF820: red 31 gives 255, green 1 gives 4, about 255 / 63. Ten-bit channels don't fit 8
    // bits, so they go to 16, where a 1 becomes 64, about 65535 / 1023.
    const struct {
        uint32_t bits;
        uint32_t compression;
        Bytes masks;
        Bytes pixel;
        YPixelFormat format;
        std::vector<YByte> value;
    } cases[] = {
        // 5-5-5 without bit fields: 31 becomes 255, 1 becomes 8.
        {16, 0, {}, {0x1F, 0x04}, 0x303003, {8, 0, 255}},
        {16, 3, le32({0xF800, 0x07E0, 0x001F}), {0x20, 0xF8}, 0x303003, {255, 4, 0}},
        // 10-10-10: red 1023, green 1, blue 0 in 16-bit channels, little-endian.
        {32, 3, le32({0x3FF00000, 0x000FFC00, 0x3FF}), {0x00, 0x04, 0xF0, 0x3F}, 0x403003, {255, 255, 64, 0, 0, 0}},
        // A zero mask reads as 0 for its channel.
        {32, 3, le32({0, 0xFF00, 0xFF}), {0x11, 0x22, 0x33, 0x44}, 0x303003, {0, 0x22, 0x11}},
        // 32 bits without bit fields: no alpha even with a set top byte.
        {32, 0, {}, {1, 2, 3, 4}, 0x303003, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        BmpFixture f;
        f.width = 1;
        f.height = 1;
        f.bitsPerPixel = c.bits;
        f.compression = c.compression;
        f.afterHeader = c.masks;
        f.pixels = c.pixel;
        // A 16-bit pixel fills just half of a 4-byte row, so the rest is padding.
        f.pixels.resize(4, 0);
        const Image image = load(bmpBytes(f));
        ASSERT_TRUE(image) << std::hex << c.format;
        EXPECT_EQ(fieldsOf(image).pixelFormat, c.format);
        EXPECT_EQ(pixelAt(image, 0, 0), c.value) << std::hex << c.format;
    }
}

TEST(YBmpRead, Version5AlphaRules)
{
    // Header, masks and pixel are the same in both cases. With compression 0 the alpha mask has no
    // effect and RGB comes out; with 3 it counts, and 0xC8 becomes 55.
    const struct {
        uint32_t compression;
        YPixelFormat format;
        std::vector<YByte> value;
    } cases[] = {{0, 0x303003, {0x30, 0x20, 0x10}}, {3, 0x304103, {0x30, 0x20, 0x10, 255 - 0xC8}}};
    for (const auto& c : cases) {
        BmpFixture f;
        f.headerSize = 124;
        f.headerTail = ytest::v5Tail(0xFF0000, 0xFF00, 0xFF, 0xFF000000);
        f.width = 1;
        f.height = 1;
        f.bitsPerPixel = 32;
        f.compression = c.compression;
        f.pixels = {0x10, 0x20, 0x30, 0xC8};
        const Image image = load(bmpBytes(f));
        ASSERT_TRUE(image);
        EXPECT_EQ(fieldsOf(image).pixelFormat, c.format);
        EXPECT_EQ(pixelAt(image, 0, 0), c.value);
    }
}

TEST(YBmpRead, MaskErrors)
{
    // The faults in numbers: 0xF800 and 0x0FE0 share bit 11, 0x05E0 has a gap at bit 9, and
    // 0x1F0000 starts at bit 16. 0xFFFFF000 is a valid mask but 20 bits wide, so it gets a
    // different error.
    const struct {
        uint32_t bits;
        Bytes masks;
        YResult result;
    } cases[] = {
        {16, le32({0xF800, 0x0FE0, 0x001F}), Y_ERROR_FORMAT},    // overlap
        {16, le32({0xF000, 0x05E0, 0x001F}), Y_ERROR_FORMAT},    // not contiguous
        {16, le32({0x1F0000, 0x07E0, 0x001F}), Y_ERROR_FORMAT},  // beyond 16 bits
        {32, le32({0xFFFFF000, 0xF00, 0xFF}), Y_ERROR_NOT_SUPPORTED}, // wider than 16 bits
    };
    for (const auto& c : cases) {
        BmpFixture f;
        f.width = 1;
        f.height = 1;
        f.bitsPerPixel = c.bits;
        f.compression = 3;
        f.afterHeader = c.masks;
        f.pixels = Bytes(4, 0);
        load(bmpBytes(f), c.result);
    }
}

TEST(YBmpRead, HeaderFieldErrors)
{
    // Starts each case from a one-pixel file that loads, so the field changed afterwards is the
    // reason for the refusal.
    auto base = [] {
        BmpFixture f = rgbFixture(1, 1, Bytes(4, 0));
        return f;
    };
    std::vector<std::pair<const char*, BmpFixture>> cases;
    BmpFixture f = base();
    f.width = -1;
    cases.push_back({"negative width", f});
    f = base();
    f.planes = 2;
    cases.push_back({"planes", f});
    f = base();
    f.compression = 6;
    cases.push_back({"compression above 5", f});
    f = base();
    f.compression = 1; // RLE8 at 24 bits
    cases.push_back({"compression for the depth", f});
    f = base();
    // RLE8 suits 8 bits, so this case passes the depth check and fails on the image size, which
    // the fixture leaves at 0.
    f.bitsPerPixel = 8;
    f.compression = 1;
    cases.push_back({"zero image size of compressed data", f});
    f = base();
    f.bitsPerPixel = 4;
    // Four bits can address 16 colours, so 17 is the first count refused.
    f.coloursUsed = 17;
    cases.push_back({"colours used", f});
    f = base();
    f.coloursUsed = 257;
    cases.push_back({"colours used above 256", f});
    f = base();
    f.coloursUsed = 2;
    f.coloursImportant = 3;
    cases.push_back({"colours important", f});
    f = base();
    f.headerSize = 108;
    f.headerTail = ytest::v4Tail(0, 0, 0, 0, 0x4C494E4B); // "LINK" only in version 5
    cases.push_back({"colour space", f});
    f = base();
    f.headerSize = 124;
    f.headerTail = ytest::v5Tail(0, 0, 0, 0, 3);
    cases.push_back({"intent", f});
    f = base();
    // 2^30 pixels of 4 bytes make a row of exactly 2^32 bytes, one more than 32 bits can hold.
    f.width = 1 << 30;
    f.bitsPerPixel = 32;
    cases.push_back({"row size beyond 32 bits", f});
    // 2^27 + 1 pixels of 32 bits: width times bits wraps in 32-bit arithmetic.
    f = base();
    // The product is 2^32 + 32 bits. Wrapped to 32 bits it would look like a row of 4 bytes, which
    // the fixture really has.
    f.width = (1 << 27) + 1;
    f.height = 8;
    f.bitsPerPixel = 32;
    cases.push_back({"wrapping width", f});
    f = base();
    // A row of 3 × 2^20 bytes is fine on its own; multiplied by 2^20 rows it is far too large.
    f.width = 1 << 20;
    f.height = 1 << 20;
    cases.push_back({"image size beyond 32 bits", f});
    for (const auto& [name, fixture] : cases) {
        SCOPED_TRACE(name);
        // The oversized cases still carry only 4 bytes of pixels. A format error, not an end of
        // stream, shows that the sizes are refused before rows are read.
        load(bmpBytes(fixture), Y_ERROR_FORMAT);
    }
}

TEST(YBmpRead, SignatureAndNotImplementedData)
{
    load(Bytes{'B', 'A', 0, 0}, Y_ERROR_FORMAT);
    // The data ends before the two signature bytes are complete, which counts as a short stream
    // and not as a wrong format.
    load(Bytes{'B'}, Y_ERROR_END_OF_STREAM);
    for (const uint32_t compression : {4u, 5u}) { // JPEG, PNG
        BmpFixture f = rgbFixture(1, 1, Bytes(4, 0));
        f.compression = compression;
        // Compressed data needs a size; with 0 the load would already end with a format error.
        f.imageSize = 4;
        load(bmpBytes(f), Y_ERROR_NOT_IMPLEMENTED);
        // A depth of 0 turns the same data into an argument error, so the depth matters before the
        // compression is reported as not implemented.
        f.bitsPerPixel = 0;
        load(bmpBytes(f), Y_ERROR_ARGUMENT);
    }
}

TEST(YBmpRead, Windows2AndCoreHeaders)
{
    BmpFixture f;
    // Size 0 selects the Windows 2 form, whose kind is 1 and which states its row size itself.
    f.headerSize = 0;
    f.width = 3;
    f.height = 2;
    // Three pixels of 4 bits need 12 bits, so 2 bytes hold a row. These rows are not padded to 4
    // bytes.
    f.rowBytes = 2;
    f.bitsPerPixel = 4;
    f.pixels = {0x12, 0x30, 0x45, 0x60};
    YBmpInfo info{};
    Image image = load(bmpBytes(f), 0, &info);
    ASSERT_TRUE(image);
    EXPECT_EQ(info.headerKind, 1);
    EXPECT_EQ(fieldsOf(image).pixelFormat, 0x3303003u);
    // The top row is the second stored, 45 60, and the high half of a byte is the left pixel.
    EXPECT_EQ(indexAt(image, 0, 0), 4);
    // The bottom row 12 30 holds the indices 1, 2, 3.
    EXPECT_EQ(indexAt(image, 2, 1), 3);
    f.rowBytes = 1; // 12 bits do not fit 1 byte
    load(bmpBytes(f), Y_ERROR_FORMAT);

    BmpFixture core;
    core.headerSize = 12;
    core.width = 2;
    core.height = -1;
    core.bitsPerPixel = 1;
    core.colourTable = {0, 0, 0, 255, 255, 255}; // two 3-byte entries, colours used by default
    // 0x40 is 01000000 in binary: with the leftmost pixel in the top bit, pixel 0 is 0 and pixel 1
    // is 1.
    core.pixels = {0x40, 0, 0, 0};
    image = load(bmpBytes(core), 0, &info);
    ASSERT_TRUE(image);
    EXPECT_EQ(info.coloursUsed, 2u);
    EXPECT_EQ(info.bottomUp, 0);
    EXPECT_EQ(indexAt(image, 1, 0), 1);
}

TEST(YBmpRead, Os2Fields)
{
    // Header of 64 bytes: after the 40 common bytes units, reserved, recording,
    // rendering (uint16 each), size 1, size 2, colour encoding, identifier.
    auto os2 = [](uint16_t rendering, uint32_t size1, uint16_t hotspotY = 0, uint16_t recording = 0) {
        BmpFixture f;
        f.headerSize = 64;
        f.width = 2;
        f.height = 2;
        f.bitsPerPixel = 8;
        f.coloursUsed = 1;
        f.colourTable = {0, 0, 0, 0};
        f.pixels = Bytes(8, 0);
        // A hotspot takes column 1, the last one of this 2-pixel image, so only its row can put it
        // outside.
        f.hotspotX = hotspotY != 0 ? 1 : 0;
        f.hotspotY = hotspotY;
        ytest::appendLe(f.headerTail, 0, 2);
        ytest::appendLe(f.headerTail, 0, 2);
        ytest::appendLe(f.headerTail, recording, 2);
        ytest::appendLe(f.headerTail, rendering, 2);
        // Four uint16 fields and four uint32 values add 24 bytes to the common 40, which makes 64.
        f.headerTail = f.headerTail + le32({size1, 0, 0, 0});
        return f;
    };
    // The limit of size 1 depends on the rendering value: with 1 it may reach 100, with 0 it may
    // not exceed the width of 2.
    load(bmpBytes(os2(1, 100)));
    load(bmpBytes(os2(1, 101)), Y_ERROR_FORMAT);
    load(bmpBytes(os2(0, 3)), Y_ERROR_FORMAT); // size 1 beyond the width
    // Rendering 4 and, in the next check, recording 1 are refused for their value alone; all sizes
    // are 0 there.
    load(bmpBytes(os2(4, 0)), Y_ERROR_FORMAT);
    load(bmpBytes(os2(0, 0, 0, 1)), Y_ERROR_FORMAT);
    YBmpInfo info{};
    // The file counts the hotspot row from the bottom, while the info counts it from the top.
    load(bmpBytes(os2(0, 0, 1)), 0, &info);
    EXPECT_EQ(info.hotspotY, 0); // 2 - 1 - 1
    // A hotspot below the bottom row turns negative: outside the image.
    load(bmpBytes(os2(0, 0, 2)), Y_ERROR_FORMAT);
    load(bmpBytes(os2(0, 0, 5)), Y_ERROR_FORMAT);
}

TEST(YBmpRead, WidthZeroLoadsAsOnePixel)
{
    // The file has no pixel bytes at all, yet the load succeeds with a single black pixel.
    BmpFixture f = rgbFixture(0, 1, {});
    const Image image = load(bmpBytes(f));
    ASSERT_TRUE(image);
    EXPECT_EQ(fieldsOf(image).width, 1u);
    EXPECT_EQ(fieldsOf(image).height, 1u);
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<YByte>{0, 0, 0}));
}

TEST(YBmpRead, ResolutionsInPixelsPerInch)
{
    // Each value is multiplied by 0.0254 and rounded to two decimals: 3780 gives 96.012 and so
    // 96.01, 19685 gives 499.999 and so 500. The comparison is exact, so a result without the
    // rounding would fail.
    const struct {
        int32_t pixelsPerMetre;
        YSingle dpi;
    } cases[] = {{2835, 72.01f}, {3780, 96.01f}, {11811, 300.0f}, {19685, 500.0f}, {0, 0}};
    for (const auto& c : cases) {
        BmpFixture f = rgbFixture(1, 1, Bytes(4, 0));
        f.horzPixelsPerMetre = c.pixelsPerMetre;
        f.vertPixelsPerMetre = c.pixelsPerMetre;
        const Image image = load(bmpBytes(f));
        ASSERT_TRUE(image);
        EXPECT_EQ(fieldsOf(image).horzResolution, c.dpi);
        EXPECT_EQ(fieldsOf(image).vertResolution, c.dpi);
    }
}

// RLE data of an 8- or 4-bit image (bottom-up, 4 pixels wide unless given).
Image loadRle(uint32_t bits, const Bytes& data, int32_t width = 4, int32_t height = 2, uint32_t imageSize = 0,
              std::optional<uint32_t> fileSize = std::nullopt)
{
    BmpFixture f;
    f.width = width;
    f.height = height;
    f.bitsPerPixel = bits;
    // The compression has to fit the depth: 1 is run-length data of 8 bits, 2 of 4 bits.
    f.compression = bits == 8 ? 1 : 2;
    // An argument of 0 means the real length of the data, because the reader refuses compressed
    // data with a size of 0.
    f.imageSize = imageSize != 0 ? imageSize : static_cast<uint32_t>(data.size());
    f.coloursUsed = 1;
    // A single entry keeps the files small. The data uses higher indices, and they are expected
    // back unchanged.
    f.colourTable = {0, 0, 0, 0};
    f.pixels = data;
    // Without a value the choice of the file size is left to the fixture.
    f.fileSize = fileSize;
    return load(bmpBytes(f));
}

using Rows = std::vector<std::vector<YByte>>;

Rows indices(const Image& image)
{
    Rows all;
    for (YUInt32 y = 0; y < fieldsOf(image).height; ++y) {
        // Each index gets a vector of its own, so a list of plain indices can use the same Rows
        // type as whole pixels.
        for (YUInt32 x = 0; x < fieldsOf(image).width; ++x) all.push_back({indexAt(image, x, y)});
    }
    return all;
}

TEST(YBmpRead, Rle8)
{
    // A pair is a count and a value; a count of 0 starts an escape: 0 ends the line, 1 the bitmap,
    // 2 moves by the next two bytes, and 3 or more copies that many bytes, padded to an even
    // number. In the delta case the move goes 5 rows up in a 2-row image, so the run of 8 after it
    // is dropped. Pixels that no run reaches stay 0.
    const struct {
        const char* name;
        Bytes data;
        Rows pixels; // top row first
    } cases[] = {
        // A run that fills the padded row, then end of line: no row skipped.
        {"end of line after a full row", {4, 7, 0, 0, 2, 9, 0, 1}, {{9}, {9}, {0}, {0}, {7}, {7}, {7}, {7}}},
        {"end of line at the start", {0, 0, 2, 5, 0, 1}, {{5}, {5}, {0}, {0}, {0}, {0}, {0}, {0}}},
        {"absolute run with padding", {0, 3, 1, 2, 3, 0, 1, 4, 0, 1}, {{0}, {0}, {0}, {0}, {1}, {2}, {3}, {4}}},
        {"delta past the last row", {1, 6, 0, 2, 0, 5, 1, 8}, {{0}, {0}, {0}, {0}, {6}, {0}, {0}, {0}}},
        {"data ends without end of bitmap", {2, 3}, {{0}, {0}, {0}, {0}, {3}, {3}, {0}, {0}}},
    };
    for (const auto& c : cases) {
        const Image image = loadRle(8, c.data);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(indices(image), c.pixels) << c.name;
    }
}

TEST(YBmpRead, Rle8ImageSizeBoundsTheData)
{
    // The declared size ends the data after the first run; the file size widens it.
    const Bytes data = {2, 3, 2, 4, 0, 1};
    // The image size of 2 covers just the pair 2 3, and a file size of 0 adds nothing, so the last
    // two pixels stay 0.
    Image image = loadRle(8, data, 4, 1, 2, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(indices(image), (Rows{{3}, {3}, {0}, {0}}));
    // File header 14, info header 40, one table entry 4 and 6 bytes of data: the file size now
    // reaches to the end of the data and the second run is used.
    image = loadRle(8, data, 4, 1, 2, 14 + 40 + 4 + 6);
    ASSERT_TRUE(image);
    EXPECT_EQ(indices(image), (Rows{{3}, {3}, {4}, {4}}));
}

TEST(YBmpRead, Rle4)
{
    // The first column of nibbles is the high half of a byte. The pair 3 AB writes A, B, A, and
    // the pair 1 C0 writes just C.
    const struct {
        const char* name;
        Bytes data;
        Rows pixels;
    } cases[] = {
        // Absolute run of 3 pixels: 2 bytes, no padding; then a run alternating nibbles.
        {"absolute 3", {0, 3, 0x12, 0x30, 3, 0xAB, 0, 1}, {{1}, {2}, {3}, {0xA}, {0xB}, {0xA}}},
        // Absolute run of 5: 3 bytes and one padding byte.
        {"absolute 5", {0, 5, 0x12, 0x34, 0x50, 0xFF, 1, 0xC0, 0, 1}, {{1}, {2}, {3}, {4}, {5}, {0xC}}},
    };
    for (const auto& c : cases) {
        // One row of 6 pixels holds the absolute run and the run after it, so a wrong padding
        // count would shift the second one.
        const Image image = loadRle(4, c.data, 6, 1);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(indices(image), c.pixels) << c.name;
    }
}

TEST(YBmpRead, Rle24OfOs2)
{
    BmpFixture f;
    f.headerSize = 64;
    f.width = 4;
    f.height = 1;
    f.bitsPerPixel = 24;
    // Under an OS/2 header 4 means 24-bit run-length data, while the same number in a Windows
    // header means JPEG.
    f.compression = 4;
    // First a run of one pixel, 10 20 30. Then 0 3 copies three pixels, 9 bytes, followed by one
    // padding byte to make the number even, and 0 1 ends the bitmap.
    f.pixels = {1, 10, 20, 30, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1};
    f.imageSize = static_cast<uint32_t>(f.pixels.size());
    const Image image = load(bmpBytes(f));
    ASSERT_TRUE(image);
    // Four pixels fill the single row, each with red first.
    EXPECT_EQ(ytest::pixelsOf(image),
              (Rows{{30, 20, 10}, {3, 2, 1}, {6, 5, 4}, {9, 8, 7}}));
}

} // namespace
