/*
 * Copies rectangles of pixels between images, into caller memory and through a row converter, and
 * compares the results with bytes worked out by hand or by a plain pixel-by-pixel model. The model
 * serves the copies within one format, including those where source and destination share memory;
 * conversions are checked against literal bytes. Refused calls are checked for their error code,
 * and partly for the message and for leaving the destination as it was.
 */
#include "images/YImageCopy.h"

#include "core/YMemory.h"
#include "images/YImageCopyInternal.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <cstring>
#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::Image;
using ytest::rowBytes;

using Bytes = std::vector<YByte>;
using Pixels = std::vector<Bytes>;

// What a copy of the rectangle must give: the destination's pixels with the rectangle's
// replaced by the source's, read before anything was written.
Pixels expectedCopy(const Image& src, YUInt32 left, YUInt32 top, YUInt32 width, YUInt32 height, const Image& dst,
                    YUInt32 dstLeft, YUInt32 dstTop)
{
    // Both images are read in full first, so the same image may be passed as source and
    // destination and the result still comes from the old pixels. Pixels are taken over byte for
    // byte, which makes the model valid only for two images of one format.
    const Pixels source = ytest::pixelsOf(src);
    Pixels result = ytest::pixelsOf(dst);
    const YUInt32 srcWidth = fieldsOf(src).width, dstWidth = fieldsOf(dst).width;
    for (YUInt32 y = 0; y < height; ++y) {
        for (YUInt32 x = 0; x < width; ++x) {
            // The lists run row by row without padding, so the index uses the width, not the
            // stride: (2, 2) in an image 9 wide is entry 20.
            result[(dstTop + y) * dstWidth + dstLeft + x] = source[(top + y) * srcWidth + left + x];
        }
    }
    return result;
}

TEST(YImageCopy, SubByteCopiesChangeOnlyTheTargetPixels)
{
    // Offsets and widths are chosen by where they fall in a byte. In monochrome, 5 to 2 with width
    // 3 stays within one byte, 8 to 3 starts on a byte boundary only in the source, 3 to 8 only in
    // the destination, and width 13 ends in the middle of a byte.
    const struct {
        YPixelFormat format;
        YUInt32 left, dstLeft, width, height;
    } cases[] = {
        {ypfMonochrome, 5, 2, 3, 1},  {ypfMonochrome, 0, 0, 16, 3}, {ypfMonochrome, 0, 0, 13, 2},
        {ypfMonochrome, 8, 3, 17, 2}, {ypfMonochrome, 3, 8, 17, 2}, {ypfMonochrome, 7, 7, 1, 3},
        {ypfMonochrome, 1, 9, 22, 3}, {0x101001, 1, 2, 9, 2},       {0x101001, 4, 0, 8, 2},
        {0x201001, 1, 0, 6, 2},       {0x201001, 2, 3, 7, 3},       {ypfIndexed4, 1, 1, 5, 2},
        {0x2303003, 3, 1, 6, 3},      {ypfIndexed1, 9, 4, 14, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << std::dec << " from " << c.left << " to " << c.dstLeft
                                        << ", width " << c.width);
        // Large enough for each case: the furthest column reached is 9 + 22 = 31 of 40, and source
        // rows 1 to 3 are the last of 4.
        Image src = ytest::makeImage(c.format, 40, 4);
        Image dst = ytest::makeImage(c.format, 40, 4);
        ytest::fillRandom(src, 1);
        ytest::fillRandom(dst, 2);
        // Has to be computed before the copy, which overwrites the pixels the model starts from.
        const Pixels expected = expectedCopy(src, c.left, 1, c.width, c.height, dst, c.dstLeft, 0);
        ASSERT_EQ(YImageCopy(src.get(), c.left, 1, c.width, c.height, dst.get(), c.dstLeft, 0), 0);
        // Compares all 160 pixels, so a neighbour damaged in a shared byte is found too.
        EXPECT_EQ(ytest::pixelsOf(dst), expected);
    }
}

TEST(YImageCopy, ThreePixelsOfAMonochromeRow)
{
    Image src = ytest::imageWithRows(ypfMonochrome, 16, 1, {0x05, 0x00}, 2); // pixels 5 and 7 set
    Image dst = ytest::imageWithRows(ypfMonochrome, 16, 1, {0xFF, 0xFF}, 2);
    ASSERT_EQ(YImageCopy(src.get(), 5, 0, 3, 1, dst.get(), 2, 0), 0);
    // The leftmost pixel is the highest bit. Source pixels 5, 6 and 7 are 1, 0, 1 and land on 2, 3
    // and 4, so only pixel 3 of the full byte is cleared.
    EXPECT_EQ(rowBytes(dst, 0)[0], 0b11101111);
    EXPECT_EQ(rowBytes(dst, 0)[1], 0xFF);
}

TEST(YImageCopy, ConvertsToTheDestinationFormat)
{
    Image rgb = ytest::imageWithRows(ypfRgb, 2, 1, {0, 0, 255, 255, 255, 255}, 6);
    Image gray = ytest::imageWithRows(ypfGrayscale, 3, 1, {1, 2, 3}, 3);
    ASSERT_EQ(YImageCopy(rgb.get(), 0, 0, 2, 1, gray.get(), 1, 0), 0);
    // Blue becomes (114 * 255 + 500) / 1000 = 29 and white 255. The first pixel keeps its 1
    // because the copy starts at column 1.
    EXPECT_EQ(Bytes(rowBytes(gray, 0), rowBytes(gray, 0) + 3), (Bytes{1, 29, 255}));
}

TEST(YImageCopy, RectanglesOutsideChangeNothing)
{
    Image src = ytest::makeImage(ypfGrayscale, 4, 4);
    Image dst = ytest::makeImage(ypfGrayscale, 4, 4);
    ytest::fillRandom(src, 3);
    ytest::fillRandom(dst, 4);
    const Pixels before = ytest::pixelsOf(dst);
    EXPECT_Y_ERROR(YImageCopy(src.get(), 0, 0, 2, 2, dst.get(), 3, 0), Y_ERROR_ARGUMENT_OUT_OF_RANGE,
                   L"Argument is out of range");
    // This time the source is too narrow (3 + 2 > 4); above it was the destination.
    EXPECT_EQ(YImageCopy(src.get(), 3, 0, 2, 1, dst.get(), 0, 0), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which a check of the plain sum would let through.
    EXPECT_EQ(YImageCopy(src.get(), 0, 0xFFFFFFFF, 1, 2, dst.get(), 0, 0), Y_ERROR_ARGUMENT_OUT_OF_RANGE);
    EXPECT_EQ(ytest::pixelsOf(dst), before);
    EXPECT_Y_ERROR(YImageCopy(src.get(), 0, 0, 1, 1, nullptr, 0, 0), Y_ERROR_ARGUMENT_NULL, L"hDstImage is NULL",
                   L"hDstImage");
    EXPECT_Y_ERROR(YImageCopy(nullptr, 0, 0, 1, 1, dst.get(), 0, 0), Y_ERROR_ARGUMENT_NULL, L"hSrcImage is NULL",
                   L"hSrcImage");
    // An empty rectangle is accepted even at the far corner, since 4 + 0 does not exceed 4.
    EXPECT_EQ(YImageCopy(src.get(), 4, 4, 0, 0, dst.get(), 4, 4), 0);
}

// With one image on both sides, the order of copying matters. Moving the row 1, 2, 3 one pixel
// right from the front would give 1, 1, 1 instead of 1, 1, 2, and moving left from the back fails
// in the same way. The cases cover both directions, within rows and across them, for whole-byte,
// planar and sub-byte formats.
TEST(YImageCopy, OverlappingCopiesOntoTheSameImage)
{
    const struct {
        YPixelFormat format;
        YUInt32 left, top, width, height, dstLeft, dstTop;
    } cases[] = {
        {ypfGrayscale, 0, 0, 9, 7, 0, 0}, // the whole image onto itself
        {ypfGrayscale, 0, 0, 6, 5, 2, 2}, // down and right
        {ypfGrayscale, 2, 2, 6, 5, 0, 0}, // up and left
        {ypfGrayscale, 0, 1, 9, 6, 0, 0}, // one row up
        {ypfGrayscale, 0, 0, 9, 6, 0, 1}, // one row down
        {ypfGrayscale, 0, 0, 8, 7, 1, 0}, // within the rows, rightwards
        {ypfRgb, 1, 0, 8, 7, 0, 0},       // within the rows, leftwards
        {ypfRgb, 0, 0, 7, 5, 2, 1},        {ypfPlanarRgb, 0, 0, 7, 5, 1, 2}, {ypfMonochrome, 0, 0, 9, 7, 0, 0},
        {ypfMonochrome, 0, 0, 6, 5, 3, 1}, // sub-byte, unaligned both sides
        {ypfMonochrome, 3, 1, 6, 5, 0, 0}, {0x201001, 1, 0, 7, 6, 0, 1},     {ypfIndexed8, 0, 0, 8, 6, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << std::dec << " (" << c.left << ", " << c.top
                                        << ") to (" << c.dstLeft << ", " << c.dstTop << ")");
        Image image = ytest::makeImage(c.format, 9, 7);
        ytest::fillRandom(image, 5);
        const Pixels expected = expectedCopy(image, c.left, c.top, c.width, c.height, image, c.dstLeft, c.dstTop);
        ASSERT_EQ(YImageCopy(image.get(), c.left, c.top, c.width, c.height, image.get(), c.dstLeft, c.dstTop), 0);
        EXPECT_EQ(ytest::pixelsOf(image), expected);
    }
}

// The two handles differ although their pixels overlap, so comparing handles is not enough to
// notice the overlap. Column 0, row 0 of the view is (1, 1) of the image, which makes this a copy
// down and right.
TEST(YImageCopy, FromAnImageIntoAViewOfItsOwnPixels)
{
    Image image = ytest::makeImage(ypfGrayscale, 8, 6);
    ytest::fillRandom(image, 6);
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreateWrapperForImageRect(image.get(), 1, 1, 7, 5, &handle), 0);
    // Declared after the image, so it is released before the pixels it refers to.
    Image view(handle);
    const Pixels source = ytest::pixelsOf(image);
    ASSERT_EQ(YImageCopy(image.get(), 0, 0, 7, 5, view.get(), 0, 0), 0);
    for (YUInt32 y = 0; y < 5; ++y) {
        // Rows of the saved pixels are 8 long, the width of the image and not of the view.
        for (YUInt32 x = 0; x < 7; ++x) EXPECT_EQ(ytest::pixelAt(image, x + 1, y + 1), source[y * 8 + x]);
    }
}

TEST(YImageCopy, IndicesOrColours)
{
    Image src = ytest::imageWithRows(ypfIndexed8, 2, 1, {5, 200}, 2);
    Image same = ytest::makeImage(ypfIndexed8, 2, 1);
    ASSERT_EQ(YImageCopy(src.get(), 0, 0, 2, 1, same.get(), 0, 0), 0);
    // With equal palettes the indices themselves are kept.
    EXPECT_EQ(Bytes(rowBytes(same, 0), rowBytes(same, 0) + 2), (Bytes{5, 200}));

    // Another palette: the colours are matched. Entry 5 of the colour palette is
    // (128, 0, 128); here it is entry 1.
    Image other = ytest::makeImage(ypfIndexed8, 2, 1);
    const Bytes palette = {0, 0, 0, 128, 0, 128};
    ASSERT_EQ(YImageSetPalette(other.get(), palette.data(), 2), 0);
    ASSERT_EQ(YImageCopy(src.get(), 0, 0, 1, 1, other.get(), 1, 0), 0);
    // A copied index would be 5 and an untouched pixel 0, so 1 can only come from matching the
    // colour.
    EXPECT_EQ(rowBytes(other, 0)[1], 1);
}

TEST(YImageCopyToData, IntoCallerMemory)
{
    Image rgb = ytest::imageWithRows(ypfRgb, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}, 6);
    // Two rows of 4 bytes, of which the picture fills 2. The filler value shows whether the
    // padding is written.
    Bytes gray(8, 0xEE);
    void* planes[1] = {gray.data()};
    ASSERT_EQ(YImageCopyToData(rgb.get(), ypfGrayscale, 4, planes), 0);
    // Red gives 76, green 150 and blue 29, from the weights 299, 587 and 114 in thousandths,
    // rounded.
    EXPECT_EQ(gray, (Bytes{76, 150, 0xEE, 0xEE, 29, 0, 0xEE, 0xEE}));

    // This call has no parameter for a palette, so an indexed destination is refused.
    EXPECT_Y_ERROR(YImageCopyToData(rgb.get(), ypfIndexed8, 4, planes), Y_ERROR_ARGUMENT_NULL, L"dstPalette is NULL",
                   L"dstPalette");
    EXPECT_Y_ERROR(YImageCopyToData(rgb.get(), ypfGrayscale, 4, nullptr), Y_ERROR_ARGUMENT_NULL, L"arPlanes is NULL",
                   L"arPlanes");
    // A row of two gray pixels needs 2 bytes, more than the stride of 1.
    EXPECT_EQ(YImageCopyToData(rgb.get(), ypfGrayscale, 1, planes), Y_ERROR_ARGUMENT);
}

TEST(YImageCopyRectToData, AtAnOffsetOfCallerMemory)
{
    Image mono = ytest::imageWithRows(ypfMonochrome, 8, 2, {0xFF, 0x0F}, 1);
    Bytes bits(4, 0x00);
    void* planes[1] = {bits.data()};
    ASSERT_EQ(YImageCopyRectToData(mono.get(), 2, 0, 5, 2, ypfMonochrome, nullptr, nullptr, nullptr, 0, 2, planes, 3, 0,
                                   Y_TRUE),
              0);
    // Source pixels 2 to 6 go to bits 3 to 7. In the first row all five are set; in the second,
    // 0x0F, they are 0, 0, 1, 1, 1. The second byte of each row stays 0 because the stride is 2.
    EXPECT_EQ(bits, (Bytes{0b00011111, 0x00, 0b00000111, 0x00}));
    // Refused because 4 + 5 exceeds the image's 8 columns.
    EXPECT_EQ(YImageCopyRectToData(mono.get(), 4, 0, 5, 2, ypfMonochrome, nullptr, nullptr, nullptr, 0, 2, planes, 0, 0,
                                   Y_TRUE),
              Y_ERROR_ARGUMENT_OUT_OF_RANGE);
}

TEST(YImageConvertData, BetweenCallerDescriptions)
{
    const Bytes rgb = {255, 255, 255, 0, 0, 0};
    Bytes planar(6, 0);
    const void* srcPlanes[1] = {rgb.data()};
    // One buffer holds the three planes one after another, each a single row of 2 bytes. The
    // destination is described before the source in this call, unlike in the image copies.
    void* dstPlanes[3] = {planar.data(), planar.data() + 2, planar.data() + 4};
    ASSERT_EQ(YImageConvertData(ypfPlanarRgb, 2, dstPlanes, ypfRgb, 6, srcPlanes, 2, 1), 0);
    EXPECT_EQ(planar, (Bytes{255, 0, 255, 0, 255, 0}));
    EXPECT_Y_ERROR(YImageConvertData(ypfRgb, 6, nullptr, ypfRgb, 6, srcPlanes, 2, 1), Y_ERROR_ARGUMENT_NULL,
                   L"arDstPlanes is NULL", L"arDstPlanes");
    EXPECT_EQ(YImageConvertData(0x2001, 6, dstPlanes, ypfRgb, 6, srcPlanes, 2, 1), Y_ERROR_ARGUMENT);
}

TEST(YImageConvertPalette, PaletteOfAConversion)
{
    Image gray = ytest::makeImage(ypfGrayscale, 2, 2);
    void* palette = nullptr;
    YUInt32 length = 0;
    // Neither true nor false, so the check below proves that the call wrote it.
    YBool given = 7;
    ASSERT_EQ(YImageGetConvertedPalette(gray.get(), ypfIndexed8, nullptr, nullptr, &palette, &length, &given), 0);
    EXPECT_EQ(length, 256u);
    EXPECT_EQ(given, Y_FALSE);
    // Entries take 3 bytes, so entry 100 starts at byte 300; its first byte equals its index.
    EXPECT_EQ(static_cast<YByte*>(palette)[3 * 100], 100);
    // The palette was allocated by the call and belongs to the caller.
    YMemFree(palette);
    EXPECT_Y_ERROR(YImageConvertPalette(ypfIndexed8, nullptr, nullptr, ypfGrayscale, nullptr, nullptr, nullptr, 0,
                                        &palette, nullptr, &given),
                   Y_ERROR_ARGUMENT_NULL, L"pPaletteLength is NULL", L"pPaletteLength");
}

TEST(YPixelConverterCreateFromImage, RowsOutOfAnImage)
{
    Image indexed = ytest::imageWithRows(ypfIndexed8, 3, 2, {0, 7, 255, 246, 0, 0}, 3);
    Bytes row(3);
    void* planes[1] = {row.data()};
    YPixelConverter* converter = nullptr;
    ASSERT_EQ(YPixelConverterCreateFromImage(indexed.get(), ypfGrayscale, nullptr, nullptr, nullptr, 0, planes, 0,
                                             Y_TRUE, &converter),
              0);
    // Each call converts the next row of the image into the same three bytes, so a row has to be
    // read before the next call replaces it.
    ASSERT_EQ(YPixelConverterConvertRow(converter), 0);
    EXPECT_EQ(row, (Bytes{0, 192, 255}));
    ASSERT_EQ(YPixelConverterConvertRow(converter), 0);
    // Index 246 stands for the colour (255, 251, 240), which gives 251442 / 1000 = 251: the
    // palette's colour is converted, not the index.
    EXPECT_EQ(row[0], (299 * 255 + 587 * 251 + 114 * 240 + 500) / 1000);
    YPixelConverterFree(converter);
}

} // namespace
