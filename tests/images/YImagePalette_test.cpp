/*
 * Checks reading, copying and replacing an image's palette, whole or by single entry. Changes are
 * verified in the image's own fields, not just through the getters. Limits follow the index width:
 * 2, 16 or 256 entries. An image without a palette reports length 0, while the other palette calls
 * tried on it are refused as invalid operations.
 */
#include "images/YImage.h"

#include "images/images.h"
#include "support/error_assertions.h"

#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::Image;

// A new 1-bit indexed image starts with black and white. The pointer from YImageGetPalette is the
// image's own storage, while YImageCopyPalette fills a buffer of the caller, here 2 entries of 3
// bytes.
TEST(YImagePalette, ReadAndCopy)
{
    Image image = ytest::makeImage(ypfIndexed1, 4, 1);
    YUInt32 length = 0;
    ASSERT_EQ(YImageGetPaletteLength(image.get(), &length), 0);
    EXPECT_EQ(length, 2u);
    void* palette = nullptr;
    ASSERT_EQ(YImageGetPalette(image.get(), &palette), 0);
    EXPECT_EQ(palette, fieldsOf(image).palette);
    // Filled with 7 so that the zeros of the black entry must really have been written.
    std::vector<YByte> copy(6, 7);
    ASSERT_EQ(YImageCopyPalette(image.get(), copy.data()), 0);
    EXPECT_EQ(copy, (std::vector<YByte>{0, 0, 0, 255, 255, 255}));
    EXPECT_Y_ERROR(YImageCopyPalette(image.get(), nullptr), Y_ERROR_ARGUMENT_NULL, L"pPalette is NULL", L"pPalette");

    YByte entry[3] = {};
    ASSERT_EQ(YImageGetPaletteEntry(image.get(), 1, entry), 0);
    EXPECT_EQ(entry[0], 255);
    const YByte red[3] = {255, 0, 0};
    ASSERT_EQ(YImageSetPaletteEntry(image.get(), 0, red), 0);
    EXPECT_EQ(static_cast<YByte*>(fieldsOf(image).palette)[0], 255);
    // Byte 3 starts entry 1, which has to stay white after entry 0 turned red.
    EXPECT_EQ(static_cast<YByte*>(fieldsOf(image).palette)[3], 255);
}

TEST(YImagePalette, SetPalette)
{
    Image image = ytest::makeImage(ypfIndexed8, 4, 1);
    // One entry more than 8-bit indices can address, so the buffer is long enough even for the
    // refused length of 257.
    const std::vector<YByte> entries(257 * 3, 9);
    EXPECT_EQ(YImageSetPalette(image.get(), entries.data(), 0), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(YImageSetPalette(image.get(), entries.data(), 257), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // Neither refused length changed the palette of 256 entries.
    EXPECT_EQ(fieldsOf(image).paletteLength, 256u);
    EXPECT_Y_ERROR(YImageSetPalette(image.get(), nullptr, 3), Y_ERROR_ARGUMENT_NULL, L"pPalette is NULL", L"pPalette");
    ASSERT_EQ(YImageSetPalette(image.get(), entries.data(), 3), 0);
    EXPECT_EQ(fieldsOf(image).paletteLength, 3u);
    // Byte 8 is the last byte of the third entry, 3 * 3 - 1.
    EXPECT_EQ(static_cast<YByte*>(fieldsOf(image).palette)[8], 9);
}

TEST(YImagePalette, RefusedAccess)
{
    Image rgb = ytest::makeImage(ypfRgb, 2, 1);
    const YByte entry[3] = {};
    YByte out[768] = {};
    // Starts at 9 so that the 0 below must come from the call.
    YUInt32 length = 9;
    EXPECT_EQ(YImageGetPaletteLength(rgb.get(), &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(YImageSetPalette(rgb.get(), entry, 1), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YImageCopyPalette(rgb.get(), out), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YImageGetPaletteEntry(rgb.get(), 0, out), Y_ERROR_INVALID_OPERATION);
    EXPECT_EQ(YImageSetPaletteEntry(rgb.get(), 0, entry), Y_ERROR_INVALID_OPERATION);

    Image indexed = ytest::makeImage(ypfIndexed4, 2, 1);
    // 4-bit indices reach 15, so 16 is the first entry out of range.
    EXPECT_EQ(YImageGetPaletteEntry(indexed.get(), 16, out), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(YImageSetPaletteEntry(indexed.get(), 16, entry), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_Y_ERROR(YImageGetPaletteEntry(indexed.get(), 0, nullptr), Y_ERROR_ARGUMENT_NULL, L"pValue is NULL",
                   L"pValue");
}

} // namespace
