/*
 * Encodes a known pattern with libjpeg, decodes it with readImage and compares format, size,
 * resolution and samples with what went in, allowing for JPEG's loss. The decode helper wraps the
 * bytes in a memory stream and checks that a failure leaves the output handle alone; tests that
 * need small or failing reads, or another start position, build their own stream. Further tests
 * hold the border between damaged data, which still gives an image, and a failing or unusable
 * stream, which gives none.
 */
#include "images/formats/jpeg/YJpegCodec.h"
#include "images/pixels/YPixelFormatInternal.h"
#include "images/images.h"
#include "images/formats/jpeg/jpeg_fixtures.h"
#include "support/error_assertions.h"

#include <cstdlib>

using namespace ytest;
using namespace ytest::jpeg;
using y::images::jpeg::readImage;

namespace {

HYObject const untouched = reinterpret_cast<HYObject>(0x1234);

// Decodes the bytes from a memory stream; the image (or nothing) and the result.
Image decode(const std::vector<YByte>& bytes, YResult* pResult, YJpegInfo* pInfo = nullptr)
{
    Stream stream = memoryStreamOver(bytes);
    HYObject image = untouched;
    *pResult = readImage(stream.get(), pInfo, &image);
    if (*pResult < 0) {
        EXPECT_EQ(image, untouched);
        return nullptr;
    }
    return Image(image);
}

// Largest difference between the image's samples and the fixture's pattern.
int largestError(const Image& image, int components)
{
    const YImage& fields = fieldsOf(image);
    int worst = 0;
    for (YUInt32 y = 0; y < fields.height; ++y) {
        const YByte* row = rowBytes(image, y);
        for (YUInt32 x = 0; x < fields.width; ++x) {
            for (int c = 0; c < components; ++c) {
                int expected = patternSample(static_cast<int>(x), static_cast<int>(y), c);
                // Samples are interleaved: component 1 of pixel 2 in a row of three components is
                // at 2 * 3 + 1 = 7.
                worst = std::max(worst, std::abs(row[x * components + c] - expected));
            }
        }
    }
    return worst;
}

struct ColourCase {
    const char* name;
    Fixture fixture;
    YPixelFormat format;
};

// Cases print by name (GoogleTest would otherwise dump their bytes, padding included).
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

// The class adds nothing of its own; it binds the parameter type, so that each ColourCase becomes
// a separate test.
class JpegDecoderColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(JpegDecoderColours, GivesThePixelFormatOfTheStreamsColourSpace)
{
    const ColourCase& c = GetParam();
    YResult result = -99;
    YJpegInfo info{};
    Image image = decode(encodeWithLibjpeg(c.fixture), &result, &info);
    ASSERT_EQ(result, 0);
    const YImage& fields = fieldsOf(image);
    EXPECT_EQ(fields.pixelFormat, c.format);
    EXPECT_EQ(fields.width, static_cast<YUInt32>(c.fixture.width));
    EXPECT_EQ(fields.height, static_cast<YUInt32>(c.fixture.height));
    EXPECT_EQ(info.width, fields.width);
    EXPECT_EQ(info.height, fields.height);
    EXPECT_LE(largestError(image, c.fixture.components), 12);
}

// Offset of the first entropy-coded byte: just after the first start-of-scan segment.
size_t entropyStart(const std::vector<YByte>& bytes)
{
    // Starts behind the two bytes of the start-of-image marker and stops where the two length
    // bytes could no longer be read.
    for (size_t i = 2; i + 3 < bytes.size(); ++i) {
        // The big-endian length counts its own two bytes but not the marker: with FF DA at i and a
        // length of 12, the data starts at i + 14.
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) return i + 2 + (size_t{bytes[i + 2]} << 8 | bytes[i + 3]);
    }
    ADD_FAILURE() << "no start of scan";
    return bytes.size();
}

Fixture gray() { return {.components = 1, .input = JCS_GRAYSCALE}; }
// 37 and 21 are no multiples of 8, so the blocks at the right and bottom edges are only partly
// image.
Fixture progressiveRgb() { return {.width = 37, .height = 21, .progressive = true}; }
// libjpeg takes three components under a JFIF marker for YCbCr, so the marker is left out to have
// the stream read as RGB.
Fixture storedAsRgb() { return {.stored = JCS_RGB, .jfif = false}; }
Fixture unnamed(int components) { return {.components = components, .input = JCS_UNKNOWN, .stored = JCS_UNKNOWN}; }

// The last argument makes each case's name the end of its test's name, where GoogleTest allows
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Streams, JpegDecoderColours,
    ::testing::Values(ColourCase{"gray", gray(), ypfGrayscale}, ColourCase{"ycbcr", Fixture{}, ypfRgb},
                      ColourCase{"progressive", progressiveRgb(), ypfRgb},
                      ColourCase{"rgb", storedAsRgb(), ypfRgb},
                      ColourCase{"two", unnamed(2), 0x302000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoder, RefusesCmykAndYcckWithNothingLeft)
{
    // The sanitizer build's leak check sees whatever a refusal would leave behind.
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        YResult result = 0;
        Fixture f{.components = 4, .input = JCS_CMYK, .stored = stored};
        EXPECT_FALSE(decode(encodeWithLibjpeg(f), &result));
        EXPECT_TRUE(hasError(-6, L"Operation is not supported")) << stored;
    }
}

// Density unit 1 is dots per inch and is taken as it is; unit 2 is dots per centimetre and is
// multiplied by 2.54, so 118 becomes 299.72; unit 0 gives only an aspect ratio and, like a missing
// JFIF segment, a resolution of 0.
TEST(JpegDecoder, ResolutionFromTheJfifDensity)
{
    struct Case {
        Fixture fixture;
        YSingle horz, vert;
    } cases[] = {
        {{.densityUnit = 1, .xDensity = 300, .yDensity = 150}, 300, 150},
        {{.densityUnit = 2, .xDensity = 118, .yDensity = 1}, 118 * 2.54f, 2.54f},
        {{.densityUnit = 0, .xDensity = 3, .yDensity = 4}, 0, 0},
        {{.jfif = false, .densityUnit = 1, .xDensity = 300, .yDensity = 300}, 0, 0},
    };
    for (const Case& c : cases) {
        YResult result = -99;
        Image image = decode(encodeWithLibjpeg(c.fixture), &result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(fieldsOf(image).horzResolution, c.horz);
        EXPECT_EQ(fieldsOf(image).vertResolution, c.vert);
    }
    EXPECT_FLOAT_EQ(118 * 2.54f, 299.72f);
}

TEST(JpegDecoder, StreamsWithoutAnImageFail)
{
    std::vector<YByte> empty;
    std::vector<YByte> notJpeg = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    // A tables-only stream: SOI, one quantisation table, EOI.
    std::vector<YByte> tablesOnly = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    // The segment length 0x43 is 67: two length bytes, one byte for precision and table number,
    // and these 64 entries.
    tablesOnly.resize(tablesOnly.size() + 64, 1);
    tablesOnly.insert(tablesOnly.end(), {0xFF, 0xD9});
    for (std::vector<YByte>* bytes : {&empty, &notJpeg, &tablesOnly}) {
        YResult result = 0;
        EXPECT_FALSE(decode(*bytes, &result));
        EXPECT_TRUE(hasError(-1, L"Operation failed"));
    }
}

TEST(JpegDecoder, StreamCutShortGivesAnImageAndPrintsNothing)
{
    for (bool progressive : {false, true}) {
        std::vector<YByte> bytes = encodeWithLibjpeg({.width = 64, .height = 64, .progressive = progressive});
        bytes.resize(entropyStart(bytes) + 20);
        YResult result = -99;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        Image image = decode(bytes, &result);
        // Both captures are ended before an ASSERT can leave the test, or later output would stay
        // redirected.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(result, 0) << progressive;
        EXPECT_EQ(fieldsOf(image).width, 64u);
        EXPECT_EQ(fieldsOf(image).height, 64u);
    }
}

TEST(JpegDecoder, DamagedEntropyDataIsFinishedByLibjpeg)
{
    std::vector<YByte> bytes = encodeWithLibjpeg({.width = 64, .height = 64});
    // Bits flipped in the entropy-coded data, making no marker.
    for (size_t i = entropyStart(bytes) + 20; i < bytes.size() - 2; i += 9) {
        // A flip must not touch an FF or the byte after one, nor make a new FF: 0xDB ^ 0x24 would
        // be 0xFF and could start a marker.
        if (bytes[i] != 0xFF && bytes[i - 1] != 0xFF && (bytes[i] ^ 0x24) != 0xFF) bytes[i] ^= 0x24;
    }
    YResult result = -99;
    ::testing::internal::CaptureStderr();
    Image image = decode(bytes, &result);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(result, 0);
}

TEST(JpegDecoder, ReadsInSmallPiecesFromAStreamThatCannotSeek)
{
    // Long enough that the marker scan's first block does not hold it all.
    PiecewiseStream piecewise;
    piecewise.source = encodeWithLibjpeg({.width = 600, .height = 400, .progressive = true});
    ASSERT_GT(piecewise.source.size(), 4096u * 2);
    // Pieces far smaller than the stream make the decoder carry on after reads that bring less
    // than it asked for.
    piecewise.pieceSize = 1000;
    Stream stream = piecewise.create();
    HYObject handle = nullptr;
    ASSERT_EQ(readImage(stream.get(), nullptr, &handle), 0);
    Image image(handle);
    EXPECT_LE(largestError(image, 3), 12);
}

TEST(JpegDecoder, ReadsFromTheStreamsCurrentPosition)
{
    std::vector<YByte> bytes = {'p', 'r', 'e'};
    const std::vector<YByte> jpeg = encodeWithLibjpeg(gray());
    bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
    Stream stream = memoryStreamOver(bytes);
    // Without this the decoder would meet the three letters and not a start of image. It also must
    // not rewind to 0 by itself.
    ASSERT_EQ(YStreamSetPosition(stream.get(), 3), 0);
    HYObject handle = nullptr;
    ASSERT_EQ(readImage(stream.get(), nullptr, &handle), 0);
    Image image(handle);
    EXPECT_EQ(fieldsOf(image).pixelFormat, ypfGrayscale);
}

TEST(JpegDecoder, FailingReadsFailTheDecoding)
{
    const std::vector<YByte> jpeg = encodeWithLibjpeg({.width = 600, .height = 400});
    ASSERT_GT(jpeg.size(), 5000u);
    // In the marker scan's first block, and later from libjpeg's own reads.
    for (size_t failAt : {size_t{0}, size_t{5000}}) {
        PiecewiseStream piecewise;
        piecewise.source = jpeg;
        piecewise.pieceSize = 4096;
        piecewise.failAt = failAt;
        Stream stream = piecewise.create();
        HYObject handle = untouched;
        // A failed read is not taken for an early end of data: a stream cut short still gives an
        // image, this one gives -1 and no handle.
        EXPECT_EQ(readImage(stream.get(), nullptr, &handle), -1);
        EXPECT_TRUE(hasError(-1, L"Operation failed"));
        EXPECT_EQ(handle, untouched);
    }
}

TEST(JpegDecoder, NullArguments)
{
    const std::vector<YByte> jpeg = encodeWithLibjpeg(gray());
    Stream stream = memoryStreamOver(jpeg);
    HYObject handle = untouched;
    // Null for the info is allowed, as other tests here pass it; the stream and the output handle
    // are required.
    EXPECT_Y_ERROR(readImage(nullptr, nullptr, &handle), -11, L"Argument is NULL");
    EXPECT_Y_ERROR(readImage(stream.get(), nullptr, nullptr), -11, L"Argument is NULL");
    EXPECT_EQ(handle, untouched);
}

} // namespace
