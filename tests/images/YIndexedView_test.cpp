/*
 * Checks indexed views, which show an image's pixels through a palette, either on the same memory
 * or as a converted copy. Sharing needs indices as wide as the source pixels and a fitting value
 * range; a gray source then gets a gray ramp as its palette. Tests tell the two apart by comparing
 * plane pointers and the ownsPixels flag. YImageCheckIndexedView answers beforehand whether
 * sharing is possible and whether the gray range runs backwards.
 */
#include "images/YIndexedView.h"

#include "images/YImagePixels.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::Image;
using ytest::rowBytes;

using Bytes = std::vector<YByte>;

// Assumes three bytes per entry. It does not suit palettes with an alpha channel, whose entries
// take four bytes.
Bytes paletteOf(const Image& image)
{
    const YImage& fields = fieldsOf(image);
    const auto* bytes = static_cast<const YByte*>(fields.palette);
    return Bytes(bytes, bytes + 3 * fields.paletteLength);
}

// Suits formats whose minimum and maximum take one byte each. A minimum above the maximum gives a
// reversed image. EXPECT is used because gtest's ASSERT macros need a function returning void.
Image imageWithRange(YPixelFormat format, YByte minimum, YByte maximum, YUInt32 width = 8, YUInt32 height = 2)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreateEx(format, &minimum, &maximum, nullptr, 0, width, height, 0, 0, 0, &handle), 0);
    return Image(handle);
}

TEST(YIndexedView, GrayViewOfAReversedMonochromeImage)
{
    // With minimum 1 and maximum 0, a 0 bit is white and a 1 bit black, so the view's palette
    // starts with white.
    Image mono = imageWithRange(ypfMonochrome, 1, 0);
    rowBytes(mono, 1)[0] = 0xA5;
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreateGrayIndexedView(mono.get(), nullptr, nullptr, &handle), 0);
    Image view(handle);
    const YImage& v = fieldsOf(view);
    EXPECT_EQ(v.pixelFormat, ypfIndexed1);
    EXPECT_EQ(paletteOf(view), (Bytes{255, 255, 255, 0, 0, 0}));
    EXPECT_EQ(v.planes[0], fieldsOf(mono).planes[0]);
    EXPECT_EQ(v.stride, fieldsOf(mono).stride);
    // The view borrows the pixels, so the image has to outlive it. Here mono is declared first and
    // therefore destroyed last.
    EXPECT_FALSE(v.ownsPixels);
    EXPECT_EQ(*static_cast<YByte*>(v.maxValue), 255);
    // A pixel set through the view lands in the image's bytes.
    ASSERT_EQ(YImageSetPixelIndex(handle, 1, 1, 1), 0);
    EXPECT_EQ(rowBytes(mono, 1)[0], 0xE5);
}

// The ramp's step is 255 divided by the highest level: 255 for 1 bit, 85 for 2, 17 for 4 and 1 for
// 8. The second palette entry shows it.
TEST(YIndexedView, GrayViewsOfEveryDepth)
{
    const struct {
        YPixelFormat gray;
        YPixelFormat view;
        Bytes firstEntries;
    } cases[] = {
        {ypfMonochrome, ypfIndexed1, {0, 0, 0, 255, 255, 255}},
        {0x101001, 0x2303003, {0, 0, 0, 85, 85, 85}},
        {0x201001, ypfIndexed4, {0, 0, 0, 17, 17, 17}},
        {ypfGrayscale, ypfIndexed8, {0, 0, 0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.gray);
        Image gray = ytest::makeImage(c.gray, 5, 2);
        HYImage handle = nullptr;
        ASSERT_EQ(YImageCreateGrayIndexedView(gray.get(), nullptr, nullptr, &handle), 0);
        Image view(handle);
        EXPECT_EQ(fieldsOf(view).pixelFormat, c.view);
        EXPECT_EQ(fieldsOf(view).planes[0], fieldsOf(gray).planes[0]);
        const Bytes palette = paletteOf(view);
        EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 6), c.firstEntries);
    }
}

TEST(YIndexedView, GrayViewRefusals)
{
    HYImage handle = reinterpret_cast<HYImage>(0x1);
    for (YPixelFormat format : {YPixelFormat{ypfGrayscale16}, YPixelFormat{ypfRgb}, YPixelFormat{0x302101}}) {
        Image image = ytest::makeImage(format, 2, 2);
        EXPECT_Y_ERROR(YImageCreateGrayIndexedView(image.get(), nullptr, nullptr, &handle), Y_ERROR_ARGUMENT,
                       L"Invalid argument");
    }
    // Levels 10 to 200 are neither the full 8-bit range nor its reverse, so this image is refused
    // despite a suitable format.
    Image narrowRange = imageWithRange(ypfGrayscale, 10, 200);
    EXPECT_EQ(YImageCreateGrayIndexedView(narrowRange.get(), nullptr, nullptr, &handle), Y_ERROR_ARGUMENT);
    // One check covers the refused calls above, since all of them were given the same handle.
    EXPECT_EQ(handle, reinterpret_cast<HYImage>(0x1));
    EXPECT_Y_ERROR(YImageCreateGrayIndexedView(nullptr, nullptr, nullptr, &handle), Y_ERROR_ARGUMENT_NULL,
                   L"hImage is NULL", L"hImage");
}

TEST(YIndexedView, CheckTable)
{
    Image gray = ytest::makeImage(ypfGrayscale, 2, 1);
    Image reversed4 = imageWithRange(0x201001, 15, 0);
    Image indexed4 = ytest::makeImage(ypfIndexed4, 2, 1);
    Image signed8 = ytest::makeImage(0x311001, 2, 1);
    // Differs from gray's own minimum of 0, which is enough to rule out sharing in the second
    // case.
    const YByte hundred = 100;
    const struct {
        const char* name;
        YPixelFormat format;
        // A reference, so the images above must stay alive while the table is used.
        const Image& image;
        const void* minValue;
        bool shared, reversed;
    } cases[] = {
        {"same format and range", ypfGrayscale, gray, nullptr, true, false},
        {"same format, other range", ypfGrayscale, gray, &hundred, false, false},
        {"plain format", ypfRgb, gray, nullptr, false, false},
        {"gray levels as indices", ypfIndexed8, gray, nullptr, true, false},
        {"other index width", ypfIndexed4, gray, nullptr, false, false},
        {"reversed 4-bit gray", ypfIndexed4, reversed4, nullptr, true, true},
        {"indices of equal width", 0x3304103, indexed4, nullptr, true, false},
        {"indices of other width", ypfIndexed8, indexed4, nullptr, false, false},
        {"signed gray", ypfIndexed8, signed8, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start value 7 counts as true, so an answer of false must have been written by the
        // call.
        YBool shared = 7, reversed = 7;
        ASSERT_EQ(YImageCheckIndexedView(c.format, c.image.get(), c.minValue, nullptr, &shared, &reversed), 0);
        EXPECT_EQ(shared != 0, c.shared);
        EXPECT_EQ(reversed != 0, c.reversed);
    }
}

TEST(YIndexedView, ConvertedCopyWhenNotShared)
{
    Image gray = ytest::imageWithRows(ypfGrayscale, 3, 1, {0, 128, 255}, 3);
    HYImage handle = nullptr;
    // Shared is allowed but neither required nor possible for 4-bit indices: a copy.
    ASSERT_EQ(YImageCreateIndexedView(gray.get(), ypfIndexed4, nullptr, nullptr, Y_FALSE, Y_TRUE, &handle), 0);
    Image copy(handle);
    EXPECT_NE(fieldsOf(copy).planes[0], fieldsOf(gray).planes[0]);
    EXPECT_TRUE(fieldsOf(copy).ownsPixels);
    // Byte 3 is the red of entry 1, and 255 / 15 = 17.
    EXPECT_EQ(paletteOf(copy)[3], 17); // the gray ramp of 4 bits
    // Gray levels taken as indices: 0, 128 and 255 of 255 become 0, 8 and 15 of 15.
    EXPECT_EQ(rowBytes(copy, 0)[0], 0x08);
    EXPECT_EQ(rowBytes(copy, 0)[1] >> 4, 15);

    // Neither required nor allowed: a copy even where sharing would work.
    ASSERT_EQ(YImageCreateIndexedView(gray.get(), ypfIndexed8, nullptr, nullptr, Y_FALSE, Y_FALSE, &handle), 0);
    Image copy8(handle);
    EXPECT_NE(fieldsOf(copy8).planes[0], fieldsOf(gray).planes[0]);
    // Index and gray level have the same width here, so 128 stays 128.
    EXPECT_EQ(rowBytes(copy8, 0)[1], 128);

    // The copy is made in the given range and then takes the format's default range.
    const YByte entryMax[3] = {127, 127, 127};
    ASSERT_EQ(YImageCreateIndexedView(gray.get(), ypfIndexed8, nullptr, entryMax, Y_FALSE, Y_FALSE, &handle), 0);
    Image ranged(handle);
    // The ramp ends at 127 instead of 255, while the image's own maximum below is back at the
    // default 255.
    EXPECT_EQ(paletteOf(ranged)[3 * 255], 127);
    EXPECT_EQ(static_cast<YByte*>(fieldsOf(ranged).maxValue)[0], 255);
}

TEST(YIndexedView, SharedViewOfAnIndexedImage)
{
    Image indexed = ytest::makeImage(ypfIndexed4, 4, 2);
    HYImage handle = nullptr;
    // Sharing is required here. It works because both formats use 4-bit indices, even though the
    // palette entries differ in size.
    ASSERT_EQ(YImageCreateIndexedView(indexed.get(), 0x3304103, nullptr, nullptr, Y_TRUE, Y_TRUE, &handle), 0);
    Image view(handle);
    EXPECT_EQ(fieldsOf(view).planes[0], fieldsOf(indexed).planes[0]);
    ASSERT_EQ(fieldsOf(view).paletteLength, 16u);
    // Entry 9 of the colour palette, now with an opaque alpha channel.
    const auto* entry = static_cast<const YByte*>(fieldsOf(view).palette) + 4 * 9;
    EXPECT_EQ(Bytes(entry, entry + 4), (Bytes{255, 0, 0, 255}));

    // 8-bit indices cannot lie over 4-bit pixels. As sharing is required, the call fails instead
    // of falling back to a copy.
    EXPECT_EQ(YImageCreateIndexedView(indexed.get(), ypfIndexed8, nullptr, nullptr, Y_TRUE, Y_TRUE, &handle),
              Y_ERROR_ARGUMENT);
    EXPECT_EQ(YImageCreateIndexedView(indexed.get(), 0x2001, nullptr, nullptr, Y_TRUE, Y_TRUE, &handle),
              Y_ERROR_ARGUMENT);
    EXPECT_Y_ERROR(YImageCreateIndexedView(indexed.get(), ypfIndexed4, nullptr, nullptr, Y_TRUE, Y_TRUE, nullptr),
                   Y_ERROR_ARGUMENT_NULL, L"pHImage is NULL", L"pHImage");
}

} // namespace
