/*
 * Checks lossless JPEG decoding against streams from two sources: an external command-line tool
 * that serves as oracle, and the project's own encoder through encodeOurs. Random samples are
 * encoded, decoded and compared exactly, since nothing may be lost. Other tests alter or cut our
 * streams and show where the decoder draws the line: a header it cannot use fails the decoding,
 * while damaged or missing scan data still gives an image. Tests that need the tool are skipped
 * where it is absent; the others run without it.
 */
#include "images/formats/jpeg/YJpegLossless.h"

#include "images/formats/jpeg/jpeg_tool.h"
#include "images/formats/jpeg/lossless_fixtures.h"
#include "support/error_assertions.h"

#include <string>

using namespace ytest;
using namespace ytest::jpeg;
using y::images::jpeg::JfifDensity;

namespace {

// The oracle's lossless stream of the samples, without colour transform.
std::vector<YByte> oracleStream(const Samples& samples, const std::string& options = "")
{
    // One component is handed to the tool as a PGM file, more as a PPM.
    const std::filesystem::path source = oracleFile(samples.components == 1 ? "in.pgm" : "in.ppm");
    const std::filesystem::path stream = oracleFile("oracle.jpg");
    writePnm(source, samples);
    // The file name is the same for every call, so an old stream is removed first; otherwise a
    // failed run of the tool would go unnoticed here and the previous case's bytes would be read.
    std::filesystem::remove(stream);
    EXPECT_TRUE(runJpegTool("-p -c " + options, source, stream));
    return fileBytes(stream);
}

::testing::AssertionResult holdsSamples(const Image& image, const Samples& samples)
{
    if (!image) return ::testing::AssertionFailure() << "no image";
    const YImage& fields = fieldsOf(image);
    // The size has to match before the loop below, because its index into the expected values is
    // bounded by the image's own width and height.
    if (fields.width != static_cast<YUInt32>(samples.width) || fields.height != static_cast<YUInt32>(samples.height)) {
        return ::testing::AssertionFailure() << "size " << fields.width << " × " << fields.height;
    }
    // Runs on through all loops without being reset, as the values are stored row by row with the
    // components of a pixel together.
    size_t i = 0;
    for (YUInt32 y = 0; y < fields.height; ++y) {
        for (YUInt32 x = 0; x < fields.width; ++x) {
            for (int c = 0; c < samples.components; ++c, ++i) {
                if (sampleAt(image, x, y, c, samples.components) != samples.values[i]) {
                    return ::testing::AssertionFailure() << "sample " << c << " of (" << x << ", " << y << ")";
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(JpegLosslessDecoder, TheOraclesStreamsLoadAsTheirSource)
{
    SKIP_WITHOUT_JPEG_TOOL();
    // Samples narrower than 8 bits are expected back at their stored values, so a 4-bit 15 stays
    // 15 and is not stretched to 255. Rows are 13 samples wide, so an interval of 13 restarts at
    // each row's start, while 2 also restarts in the middle of rows.
    struct Case {
        const char* name;
        Samples samples;
        const char* options;
        YPixelFormat format;
    } cases[] = {
        {"gray", randomSamples(13, 7, 1, 255, 1), "", ypfGrayscale},
        {"rgb, one interleaved scan", randomSamples(13, 7, 3, 255, 2), "", ypfRgb},
        {"4-bit", randomSamples(9, 5, 1, 15, 3), "", ypfGrayscale},
        {"2-bit rgb", randomSamples(9, 5, 3, 3, 4), "", ypfRgb},
        {"restart every sample", randomSamples(13, 7, 1, 255, 5), "-z 1", ypfGrayscale},
        {"restarts inside rows", randomSamples(13, 7, 3, 255, 6), "-z 2", ypfRgb},
        {"restart every row", randomSamples(13, 7, 3, 255, 7), "-z 13", ypfRgb},
        {"beyond the scan's first block", randomSamples(160, 90, 3, 255, 8), "-z 7", ypfRgb},
    };
    for (const Case& c : cases) {
        const std::vector<YByte> bytes = oracleStream(c.samples, c.options);
        YResult result = -99;
        YJpegInfo info{};
        const Image image = decodeStream(bytes, &result, &info);
        ASSERT_EQ(result, 0) << c.name;
        EXPECT_EQ(fieldsOf(image).pixelFormat, c.format) << c.name;
        EXPECT_TRUE(holdsSamples(image, c.samples)) << c.name;
        EXPECT_EQ(info.width, static_cast<YUInt32>(c.samples.width));
        EXPECT_EQ(info.height, static_cast<YUInt32>(c.samples.height));
    }
}

TEST(JpegLosslessDecoder, SixteenBitStreamsFail)
{
    SKIP_WITHOUT_JPEG_TOOL();
    // A maximum of 65535 makes the tool write 16-bit samples.
    const std::vector<YByte> bytes = oracleStream(randomSamples(13, 7, 1, 65535, 9));
    YResult result = 0;
    EXPECT_FALSE(decodeStream(bytes, &result));
    EXPECT_TRUE(hasError(-1, L"Operation failed"));
}

// Our stream of a 3-component 10 × 6 image, changed by a test.
std::vector<YByte> rgbStream() { return encodeOurs(randomPlanes(3, 10, 6, 12), 10, 6); }

TEST(JpegLosslessDecoder, HeadersItCannotDecodeFail)
{
    const std::vector<YByte> ours = rgbStream();
    // Offsets count from the 0xFF of a marker. In the frame header the precision is at 4, the low
    // byte of the height at 6, and the sampling factors of the first two components at 11 and 14.
    // In the scan header the component is at 5, its table at 6, the predictor at 7, the spectral
    // end at 8 and the point transform at 9.
    const size_t frame = markerOffset(ours, 0xC3);
    const size_t scan = markerOffset(ours, 0xDA);
    // Each case replaces one byte and keeps all lengths, so the rest of the stream still parses as
    // before. Table 0x30 selects destination 3, while our encoder defines 0 to 2 for three
    // components. Changing the byte at scan + 1 turns the scan's marker itself into another frame
    // marker.
    struct Case {
        const char* name;
        size_t offset;
        YByte value;
    } cases[] = {
        {"precision 12", frame + 4, 12},
        {"precision 1", frame + 4, 1},
        {"height 0", frame + 6, 0},
        {"sampling 2×1", frame + 11, 0x21},
        {"sampling 1×2", frame + 14, 0x12},
        {"a table never defined", scan + 6, 0x30},
        {"an unknown component", scan + 5, 9},
        {"predictor 0", scan + 7, 0},
        {"predictor 8", scan + 7, 8},
        {"spectral end 1", scan + 8, 1},
        {"point transform of all 8 bits", scan + 9, 8},
        {"a second frame of the lossy process", scan + 1, 0xC0},
    };
    for (const Case& c : cases) {
        std::vector<YByte> bytes = ours;
        bytes[c.offset] = c.value;
        YResult result = 0;
        EXPECT_FALSE(decodeStream(bytes, &result)) << c.name;
        EXPECT_TRUE(hasError(-1, L"Operation failed")) << c.name;
    }
    // Streams without a scan.
    const std::vector<YByte> frameOnly = [&] {
        // Keeps everything before the first Huffman table and closes it with an end-of-image
        // marker, which leaves a well-formed frame without any scan.
        std::vector<YByte> bytes(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(markerOffset(ours, 0xC4)));
        bytes.insert(bytes.end(), {0xFF, 0xD9});
        return bytes;
    }();
    // Ends between the two bytes of the height, so the frame header itself is incomplete.
    const std::vector<YByte> cutInHeader(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(frame + 6));
    for (const std::vector<YByte>* bytes : {&frameOnly, &cutInHeader}) {
        YResult result = 0;
        EXPECT_FALSE(decodeStream(*bytes, &result));
        EXPECT_EQ(result, -1);
    }
}

TEST(JpegLosslessDecoder, ComponentsGiveTheLossyCodecsPixelFormats)
{
    // Two and five components have no named format here and give a generic one with that many
    // channels. Four components are refused with -6, a different error from the -1 of an
    // undecodable header.
    struct Case {
        int components;
        YResult result;
        YPixelFormat format;
    } cases[] = {
        {1, 0, ypfGrayscale}, {2, 0, 0x302000}, {3, 0, ypfRgb}, {4, -6, 0}, {5, 0, 0x305000},
    };
    for (const Case& c : cases) {
        const Planes planes = randomPlanes(c.components, 7, 3, static_cast<unsigned>(c.components));
        YResult result = -99;
        const Image image = decodeStream(encodeOurs(planes, 7, 3), &result);
        ASSERT_EQ(result, c.result) << c.components;
        // A refused stream gives no image to compare, so the case ends here.
        if (c.result < 0) {
            EXPECT_TRUE(hasError(-6, L"Operation is not supported"));
            continue;
        }
        EXPECT_EQ(fieldsOf(image).pixelFormat, c.format) << c.components;
        EXPECT_TRUE(holdsPlanes(image, planes)) << c.components;
    }
}

TEST(JpegLosslessDecoder, ResolutionFromTheJfifDensity)
{
    const Planes planes = randomPlanes(1, 4, 4, 3);
    // Unit 1 is dots per inch and taken as it is. Unit 2 is dots per centimetre and multiplied by
    // 2.54, so 118 becomes about 299.7. Unit 0 states only an aspect ratio, so no resolution
    // results.
    struct Case {
        JfifDensity density;
        YSingle horz, vert;
    } cases[] = {
        {{1, 300, 150}, 300, 150},
        {{2, 118, 1}, 118 * 2.54f, 2.54f},
        {{0, 3, 4}, 0, 0},
    };
    for (const Case& c : cases) {
        YResult result = -99;
        const Image image = decodeStream(encodeOurs(planes, 4, 4, {}, c.density), &result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(fieldsOf(image).horzResolution, c.horz);
        EXPECT_EQ(fieldsOf(image).vertResolution, c.vert);
    }
    // Without the JFIF segment: none.
    std::vector<YByte> bytes = encodeOurs(planes, 4, 4, {}, {1, 300, 300});
    const size_t jfif = markerOffset(bytes, 0xE0);
    // The segment takes 18 bytes: 2 for the marker and 16 counted by its length field, which
    // includes itself.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(jfif), bytes.begin() + static_cast<std::ptrdiff_t>(jfif + 18));
    YResult result = -99;
    const Image image = decodeStream(bytes, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(fieldsOf(image).horzResolution, 0);
    EXPECT_TRUE(holdsPlanes(image, planes));
}

TEST(JpegLosslessDecoder, DataCutShortGivesTheImageWithZeroDifferencesForWhatIsMissing)
{
    const Planes planes = randomPlanes(3, 10, 6, 12);
    const std::vector<YByte> ours = encodeOurs(planes, 10, 6);
    auto cutAt = [&](size_t offset) {
        return std::vector<YByte>(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    // Only the first scan whole: red as stored, green and blue all at the initial
    // prediction 2^(8 - 1).
    YResult result = -99;
    // Each component has its own table followed by its scan, so cutting at the second table marker
    // (index 1) keeps the first component's scan complete.
    Image image = decodeStream(cutAt(markerOffset(ours, 0xC4, 1)), &result);
    ASSERT_EQ(result, 0);
    const Planes expected = {planes[0], std::vector<YByte>(60, 128), std::vector<YByte>(60, 128)};
    EXPECT_TRUE(holdsPlanes(image, expected));
    // Cut inside the first scan's data, after its first row (about 15 bytes): that row
    // is whole; the last row, all predicted with nothing added, is its row above
    // continued by predictor 4.
    const size_t data = markerOffset(ours, 0xDA) + 10;
    // Twenty bytes reach past the first row but end long before the last one, so row 5 consists of
    // predictions alone.
    image = decodeStream(cutAt(data + 20), &result);
    ASSERT_EQ(result, 0);
    for (YUInt32 x = 0; x < 10; ++x) EXPECT_EQ(sampleAt(image, x, 0, 0, 3), planes[0][x]) << x;
    // Starts at column 1, because column 0 has no left neighbour and is not predicted by predictor
    // 4.
    for (YUInt32 x = 1; x < 10; ++x) {
        const int a = sampleAt(image, x - 1, 5, 0, 3), b = sampleAt(image, x, 4, 0, 3),
                  c = sampleAt(image, x - 1, 4, 0, 3);
        // Predictions wrap modulo 256: with a = 10, b = 5 and c = 20 the sum is -5, which is
        // stored as 251.
        EXPECT_EQ(sampleAt(image, x, 5, 0, 3), static_cast<YByte>(a + b - c)) << x;
    }
    for (YUInt32 y = 0; y < 6; ++y) EXPECT_EQ(sampleAt(image, 9, y, 1, 3), 128);
}

TEST(JpegLosslessDecoder, DamagedDataStillGivesAnImage)
{
    std::vector<YByte> bytes = encodeOurs(randomPlanes(1, 64, 64, 5), 64, 64);
    // Alters every seventh byte of the coded data, from its third byte on, and stops short of the
    // end-of-image marker.
    for (size_t i = markerOffset(bytes, 0xDA) + 12; i + 4 < bytes.size(); i += 7) {
        // Bytes that are 0xFF, follow an 0xFF or would become 0xFF (0xA5 does) are left alone. No
        // marker or stuffed zero is thereby created or destroyed, and the damage stays within the
        // coded data.
        if (bytes[i] != 0xFF && bytes[i - 1] != 0xFF && (bytes[i] ^ 0x5A) != 0xFF) bytes[i] ^= 0x5A;
    }
    YResult result = -99;
    const Image image = decodeStream(bytes, &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(image);
}

TEST(JpegLosslessDecoder, ReadsInSmallPiecesFromAStreamThatCannotSeek)
{
    const Planes planes = randomPlanes(3, 120, 80, 6);
    PiecewiseStream piecewise;
    piecewise.source = encodeOurs(planes, 120, 80);
    // More than three blocks of 4096 bytes make sure that the decoder has to refill its input
    // several times.
    ASSERT_GT(piecewise.source.size(), 4096u * 3);
    // 1000 does not divide 4096, so pieces do not line up with blocks of that size.
    piecewise.pieceSize = 1000;
    Stream stream = piecewise.create();
    HYObject handle = nullptr;
    ASSERT_EQ(y::images::jpeg::readImage(stream.get(), nullptr, &handle), 0);
    EXPECT_TRUE(holdsPlanes(Image(handle), planes));
}

TEST(JpegLosslessDecoder, AFailingReadFailsTheDecoding)
{
    PiecewiseStream piecewise;
    piecewise.source = encodeOurs(randomPlanes(3, 120, 80, 6), 120, 80);
    piecewise.pieceSize = 4096;
    piecewise.failAt = 9000; // after the marker scan's first block
    Stream stream = piecewise.create();
    // A made-up value that is never dereferenced; finding it unchanged afterwards shows that a
    // failed read does not touch the output handle.
    HYObject handle = reinterpret_cast<HYObject>(0x1234);
    // A read error differs from data that simply ends: a stream cut short in its scans still gives
    // an image, while a failing read fails the whole decoding.
    EXPECT_Y_ERROR(y::images::jpeg::readImage(stream.get(), nullptr, &handle), -1, L"Operation failed");
    EXPECT_EQ(handle, reinterpret_cast<HYObject>(0x1234));
}

} // namespace
