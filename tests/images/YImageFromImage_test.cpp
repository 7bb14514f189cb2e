/*
 * Checks copies made from an existing image: conversion to a pixel format, a rectangle, a clone
 * and a crop. Two helpers build small sources with known bytes, and the tests compare rows,
 * stride, resolution, range and palette of the result with them. Cloning and cropping treat
 * indexed pixels differently: a clone finds indices again by colour, a crop keeps them. Failing
 * calls must leave the caller's handle as it was.
 */
#include "images/YImageCopy.h"

#include "images/images.h"
#include "support/error_assertions.h"

#include <cstring>
#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::Image;
using ytest::rowBytes;

using Bytes = std::vector<YByte>;

// A non-null marker that is compared but not dereferenced. With nullptr instead, a failing call
// that cleared the handle would go unnoticed.
HYImage const untouched = reinterpret_cast<HYImage>(0x1);

// Row 0 is red, green, blue; row 1 is (10, 20, 30), white, black. Each row gets its own 9-byte
// copy because stride 0 leaves the row length to the library, and rows may be padded.
Image rgbImage()
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreate(ypfRgb, 3, 2, 0, 300, 150, &handle), 0);
    Image image(handle);
    const Bytes rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 255, 255, 255, 0, 0, 0};
    std::memcpy(rowBytes(image, 0), rows.data(), 9);
    std::memcpy(rowBytes(image, 1), rows.data() + 9, 9);
    return image;
}

TEST(YImageCreateFromImage, GrayCopyOfAnRgbImage)
{
    Image rgb = rgbImage();
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreateFromImage(ypfGrayscale, 0, rgb.get(), &handle), 0);
    Image gray(handle);
    EXPECT_EQ(handle->type, YGrayscaleImageTypeDescriptor());
    // Weights 299, 587 and 114 per thousand, rounded by adding 500: pure red gives (299 * 255 +
    // 500) / 1000 = 76, green 150 and blue 29.
    EXPECT_EQ(Bytes(rowBytes(gray, 0), rowBytes(gray, 0) + 3), (Bytes{76, 150, 29}));
    EXPECT_EQ(rowBytes(gray, 1)[0], (299 * 10 + 587 * 20 + 114 * 30 + 500) / 1000);
    EXPECT_EQ(fieldsOf(gray).horzResolution, 300.0f);
    EXPECT_EQ(fieldsOf(gray).vertResolution, 150.0f);

    // Resolutions 1 and 2 replace the source's 300 and 150, which the plain call above carried
    // over. The handle can be reused because gray already holds the first image.
    ASSERT_EQ(YImageCreateFromImageWithResolution(ypfRgb, 12, 1, 2, rgb.get(), &handle), 0);
    Image copy(handle);
    EXPECT_EQ(fieldsOf(copy).stride, 12u);
    EXPECT_EQ(fieldsOf(copy).vertResolution, 2.0f);
    EXPECT_EQ(std::memcmp(rowBytes(copy, 1), rowBytes(rgb, 1), 9), 0);
}

TEST(YImageCreateFromImageRect, RectangleEdges)
{
    Image rgb = rgbImage();
    HYImage handle = untouched;
    ASSERT_EQ(YImageCreateFromImageRect(ypfRgb, 0, rgb.get(), 1, 1, 2, 1, &handle), 0);
    Image rect(handle);
    EXPECT_EQ(Bytes(rowBytes(rect, 0), rowBytes(rect, 0) + 6), (Bytes{255, 255, 255, 0, 0, 0}));
    // The successful call overwrote the handle, so the marker is set again before the failing
    // ones.
    handle = untouched;
    // Left 2 plus width 2 is 4, one past the width of 3.
    EXPECT_EQ(YImageCreateFromImageRect(ypfRgb, 0, rgb.get(), 2, 0, 2, 1, &handle), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // Top 0xFFFFFFFF plus height 2 wraps to 1 in 32 bits, which would pass a plain sum check
    // against height 2.
    EXPECT_EQ(YImageCreateFromImageRectWithResolution(ypfRgb, 0, 0, 0, rgb.get(), 0, 0xFFFFFFFF, 1, 2, &handle),
              Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // The creation checks leave the handle variable alone too.
    EXPECT_EQ(
        YImageCreateFromImageRectEx(ypfRgb, nullptr, nullptr, nullptr, 0, 0, -1, 0, rgb.get(), 0, 0, 1, 1, &handle),
        Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(handle, untouched);
    EXPECT_Y_ERROR(YImageCreateFromImage(ypfRgb, 0, nullptr, &handle), Y_ERROR_ARGUMENT_NULL, L"hSrcImage is NULL",
                   L"hSrcImage");
}

// Entries 3 and 7 both hold red 30, so indices 3 and 7 show the same colour but stay
// distinguishable in the pixel bytes.
Image indexedWithRepeatedColour()
{
    Image image = ytest::makeImage(ypfIndexed8, 4, 1);
    Bytes palette(8 * 3, 0);
    for (int i = 0; i < 8; ++i) palette[3 * i] = static_cast<YByte>(10 * i);
    palette[3 * 7] = palette[3 * 3];
    EXPECT_EQ(YImageSetPalette(image.get(), palette.data(), 8), 0);
    const Bytes indices = {7, 3, 1, 7};
    std::memcpy(rowBytes(image, 0), indices.data(), 4);
    return image;
}

TEST(YImageClone, IndexedPixelsTakeTheFirstEntryOfTheirColour)
{
    Image source = indexedWithRepeatedColour();
    HYImage handle = nullptr;
    ASSERT_EQ(YImageClone(source.get(), &handle), 0);
    Image clone(handle);
    // Index 7 becomes 3, the first entry with that colour; 3 and 1 stay.
    EXPECT_EQ(Bytes(rowBytes(clone, 0), rowBytes(clone, 0) + 4), (Bytes{3, 3, 1, 3}));
    EXPECT_EQ(fieldsOf(clone).paletteLength, 8u);
    EXPECT_EQ(std::memcmp(fieldsOf(clone).palette, fieldsOf(source).palette, 24), 0);
}

TEST(YImageClone, ExactCopy)
{
    const YByte minimum = 3, maximum = 200;
    HYImage handle = nullptr;
    // Stride 7 for a width of 5 and the range 3 to 200 are deliberately not defaults, so a clone
    // that recomputed them would be caught.
    ASSERT_EQ(YImageCreateEx(ypfGrayscale, &minimum, &maximum, nullptr, 0, 5, 3, 7, 10, 20, &handle), 0);
    Image source(handle);
    ytest::fillRandom(source, 1);
    ASSERT_EQ(YImageClone(source.get(), &handle), 0);
    Image clone(handle);
    const YImage& c = fieldsOf(clone);
    EXPECT_EQ(c.stride, 7u);
    EXPECT_EQ(*static_cast<YByte*>(c.minValue), 3);
    EXPECT_EQ(*static_cast<YByte*>(c.maxValue), 200);
    EXPECT_EQ(c.vertResolution, 20.0f);
    EXPECT_EQ(ytest::pixelsOf(clone), ytest::pixelsOf(source));
}

TEST(YImageCrop, KeepsIndicesAndPalette)
{
    Image source = indexedWithRepeatedColour();
    HYImage handle = untouched;
    // The rectangle at 9, 9 is outside the image as well, so the missing result pointer has to be
    // checked first.
    EXPECT_Y_ERROR(YImageCrop(source.get(), 9, 9, 1, 1, nullptr), Y_ERROR_ARGUMENT_NULL, L"pHImage is NULL",
                   L"pHImage");
    EXPECT_EQ(YImageCrop(source.get(), 1, 0, 4, 1, &handle), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(handle, untouched);
    ASSERT_EQ(YImageCrop(source.get(), 1, 0, 3, 1, &handle), 0);
    Image crop(handle);
    // The last pixel stays 7, where a clone would give 3. The stride of 4 below is the 3-byte row
    // rounded up.
    EXPECT_EQ(Bytes(rowBytes(crop, 0), rowBytes(crop, 0) + 3), (Bytes{3, 1, 7}));
    EXPECT_EQ(fieldsOf(crop).stride, 4u);
    EXPECT_EQ(std::memcmp(fieldsOf(crop).palette, fieldsOf(source).palette, 24), 0);
}

TEST(YImageCrop, SubByteCrop)
{
    Image mono = ytest::makeImage(ypfMonochrome, 20, 2);
    ytest::fillRandom(mono, 2);
    HYImage handle = nullptr;
    // Columns 5 to 15 start inside a byte and span two source bytes, so the bits must be shifted
    // into place and a byte copy would not do.
    ASSERT_EQ(YImageCrop(mono.get(), 5, 1, 11, 1, &handle), 0);
    Image crop(handle);
    for (YUInt32 x = 0; x < 11; ++x) EXPECT_EQ(ytest::pixelAt(crop, x, 0), ytest::pixelAt(mono, 5 + x, 1)) << x;
}

} // namespace
