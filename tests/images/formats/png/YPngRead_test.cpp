/*
 * Builds PNG files in memory, loads them and compares the images with the fixtures they came from.
 * A fixture holds rows in PNG's own layout; encodePng makes the file, load wraps the resulting
 * handle, and rowsAsPng turns the image back into that layout, so whole rows compare byte for
 * byte. This works because both sides take their row length from pngRowSize and clear the padding
 * bits with withoutPadding. The later tests damage a good file or place it inside a longer stream.
 */
#include "images/formats/png/YPng.h"

#include "core/YMemoryStream.h"
#include "images/images.h"
#include "images/formats/png/png_fixtures.h"
#include "support/error_assertions.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

using ytest::countingBytes;
using ytest::encodePng;
using ytest::fieldsOf;
using ytest::Image;
using ytest::PngFixture;

// The returned Image owns the handle and is null when loading fails. A wrong result code does not
// stop the test, so callers assert that the image is not null before they read its fields.
Image load(const std::vector<uint8_t>& bytes, YResult expected = 0)
{
    HYImage image = nullptr;
    EXPECT_EQ(YPngLoadImageFromMemory(bytes.data(), static_cast<YSizeType>(bytes.size()), &image), expected);
    return Image(image);
}

size_t pngRowSize(const PngFixture& f)
{
    // Indexed by PNG colour type: 0 gray, 2 RGB, 3 palette, 4 gray with alpha, 6 RGB with alpha.
    // PNG has no types 1 and 5, hence the zeros. Bits round up to whole bytes: 5 gray pixels of 1
    // bit take 1 byte, 5 RGB pixels of 16 bits take 30.
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    return (size_t{f.width} * f.bitDepth * channels[f.colourType] + 7) / 8;
}

// Clears the unused low bits of the last byte of each row of sub-byte pixels: what
// they hold is nobody's business.
std::vector<uint8_t> withoutPadding(std::vector<uint8_t> rows, const PngFixture& f)
{
    const size_t rowSize = pngRowSize(f);
    // Channels can be left out, as PNG allows depths below 8 only for gray and palette images,
    // which have one channel.
    const unsigned usedBits = (f.width * f.bitDepth) % 8;
    // A full last byte must leave here, because the shift by 8 below would clear it completely.
    if (f.bitDepth >= 8 || usedBits == 0) return rows;
    for (size_t end = rowSize; end <= rows.size(); end += rowSize) {
        // PNG packs pixels from the high bits down. Five pixels of 1 bit give usedBits 5, and 0xFF
        // << 3 keeps the top five bits.
        rows[end - 1] = static_cast<uint8_t>(rows[end - 1] & (0xFF << (8 - usedBits)));
    }
    return rows;
}

// The image's rows as PNG stores them: 16-bit samples back to big-endian.
std::vector<uint8_t> rowsAsPng(const Image& image, const PngFixture& f)
{
    std::vector<uint8_t> rows;
    for (YUInt32 y = 0; y < fieldsOf(image).height; ++y) {
        const YByte* row = ytest::rowBytes(image, y);
        // i ^ 1 swaps neighbours (0 with 1, 2 with 3), which turns the image's little-endian
        // samples into PNG's byte order.
        for (size_t i = 0; i < pngRowSize(f); ++i) rows.push_back(row[f.bitDepth == 16 ? i ^ 1 : i]);
    }
    return withoutPadding(rows, f);
}

PngFixture fixture(int colourType, int bitDepth, uint32_t width = 5, uint32_t height = 3, bool interlaced = false)
{
    PngFixture f;
    f.width = width;
    f.height = height;
    f.colourType = colourType;
    f.bitDepth = bitDepth;
    f.interlaced = interlaced;
    // Padding is cleared here already, so tests can compare f.rows directly with the result of
    // rowsAsPng.
    f.rows = withoutPadding(countingBytes(pngRowSize(f) * height, 7, 37), f);
    // The palette has an entry for each index the depth can express, 16 at depth 4, so no pixel
    // value in the rows can point past it.
    if (colourType == PNG_COLOR_TYPE_PALETTE) f.palette = countingBytes(3 * (1u << bitDepth), 1, 11);
    return f;
}

TEST(YPngRead, EveryColourTypeAndDepthKeepsItsSamples)
{
    const struct {
        int colourType;
        int bitDepth;
        YPixelFormat format;
    } cases[] = {
        {PNG_COLOR_TYPE_GRAY, 1, 0x1001},           {PNG_COLOR_TYPE_GRAY, 2, 0x101001},
        {PNG_COLOR_TYPE_GRAY, 4, 0x201001},         {PNG_COLOR_TYPE_GRAY, 8, 0x301001},
        {PNG_COLOR_TYPE_GRAY, 16, 0x401001},        {PNG_COLOR_TYPE_RGB, 8, 0x303003},
        {PNG_COLOR_TYPE_RGB, 16, 0x403003},         {PNG_COLOR_TYPE_PALETTE, 1, 0x1303003},
        {PNG_COLOR_TYPE_PALETTE, 2, 0x2303003},     {PNG_COLOR_TYPE_PALETTE, 4, 0x3303003},
        {PNG_COLOR_TYPE_PALETTE, 8, 0x4303003},     {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 0x302101},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 0x402101},  {PNG_COLOR_TYPE_RGB_ALPHA, 8, 0x304103},
        {PNG_COLOR_TYPE_RGB_ALPHA, 16, 0x404103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour type " << c.colourType << " depth " << c.bitDepth);
        const PngFixture f = fixture(c.colourType, c.bitDepth);
        Image image = load(encodePng(f));
        ASSERT_NE(image, nullptr);
        const YImage& fields = fieldsOf(image);
        EXPECT_EQ(fields.pixelFormat, c.format);
        EXPECT_EQ(fields.width, f.width);
        EXPECT_EQ(fields.height, f.height);
        EXPECT_EQ(rowsAsPng(image, f), f.rows);
        EXPECT_EQ(fields.horzResolution, 0.0f);
        EXPECT_EQ(fields.vertResolution, 0.0f);
        if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
            // The file stores 3 bytes per entry. The length is asserted first because memcmp reads
            // that many bytes from the image's palette.
            ASSERT_EQ(fields.paletteLength, f.palette.size() / 3);
            EXPECT_EQ(std::memcmp(fields.palette, f.palette.data(), f.palette.size()), 0);
        }
    }
}

TEST(YPngRead, InterlacedFilesGiveTheSamePixelsAsTheirPlainTwins)
{
    const struct {
        int colourType;
        int bitDepth;
    } cases[] = {{PNG_COLOR_TYPE_GRAY, 1},    {PNG_COLOR_TYPE_PALETTE, 4},   {PNG_COLOR_TYPE_RGB, 8},
                 {PNG_COLOR_TYPE_GRAY, 16},   {PNG_COLOR_TYPE_RGB_ALPHA, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour type " << c.colourType << " depth " << c.bitDepth);
        // 13 by 11 is larger than Adam7's 8 by 8 pattern, so all seven passes hold pixels and the
        // pattern is also cut off at the right and bottom edges.
        PngFixture plain = fixture(c.colourType, c.bitDepth, 13, 11);
        PngFixture interlaced = plain;
        interlaced.interlaced = true;
        const std::vector<uint8_t> interlacedBytes = encodePng(interlaced);
        // Without this check the test would prove nothing if the encoder ignored the flag and
        // wrote two plain files.
        ASSERT_EQ(interlacedBytes[28], 1); // IHDR interlace method: Adam7
        Image a = load(encodePng(plain));
        Image b = load(interlacedBytes);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(fieldsOf(b).pixelFormat, fieldsOf(a).pixelFormat);
        EXPECT_EQ(rowsAsPng(b, plain), plain.rows);
    }
}

TEST(YPngRead, TransparencyChunksAddNoAlpha)
{
    PngFixture palette = fixture(PNG_COLOR_TYPE_PALETTE, 4);
    // Three alpha values for a palette of 16. The format must still be the plain 4-bit indexed
    // one, with the indices unchanged.
    palette.transparency = {0, 128, 255};
    Image indexed = load(encodePng(palette));
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(fieldsOf(indexed).pixelFormat, 0x3303003u);
    EXPECT_EQ(rowsAsPng(indexed, palette), palette.rows);

    PngFixture gray = fixture(PNG_COLOR_TYPE_GRAY, 8);
    gray.transparentGray = 7;
    Image plain = load(encodePng(gray));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(fieldsOf(plain).pixelFormat, ypfGrayscale);
}

TEST(YPngRead, ResolutionFromThePhysChunk)
{
    const struct {
        uint32_t pixelsPerMetre;
        YSingle dpi;
    } cases[] = {{2835, 72.01f}, {3780, 96.01f}, {11811, 300.0f}, {19685, 500.0f}, {39370, 1000.0f}};
    for (const auto& c : cases) {
        PngFixture f = fixture(PNG_COLOR_TYPE_GRAY, 8);
        f.pixelsPerMetreX = c.pixelsPerMetre;
        // The vertical value stays fixed while the horizontal one varies, so mixed-up axes would
        // show.
        f.pixelsPerMetreY = 2835;
        Image image = load(encodePng(f));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(fieldsOf(image).horzResolution, c.dpi) << c.pixelsPerMetre;
        EXPECT_EQ(fieldsOf(image).vertResolution, 72.01f);
    }
}

// Replaces the IHDR width and mends the chunk's CRC.
std::vector<uint8_t> withWidth(std::vector<uint8_t> bytes, uint32_t width)
{
    // The width is big-endian at offset 16, after the 8-byte signature and the chunk's length and
    // type. 1000001 becomes 00 0F 42 41.
    for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    // A chunk's CRC covers its type and data but not its length: 4 + 13 bytes from offset 12. With
    // a stale CRC the file would be refused for that and the width never tested.
    const uLong crc = crc32(0, bytes.data() + 12, 17);
    for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return bytes;
}

TEST(YPngRead, ForeignDamagedAndOversizedDataFailQuietly)
{
    const std::vector<uint8_t> good = encodePng(fixture(PNG_COLOR_TYPE_RGB, 8, 40, 30));
    std::vector<uint8_t> badCrc = good;
    badCrc[good.size() - 20] ^= 0x55; // inside the IDAT chunk
    const std::vector<uint8_t> cases[] = {
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00}, // a JPEG start
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 8),  // signature only
        std::vector<uint8_t>(good.begin(), good.end() - 30),   // cut in the image data
        badCrc,
        withWidth(good, 1000001), // beyond the size limit
        withWidth(good, 0),
    };
    // A made-up handle that is only compared, never used. A failed load must leave the caller's
    // variable as it was, neither cleared nor set to a partial image.
    HYImage sentinel = reinterpret_cast<HYImage>(0x1234);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        HYImage image = sentinel;
        // libpng's default handlers print errors and warnings to stderr; the loader must keep them
        // from appearing there.
        testing::internal::CaptureStderr();
        const uint8_t empty = 0;
        // data() of an empty vector may be null. A real address with size 0 makes sure the empty
        // input is what gets tested.
        const uint8_t* data = cases[i].empty() ? &empty : cases[i].data();
        EXPECT_Y_ERROR(YPngLoadImageFromMemory(data, static_cast<YSizeType>(cases[i].size()), &image),
                       Y_ERROR_FAILED, L"Operation failed");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(image, sentinel);
    }
}

TEST(YPngRead, ReadsFromTheStreamsPositionAndStopsAfterTheImageData)
{
    std::vector<uint8_t> bytes = {'x', 'y', 'z'};
    const std::vector<uint8_t> png = encodePng(fixture(PNG_COLOR_TYPE_GRAY, 8));
    bytes.insert(bytes.end(), png.begin(), png.end());
    HYStream stream = nullptr;
    ASSERT_EQ(YMemoryStreamCreateFromBuffer(bytes.data(), static_cast<YUInt32>(bytes.size()), &stream), 0);
    // The loader must start at the current position; from 0 it would meet "xyz" instead of the
    // signature.
    ASSERT_EQ(YStreamSetPosition(stream, 3), 0);
    HYImage image = nullptr;
    EXPECT_EQ(YPngLoadImageFromStream(stream, &image), 0);
    Image owned(image);
    YInt64 position = 0;
    ASSERT_EQ(YStreamGetPosition(stream, &position), 0);
    // The end chunk after the image data is left unread.
    EXPECT_LT(position, static_cast<YInt64>(bytes.size()));
    // 3 foreign bytes, the 8-byte signature and the 25-byte IHDR chunk come first, so the position
    // must lie beyond them.
    EXPECT_GT(position, 3 + 33);
    YObjectFree(stream);
}

} // namespace
