/*
 * Saves images as PNG, then inspects the file's header bytes and loads it again to compare pixels,
 * palette and resolution. Formats that PNG can hold must come back unchanged; others are compared
 * with a copy that the image library converts to the expected format. Several tests snapshot the
 * source with imageBytes before saving, because the writer must do byte swaps and conversions
 * without changing the caller's image. The last test covers images, levels and streams that have
 * to fail, and tells refusals by the codec's own check from errors during writing.
 */
#include "images/formats/png/YPng.h"

#include "core/YMemoryStream.h"
#include "images/YImageCopy.h"
#include "images/images.h"
#include "images/formats/saved_files.h"
#include "support/error_assertions.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ytest::fieldsOf;
using ytest::Image;

// The defaults are a plain, non-interlaced file at zlib level 6. A result other than the expected
// one is reported without stopping the test.
std::vector<uint8_t> save(const Image& image, YBool interlaced = Y_FALSE, YInt32 level = 6,
                          YResult expected = 0)
{
    const YPngWriteInfo settings = {interlaced, level};
    void* buffer = nullptr;
    YSizeType size = 0;
    EXPECT_EQ(YPngSaveImageToMemoryEx(image.get(), &settings, &buffer, &size), expected);
    return ytest::takeBuffer(buffer, size);
}

Image load(const std::vector<uint8_t>& bytes)
{
    HYImage image = nullptr;
    EXPECT_EQ(YPngLoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &image), 0);
    return Image(image);
}

// IHDR fields of a PNG file.
int bitDepthOf(const std::vector<uint8_t>& png) { return png.at(24); }
// IHDR data starts at offset 16 with 4 bytes each of width and height, then depth at 24, colour
// type at 25 and interlace method at 28. at() throws on a file too short to have them.
int colourTypeOf(const std::vector<uint8_t>& png) { return png.at(25); }
int interlaceOf(const std::vector<uint8_t>& png) { return png.at(28); }

bool hasChunk(const std::vector<uint8_t>& png, const char* type)
{
    // Looks for the four letters anywhere in the bytes instead of walking the chunks; type must
    // have at least four characters.
    return std::search(png.begin(), png.end(), type, type + 4) != png.end();
}

std::vector<uint8_t> imageBytes(const Image& image)
{
    const YImage& f = fieldsOf(image);
    const auto* pixels = static_cast<const uint8_t*>(f.planes[0]);
    // Whole strides are copied, row padding included, so a comparison also notices writes outside
    // the visible pixels.
    return std::vector<uint8_t>(pixels, pixels + size_t{f.stride} * f.height);
}

TEST(YPngWrite, FormatsPngHoldsRoundTripUnchanged)
{
    const YPixelFormat formats[] = {0x1001,   0x101001,  0x201001,  0x301001,  0x401001,  0x303003,  0x403003,
                                    0x1303003, 0x2303003, 0x3303003, 0x4303003, 0x302101, 0x402101, 0x304103,
                                    0x404103};
    for (YPixelFormat format : formats) {
        SCOPED_TRACE(testing::Message() << std::hex << format);
        Image image = ytest::makeImage(format, 9, 5);
        // The format code doubles as the seed, which gives each format its own pixels that are the
        // same on every run.
        ytest::fillRandom(image, format);
        const std::vector<uint8_t> before = imageBytes(image);
        Image loaded = load(save(image));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(fieldsOf(loaded).pixelFormat, format);
        EXPECT_EQ(ytest::pixelsOf(loaded), ytest::pixelsOf(image));
        EXPECT_EQ(imageBytes(image), before); // the caller's image is not touched
        if (y::images::isIndexed(format)) {
            // Asserted first, since the comparison below reads the source's palette length from
            // both palettes.
            ASSERT_EQ(fieldsOf(loaded).paletteLength, fieldsOf(image).paletteLength);
            EXPECT_EQ(std::memcmp(fieldsOf(loaded).palette, fieldsOf(image).palette,
                                  size_t{3} * fieldsOf(image).paletteLength),
                      0);
        }
    }
}

TEST(YPngWrite, SixteenBitGrayKeepsItsValuesAndTheSourceIsUntouched)
{
    Image image = ytest::makeImage(ypfGrayscale16, 4, 2);
    // Values such as 0x1234 and 0x00FF change when their bytes are swapped, so a missing or
    // doubled swap shows. 0 and 0xFFFF alone would hide it.
    const YUInt16 values[] = {0, 1, 0x1234, 0xFFFF, 0x8000, 0x00FF, 0xFF00, 42};
    for (int i = 0; i < 8; ++i) {
        // Four samples per row, 2 bytes each: i = 5 goes to row 1 at byte offset 2.
        std::memcpy(ytest::rowBytes(image, static_cast<YUInt32>(i / 4)) + 2 * (i % 4), &values[i], 2);
    }
    const std::vector<uint8_t> before = imageBytes(image);
    const std::vector<uint8_t> png = save(image);
    EXPECT_EQ(bitDepthOf(png), 16);
    EXPECT_EQ(colourTypeOf(png), PNG_COLOR_TYPE_GRAY);
    Image loaded = load(png);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(ytest::pixelsOf(loaded), ytest::pixelsOf(image));
    EXPECT_EQ(imageBytes(image), before);
}

TEST(YPngWrite, ResolutionThroughThePhysChunk)
{
    const struct {
        YSingle written;
        YSingle read;
    } cases[] = {{72, 72.01f}, {96, 96.01f}, {300, 300}, {500, 500}, {1000, 1000}};
    // PNG stores whole pixels per metre, so 72 dpi becomes 2835, which is 72.009 dpi and reads as
    // 72.01. 300 dpi becomes 11811, or 299.9994, and reads as 300 again.
    for (const auto& c : cases) {
        HYImage handle = nullptr;
        ASSERT_EQ(YImageCreate(ypfGrayscale, 3, 3, 0, c.written, c.written, &handle), 0);
        Image image(handle);
        const std::vector<uint8_t> png = save(image);
        EXPECT_TRUE(hasChunk(png, "pHYs"));
        Image loaded = load(png);
        EXPECT_EQ(fieldsOf(loaded).horzResolution, c.read) << c.written;
        EXPECT_EQ(fieldsOf(loaded).vertResolution, c.read) << c.written;
        // Loading and saving again keeps the value read.
        Image again = load(save(loaded));
        EXPECT_EQ(fieldsOf(again).horzResolution, c.read) << c.written;
    }
    // With only one axis known the chunk is left out altogether, and both axes then read as 0,
    // including the one that was set.
    for (auto [horz, vert] : {std::pair{0.0f, 300.0f}, std::pair{300.0f, 0.0f}}) {
        HYImage handle = nullptr;
        ASSERT_EQ(YImageCreate(ypfGrayscale, 3, 3, 0, horz, vert, &handle), 0);
        Image image(handle);
        const std::vector<uint8_t> png = save(image);
        EXPECT_FALSE(hasChunk(png, "pHYs"));
        Image loaded = load(png);
        EXPECT_EQ(fieldsOf(loaded).horzResolution, 0.0f);
        EXPECT_EQ(fieldsOf(loaded).vertResolution, 0.0f);
    }
}

TEST(YPngWrite, OtherFormatsAreWrittenFromAConvertedCopy)
{
    const struct {
        YPixelFormat format;
        YPixelFormat written;
        int colourType;
        int bitDepth;
    } cases[] = {
        {0x521001, ypfGrayscale16, PNG_COLOR_TYPE_GRAY, 16},  // 32-bit float gray
        {0x311001, ypfGrayscale, PNG_COLOR_TYPE_GRAY, 8},     // signed 8-bit gray
        {0x304203, ypfRgba, PNG_COLOR_TYPE_RGB_ALPHA, 8},     // premultiplied alpha
        {ypfPlanarRgb, ypfRgb, PNG_COLOR_TYPE_RGB, 8},
        {0x503003, ypfRgb48, PNG_COLOR_TYPE_RGB, 16},         // 32 bits per channel
        {0x4403003, ypfRgb, PNG_COLOR_TYPE_RGB, 8},           // indices into 16-bit entries
        {0x4313003, ypfIndexed8, PNG_COLOR_TYPE_PALETTE, 8},  // indices into signed entries
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format);
        Image image = ytest::makeImage(c.format, 6, 4);
        ASSERT_NE(image, nullptr);
        ytest::fillRandom(image, 3);
        // Random bytes taken as floats could be NaN or far out of range, so float images get
        // chosen values instead.
        if (y::images::channelTypeOf(c.format) == 2) {
            // Floats in the value range, so that the conversion keeps them apart.
            for (YUInt32 y = 0; y < 4; ++y) {
                for (YUInt32 x = 0; x < 6; ++x) {
                    // Since y stays below 4, x * 4 + y is different for each of the 24 pixels. The
                    // values run from 0 to 23/24.
                    const float value = static_cast<float>(x * 4 + y) / 24.0f;
                    std::memcpy(ytest::rowBytes(image, y) + 4 * x, &value, 4);
                }
            }
        }
        const std::vector<uint8_t> before = imageBytes(image);
        const std::vector<uint8_t> png = save(image);
        EXPECT_EQ(colourTypeOf(png), c.colourType);
        EXPECT_EQ(bitDepthOf(png), c.bitDepth);
        HYImage expectedHandle = nullptr;
        // The expected pixels come from the library's own conversion of the same source, so this
        // test checks which format the writer picks and that it converts in the same way, not the
        // conversion's arithmetic.
        ASSERT_EQ(YImageCreateFromImage(c.written, 0, image.get(), &expectedHandle), 0);
        Image expected(expectedHandle);
        Image loaded = load(png);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(fieldsOf(loaded).pixelFormat, c.written);
        EXPECT_EQ(ytest::pixelsOf(loaded), ytest::pixelsOf(expected));
        EXPECT_EQ(imageBytes(image), before);
    }
}

TEST(YPngWrite, SignedSamplesAreStoredAsUnsignedValues)
{
    // -128, -1, 0 and 127 in a signed 8-bit gray image: the darkest value must stay the
    // darkest, not turn into 128 as its two's-complement byte would.
    Image image = ytest::makeImage(0x311001, 4, 1);
    // As raw bytes these are 128, 255, 0 and 127, which would make -1 the brightest pixel and 0
    // the darkest.
    const YSByte values[] = {-128, -1, 0, 127};
    std::memcpy(ytest::rowBytes(image, 0), values, 4);
    Image loaded = load(save(image));
    ASSERT_NE(loaded, nullptr);
    const YByte* row = ytest::rowBytes(loaded, 0);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[3], 255);
    // Only the order is checked for the two middle values, so the exact rounding of the conversion
    // stays open.
    EXPECT_LT(row[1], row[2]);
    EXPECT_LT(row[2], row[3]);
}

TEST(YPngWrite, ValueRangesOtherThanTheDefaultAreConverted)
{
    const YByte minValue = 0, maxValue = 100;
    HYImage handle = nullptr;
    // The image declares 100 as its white, while PNG's 8-bit white is 255, so samples have to be
    // stretched on saving.
    ASSERT_EQ(YImageCreateEx(ypfGrayscale, &minValue, &maxValue, nullptr, 0, 2, 1, 0, 0, 0, &handle), 0);
    Image image(handle);
    ytest::rowBytes(image, 0)[0] = 50;
    ytest::rowBytes(image, 0)[1] = 100;
    Image loaded = load(save(image));
    EXPECT_EQ(ytest::rowBytes(loaded, 0)[1], 255);
    // 50 of 100 is half the range, about 127. The loose bound allows for rounding but still fails
    // if 50 is stored unscaled.
    EXPECT_GT(ytest::rowBytes(loaded, 0)[0], 120);
}

TEST(YPngWrite, InterlacedSavesWriteAdam7)
{
    // Larger than Adam7's 8 by 8 pattern in both directions, so each of the seven passes has
    // pixels to write.
    Image image = ytest::makeImage(ypfRgb, 13, 9);
    ytest::fillRandom(image, 8);
    const std::vector<uint8_t> plain = save(image, Y_FALSE);
    const std::vector<uint8_t> interlaced = save(image, Y_TRUE);
    EXPECT_EQ(interlaceOf(plain), 0);
    EXPECT_EQ(interlaceOf(interlaced), 1);
    EXPECT_EQ(ytest::pixelsOf(load(interlaced)), ytest::pixelsOf(image));
}

TEST(YPngWrite, RefusalsAndLibpngErrors)
{
    HYStream stream = nullptr;
    // The null stream serves the cases where the image or the level is at fault, so that the
    // stream is not what makes them fail.
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    // Colour space none: the check refuses before anything is written.
    Image noColour = ytest::makeImage(0x302000, 2, 2);
    ASSERT_NE(noColour, nullptr);
    // This refusal has its own error code; the failures below end in the general one.
    EXPECT_Y_ERROR(YPngSaveImageToStream(noColour.get(), 6, stream), Y_ERROR_NOT_SUPPORTED,
                   L"Operation is not supported");

    Image gray = ytest::makeImage(ypfGrayscale, 2, 2);
    Image alphaPalette = ytest::makeImage(0x4304103, 2, 2); // entries with alpha: colour type 7
    // One pixel wider than libpng's default limit of 1000000. At one bit per pixel the row still
    // needs only about 125 KB.
    Image wide = ytest::makeImage(ypfMonochrome, 1000001, 1);
    // An index beyond the palette: libpng reads such files but writes none.
    const YByte entries[6] = {0, 0, 0, 255, 255, 255};
    HYImage beyondHandle = nullptr;
    // A palette of two entries, black and white, so the valid indices are 0 and 1.
    ASSERT_EQ(YImageCreateEx(ypfIndexed8, nullptr, nullptr, entries, 2, 2, 1, 0, 0, 0, &beyondHandle), 0);
    Image indexBeyondPalette(beyondHandle);
    // Both pixels: libpng's index check passes over the last pixel of each row.
    ytest::rowBytes(indexBeyondPalette, 0)[0] = 5;
    ytest::rowBytes(indexBeyondPalette, 0)[1] = 5;
    const uint8_t readOnly[4] = {};
    HYStream readOnlyStream = nullptr;
    // Here image and level are good and the stream is the cause: it lies over a constant buffer,
    // and saving to it must fail.
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(readOnly, 4, &readOnlyStream), 0);
    const struct {
        HYImage image;
        YInt32 level;
        HYStream stream;
    } failures[] = {
        {alphaPalette.get(), 6, stream},
        {gray.get(), 10, stream}, // a level zlib refuses
        {wide.get(), 6, stream},
        {indexBeyondPalette.get(), 6, stream},
        {gray.get(), 6, readOnlyStream},
    };
    for (size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(i);
        // Capturing starts anew for each case, so any libpng message is reported with the index of
        // the case that caused it.
        testing::internal::CaptureStderr();
        EXPECT_Y_ERROR(YPngSaveImageToStream(failures[i].image, failures[i].level, failures[i].stream),
                       Y_ERROR_FAILED, L"Operation failed");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    YObjectFree(readOnlyStream);
}

} // namespace
