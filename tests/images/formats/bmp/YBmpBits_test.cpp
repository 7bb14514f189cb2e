/*
 * Checks the exchange of BMP pixels as bare rows, without file headers. Rows plus masks go in and
 * become an image; an image goes out as rows plus a separately allocated colour table. The tests
 * follow alpha through both directions and the limits on strides, depths and pointers.
 */
#include "images/formats/bmp/YBmp.h"

#include "core/YMemory.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <cstring>
#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::Image;
using ytest::pixelAt;

// Builds an image from raw rows and checks the result code. At 32 bits the masks put blue, green
// and red in the first three bytes of a pixel; other depths pass zero masks.
Image fromBits(YInt32 bits, const std::vector<YByte>& rows, YUInt32 width, YUInt32 height, YUInt32 stride,
               YUInt32 alphaMask = 0, YBool premultiplied = 0, YResult expected = 0)
{
    HYImage image = nullptr;
    EXPECT_EQ(YBmpCreateImageFromBits(bits, 0, 0, alphaMask, bits == 32 ? 0xFF0000 : 0, bits == 32 ? 0xFF00 : 0,
                                      bits == 32 ? 0xFF : 0, premultiplied, 1, width, height, stride, rows.data(), 0,
                                      0, &image),
              expected);
    return Image(image);
}

TEST(YBmpBits, AlphaStaysAsItIs)
{
    // Bottom-up rows of 32-bit ARGB: alpha not complemented either way.
    const std::vector<YByte> rows = {1, 2, 3, 40, 5, 6, 7, 80};
    const Image image = fromBits(32, rows, 1, 2, 4, 0xFF000000);
    ASSERT_TRUE(image);
    EXPECT_EQ(fieldsOf(image).pixelFormat, 0x304103u);
    // Pixel (0, 0) comes from the second stored row, 5 6 7 80: the colours swap to red, green,
    // blue and 80 is kept.
    EXPECT_EQ(pixelAt(image, 0, 0), (std::vector<YByte>{7, 6, 5, 80}));
    const Image premultiplied = fromBits(32, rows, 1, 2, 4, 0xFF000000, 1);
    EXPECT_EQ(fieldsOf(premultiplied).pixelFormat, 0x304203u);

    // Each output starts with a value that differs from the expected one, so a result the call
    // leaves unwritten fails the test.
    std::vector<YByte> out(8, 0xEE);
    void* palette = reinterpret_cast<void*>(1);
    YUInt32 paletteLength = 9;
    YBool paletteHasAlpha = 1;
    ASSERT_EQ(YBmpSaveImageToBits(image.get(), ybpkArgb32, out.data(), 0, 1, &palette, &paletteLength,
                                  &paletteHasAlpha),
              0);
    EXPECT_EQ(out, rows);
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(paletteLength, 0u);
    EXPECT_EQ(paletteHasAlpha, 0);
}

TEST(YBmpBits, AlphaColourTableForPixelBuffersOnly)
{
    HYImage handle = nullptr;
    const YByte entries[] = {10, 20, 30, 40, 50, 60};
    // Nine 1-bit pixels need two bytes, and the second byte holds a single pixel.
    ASSERT_EQ(YImageCreateEx(0x1303003, nullptr, nullptr, entries, 2, 9, 1, 0, 0, 0, &handle), 0);
    const Image image(handle);
    ytest::rowBytes(image, 0)[0] = 0x80;
    ytest::rowBytes(image, 0)[1] = 0x80;
    YBmpWriteInfo settings{ybpkIndexedAlpha1, 1};
    void* buffer = nullptr;
    YSizeType size = 0;
    // The file form refuses this kind, while the pixel-buffer form below accepts the same image.
    EXPECT_EQ(YBmpSaveImageToMemoryEx(image.get(), &settings, &buffer, &size), Y_ERROR_ARGUMENT);

    // The two bytes of pixels are padded to a row of 4.
    std::vector<YByte> out(4, 0xEE);
    void* palette = nullptr;
    YUInt32 paletteLength = 0;
    YBool paletteHasAlpha = 0;
    ASSERT_EQ(YBmpSaveImageToBits(image.get(), ybpkIndexedAlpha1, out.data(), 0, 1, &palette, &paletteLength,
                                  &paletteHasAlpha),
              0);
    EXPECT_EQ(paletteHasAlpha, 1);
    ASSERT_EQ(paletteLength, 2u);
    const auto* table = static_cast<const YByte*>(palette);
    // Three-byte entries grow to four with 255 added, and the colour order stays: 10 20 30 becomes
    // 10 20 30 255.
    EXPECT_EQ(std::vector<YByte>(table, table + 8), (std::vector<YByte>{10, 20, 30, 255, 40, 50, 60, 255}));
    // The table belongs to the caller once the save succeeds.
    YMemFree(palette);
    EXPECT_EQ(out[0], 0x80);
    // Seven bits of this byte belong to no pixel, so they are masked out of the comparison.
    EXPECT_EQ(out[1] & 0x80, 0x80);
}

TEST(YBmpBits, ArgumentErrors)
{
    const std::vector<YByte> rows(16, 0);
    HYImage image = nullptr;
    EXPECT_Y_ERROR(YBmpCreateImageFromBits(24, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 4, nullptr, 0, 0, &image),
                   Y_ERROR_ARGUMENT_NULL, L"Argument is NULL");
    // The argument after the premultiplied flag is 2 here, which is neither of the two boolean
    // values.
    EXPECT_EQ(YBmpCreateImageFromBits(24, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 4, rows.data(), 0, 0, &image),
              Y_ERROR_ARGUMENT);
    fromBits(2, rows, 1, 1, 4, 0, 0, Y_ERROR_ARGUMENT);  // no pixel format for 2 bits
    fromBits(24, rows, 2, 1, 5, 0, 0, Y_ERROR_ARGUMENT); // stride below a packed row
    const Image gray = ytest::makeImage(0x301001, 5, 1);
    std::vector<YByte> out(8);
    void* palette = nullptr;
    YUInt32 length = 0;
    YBool hasAlpha = 0;
    // Five pixels of 8 bits do not fit a stride of 4; the padded row of 8 is accepted below.
    EXPECT_EQ(YBmpSaveImageToBits(gray.get(), ybpkIndexed8, out.data(), 4, 1, &palette, &length, &hasAlpha),
              Y_ERROR_ARGUMENT);
    EXPECT_EQ(YBmpSaveImageToBits(gray.get(), ybpkIndexed8, out.data(), 8, 1, nullptr, &length, &hasAlpha),
              Y_ERROR_ARGUMENT_NULL);
    ASSERT_EQ(YBmpSaveImageToBits(gray.get(), ybpkIndexed8, out.data(), 8, 1, &palette, &length, &hasAlpha), 0);
    // The gray image was created without a palette, yet it is saved with a table of 256 entries.
    EXPECT_EQ(length, 256u);
    YMemFree(palette);
}

} // namespace
