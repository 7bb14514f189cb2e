/*
 * Saves small images as BMP in memory and checks the result, either byte for byte against
 * hand-built headers and pixels or by loading it again and comparing pixels. The helper save turns
 * an image and its settings into bytes, load turns bytes back into an image, and headers supplies
 * the first 54 bytes of an expected file, to which a test appends masks, colour table and pixels.
 * The later tests cover resolution conversion, default settings and refused input, where the
 * result code matters and no bytes are compared.
 */
#include "images/formats/bmp/YBmp.h"

#include "core/YMemory.h"
#include "images/formats/bmp/YBmpInternal.h"
#include "images/formats/bmp/bmp_fixtures.h"
#include "images/formats/saved_files.h"
#include "images/images.h"
#include "support/error_assertions.h"

#include <cmath>
#include <limits>

namespace {

using ytest::Bytes;
using ytest::fieldsOf;
using ytest::Image;
using ytest::le32;
using ytest::pixelAt;
using ytest::operator+;

// When an error is expected, the result is an empty vector and the buffer is never handed to
// takeBuffer, so refusal tests can ignore the return value.
Bytes save(const Image& image, YInt32 kind, YInt32 bottomUp = 1, YResult expected = 0)
{
    const YBmpWriteInfo settings{kind, bottomUp};
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YBmpSaveImageToMemoryEx(image.get(), &settings, &buffer, &size), expected);
    if (expected != 0) return {};
    return ytest::takeBuffer(buffer, size);
}

// A failed load is recorded without ending the test, so a caller that goes on to read pixels
// should first check that the image is not null.
Image load(const Bytes& bytes)
{
    HYImage image = nullptr;
    EXPECT_EQ(YBmpLoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &image), 0);
    return Image(image);
}

// Two bytes for each value, low byte first: le16({1, 24}) gives 1, 0, 24, 0.
Bytes le16(std::initializer_list<uint32_t> values)
{
    Bytes out;
    for (const uint32_t v : values) ytest::appendLe(out, v, 2);
    return out;
}

// File header and the 40-byte header's fields up to colours important, resolutions 0.
Bytes headers(uint32_t fileSize, uint32_t offset, uint32_t headerSize, int32_t width, int32_t height, uint32_t bits,
              uint32_t compression, uint32_t coloursUsed)
{
    // 14 bytes of file header and 40 of image header make 54. A negative height wraps to its two's
    // complement, so -1 becomes four 0xFF bytes. With headerSize 108 only the size field changes,
    // and the caller appends the other 68 bytes. The image size field is expected to be 0.
    return Bytes{'B', 'M'} + le32({fileSize}) + le16({0, 0}) +
           le32({offset, headerSize, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) + le16({1, bits}) +
           le32({compression, 0, 0, 0, coloursUsed, 0});
}

// The palette holds three bytes per entry in the order red, green, blue, and count is the number
// of entries, not bytes.
Image imageWithPalette(YPixelFormat format, YUInt32 width, YUInt32 height, const Bytes& palette, YUInt32 count)
{
    HYImage handle = nullptr;
    EXPECT_EQ(YImageCreateEx(format, nullptr, nullptr, palette.data(), count, width, height, 0, 0, 0, &handle), 0);
    return Image(handle);
}

TEST(YBmpWrite, BytesOfFourKinds)
{
    // 1-bit indices, bottom-up: the colour table as blue, green, red, 0.
    Image indexed = imageWithPalette(0x1303003, 3, 2, {255, 0, 0, 0, 0, 255}, 2);
    // The leftmost pixel is the top bit: 0xA0 gives indices 1, 0, 1 and 0x60 gives 0, 1, 1. The
    // second row comes first in the expected file, and each row of one byte is padded to four: 54
    // + 8 bytes of colour table = 62, + 2 * 4 = 70.
    ytest::rowBytes(indexed, 0)[0] = 0xA0;
    ytest::rowBytes(indexed, 1)[0] = 0x60;
    EXPECT_EQ(save(indexed, ybpkIndexed1), (headers(70, 62, 40, 3, 2, 1, 0, 2) + Bytes{0, 0, 255, 0, 255, 0, 0, 0} +
                                               Bytes{0x60, 0, 0, 0, 0xA0, 0, 0, 0}));

    // 5-6-5 bit fields: the masks follow the 40-byte header.
    Image rgb = ytest::imageWithRows(0x303003, 2, 1, {255, 0, 0, 8, 4, 255}, 6);
    // Red 255 fills the top five bits, 0xF800. The second pixel is (8 >> 3) << 11 | (4 >> 2) << 5
    // | 255 >> 3 = 0x083F, stored as 3F 08. The three masks move the pixels from 54 to 66.
    EXPECT_EQ(save(rgb, ybpkRgb565), (headers(70, 66, 40, 2, 1, 16, 3, 0) + le32({0xF800, 0x07E0, 0x001F}) + Bytes{0x00, 0xF8, 0x3F, 0x08}));

    // 24 bits top-down: a negative height, blue first, the row padded to 12 bytes.
    rgb = ytest::imageWithRows(0x303003, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 9);
    EXPECT_EQ(save(rgb, ybpkRgb24, 0), (headers(66, 54, 40, 3, -1, 24, 0, 0) + Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}));

    // ARGB with the 108-byte header: 255 - alpha in the top byte.
    const Image rgba = ytest::imageWithRows(0x304103, 1, 1, {1, 2, 3, 200}, 4);
    // The 54 bytes from headers, five words and 48 zeros add up to 14 + 108 = 122, where the
    // pixels start. Alpha 200 is stored as 55.
    EXPECT_EQ(save(rgba, ybpkArgb32), (headers(126, 122, 108, 1, 1, 32, 3, 0) +
                                          le32({0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x57696E20}) + Bytes(48, 0) +
                                          Bytes{3, 2, 1, 55}));
}

// The loop counts through the kinds as integers, so it relies on those from ybpkRgb555 to
// ybpkArgb32 having consecutive values. Each is saved in both row orders, and loading must give
// the same top-down pixels either way.
TEST(YBmpWrite, RoundTripsOfEveryFileKind)
{
    Image rgb = ytest::makeImage(0x303003, 5, 3);
    ytest::fillRandom(rgb, 3);
    for (YInt32 kind = ybpkRgb555; kind <= ybpkArgb32; ++kind) {
        for (YInt32 bottomUp = 0; bottomUp <= 1; ++bottomUp) {
            const Image again = load(save(rgb, kind, bottomUp));
            // Stops here on a null image, before pixelAt would read from it.
            ASSERT_TRUE(again) << kind;
            for (YUInt32 y = 0; y < 3; ++y) {
                for (YUInt32 x = 0; x < 5; ++x) {
                    const std::vector<YByte> a = pixelAt(rgb, x, y), b = pixelAt(again, x, y);
                    // 5- and 6-bit channels keep their top bits.
                    const int precision = kind <= ybpkArgb1555 ? 8 : 1;
                    // A limit of 1 demands equality. A limit of 8 allows for three lost low bits:
                    // 15 may come back as 8, a difference of 7.
                    for (int c = 0; c < 3; ++c) EXPECT_LT(std::abs(a[c] - b[c]), precision) << kind << " " << x;
                }
            }
        }
    }
}

// The two pixels have the extreme alphas 0 and 255, which appear in the file as 255 and 0 and must
// return unchanged after loading.
TEST(YBmpWrite, RgbaKeepsAlphaComplementedInTheFile)
{
    const Image rgba = ytest::imageWithRows(0x304103, 2, 1, {10, 20, 30, 0, 40, 50, 60, 255}, 8);
    YBmpWriteInfo settings{};
    ASSERT_EQ(YBmpGetDefaultWriteInfo(rgba.get(), &settings), 0);
    EXPECT_EQ(settings.pixelKind, ybpkArgb32);
    EXPECT_EQ(settings.bottomUp, 1);
    const Bytes file = save(rgba, settings.pixelKind);
    ASSERT_EQ(file.size(), 122u + 8);
    // Byte 14 is the low byte of the header size, directly after the file header.
    EXPECT_EQ(file[14], 108);
    EXPECT_EQ(file[122 + 3], 255);
    EXPECT_EQ(file[126 + 3], 0);
    const Image again = load(file);
    EXPECT_EQ(fieldsOf(again).pixelFormat, 0x304103u);
    EXPECT_EQ(ytest::pixelsOf(again), ytest::pixelsOf(rgba));
}

TEST(YBmpWrite, GrayAndMonochromeImages)
{
    Image gray = ytest::imageWithRows(0x301001, 2, 1, {7, 200}, 2);
    void* buffer = nullptr;
    YSizeType size = 0;
    ASSERT_EQ(YBmpSaveImageToMemory(gray.get(), &buffer, &size), 0);
    const Bytes file = ytest::takeBuffer(buffer, size);
    // The colour table has 256 entries of four bytes, 1024 in all, and the row of two pixels is
    // padded to four bytes.
    ASSERT_EQ(file.size(), 14u + 40 + 1024 + 4);
    const Bytes header(file.begin(), file.begin() + 54);
    EXPECT_EQ(header, headers(14 + 40 + 1024 + 4, 14 + 40 + 1024, 40, 2, 1, 8, 0, 256));
    // Entry 200 of the colour table is the gray level 200 itself, so the pixel bytes can be the
    // gray values unchanged.
    EXPECT_EQ(Bytes(file.begin() + 54 + 4 * 200, file.begin() + 54 + 4 * 201), (Bytes{200, 200, 200, 0}));
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{7, 200, 0, 0}));

    const Image mono = ytest::makeImage(0x1001, 9, 1);
    ASSERT_EQ(YBmpSaveImageToMemory(mono.get(), &buffer, &size), 0);
    const Bytes monoFile = ytest::takeBuffer(buffer, size);
    EXPECT_EQ(monoFile[28], 1); // bits per pixel
}

TEST(YBmpWrite, ResolutionsInPixelsPerMetre)
{
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreate(0x303003, 1, 1, 0, 72, 300, &handle), 0);
    const Image image(handle);
    const Bytes file = save(image, ybpkRgb24);
    // The two resolutions lie 24 bytes into the image header, at 14 + 24 = 38. 72 / 0.0254 =
    // 2834.6 rounds to 2835, and 2835 * 0.0254 = 72.009 is why loading gives 72.01 rather than 72.
    EXPECT_EQ(Bytes(file.begin() + 38, file.begin() + 46), le32({2835, 11811}));
    EXPECT_EQ(fieldsOf(load(file)).horzResolution, 72.01f);

    using y::images::bmpCodec::pixelsPerMetreFromResolution;
    const YSingle inf = std::numeric_limits<YSingle>::infinity();
    const struct {
        YSingle dpi;
        YInt32 pixelsPerMetre;
    } cases[] = {{72, 2835}, {96, 3780}, {300, 11811}, {0, 0}, {std::nanf(""), 0}, {inf, 0}, {-inf, 0},
                 {5e7f, 1968503967}, {6e7f, 0}};
    // Values with no usable integer result become 0: NaN, both infinities, and 6e7, which would be
    // about 2.36e9 and exceed the largest signed 32-bit value. 5e7 still fits.
    for (const auto& c : cases) EXPECT_EQ(pixelsPerMetreFromResolution(c.dpi), c.pixelsPerMetre) << c.dpi;
}

TEST(YBmpWrite, DefaultKinds)
{
    // The two functions differ for three of these formats: 0x304203 gives 14 and 15, 0x1304103
    // gives 14 and 4, and 0x3304103 gives 14 and 5, the second number being the one for bits.
    const struct {
        YPixelFormat format;
        YInt32 kind;
        YInt32 kindForBits;
    } cases[] = {
        {0x1001, 1, 1},       {0x201001, 2, 2},     {0x301001, 3, 3},   {0x401001, 3, 3},
        {0x4303003, 3, 3},    {0x2303003, 2, 2},    {0x303003, 11, 11}, {0x304103, 14, 14},
        {0x304203, 14, 15},   {0x1304103, 14, 4},   {0x3304103, 14, 5}, {0x302101, 14, 14},
    };
    for (const auto& c : cases) {
        const Image image = ytest::makeImage(c.format, 2, 2);
        // The 7 is a marker: the function for bits must leave bottomUp alone, while
        // YBmpGetDefaultWriteInfo sets it to 1. The order of the calls matters, because the second
        // one overwrites the marker.
        YBmpWriteInfo settings{0, 7};
        ASSERT_EQ(YBmpGetDefaultWriteInfoForBits(image.get(), &settings), 0);
        EXPECT_EQ(settings.pixelKind, c.kindForBits) << std::hex << c.format;
        EXPECT_EQ(settings.bottomUp, 7);
        ASSERT_EQ(YBmpGetDefaultWriteInfo(image.get(), &settings), 0);
        EXPECT_EQ(settings.pixelKind, c.kind) << std::hex << c.format;
        EXPECT_EQ(settings.bottomUp, 1);
    }
}

TEST(YBmpWrite, SettingsTheImageCannotBeWrittenWith)
{
    const Image gray = ytest::makeImage(0x301001, 2, 2);
    const Image indexed8 = ytest::makeImage(0x4303003, 2, 2);
    const Image rgb = ytest::makeImage(0x303003, 2, 2);
    // These two saves must succeed. They show that gray pixels can be reduced to one bit and that
    // an indexed image can keep its own depth, whereas the 8-bit indexed image is refused at four
    // bits.
    save(gray, ybpkIndexed1);
    save(indexed8, ybpkIndexed8);
    save(indexed8, ybpkIndexed4, 1, Y_ERROR_ARGUMENT);
    save(rgb, ybpkIndexed8, 1, Y_ERROR_ARGUMENT);
    const Image indexed1 = ytest::makeImage(0x1303003, 2, 2);
    for (const YInt32 kind : {ybpkIndexedAlpha1, ybpkIndexedAlpha4, ybpkIndexedAlpha8, ybpkPArgb32}) {
        save(indexed1, kind, 1, Y_ERROR_ARGUMENT);
    }
    save(rgb, 0, 1, Y_ERROR_ARGUMENT);
    save(rgb, 16, 1, Y_ERROR_ARGUMENT);
    // The kind is valid for this image, so the refusal comes from bottomUp being neither 0 nor 1.
    save(rgb, ybpkRgb24, 2, Y_ERROR_ARGUMENT);
}

TEST(YBmpWrite, SizesBeyondTheHeaderFieldsAreRefused)
{
    // The fields of a small image made to describe a huge one: the sizes are refused
    // before a single pixel is read.
    const struct {
        YPixelFormat format;
        YUInt32 width;
        YUInt32 height;
    } cases[] = {
        {0x303003, 0x7FFFFFFF, 3}, // row bytes beyond 32 bits
        {0x303003, 0x40000000, 2}, // image size beyond 32 bits
        {0x301001, 0x7FFFFFFC, 2}, // image size fits, file size does not
    };
    // Row bytes in the first case are 3 * 0x7FFFFFFF, about 6.4e9. In the second a row of
    // 3221225472 bytes fits, but two do not. In the third the image takes 4294967288 bytes, and
    // the 1078 bytes of headers and colour table push the file past 32 bits.
    for (const auto& c : cases) {
        const Image image = ytest::makeImage(c.format, 1, 1);
        YImage& fields = fieldsOf(image);
        fields.width = c.width;
        fields.height = c.height;
        // An address that is never read: finding it unchanged afterwards proves that a refused
        // save does not write to the output pointer.
        void* buffer = reinterpret_cast<void*>(0x1);
        YSizeType size = 0;
        EXPECT_EQ(YBmpSaveImageToMemory(image.get(), &buffer, &size), Y_ERROR_NOT_SUPPORTED) << c.width;
        EXPECT_EQ(buffer, reinterpret_cast<void*>(0x1));
        // Puts the real size back before the image is released. The checks above are EXPECT rather
        // than ASSERT, so a failure still reaches these lines.
        fields.width = 1;
        fields.height = 1;
    }
}

} // namespace
