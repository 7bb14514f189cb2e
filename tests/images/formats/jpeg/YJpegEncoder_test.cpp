/*
 * Encodes small in-memory images with the JPEG writer and checks the result in two ways: by
 * decoding it again and comparing pixels, or by looking at the bytes themselves. The helpers form
 * a chain: a source image goes through encode into a memory stream, its bytes go through
 * decodeOrFail back into an image, and psnr measures what the compression lost. Tests about write
 * sizes and write failures replace the memory stream with a PiecewiseStream, which records the
 * writes it receives. The helpers report problems with EXPECT, so a test continues after a helper
 * fails and has to check a returned image before using it.
 */
#include "core/YMemory.h"
#include "images/formats/jpeg/YJpegCodec.h"
#include "images/YImageCopy.h"
#include "images/images.h"
#include "images/formats/jpeg/jpeg_fixtures.h"
#include "support/error_assertions.h"

#include <cmath>
#include <cstdint>

using namespace ytest;
using namespace ytest::jpeg;
using y::images::jpeg::checkCanWrite;
using y::images::jpeg::readImage;
using y::images::jpeg::writeImage;

namespace {

// An image of the format filled with the fixture pattern, channel by channel.
Image patternImage(YPixelFormat format, YUInt32 width, YUInt32 height, int channels)
{
    Image image = makeImage(format, width, height);
    for (YUInt32 y = 0; y < height; ++y) {
        YByte* row = rowBytes(image, y);
        for (YUInt32 x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // Channels of a pixel lie side by side, one byte each, so sample c of pixel x is
                // at x * channels + c. With 3 channels, the blue of pixel 2 is byte 8. Formats
                // with wider samples or separate planes cannot be filled this way.
                row[x * channels + c] = patternSample(static_cast<int>(x), static_cast<int>(y), c);
            }
        }
    }
    return image;
}

// Writes the image into a new memory stream; its bytes, or nothing on failure.
std::vector<YByte> encode(const Image& image, YJpegWriteInfo info, YResult* pResult)
{
    HYStream stream = nullptr;
    EXPECT_EQ(YMemoryStreamCreate(&stream), 0);
    Stream holder(stream);
    *pResult = writeImage(image.get(), &info, stream);
    YInt64 length = 0;
    EXPECT_EQ(YStreamGetLength(stream, &length), 0);
    std::vector<YByte> bytes(static_cast<size_t>(length));
    // An empty vector may have a null data pointer, so the copy is skipped when nothing was
    // written.
    if (length > 0) {
        EXPECT_EQ(YMemoryStreamCopyToBuffer(stream, bytes.data()), 0);
    }
    return bytes;
}

std::vector<YByte> encodeOrFail(const Image& image, int quality = 75)
{
    // Starts at a value that cannot pass for success, so the check below depends on what the
    // writer really returned.
    YResult result = -99;
    std::vector<YByte> bytes = encode(image, {0, quality}, &result);
    EXPECT_EQ(result, 0);
    return bytes;
}

Image decodeOrFail(const std::vector<YByte>& bytes)
{
    Stream stream = memoryStreamOver(bytes);
    HYObject image = nullptr;
    // A failed read is recorded but does not stop the test; the handle then normally stays null,
    // which is why callers assert the returned image before reading its fields.
    EXPECT_EQ(readImage(stream.get(), nullptr, &image), 0);
    return Image(image);
}

// Peak signal-to-noise ratio in dB between two images of one 8-bit format and size.
double psnr(const Image& a, const Image& b, YUInt32 rowSize)
{
    double squares = 0;
    for (YUInt32 y = 0; y < fieldsOf(a).height; ++y) {
        for (YUInt32 i = 0; i < rowSize; ++i) {
            // The bytes are promoted to int before the subtraction, so the difference may be
            // negative without wrapping.
            const double d = rowBytes(a, y)[i] - rowBytes(b, y)[i];
            squares += d * d;
        }
    }
    const double mean = squares / (static_cast<double>(rowSize) * fieldsOf(a).height);
    // Identical images have a mean of 0 and would divide by zero, so 99 dB stands for a perfect
    // match. A mean squared error of 1 gives 10 * log10(65025), about 48.1 dB.
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(JpegEncoder, RoundTripsAtSeveralQualities)
{
    for (auto [format, channels] : {std::pair{ypfRgb, 3}, std::pair{ypfGrayscale, 1}}) {
        const Image source = patternImage(format, 96, 64, channels);
        // Both records start at 0 for each format, so the first quality has to beat only zero and
        // every later one has to be strictly larger and strictly closer to the source than the one
        // before.
        size_t lastSize = 0;
        double lastPsnr = 0;
        for (int quality : {1, 10, 50, 75, 95, 100}) {
            const std::vector<YByte> bytes = encodeOrFail(source, quality);
            Image decoded = decodeOrFail(bytes);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(fieldsOf(decoded).pixelFormat, format);
            EXPECT_EQ(fieldsOf(decoded).width, 96u);
            EXPECT_EQ(fieldsOf(decoded).height, 64u);
            const double quality_psnr = psnr(source, decoded, 96 * channels);
            EXPECT_GT(bytes.size(), lastSize) << quality;
            EXPECT_GT(quality_psnr, lastPsnr) << quality;
            lastSize = bytes.size();
            lastPsnr = quality_psnr;
        }
        // 40 dB corresponds to a mean squared error of about 6.5, an average deviation of roughly
        // 2.5 levels per sample.
        EXPECT_GT(lastPsnr, 40) << "quality 100";
    }
}

TEST(JpegEncoder, ResolutionAsJfifDensityInDotsPerInch)
{
    // Fractions are cut off, not rounded: 72.6 is stored as 72 and 0.5 as 0. If either resolution
    // is 0, the unit becomes 0 with densities 1 and 1, which reads back as no resolution.
    // Densities are 16-bit fields, so 70000 keeps 70000 - 65536 = 4464 and 65536 becomes 0.
    struct Case {
        YSingle horz, vert;
        YByte unit;
        YUInt16 xDensity, yDensity;
        YSingle readHorz, readVert;
    } cases[] = {
        {300, 300, 1, 300, 300, 300, 300},
        {72.6f, 96.99f, 1, 72, 96, 72, 96},
        {0, 0, 0, 1, 1, 0, 0},
        {300, 0, 0, 1, 1, 0, 0}, // both must be stated
        {0.5f, 2, 1, 0, 2, 0, 2},
        {70000.9f, 65536, 1, 70000 - 65536, 0, 70000 - 65536, 0}, // the low 16 bits
    };
    for (const Case& c : cases) {
        HYImage handle = nullptr;
        ASSERT_EQ(YImageCreate(ypfGrayscale, 8, 8, 0, c.horz, c.vert, &handle), 0);
        Image image(handle);
        const std::vector<YByte> bytes = encodeOrFail(image);
        // SOI, then the JFIF segment: marker, length, "JFIF\0", version, unit, densities.
        ASSERT_GT(bytes.size(), 18u);
        // The identifier begins at byte 6, after two bytes each for SOI, the segment's marker and
        // its length. Its five bytes and the two of the version put the unit at byte 13.
        ASSERT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");
        EXPECT_EQ(bytes[13], c.unit) << c.horz;
        // Densities are stored high byte first: 300 is 0x01 0x2C, and 1 << 8 | 44 gives 300 again.
        EXPECT_EQ(bytes[14] << 8 | bytes[15], c.xDensity) << c.horz;
        EXPECT_EQ(bytes[16] << 8 | bytes[17], c.yDensity) << c.horz;
        Image decoded = decodeOrFail(bytes);
        EXPECT_EQ(fieldsOf(decoded).horzResolution, c.readHorz);
        EXPECT_EQ(fieldsOf(decoded).vertResolution, c.readVert);
    }
}

TEST(JpegEncoder, WritesConvertedCopiesOfOtherFormats)
{
    // Colour sources come back as 24-bit RGB and the gray and monochrome ones as 8-bit grayscale,
    // whatever their sample width or layout was.
    struct Case {
        YPixelFormat source;
        YPixelFormat read;
    } cases[] = {
        {ypfRgba, ypfRgb},           {ypfRgb48, ypfRgb},         {ypfIndexed8, ypfRgb}, {ypfPlanarRgb, ypfRgb},
        {ypfGrayscale16, ypfGrayscale}, {ypfMonochrome, ypfGrayscale},
    };
    for (const Case& c : cases) {
        Image image = makeImage(c.source, 20, 10);
        fillRandom(image, 3);
        Image decoded = decodeOrFail(encodeOrFail(image));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(fieldsOf(decoded).pixelFormat, c.read) << std::hex << c.source;
    }
    // Planar samples are interleaved before libjpeg sees them: the same pixels as
    // interleaved RGB give the same stream.
    Image interleaved = makeImage(ypfRgb, 20, 10);
    fillRandom(interleaved, 5);
    HYImage planarHandle = nullptr;
    ASSERT_EQ(YImageCreateFromImage(ypfPlanarRgb, 0, interleaved.get(), &planarHandle), 0);
    Image planar(planarHandle);
    // The comparison can be exact although the compression is lossy, because equal input and
    // settings give equal bytes.
    EXPECT_EQ(encodeOrFail(planar), encodeOrFail(interleaved));

    // A 16-bit gray level lands on its high byte.
    Image deep = makeImage(ypfGrayscale16, 16, 16);
    for (YUInt32 y = 0; y < 16; ++y) {
        for (YUInt32 x = 0; x < 16; ++x) reinterpret_cast<YUInt16*>(rowBytes(deep, y))[x] = 0x8000;
    }
    // A flat image at quality 100 loses next to nothing, so a tolerance of one level covers the
    // rounding.
    Image decoded = decodeOrFail(encodeOrFail(deep, 100));
    EXPECT_NEAR(rowBytes(decoded, 5)[5], 0x80, 1);

    // Rows already in 24-bit RGB are still scaled when the value range is not 0 to 255.
    const YByte low[3] = {0, 0, 0}, high[3] = {127, 127, 127};
    // With a range of 0 to 127 the level 127 is full white, so it has to be written as 127 * 255 /
    // 127 = 255. Copying the rows unchanged would decode to about 127.
    HYImage handle = nullptr;
    ASSERT_EQ(YImageCreateEx(ypfRgb, low, high, nullptr, 0, 16, 16, 0, 0, 0, &handle), 0);
    Image narrow(handle);
    // 48 bytes are the 16 pixels of a row at 3 bytes each.
    for (YUInt32 y = 0; y < 16; ++y) std::fill_n(rowBytes(narrow, y), 48, YByte{127});
    Image scaled = decodeOrFail(encodeOrFail(narrow, 100));
    EXPECT_NEAR(rowBytes(scaled, 7)[7], 255, 1);
}

TEST(JpegEncoder, CanWriteCheck)
{
    Image rgb = makeImage(ypfRgb, 4, 4);
    Image unnamed = makeImage(0x302000, 4, 4); // two channels, no colour space
    // Taller than 2^31 - 1 rows, over memory that is never touched.
    YByte pixel = 0;
    HYImage handle = nullptr;
    // The wrapper claims 2^31 rows over a single byte, so the check has to decide from the height
    // alone; reading rows would leave the buffer.
    ASSERT_EQ(YImageCreateWrapper(ypfMonochrome, 1, 0x80000000u, 1, 0, 0, &pixel, Y_FALSE, &handle), 0);
    Image tall(handle);
    // Quality has to be 1 to 100, also when the first field is 1. The image is judged before the
    // quality: the two-channel image with quality 0 gives -6, not -10.
    struct Case {
        const Image* image;
        YJpegWriteInfo info;
        YResult code;
        const wchar_t* message;
    } cases[] = {
        {&rgb, {0, 1}, 0, nullptr},
        {&rgb, {0, 100}, 0, nullptr},
        {&rgb, {0, 0}, -10, L"Invalid argument"},
        {&rgb, {0, 101}, -10, L"Invalid argument"},
        {&rgb, {1, 0}, -10, L"Invalid argument"},
        {&rgb, {1, 75}, 0, nullptr},
        {&rgb, {1, 101}, -10, L"Invalid argument"},
        {&unnamed, {1, 75}, -6, L"Operation is not supported"},
        {&unnamed, {0, 0}, -6, L"Operation is not supported"},
        {&tall, {0, 75}, -6, L"Operation is not supported"},
    };
    for (const Case& c : cases) {
        // 7 is neither of the boolean values, so it shows that a failing check leaves the output
        // untouched.
        YBool can = 7;
        YResult result = checkCanWrite(c.image->get(), &c.info, &can);
        EXPECT_EQ(result, c.code) << c.info.quality;
        if (c.code == 0) {
            EXPECT_EQ(can, 1);
        } else {
            EXPECT_TRUE(hasError(c.code, c.message));
            EXPECT_EQ(can, 7);
        }
    }
    YBool can = 0;
    const YJpegWriteInfo info{0, 75};
    EXPECT_Y_ERROR(checkCanWrite(nullptr, &info, &can), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(checkCanWrite(rgb.get(), nullptr, &can), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(checkCanWrite(rgb.get(), &info, nullptr), -11, L"Argument is NULL");
    // A valid handle of the wrong kind is told apart from a null one: it gives -10 and names the
    // argument.
    HYStream stream = nullptr;
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    EXPECT_Y_ERROR(checkCanWrite(stream, &info, &can), -10, L"hImage type is not the one that is expected",
                   L"hImage");
}

TEST(JpegEncoder, WritesWholeBlocksThenTheRest)
{
    const Image image = patternImage(ypfRgb, 300, 200, 3);
    PiecewiseStream piecewise;
    Stream stream = piecewise.create();
    const YJpegWriteInfo info{0, 90};
    ASSERT_EQ(writeImage(image.get(), &info, stream.get()), 0);
    // At least two writes are required, otherwise the loop over the full blocks would check
    // nothing.
    ASSERT_GT(piecewise.written.size(), 1u);
    for (size_t i = 0; i + 1 < piecewise.written.size(); ++i) EXPECT_EQ(piecewise.written[i].size(), 4096u);
    EXPECT_LE(piecewise.written.back().size(), 4096u);
    EXPECT_EQ(piecewise.writtenCount(), encodeOrFail(image, 90).size());
}

TEST(JpegEncoder, AFailingWriteFailsAndPrintsNothing)
{
    const Image image = patternImage(ypfRgb, 300, 200, 3);
    const YJpegWriteInfo info{0, 90};
    const size_t total = encodeOrFail(image, 90).size();
    // In a full block, and in the last partial one.
    for (size_t failAt : {size_t{100}, total - 1}) {
        PiecewiseStream piecewise;
        piecewise.failAt = failAt;
        Stream stream = piecewise.create();
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        EXPECT_Y_ERROR(writeImage(image.get(), &info, stream.get()), -1, L"Operation failed");
        // libjpeg's standard error handling prints its message to stderr and ends the process, so
        // a failure has to come back as a result with both outputs empty.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

TEST(JpegEncoder, SidesBeyondLibjpegsMaximumFail)
{
    // libjpeg accepts sides up to 65500, so 65501 is the first width it refuses. The refusal has
    // to come before any byte reaches the stream.
    const Image wide = makeImage(ypfGrayscale, 65501, 1);
    PiecewiseStream piecewise;
    Stream stream = piecewise.create();
    const YJpegWriteInfo info{0, 75};
    EXPECT_Y_ERROR(writeImage(wide.get(), &info, stream.get()), -1, L"Operation failed");
    EXPECT_TRUE(piecewise.written.empty());
}

TEST(JpegEncoder, NullArguments)
{
    Image image = makeImage(ypfRgb, 4, 4);
    HYStream stream = nullptr;
    // Each call below has exactly one null argument, so the other handles must be valid for the
    // error to be attributed to it.
    ASSERT_EQ(YStreamGetNull(&stream), 0);
    const YJpegWriteInfo info{0, 75};
    EXPECT_Y_ERROR(writeImage(nullptr, &info, stream), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(writeImage(image.get(), nullptr, stream), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(writeImage(image.get(), &info, nullptr), -11, L"Argument is NULL");
}

} // namespace
