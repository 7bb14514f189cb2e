#include "images/formats/jpeg/YJpegLossless.h"

#include "images/formats/jpeg/jpeg_tool.h"
#include "images/formats/jpeg/lossless_fixtures.h"
#include "support/error_assertions.h"

#include <string>

using namespace ytest;
using namespace ytest::jpeg;
using y::images::jpeg::encodeLossless;
using y::images::jpeg::JfifDensity;
using y::images::jpeg::LosslessCoding;
using y::images::jpeg::writeLossless;

namespace {

struct Shape {
    int components;
    YUInt32 width;
    YUInt32 height;
};

const Shape shapes[] = {{1, 1, 1}, {1, 1, 9}, {3, 9, 1}, {1, 13, 7}, {3, 13, 7}, {3, 32, 5}};

TEST(JpegLosslessEncoder, EveryPredictorAndPointTransformDecodesToTheSamplesKept)
{
    for (const Shape& shape : shapes) {
        const Planes planes = randomPlanes(shape.components, shape.width, shape.height, shape.width * 31 + shape.height);
        for (int predictor = 1; predictor <= 7; ++predictor) {
            for (int pointTransform = 0; pointTransform <= 2; ++pointTransform) {
                const std::vector<YByte> bytes =
                    encodeOurs(planes, shape.width, shape.height, {predictor, pointTransform});
                YResult result = -99;
                const Image image = decodeStream(bytes, &result);
                ASSERT_EQ(result, 0);
                EXPECT_TRUE(holdsPlanes(image, planes, [=](int s) { return s >> pointTransform << pointTransform; }))
                    << shape.components << " × " << shape.width << " × " << shape.height << ", predictor "
                    << predictor << ", point transform " << pointTransform;
            }
        }
    }
}

TEST(JpegLosslessEncoder, SmoothAndConstantPlanesRoundTrip)
{
    // Few distinct differences: tables of one or two codes.
    Planes constant(1, std::vector<YByte>(40 * 30, 77));
    Planes ramp(3, std::vector<YByte>(40 * 30));
    for (size_t i = 0; i < ramp[0].size(); ++i) {
        for (int c = 0; c < 3; ++c) ramp[static_cast<size_t>(c)][i] = static_cast<YByte>(i % 40 * 6 + c);
    }
    for (const Planes* planes : {&constant, &ramp}) {
        YResult result = -99;
        const Image image = decodeStream(encodeOurs(*planes, 40, 30), &result);
        ASSERT_EQ(result, 0);
        EXPECT_TRUE(holdsPlanes(image, *planes));
    }
}

// The markers after SOI in order, with the bodies of the segments this test looks at.
struct Segment {
    int marker;
    std::vector<YByte> body;
};

std::vector<Segment> segmentsOf(const std::vector<YByte>& bytes)
{
    std::vector<Segment> segments;
    size_t at = 2;
    while (at + 1 < bytes.size()) {
        const int marker = bytes[at + 1];
        if (marker == 0xD9) {
            segments.push_back({marker, {}});
            break;
        }
        const size_t length = size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        segments.push_back({marker, std::vector<YByte>(bytes.begin() + at + 4, bytes.begin() + at + 2 + length)});
        at += 2 + length;
        if (marker != 0xDA) continue;
        // Past the entropy-coded data: to the next 0xFF not followed by a stuffed 0.
        while (at + 1 < bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] != 0)) ++at;
    }
    return segments;
}

TEST(JpegLosslessEncoder, WritesJfifTheFrameAndOneScanPerComponentWithItsOwnTable)
{
    const Planes planes = randomPlanes(3, 11, 6, 4);
    const std::vector<YByte> bytes = encodeOurs(planes, 11, 6, {}, {1, 300, 150});
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    const std::vector<Segment> segments = segmentsOf(bytes);
    ASSERT_EQ(segments.size(), 9u);
    const std::vector<YByte> jfif = {'J', 'F', 'I', 'F', 0, 1, 2, 1, 300 >> 8, 300 & 0xFF, 0, 150, 0, 0};
    EXPECT_EQ(segments[0].marker, 0xE0);
    EXPECT_EQ(segments[0].body, jfif);
    EXPECT_EQ(segments[1].marker, 0xC3);
    const std::vector<YByte> frame = {8, 0, 6, 0, 11, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0};
    EXPECT_EQ(segments[1].body, frame);
    for (int c = 0; c < 3; ++c) {
        const Segment& table = segments[static_cast<size_t>(2 + 2 * c)];
        const Segment& scan = segments[static_cast<size_t>(3 + 2 * c)];
        EXPECT_EQ(table.marker, 0xC4);
        ASSERT_FALSE(table.body.empty());
        EXPECT_EQ(table.body[0], c); // class 0, destination c
        EXPECT_EQ(scan.marker, 0xDA);
        // One component, its table, predictor 4, no spectral end, no point transform.
        const std::vector<YByte> header = {1, static_cast<YByte>(c + 1), static_cast<YByte>(c << 4), 4, 0, 0};
        EXPECT_EQ(scan.body, header);
    }
    EXPECT_EQ(segments[8].marker, 0xD9);
}

TEST(JpegLosslessEncoder, SidesAbove65535FailToEncode)
{
    const Planes planes(1, std::vector<YByte>(65536, 9));
    std::vector<const YByte*> pointers = {planes[0].data()};
    std::vector<YByte> bytes;
    for (auto [width, height] : {std::pair<YUInt32, YUInt32>{65536, 1}, {1, 65536}}) {
        EXPECT_Y_ERROR(encodeLossless({pointers.data(), 1, width, height}, {}, {}, &bytes), -1,
                       L"Failed to encode image");
    }
    // Through the save, before the copy is made and with nothing written.
    const Image wide = makeImage(ypfRgb, 65536, 1);
    PiecewiseStream piecewise;
    Stream stream = piecewise.create();
    EXPECT_Y_ERROR(writeLossless(wide.get(), stream.get()), -1, L"Failed to encode image");
    EXPECT_TRUE(piecewise.written.empty());
    // 65535 is still written.
    const Image widest = makeImage(ypfGrayscale, 65535, 1);
    EXPECT_EQ(writeLossless(widest.get(), stream.get()), 0);
}

TEST(JpegLosslessEncoder, SavesWriteTheStreamAtOnce)
{
    Image image = makeImage(ypfRgb, 300, 200);
    fillRandom(image, 8);
    PiecewiseStream piecewise;
    Stream stream = piecewise.create();
    ASSERT_EQ(writeLossless(image.get(), stream.get()), 0);
    EXPECT_EQ(piecewise.written.size(), 1u);
    YResult result = -99;
    const Image again = decodeStream(piecewise.written[0], &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(pixelsOf(again), pixelsOf(image));
    // A failing write fails the save.
    PiecewiseStream failing;
    failing.failAt = 10;
    Stream failingStream = failing.create();
    EXPECT_EQ(writeLossless(image.get(), failingStream.get()), -14);
}

// The oracle's decoding of our stream, row by row, components interleaved.
std::vector<uint16_t> decodedByTheOracle(const std::vector<YByte>& bytes)
{
    const std::filesystem::path stream = oracleFile("ours.jpg");
    const std::filesystem::path decoded = oracleFile("ours.pnm");
    std::ofstream(stream, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::remove(decoded);
    EXPECT_TRUE(runJpegTool("-c", stream, decoded));
    return readPnm(decoded).values;
}

// Our decoding of our stream, the same way.
std::vector<uint16_t> decodedByUs(const std::vector<YByte>& bytes, int components, YUInt32 width, YUInt32 height)
{
    YResult result = -99;
    const Image image = decodeStream(bytes, &result);
    EXPECT_EQ(result, 0);
    std::vector<uint16_t> values;
    for (YUInt32 y = 0; image && y < height; ++y) {
        for (YUInt32 x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) values.push_back(sampleAt(image, x, y, c, components));
        }
    }
    return values;
}

TEST(JpegLosslessEncoder, TheOracleDecodesOurStreamsToOurSamples)
{
    SKIP_WITHOUT_JPEG_TOOL();
    for (int components : {1, 3}) {
        // Samples below 128, so that the oracle's offset below stays within 8 bits.
        const Planes planes = randomPlanes(components, 13, 7, 77 + static_cast<unsigned>(components), 127);
        for (int predictor = 1; predictor <= 7; ++predictor) {
            for (int pointTransform = 0; pointTransform <= 1; ++pointTransform) {
                const std::vector<YByte> bytes = encodeOurs(planes, 13, 7, {predictor, pointTransform});
                std::vector<uint16_t> expected = decodedByUs(bytes, components, 13, 7);
                // With a point transform the oracle starts its predictions at 2^(P - 1)
                // instead of 2^(P - Pt - 1), which shifts every sample by 128 after the
                // transform is undone (Pt 1; Pt 2 would push them all past 255).
                if (pointTransform == 1) {
                    for (uint16_t& value : expected) value = static_cast<uint16_t>(value + 128);
                }
                EXPECT_EQ(decodedByTheOracle(bytes), expected) << components << " components, predictor "
                                                               << predictor << ", point transform " << pointTransform;
            }
        }
    }
}

TEST(JpegLosslessEncoder, APointTransformStartsThePredictionBelowHalfTheRange)
{
    // A 1×1 sample 100 with 2 bits dropped: 25 predicted by 2^(8 - 2 - 1) = 32, the
    // difference -7 in category 3 with bits 000 (-7 - 1 in three bits). The table holds
    // category 3 alone, whose code is 0, so the scan's byte is 0 000 then one bits.
    const Planes planes(1, std::vector<YByte>(1, 100));
    const std::vector<YByte> bytes = encodeOurs(planes, 1, 1, {1, 2});
    const size_t table = markerOffset(bytes, 0xC4);
    const size_t scan = markerOffset(bytes, 0xDA);
    ASSERT_LT(scan + 10, bytes.size());
    EXPECT_EQ(bytes[table + 5], 1);  // one code of length 1
    EXPECT_EQ(bytes[table + 21], 3); // for category 3
    EXPECT_EQ(bytes[scan + 9], 2);   // point transform
    EXPECT_EQ(bytes[scan + 10], 0x0F);
    EXPECT_EQ(bytes.size(), scan + 13); // the byte, then the end of image
    YResult result = -99;
    const Image image = decodeStream(bytes, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(rowBytes(image, 0)[0], 100);
}

} // namespace
