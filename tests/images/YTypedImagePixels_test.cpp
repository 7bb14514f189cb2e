/*
 * Checks the pixel and range functions tied to one image subtype: grayscale, RGB and monochrome.
 * They exchange a byte, a YRgb or a YInt32 instead of an untyped pointer, and the tests compare
 * the result with the raw row bytes. Handles of another subtype are refused, whereas the generic
 * functions accept them.
 */
#include "images/YImagePixels.h"

#include "images/images.h"
#include "support/error_assertions.h"

namespace {

using ytest::Image;
using ytest::rowBytes;

// The pixel at 2, 1 is the last of the image. Row 2 and column 3 are the first positions outside,
// and each is reported with its own message.
TEST(YTypedImagePixels, Grayscale)
{
    Image gray = ytest::makeImage(ypfGrayscale, 3, 2);
    ASSERT_EQ(YGrayscaleImageSetPixel(gray.get(), 2, 1, 77), 0);
    EXPECT_EQ(rowBytes(gray, 1)[2], 77);
    YByte value = 0;
    ASSERT_EQ(YGrayscaleImageGetPixel(gray.get(), 2, 1, &value), 0);
    EXPECT_EQ(value, 77);
    ASSERT_EQ(YGrayscaleImageGetMaxValue(gray.get(), &value), 0);
    EXPECT_EQ(value, 255);
    ASSERT_EQ(YGrayscaleImageGetMinValue(gray.get(), &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_Y_ERROR(YGrayscaleImageGetPixel(gray.get(), 0, 2, &value), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"y is greater than or equal to image height", L"y");
    EXPECT_Y_ERROR(YGrayscaleImageGetPixel(gray.get(), 3, 0, &value), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"x is greater than or equal to image width", L"x");
    EXPECT_Y_ERROR(YGrayscaleImageGetPixel(gray.get(), 0, 0, nullptr), Y_ERROR_ARGUMENT_NULL, L"pValue is NULL",
                   L"pValue");
}

TEST(YTypedImagePixels, Rgb)
{
    Image rgb = ytest::makeImage(ypfRgb, 2, 1);
    const YRgb colour{1, 2, 3};
    ASSERT_EQ(YRgbImageSetPixel(rgb.get(), 1, 0, &colour), 0);
    // Pixel 1 starts at byte 3, in the order red, green, blue, so byte 5 is blue.
    EXPECT_EQ(rowBytes(rgb, 0)[3], 1);
    EXPECT_EQ(rowBytes(rgb, 0)[5], 3);
    YRgb value{};
    ASSERT_EQ(YRgbImageGetPixel(rgb.get(), 1, 0, &value), 0);
    EXPECT_EQ(value.green, 2);
    ASSERT_EQ(YRgbImageGetMaxValue(rgb.get(), &value), 0);
    // The sum reaches 765 only if every channel is 255.
    EXPECT_EQ(value.red + value.green + value.blue, 3 * 255);
}

TEST(YTypedImagePixels, MonochromeBits)
{
    Image mono = ytest::makeImage(ypfMonochrome, 8, 1);
    rowBytes(mono, 0)[0] = 0x55;
    // Pixel 0 is the highest bit: 0x55 becomes 0xD5, and writing 0 brings 0x55 back with the other
    // bits unchanged.
    ASSERT_EQ(YMonochromeImageSetPixel(mono.get(), 0, 0, 1), 0);
    EXPECT_EQ(rowBytes(mono, 0)[0], 0xD5);
    YInt32 value = 0;
    ASSERT_EQ(YMonochromeImageGetPixel(mono.get(), 0, 0, &value), 0);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(YMonochromeImageSetPixel(mono.get(), 0, 0, 0), 0);
    EXPECT_EQ(rowBytes(mono, 0)[0], 0x55);
    // Any non-zero value sets the bit, here 5 at pixel 6: 0x55 with 0x02 set is 0x57. The generic
    // YImageSetPixel refuses values above 1 instead.
    ASSERT_EQ(YMonochromeImageSetPixel(mono.get(), 6, 0, 5), 0);
    EXPECT_EQ(rowBytes(mono, 0)[0], 0x57);
    ASSERT_EQ(YMonochromeImageGetMaxValue(mono.get(), &value), 0);
    EXPECT_EQ(value, 1);

    // In a reversed image the minimum is 1. It is returned as stored, not swapped into ascending
    // order.
    const YByte one = 1, zero = 0;
    HYImage reversed = nullptr;
    ASSERT_EQ(YImageCreateEx(ypfMonochrome, &one, &zero, nullptr, 0, 8, 1, 0, 0, 0, &reversed), 0);
    Image holder(reversed);
    ASSERT_EQ(YMonochromeImageGetMinValue(reversed, &value), 0);
    EXPECT_EQ(value, 1);
}

TEST(YTypedImagePixels, OnlyTheirOwnSubtype)
{
    Image gray = ytest::makeImage(ypfGrayscale, 2, 2);
    // Also gray, but with 16-bit pixels, which the byte-based grayscale functions must refuse.
    Image gray16 = ytest::makeImage(ypfGrayscale16, 2, 2);
    YRgb rgb{};
    YByte byte = 0;
    YInt32 bit = 0;
    EXPECT_Y_ERROR(YRgbImageGetPixel(gray.get(), 0, 0, &rgb), Y_ERROR_ARGUMENT,
                   L"hImage type is not the one that is expected", L"hImage");
    EXPECT_EQ(YMonochromeImageSetPixel(gray.get(), 0, 0, 1), Y_ERROR_ARGUMENT);
    // The range getters check the subtype as well, not just the pixel functions.
    EXPECT_EQ(YMonochromeImageGetMinValue(gray.get(), &bit), Y_ERROR_ARGUMENT);
    EXPECT_EQ(YGrayscaleImageGetPixel(gray16.get(), 0, 0, &byte), Y_ERROR_ARGUMENT);
    EXPECT_Y_ERROR(YGrayscaleImageSetPixel(nullptr, 0, 0, 1), Y_ERROR_ARGUMENT_NULL, L"hImage is NULL", L"hImage");
    // The generic functions take every subtype.
    EXPECT_EQ(YImageGetPixel(gray.get(), 1, 1, &byte), 0);
}

} // namespace
