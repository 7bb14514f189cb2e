/*
 * Checks the factories that build an image from pixels in the caller's memory: plain, by
 * rectangle, from separate planes, and with format conversion. Successful calls are followed from
 * a small hand-written source buffer to the bytes of the new image, read through rowBytes. Refused
 * calls start with a marker in the handle variable and must leave it there. Source rows and image
 * rows have separate strides, and much of what is tested is how the two combine.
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

HYImage const untouched = reinterpret_cast<HYImage>(0x1);

// The defaults describe a valid call, a 3 × 2 RGB image whose source rows take 3 * 3 = 9 bytes, so
// a case names just the fields it breaks. The null flags stand in for pointers that exist only
// inside the loop.
struct FactoryCall {
    YPixelFormat format = ypfRgb;
    YUInt32 width = 3, height = 2, stride = 0;
    float horz = 0, vert = 0;
    YInt32 srcStride = 9;
    bool nullPixels = false;
    bool nullHandle = false;
};

// Each case breaks one more rule than the checks before it look at, so that the
// result shows which check ran first.
TEST(YImageCreateFromData, CheckOrder)
{
    // The limits are hit closely: strides of 8 and -8 are one byte short of a 9-byte row, and
    // 0x10000 * 0x10000 is 2^32, one more than 32 bits hold. A width of 0x8000000 is 2^27, so
    // pixels of 32 bits or more bring the row to at least 2^32 bits.
    const struct {
        const char* name;
        FactoryCall call;
        YResult code;
        const wchar_t* message;
        const wchar_t* param;
    } cases[] = {
        {"planar before NULL pixels",
         {.format = ypfPlanarRgb, .srcStride = 0, .nullPixels = true},
         Y_ERROR_ARGUMENT,
         L"Invalid argument",
         nullptr},
        {"NULL pixels before stride 0",
         {.srcStride = 0, .nullPixels = true, .nullHandle = true},
         Y_ERROR_ARGUMENT_NULL,
         L"srcPixels is NULL",
         L"srcPixels"},
        {"stride 0 before NULL handle",
         {.width = 0, .srcStride = 0, .nullHandle = true},
         Y_ERROR_ARGUMENT,
         L"Invalid argument",
         nullptr},
        {"NULL handle before the format",
         {.format = 0x2001, .nullHandle = true},
         Y_ERROR_ARGUMENT_NULL,
         L"pHImage is NULL",
         L"pHImage"},
        {"unknown format before the size",
         {.format = 0x2001, .width = 0},
         Y_ERROR_ARGUMENT,
         L"Invalid argument",
         nullptr},
        {"width 0", {.width = 0}, Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"Argument is out of range", nullptr},
        {"height 0", {.height = 0}, Y_ERROR_ARGUMENT_OUT_OF_RANGE, L"Argument is out of range", nullptr},
        {"negative resolution before the stride",
         {.stride = 1, .horz = -1},
         Y_ERROR_ARGUMENT_OUT_OF_RANGE,
         L"Argument is out of range",
         nullptr},
        {"negative vertical resolution",
         {.vert = -1},
         Y_ERROR_ARGUMENT_OUT_OF_RANGE,
         L"Argument is out of range",
         nullptr},
        {"stride below the row", {.stride = 8}, Y_ERROR_ARGUMENT, L"Invalid argument", nullptr},
        {"height × stride beyond 32 bits",
         {.format = ypfGrayscale, .width = 1, .height = 0x10000, .stride = 0x10000},
         Y_ERROR_ARGUMENT,
         L"stride * height is greater than Y_SIZE_TYPE_MAX",
         nullptr},
        {"row bits beyond 32 bits",
         {.format = 0x404103, .width = 0x8000000},
         Y_ERROR_ARGUMENT,
         L"width * bitsPerPixel is greater than Y_SIZE_TYPE_MAX",
         nullptr},
        {"indexed format: no palette can be passed",
         {.format = ypfIndexed8},
         Y_ERROR_ARGUMENT,
         L"Invalid argument",
         nullptr},
        {"source rows shorter than a row", {.srcStride = 8}, Y_ERROR_ARGUMENT, L"Invalid argument", nullptr},
        {"source rows shorter than a row, upward", {.srcStride = -8}, Y_ERROR_ARGUMENT, L"Invalid argument", nullptr},
    };
    // Far smaller than some of the sizes claimed, which works only because those calls are refused
    // before a pixel is read.
    const Bytes pixels(64);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HYImage handle = untouched;
        EXPECT_Y_ERROR(YImageCreateFromData(c.call.format, c.call.width, c.call.height, c.call.stride, c.call.horz,
                                            c.call.vert, c.call.srcStride, c.call.nullPixels ? nullptr : pixels.data(),
                                            c.call.nullHandle ? nullptr : &handle),
                       c.code, c.message, c.param);
        EXPECT_EQ(handle, untouched);
    }
}

TEST(YImageCreateFromData, CopiesTheRowsOfAFrame)
{
    const Bytes frame = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    HYImage handle = nullptr;
    // The stride of 0 leaves the choice to the factory, which gives 12 for a 9-byte row; the
    // comparisons below therefore stop after 9 bytes.
    ASSERT_EQ(YImageCreateFromData(ypfRgb, 3, 2, 0, 96, 72, 9, frame.data(), &handle), 0);
    Image image(handle);
    const YImage& fields = fieldsOf(image);
    EXPECT_EQ(handle->type, YRgbImageTypeDescriptor());
    EXPECT_EQ(fields.stride, 12u);
    EXPECT_EQ(Bytes(rowBytes(image, 0), rowBytes(image, 0) + 9), Bytes(frame.begin(), frame.begin() + 9));
    EXPECT_EQ(Bytes(rowBytes(image, 1), rowBytes(image, 1) + 9), Bytes(frame.begin() + 9, frame.end()));
    EXPECT_TRUE(fields.ownsPixels);
    // A different address, with ownsPixels set, shows that the image holds a copy and not the
    // caller's memory.
    EXPECT_NE(fields.planes[0], frame.data());
    EXPECT_EQ(fields.horzResolution, 96.0f);
    EXPECT_EQ(fields.vertResolution, 72.0f);
    EXPECT_EQ(static_cast<YByte*>(fields.maxValue)[2], 255);
}

TEST(YImageCreateFromData, SourceStrides)
{
    // 0xEE marks the two unused bytes at the end of each 4-byte row; one of them among the
    // compared bytes would mean the source stride was misread.
    const Bytes frame = {1, 2, 0xEE, 0xEE, 3, 4, 0xEE, 0xEE, 5, 6, 0xEE, 0xEE};
    HYImage handle = nullptr;
    // Only width bytes of each longer source row are taken.
    ASSERT_EQ(YImageCreateFromData(ypfGrayscale, 2, 3, 2, 0, 0, 4, frame.data(), &handle), 0);
    Image wide(handle);
    EXPECT_EQ(Bytes(rowBytes(wide, 0), rowBytes(wide, 0) + 6), (Bytes{1, 2, 3, 4, 5, 6}));
    // A negative stride walks the rows upward from the given one.
    ASSERT_EQ(YImageCreateFromData(ypfGrayscale, 2, 3, 2, 0, 0, -4, frame.data() + 8, &handle), 0);
    Image upward(handle);
    // Offset 8 is the last row, 5 6; steps of -4 then reach 3 4 and 1 2.
    EXPECT_EQ(Bytes(rowBytes(upward, 0), rowBytes(upward, 0) + 6), (Bytes{5, 6, 3, 4, 1, 2}));
}

TEST(YImageCreateFromDataRect, SubByteRectangle)
{
    // Bits 3 to 12 of every row: the rectangle starts inside the first byte.
    const Bytes bits = {0b00010110, 0b11000101, 0b11101001, 0b00110000};
    HYImage handle = nullptr;
    // Skipping 3 bits of 00010110 11000101 leaves 10110 11000, which packs from the high bit as
    // 10110110 and 00.
    ASSERT_EQ(YImageCreateFromDataRect(ypfMonochrome, 10, 2, 0, 0, 0, 2, bits.data(), 3, 0, &handle), 0);
    Image image(handle);
    EXPECT_EQ(rowBytes(image, 0)[0], 0b10110110);
    // Only two of this byte's bits are pixels; the shift drops the six spare ones.
    EXPECT_EQ(rowBytes(image, 0)[1] >> 6, 0b00);
    EXPECT_EQ(rowBytes(image, 1)[0], 0b01001001);
    EXPECT_EQ(rowBytes(image, 1)[1] >> 6, 0b10);
}

TEST(YImageCreateFromDataEx, PlanesRangesAndPalettes)
{
    const Bytes red = {1, 2}, green = {3, 4}, blue = {5, 6};
    const void* planes[3] = {red.data(), green.data(), blue.data()};
    const YByte minimum[3] = {1, 1, 1};
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreateFromDataEx(ypfPlanarRgb, minimum, nullptr, nullptr, 0, 2, 1, 0, 0, 0, 2, planes, &handle), 0);
    Image planar(handle);
    EXPECT_EQ(rowBytes(planar, 0, 2)[1], 6);
    EXPECT_EQ(static_cast<YByte*>(fieldsOf(planar).minValue)[1], 1);

    // The given palette is the new image's: colours are matched, so the index of a
    // repeated colour becomes its first entry.
    Bytes palette(8 * 3, 0);
    // Entries 3 and 7 share one colour and the rest are black, so index 7 turns into 3 and index 1
    // into 0.
    palette[3 * 3] = palette[3 * 7] = 200;
    const Bytes indices = {7, 3, 1};
    const void* indexPlanes[1] = {indices.data()};
    ASSERT_EQ(YImageCreateFromDataEx(ypfIndexed8, nullptr, nullptr, palette.data(), 8, 3, 1, 0, 0, 0, 3, indexPlanes,
                                     &handle),
              0);
    Image indexed(handle);
    EXPECT_EQ(Bytes(rowBytes(indexed, 0), rowBytes(indexed, 0) + 3), (Bytes{3, 3, 0}));

    HYImage unchanged = untouched;
    // The source stride is 0 as well, so this also shows that the missing array is reported first.
    EXPECT_Y_ERROR(
        YImageCreateFromDataEx(ypfGrayscale, nullptr, nullptr, nullptr, 0, 1, 1, 0, 0, 0, 0, nullptr, &unchanged),
        Y_ERROR_ARGUMENT_NULL, L"arSrcPlanes is NULL", L"arSrcPlanes");
    const void* nullPlane[1] = {nullptr};
    EXPECT_EQ(
        YImageCreateFromDataEx(ypfGrayscale, nullptr, nullptr, nullptr, 0, 1, 1, 0, 0, 0, 1, nullPlane, &unchanged),
        Y_ERROR_ARGUMENT);
    EXPECT_EQ(unchanged, untouched);
}

TEST(YImageCreateFromDataConverted, ConvertsTheCallersPixels)
{
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const void* planes[1] = {rgb.data()};
    HYImage handle = nullptr;
    // 255 times the usual luma weights 0.299, 0.587 and 0.114 rounds to 76, 150 and 29.
    ASSERT_EQ(YImageCreateFromDataConverted(ypfGrayscale, 3, 1, 0, 0, 0, ypfRgb, 9, planes, &handle), 0);
    Image gray(handle);
    EXPECT_EQ(Bytes(rowBytes(gray, 0), rowBytes(gray, 0) + 3), (Bytes{76, 150, 29}));

    HYImage unchanged = untouched;
    // An indexed source is refused: the call has no parameter for its palette.
    EXPECT_EQ(YImageCreateFromDataConverted(ypfGrayscale, 3, 1, 0, 0, 0, ypfIndexed8, 3, planes, &unchanged),
              Y_ERROR_ARGUMENT);
    // Here the stride of 0 is reported before the missing array, the reverse of the order in
    // YImageCreateFromDataEx.
    EXPECT_EQ(YImageCreateFromDataConverted(ypfGrayscale, 3, 1, 0, 0, 0, ypfRgb, 0, nullptr, &unchanged),
              Y_ERROR_ARGUMENT);
    EXPECT_Y_ERROR(YImageCreateFromDataConverted(ypfGrayscale, 3, 1, 0, 0, 0, ypfRgb, 9, nullptr, &unchanged),
                   Y_ERROR_ARGUMENT_NULL, L"arSrcPlanes is NULL", L"arSrcPlanes");
    EXPECT_EQ(unchanged, untouched);
}

} // namespace
