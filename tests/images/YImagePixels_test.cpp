/*
 * Checks the generic pixel and index access across packed, interleaved, planar and indexed
 * formats. Values go in through the setters and are compared with the raw row bytes, or raw bytes
 * are set and read back through the getters. Packed pixels fill a byte from its high bits down,
 * and a write must leave the neighbours alone. On indexed images a pixel is a colour found through
 * the palette, while an index is the stored number. The last test fixes the order in which
 * arguments are checked.
 */
#include "images/YImagePixels.h"

#include "images/images.h"
#include "support/error_assertions.h"

#include <vector>

namespace {

using ytest::Image;
using ytest::rowBytes;

// Reads a pixel whose value fits in one byte; a wider format would overrun the variable. The start
// value 0xEE is no valid 1-bit or 4-bit pixel, so a getter that wrote nothing shows up.
YUInt32 pixelOf(const Image& image, YUInt32 x, YUInt32 y = 0)
{
    YByte value = 0xEE;
    EXPECT_EQ(YImageGetPixel(image.get(), x, y, &value), 0);
    return value;
}

TEST(YImagePixels, SubBytePixelsReplaceOnlyTheirField)
{
    Image gray4 = ytest::makeImage(0x201001, 3, 1);
    rowBytes(gray4, 0)[0] = 0;
    const YByte five = 5, ten = 10, sixteen = 16;
    ASSERT_EQ(YImageSetPixel(gray4.get(), 0, 0, &five), 0);
    ASSERT_EQ(YImageSetPixel(gray4.get(), 1, 0, &ten), 0);
    // Pixel 0 takes the high four bits and pixel 1 the low four: 5 and 10 give 0x5A. Writing 10 to
    // pixel 0 later gives 0xAA.
    EXPECT_EQ(rowBytes(gray4, 0)[0], 0x5A);
    EXPECT_EQ(pixelOf(gray4, 0), 5u);
    EXPECT_EQ(pixelOf(gray4, 1), 10u);
    ASSERT_EQ(YImageSetPixel(gray4.get(), 0, 0, &ten), 0);
    EXPECT_EQ(pixelOf(gray4, 1), 10u);
    EXPECT_EQ(rowBytes(gray4, 0)[0], 0xAA);
    ASSERT_EQ(YImageSetPixel(gray4.get(), 2, 0, &five), 0);
    // 16 needs five bits. It is refused rather than cut to 0, and the stored 5 stays.
    EXPECT_Y_ERROR(YImageSetPixel(gray4.get(), 2, 0, &sixteen), Y_ERROR_ARGUMENT, L"Invalid argument");
    EXPECT_EQ(pixelOf(gray4, 2), 5u);

    Image mono = ytest::makeImage(ypfMonochrome, 10, 2);
    rowBytes(mono, 1)[0] = 0xFF;
    rowBytes(mono, 1)[1] = 0x00;
    const YByte zero = 0, one = 1, two = 2;
    // Pixel 3 is bit 4 of the first byte, so clearing it turns 0xFF into 0xEF. Pixel 9 is the
    // second bit from the top of the next byte, 0x40.
    ASSERT_EQ(YImageSetPixel(mono.get(), 3, 1, &zero), 0);
    ASSERT_EQ(YImageSetPixel(mono.get(), 9, 1, &one), 0);
    EXPECT_EQ(rowBytes(mono, 1)[0], 0xEF);
    EXPECT_EQ(rowBytes(mono, 1)[1], 0x40);
    EXPECT_EQ(pixelOf(mono, 9, 1), 1u);
    EXPECT_EQ(YImageSetPixel(mono.get(), 0, 0, &two), Y_ERROR_ARGUMENT);
}

TEST(YImagePixels, InterleavedAndPlanarValues)
{
    Image rgb48 = ytest::makeImage(ypfRgb48, 2, 1);
    const YUInt16 colour[3] = {1, 0x203, 0xFFFF};
    ASSERT_EQ(YImageSetPixel(rgb48.get(), 1, 0, colour), 0);
    // Pixel 1 starts at byte 6, and each 16-bit channel is stored low byte first: 0x203 becomes 3,
    // 2.
    const YByte expected[6] = {1, 0, 3, 2, 0xFF, 0xFF};
    EXPECT_TRUE(std::equal(expected, expected + 6, rowBytes(rgb48, 0) + 6));
    YUInt16 back[3] = {};
    ASSERT_EQ(YImageGetPixel(rgb48.get(), 1, 0, back), 0);
    EXPECT_TRUE(std::equal(back, back + 3, colour));

    // Column x of every plane, the last column included; the value holds red, green, blue.
    Image planar = ytest::makeImage(ypfPlanarRgb, 3, 2);
    const YByte rgb[3] = {10, 20, 30};
    ASSERT_EQ(YImageSetPixel(planar.get(), 2, 1, rgb), 0);
    for (YUInt32 k = 0; k < 3; ++k) EXPECT_EQ(rowBytes(planar, 1, k)[2], rgb[k]);
    YByte read[3] = {};
    ASSERT_EQ(YImageGetPixel(planar.get(), 2, 1, read), 0);
    EXPECT_TRUE(std::equal(read, read + 3, rgb));
}

TEST(YImagePixels, IndexedPixels)
{
    Image indexed8 = ytest::makeImage(ypfIndexed8, 2, 1);
    const YUInt32 four = 4;
    // The vector is gone after this statement, so the entries read below must be the image's own
    // copy.
    ASSERT_EQ(YImageSetPalette(indexed8.get(), std::vector<YByte>{1, 2, 3, 4, 5, 6}.data(), 2), 0);
    // Written straight into the row, since the index setter would refuse 200 with a palette of two
    // entries.
    rowBytes(indexed8, 0)[0] = 200;
    rowBytes(indexed8, 0)[1] = 1;
    YByte entry[3] = {};
    ASSERT_EQ(YImageGetPixel(indexed8.get(), 0, 0, entry), 0);
    EXPECT_EQ(entry[0], 1); // beyond the palette: entry 0
    ASSERT_EQ(YImageGetPixel(indexed8.get(), 1, 0, entry), 0);
    EXPECT_EQ(entry[0], 4);
    YUInt32 index = 0;
    ASSERT_EQ(YImageGetPixelIndex(indexed8.get(), 0, 0, &index), 0);
    // The index getter returns the stored number unchanged, although the colour getter falls back
    // to entry 0 for it.
    EXPECT_EQ(index, 200u);
    EXPECT_EQ(YImageSetPixelIndex(indexed8.get(), 0, 0, four), Y_ERROR_ARGUMENT_OUT_OF_RANGE);

    // 2-bit indices: index 3 at x = 1 lies in bits 5 and 4.
    Image indexed2 = ytest::makeImage(0x2303003, 4, 1);
    rowBytes(indexed2, 0)[0] = 0;
    ASSERT_EQ(YImageSetPixelIndex(indexed2.get(), 1, 0, 3), 0);
    EXPECT_EQ(rowBytes(indexed2, 0)[0], 0x30);
    ASSERT_EQ(YImageGetPixelIndex(indexed2.get(), 1, 0, &index), 0);
    EXPECT_EQ(index, 3u);
    // Index 3 still fits in two bits, but with the palette cut to two entries it is refused. The
    // limit is the palette length, not the bit width.
    ASSERT_EQ(YImageSetPalette(indexed2.get(), std::vector<YByte>(6).data(), 2), 0);
    EXPECT_EQ(YImageSetPixelIndex(indexed2.get(), 1, 0, 3), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
}

TEST(YImagePixels, SetPixelStoresTheNearestEntry)
{
    Image indexed = ytest::makeImage(ypfIndexed8, 1, 1);
    const std::vector<YByte> colours = {0, 0,   0,   128, 0,   0,   0,   128, 0,   128, 128, 0,   0,   0,   128, 128,
                                        0, 128, 0,   128, 128, 128, 128, 128, 192, 192, 192, 255, 0,   0,   0,   255,
                                        0, 255, 255, 0,   0,   0,   255, 255, 0,   255, 0,   255, 255, 255, 255, 255};
    ASSERT_EQ(YImageSetPalette(indexed.get(), colours.data(), 16), 0);
    // Each channel is 2 away from entry 7 (128, 128, 128) and 62 away from entry 8 (192, 192,
    // 192), so index 7 is stored.
    const YByte grey[3] = {130, 130, 130};
    ASSERT_EQ(YImageSetPixel(indexed.get(), 0, 0, grey), 0);
    EXPECT_EQ(rowBytes(indexed, 0)[0], 7);
}

// Each call with several bad arguments shows which check comes first: the value pointer before the
// coordinates, then x before y, then the index.
TEST(YImagePixels, CheckOrderAndMessages)
{
    Image rgb = ytest::makeImage(ypfRgb, 3, 2);
    YByte value[3] = {};
    YUInt32 index = 0;
    EXPECT_Y_ERROR(YImageGetPixel(nullptr, 0, 0, value), Y_ERROR_ARGUMENT_NULL, L"hImage is NULL", L"hImage");
    EXPECT_Y_ERROR(YImageGetPixel(rgb.get(), 9, 9, nullptr), Y_ERROR_ARGUMENT_NULL, L"pValue is NULL", L"pValue");
    EXPECT_Y_ERROR(YImageSetPixel(rgb.get(), 3, 9, value), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"x is greater than or equal to image width", L"x");
    EXPECT_Y_ERROR(YImageGetPixel(rgb.get(), 2, 2, value), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"y is greater than or equal to image height", L"y");
    // Index access on an image without palette: -7 before the value pointer and the coordinates.
    EXPECT_EQ(YImageGetPixelIndex(rgb.get(), 9, 9, nullptr), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YImageSetPixelIndex(rgb.get(), 9, 9, 0), Y_ERROR_INVALID_OPERATION);
    Image indexed = ytest::makeImage(ypfIndexed8, 2, 2);
    EXPECT_EQ(YImageGetPixelIndex(indexed.get(), 2, 0, &index), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // Both y = 2 and index 300 are out of range and share one error code, so only the message read
    // next tells that y was checked first. No other library call may come between, as it could
    // replace the error record.
    EXPECT_EQ(YImageSetPixelIndex(indexed.get(), 0, 2, 300), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_TRUE(ytest::hasError(Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"y is greater than or equal to image height", L"y"));
}

} // namespace
