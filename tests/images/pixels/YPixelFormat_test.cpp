/*
 * Checks the arithmetic on pixel format codes: which codes are valid, what sizes follow from a
 * code, how rows, planes and whole images are measured without exceeding 32 bits, and where a
 * packed pixel lies in its byte. The sizes build on each other, from the bits of a pixel to the
 * bytes of a row, then to the stride and the image. Functions that can fail return a result code
 * and deliver the size through a pointer.
 */
#include "images/pixels/YPixelFormatInternal.h"

#include "support/error_assertions.h"

namespace {

using namespace y::images;

// The predicate and the checking function must agree on each code. In a code, the hex digit at bit
// 20 is the base-2 logarithm of the bits per channel and the digit at bit 12 is the channel count:
// 0x60F000 means 15 channels of 64 bits.
TEST(YPixelFormat, ValidCodes)
{
    const YPixelFormat valid[] = {
        0x1001,     0x101001,   0x201001,  0x301001, 0x311001,  0x521001,   0x302101,   0x303000,
        0x303003,   0x304203,   0x1303003, 0x4303003, 0x10303003, 0x10304103, 0x401001, 0x402101,
        0x403003,   0x304103,   0x404203,  0x2303003, 0x3303003, 0x1304103,  0x4304103, 0x621001,
        0x60F000,   0x20000000 | 0x301001, // reserved bits are not examined
    };
    for (YPixelFormat format : valid) {
        EXPECT_TRUE(isValidPixelFormat(format)) << std::hex << format;
        EXPECT_EQ(checkPixelFormat(format), 0) << std::hex << format;
    }
}

TEST(YPixelFormat, InvalidCodesFailWithInvalidArgument)
{
    const YPixelFormat invalid[] = {
        0x0,        // no channel
        0x2001,     // two 1-bit channels
        0x1303001,  // indexed gray entries
        0x1203003,  // indexed 4-bit entries
        0x10301001, // planar single channel
        0x11303003, // planar indexed
        0x211001,   // signed 4-bit
        0x421001,   // 16-bit float
        0x721001,   // 128-bit float
        0x701001,   // 128-bit unsigned
        0x331001,   // channel type 3
        0x5303003,  // 16-bit index
        0x303002,   // colour space 2
        0x302001,   // gray with two colour channels
        0x303103,   // RGB plus alpha in three channels
        0x304303,   // alpha kind 3
        0x301101,   // gray with alpha in one channel
        0x302100,   // colour space 0 with alpha
    };
    for (YPixelFormat format : invalid) {
        // Both functions are asked again here, so that a rule added to one but not the other shows
        // up.
        EXPECT_FALSE(isValidPixelFormat(format)) << std::hex << format;
        EXPECT_Y_ERROR(checkPixelFormat(format), -10, L"Invalid argument");
    }
}

TEST(YPixelFormat, DerivedQuantities)
{
    const struct {
        YPixelFormat format;
        // For indexed formats bitsPerPixel is the width of the index, while valueSize is the size
        // of a palette entry: 0x4304103 has 8 and 4. For planar formats bitsPerPixel covers a
        // single plane but valueSize all channels, so planar RGB gives 8 and 3. Channels narrower
        // than a byte still count as one byte, and maxPaletteLength is 0 without an index.
        YUInt32 bitsPerPixel, valueSize, planeCount, maxPaletteLength, bytesPerChannel;
    } cases[] = {
        {ypfMonochrome, 1, 1, 1, 0, 1},
        {0x201001, 4, 1, 1, 0, 1},
        {ypfGrayscale, 8, 1, 1, 0, 1},
        {ypfGrayscale16, 16, 2, 1, 0, 2},
        {0x521001, 32, 4, 1, 0, 4},
        {ypfRgb, 24, 3, 1, 0, 1},
        {ypfRgba, 32, 4, 1, 0, 1},
        {0x404203, 64, 8, 1, 0, 2},
        {ypfIndexed1, 1, 3, 1, 2, 1},
        {0x2303003, 2, 3, 1, 4, 1},
        {ypfIndexed4, 4, 3, 1, 16, 1},
        {ypfIndexed8, 8, 3, 1, 256, 1},
        {0x4304103, 8, 4, 1, 256, 1},
        {ypfPlanarRgb, 8, 3, 3, 0, 1},
        {0x10404103, 16, 8, 4, 0, 2},
        {0x60F000, 64 * 15, 120, 1, 0, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        EXPECT_EQ(bitsPerPixelOf(c.format), c.bitsPerPixel);
        EXPECT_EQ(valueSizeOf(c.format), c.valueSize);
        EXPECT_EQ(planeCountOf(c.format), c.planeCount);
        EXPECT_EQ(maxPaletteLengthOf(c.format), c.maxPaletteLength);
        EXPECT_EQ(bytesPerChannelOf(c.format), c.bytesPerChannel);
    }
}

TEST(YPixelFormat, RowSizesAndDefaultStrides)
{
    const struct {
        YPixelFormat format;
        // The minimal row rounds the bits up to whole bytes and the stride rounds that up to a
        // multiple of 4: 33 monochrome pixels need 33 bits, so 5 bytes and a stride of 8. With
        // 0xFFFFFFFF one-bit pixels the bits just fit, but adding 7 to round up would wrap in 32
        // bits.
        YUInt32 width, minimalRow, stride;
    } cases[] = {
        {ypfGrayscale, 3, 3, 4},  {ypfRgb, 1, 3, 4},         {ypfRgb, 5, 15, 16},
        {ypfMonochrome, 10, 2, 4}, {ypfMonochrome, 33, 5, 8}, {ypfIndexed4, 3, 2, 4},
        {0x101001, 17, 5, 8},      {ypfPlanarRgb, 5, 5, 8},   {ypfGrayscale, 0, 0, 0},
        {ypfMonochrome, 0xFFFFFFFF, 0x20000000, 0x20000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << " width " << std::dec << c.width);
        YUInt32 value = 0;
        ASSERT_EQ(minimalRowSize(c.format, c.width, &value), 0);
        EXPECT_EQ(value, c.minimalRow);
        ASSERT_EQ(defaultStride(c.format, c.width, &value), 0);
        EXPECT_EQ(value, c.stride);
        // A requested stride of 0 has to give the same result as defaultStride.
        ASSERT_EQ(resolveStride(c.format, c.width, 0, &value), 0);
        EXPECT_EQ(value, c.stride);
    }
}

TEST(YPixelFormat, GivenStrideMustHoldTheRow)
{
    YUInt32 stride = 0;
    // A given stride is returned unchanged and need not be a multiple of 4: 3 is accepted here
    // although the default would be 4.
    ASSERT_EQ(resolveStride(ypfGrayscale, 3, 3, &stride), 0);
    EXPECT_EQ(stride, 3u);
    EXPECT_Y_ERROR(resolveStride(ypfGrayscale, 3, 2, &stride), -10, L"Invalid argument");
    ASSERT_EQ(resolveStride(ypfMonochrome, 10, 2, &stride), 0);
    EXPECT_EQ(stride, 2u);
    EXPECT_Y_ERROR(resolveStride(ypfMonochrome, 10, 1, &stride), -10, L"Invalid argument");
}

TEST(YPixelFormat, SizesBeyond32BitsAreRefused)
{
    // An arbitrary starting value that shows whether a failing call writes to its output.
    YUInt32 size = 7;
    // 0xFFFFFFFF pixels of 8 bits: the row's bits do not fit.
    EXPECT_Y_ERROR(minimalRowSize(ypfGrayscale, 0xFFFFFFFF, &size), -10,
                   L"width * bitsPerPixel is greater than Y_SIZE_TYPE_MAX");
    // 0x0AAAAAAB pixels of 24 bits make 2^32 + 8 bits. One pixel fewer would make 2^32 - 16 and
    // fit.
    EXPECT_Y_ERROR(defaultStride(ypfRgb, 0x0AAAAAAB, &size), -10,
                   L"width * bitsPerPixel is greater than Y_SIZE_TYPE_MAX");
    EXPECT_Y_ERROR(resolveStride(ypfRgb, 0x0AAAAAAB, 0, &size), -10,
                   L"width * bitsPerPixel is greater than Y_SIZE_TYPE_MAX");
    EXPECT_EQ(size, 7u);

    ASSERT_EQ(planeSize(0x10000, 0xFFFF, &size), 0);
    EXPECT_EQ(size, 0xFFFF0000u);
    EXPECT_Y_ERROR(planeSize(0x10000, 0x10000, &size), -10, L"stride * height is greater than Y_SIZE_TYPE_MAX");
    // This product wraps to 1 in 32 bits, so testing the truncated result would let it through.
    EXPECT_Y_ERROR(planeSize(0xFFFFFFFF, 0xFFFFFFFF, &size), -10,
                   L"stride * height is greater than Y_SIZE_TYPE_MAX");

    // Three planes of 0x5555 rows count as 0xFFFF rows, the largest number that fits at this
    // stride; one more row per plane gives 0x10002.
    ASSERT_EQ(imageSize(ypfPlanarRgb, 0x10000, 0x5555, &size), 0);
    EXPECT_EQ(size, 0xFFFF0000u);
    EXPECT_Y_ERROR(imageSize(ypfPlanarRgb, 0x10000, 0x5556, &size), -10,
                   L"stride * height * planeCount is greater than Y_SIZE_TYPE_MAX");
    // With 15 planes the full product exceeds even 64 bits, so the limit has to be tested before
    // the last multiplication can wrap.
    EXPECT_Y_ERROR(imageSize(0x1060F000, 0xFFFFFFFF, 0xFFFFFFFF, &size), -10,
                   L"stride * height * planeCount is greater than Y_SIZE_TYPE_MAX");
}

TEST(YPixelFormat, PackedPixelPositions)
{
    // The first pixel takes the most significant bits of each byte.
    EXPECT_EQ(packedByteIndex(0, 1), 0u);
    EXPECT_EQ(packedShift(0, 1), 7u);
    EXPECT_EQ(packedShift(7, 1), 0u);
    EXPECT_EQ(packedByteIndex(9, 1), 1u);
    // Pixel 9 is the second one of byte 1, so it sits one place below the top bit, at shift 6.
    EXPECT_EQ(packedShift(9, 1), 6u);
    EXPECT_EQ(packedShift(1, 2), 4u);
    EXPECT_EQ(packedShift(0, 4), 4u);
    EXPECT_EQ(packedShift(1, 4), 0u);
    // Pixel 5 starts at bit 20, which lies in byte 2.
    EXPECT_EQ(packedByteIndex(5, 4), 2u);
}

} // namespace
