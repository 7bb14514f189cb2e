/*
 * Checks how rows of normalised doubles, where 0 to 1 spans the value range, become stored pixels:
 * scaling, rounding and clamping, the element types, and the packing of several pixels into a
 * byte. Some tests fill the gray row by hand; others first fill the rows with unpackRow and hand
 * the same NormalisedRows object to packRow. In that pairing unpackRow must be told the alpha kind
 * of the destination, because the colours are adjusted to it before packing starts.
 */
#include "images/pixels/YPixelRows.h"

#include "images/pixels/pixel_rows.h"
#include "support/error_assertions.h"

#include <cfloat>
#include <cstdint>
#include <limits>

namespace {

using ytest::NormalisedRows;
using ytest::packRow;
using ytest::unpackRow;

// Sets only the gray row, which is all the single-channel formats need; the other rows keep what
// the constructor put there.
NormalisedRows grayRows(std::vector<double> values)
{
    NormalisedRows rows(values.size());
    rows.gray = values;
    return rows;
}

// T must be the element type of the format, because the vector is handed over as raw storage. The
// range, if given, is two elements, minimum then maximum; null selects the default range.
template <typename T>
std::vector<T> packGray(YPixelFormat format, std::vector<double> values, const T* range = nullptr)
{
    std::vector<T> stored(values.size());
    // A fatal assertion would need a function returning void, so a failure is recorded here and
    // the vector is returned all the same.
    EXPECT_EQ(packRow(format, grayRows(values), static_cast<YUInt32>(values.size()), stored.data(), range,
                      range ? range + 1 : nullptr),
              0);
    return stored;
}

TEST(YPixelRowPack, EightBitRangesRoundHalfUp)
{
    using B = std::vector<YByte>;
    // A minimum above the maximum inverts the scale: between 255 and 0, 0.25 gives 255 - 63.75 =
    // 191.25, stored as 191. Between 200 and 100, 0.304 gives 169.6, stored as 170. Equal bounds
    // give that one value for any input.
    const YByte reversed[2] = {255, 0}, inverted[2] = {200, 100}, flat[2] = {77, 77};
    EXPECT_EQ(packGray<YByte>(ypfGrayscale, {0.5, 0.25, 1 / 255.0, 0, 1}), (B{128, 64, 1, 0, 255}));
    EXPECT_EQ(packGray<YByte>(ypfGrayscale, {0.25, 1.0, 0.0}, reversed), (B{191, 0, 255}));
    EXPECT_EQ(packGray<YByte>(ypfGrayscale, {0.3, 0.304, 0.5}, inverted), (B{170, 170, 150}));
    EXPECT_EQ(packGray<YByte>(ypfGrayscale, {0.0, 0.6, 1.0}, flat), (B{77, 77, 77}));
}

TEST(YPixelRowPack, ElementTypes)
{
    // Half is rounded upwards, not away from zero: 0.5 scales to -0.5 in the range -128 to 127 and
    // becomes 0.
    EXPECT_EQ(packGray<int8_t>(0x311001, {0, 0.5, 1}), (std::vector<int8_t>{-128, 0, 127}));
    EXPECT_EQ(packGray<uint16_t>(ypfGrayscale16, {1 / 3.0, 1}), (std::vector<uint16_t>{21845, 65535}));
    EXPECT_EQ(packGray<int32_t>(0x511001, {0, 1}), (std::vector<int32_t>{INT32_MIN, INT32_MAX}));
    // 64-bit samples are scaled in extended precision, which valgrind only emulates in
    // double precision; the ends of the 64-bit ranges are checked where it is real.
    volatile long double one = 1.0L;
    // The volatile operand keeps the sum from being computed at compile time, so the condition
    // sees the precision of the arithmetic that actually runs.
    if (one + LDBL_EPSILON != 1.0L) {
        EXPECT_EQ(packGray<uint64_t>(0x601001, {0, 1, 2}), (std::vector<uint64_t>{0, UINT64_MAX, UINT64_MAX}));
        EXPECT_EQ(packGray<int64_t>(0x611001, {0, 1, -1}), (std::vector<int64_t>{INT64_MIN, INT64_MAX, INT64_MIN}));
    }
    const int64_t wide[2] = {-10, 10};
    // 0.26 of the span of 20 above -10 is -4.8, which rounds to -5.
    EXPECT_EQ(packGray<int64_t>(0x611001, {0.5, 0.26}, wide), (std::vector<int64_t>{0, -5}));
    // Floating point channels are not clamped.
    EXPECT_EQ(packGray<float>(0x521001, {0.25, 1.5, -0.5}), (std::vector<float>{0.25f, 1.5f, -0.5f}));
    const double reversed[2] = {1.0, 0.0};
    EXPECT_EQ(packGray<double>(0x621001, {0.25, 1.0}, reversed), (std::vector<double>{0.75, 0.0}));
    // Values above 1 (a premultiplied colour above its alpha, written straight) are
    // kept within an integer range.
    EXPECT_EQ(packGray<YByte>(ypfGrayscale, {1.7, -0.2}), (std::vector<YByte>{255, 0}));
}

TEST(YPixelRowPack, PackedGrayFirstPixelInTheHighBits)
{
    // In the 2-bit case 0.5 scales to 1.5 and rounds to 2, so the first four pixels are 2, 0, 3
    // and 1, or binary 10 00 11 01, which is 0x8D. The fifth starts a new byte at its top bits. In
    // the 4-bit case 0.6 of 15 is 9.
    const struct {
        YPixelFormat format;
        std::vector<double> values;
        std::vector<YByte> expected;
    } cases[] = {
        {0x201001, {1, 0, 0.6}, {0xF0, 0x90}},
        {0x101001, {0.5, 0, 1, 1 / 3.0, 1}, {0x8D, 0xC0}},
        {ypfMonochrome, {1, 0, 0, 0, 0, 0, 0, 1, 1, 1}, {0x81, 0xC0}},
    };
    for (const auto& c : cases) {
        std::vector<YByte> bytes(c.expected.size(), 0xFF); // unused low bits of the last byte become 0
        ASSERT_EQ(packRow(c.format, grayRows(c.values), static_cast<YUInt32>(c.values.size()), bytes.data()), 0);
        EXPECT_EQ(bytes, c.expected) << std::hex << c.format;
    }
}

TEST(YPixelRowPack, GrayToMonochromeSplitsAtHalf)
{
    std::vector<YByte> gray(256);
    for (int v = 0; v < 256; ++v) gray[v] = static_cast<YByte>(v);
    NormalisedRows rows(256);
    ASSERT_EQ(unpackRow(ypfGrayscale, gray.data(), 256, rows), 0);
    std::vector<YByte> bits(32);
    ASSERT_EQ(packRow(ypfMonochrome, rows, 256, bits.data()), 0);
    for (int v = 0; v < 256; ++v) {
        // The threshold follows from rounding half up: 127 / 255 is just below 0.5 and gives 0,
        // 128 / 255 is just above and gives 1. Pixel v is at bit 7 - v % 8 of its byte.
        EXPECT_EQ((bits[v / 8] >> (7 - v % 8)) & 1, v >= 128 ? 1 : 0) << v;
    }
}

TEST(YPixelRowPack, EightAndSixteenBitGrayRoundTrip)
{
    std::vector<YByte> narrow(256);
    for (int v = 0; v < 256; ++v) narrow[v] = static_cast<YByte>(v);
    // Sized for the larger of the two passes and used for both; the width argument limits how much
    // each pass touches.
    NormalisedRows rows(65536);
    ASSERT_EQ(unpackRow(ypfGrayscale, narrow.data(), 256, rows), 0);
    std::vector<uint16_t> wide(256);
    ASSERT_EQ(packRow(ypfGrayscale16, rows, 256, wide.data()), 0);
    // 65535 / 255 is exactly 257, so widening needs no rounding and 255 reaches 65535.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(wide[v], v * 257) << v;

    std::vector<uint16_t> all(65536);
    for (int v = 0; v < 65536; ++v) all[v] = static_cast<uint16_t>(v);
    ASSERT_EQ(unpackRow(ypfGrayscale16, all.data(), 65536, rows), 0);
    std::vector<YByte> back(65536);
    ASSERT_EQ(packRow(ypfGrayscale, rows, 65536, back.data()), 0);
    for (int v = 0; v < 65536; ++v) ASSERT_EQ(back[v], (v + 128) / 257) << v; // ⌊v / 257 + 0.5⌋
}

TEST(YPixelRowPack, AlphaConversionsThroughUnpackAndPack)
{
    // Dividing by alpha turns 64 at alpha 128 into 64 / 128 = 0.5, which is stored as 128. With
    // alpha 0 there is nothing to divide by, so the colour passes through unchanged.
    const struct {
        YPixelFormat source, destination;
        std::vector<YByte> pixel, expected;
    } cases[] = {
        {ypfRgba, ypfRgb, {255, 255, 255, 128}, {128, 128, 128}},           // composited over black
        {ypfRgba, 0x304203, {255, 255, 255, 128}, {128, 128, 128, 128}},    // premultiplied
        {0x304203, ypfRgba, {64, 64, 64, 128}, {128, 128, 128, 128}},       // straight again
        {0x304203, ypfRgba, {64, 64, 64, 0}, {64, 64, 64, 0}},              // alpha 0 left alone
        {0x304203, ypfRgb, {64, 32, 16, 128}, {64, 32, 16}},                // stays premultiplied
        {ypfRgb, ypfGrayscale, {255, 0, 0}, {76}},                           // 0.299 × 255 = 76.245
        {0x302101, ypfRgba, {51, 200}, {51, 51, 51, 200}},
    };
    for (const auto& c : cases) {
        NormalisedRows rows(1);
        ASSERT_EQ(unpackRow(c.source, c.pixel.data(), 1, rows, static_cast<YInt32>(y::images::alphaKindOf(c.destination))),
                  0);
        std::vector<YByte> out(c.expected.size());
        ASSERT_EQ(packRow(c.destination, rows, 1, out.data()), 0);
        EXPECT_EQ(out, c.expected) << std::hex << c.source << " to " << c.destination;
    }
}

TEST(YPixelRowPack, UnsupportedLayoutsWriteNothing)
{
    const YPixelFormat formats[] = {0x303000, 0x303002, 0x211001, 0x421001, 0x202101};
    for (YPixelFormat format : formats) {
        // A filler that packing would overwrite, so a layout refused only after the first pixel
        // would be noticed.
        std::vector<YByte> bytes(8, 0xEE);
        EXPECT_Y_ERROR(packRow(format, grayRows({0.5, 0.5}), 2, bytes.data()), -5, L"Operation is not implemented");
        EXPECT_EQ(bytes, std::vector<YByte>(8, 0xEE)) << std::hex << format;
    }
    YByte stored = 0;
    void* channels[1] = {&stored};
    const YByte range[2] = {0, 255};
    // All five rows are null here, and the error names the gray one.
    EXPECT_Y_ERROR(YPixelRowPack(nullptr, nullptr, nullptr, nullptr, nullptr, 1, channels, 1, 1, 0, 0, 8, range,
                                 range + 1),
                   -11, L"grayRow is NULL", L"grayRow");
}

} // namespace
