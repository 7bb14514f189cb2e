/*
 * Checks how stored pixels become rows of doubles from 0 to 1 for gray, red, green, blue and
 * alpha. Each channel is placed within its value range and clamped; gray sources are repeated in
 * the colour rows, colour sources also yield a weighted gray, and a source without alpha becomes
 * opaque. The colours may then be multiplied or divided by alpha, depending on the alpha kind of
 * the other side of the conversion. Most tests call the unpackRow helper, while a few call
 * YPixelRowUnpack directly to control planes and row pointers.
 */
#include "images/pixels/YPixelRows.h"

#include "images/pixels/pixel_rows.h"
#include "support/error_assertions.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using ytest::NormalisedRows;
using ytest::unpackRow;

TEST(YPixelRowUnpack, EightBitGrayRanges)
{
    const struct {
        // The result is (stored - minimum) / (maximum - minimum), clamped to 0 and 1. An inverted
        // range works by the same formula: 51 between 255 and 0 gives -204 / -255. For 250 between
        // 200 and 100 it gives -0.5, hence 0. Equal bounds would divide by zero, so they give 0
        // for any stored value, even one above both.
        YByte minimum, maximum, stored;
        double expected;
    } cases[] = {
        {0, 255, 0, 0.0},     {0, 255, 255, 1.0},   {0, 255, 128, 128 / 255.0},
        {77, 77, 200, 0.0},   {77, 77, 77, 0.0},    // minimum equal to maximum
        {255, 0, 0, 1.0},     {255, 0, 255, 0.0},   {255, 0, 51, 204 / 255.0}, // inverted
        {200, 100, 150, 0.5}, {200, 100, 250, 0.0}, {200, 100, 20, 1.0},
        {10, 20, 5, 0.0},     {10, 20, 30, 1.0},    {10, 20, 15, 0.5}, // outside the range: clamped
    };
    for (const auto& c : cases) {
        NormalisedRows rows(1);
        ASSERT_EQ(unpackRow(ypfGrayscale, &c.stored, 1, rows, -1, &c.minimum, &c.maximum), 0);
        EXPECT_DOUBLE_EQ(rows.gray[0], c.expected) << int(c.minimum) << ".." << int(c.maximum) << " " << int(c.stored);
        // A gray source fills the colour rows with the same values, so later steps can read
        // colours without asking what the source was.
        EXPECT_EQ(rows.red[0], rows.gray[0]);
        EXPECT_EQ(rows.blue[0], rows.gray[0]);
        EXPECT_EQ(rows.alpha[0], 1.0); // no alpha: opaque
    }
}

// Returns the gray row for elements of type T, which must match the format since the vector is
// read as raw storage. The range holds minimum then maximum, and null selects the default. A
// failed call is recorded without ending the test, as a fatal assertion cannot be used in a
// function that returns a value.
template <typename T>
std::vector<double> unpackElements(YPixelFormat format, std::vector<T> stored, const T* range = nullptr)
{
    NormalisedRows rows(stored.size());
    EXPECT_EQ(unpackRow(format, stored.data(), static_cast<YUInt32>(stored.size()), rows, -1, range,
                        range ? range + 1 : nullptr),
              0);
    return rows.gray;
}

TEST(YPixelRowUnpack, ElementTypesWithDefaultAndReversedRanges)
{
    using D = std::vector<double>;
    EXPECT_EQ(unpackElements<int8_t>(0x311001, {-128, 0, 127}), (D{0.0, 128 / 255.0, 1.0}));
    // These comparisons are exact, not within a tolerance, so 21845 / 65535 has to give the very
    // double that 1 / 3.0 does.
    EXPECT_EQ(unpackElements<uint16_t>(ypfGrayscale16, {0, 21845, 65535}), (D{0.0, 1 / 3.0, 1.0}));
    EXPECT_EQ(unpackElements<int16_t>(0x411001, {-32768, 32767}), (D{0.0, 1.0}));
    EXPECT_EQ(unpackElements<uint32_t>(0x501001, {0, 0xFFFFFFFF}), (D{0.0, 1.0}));
    EXPECT_EQ(unpackElements<int32_t>(0x511001, {INT32_MIN, INT32_MAX}), (D{0.0, 1.0}));
    EXPECT_EQ(unpackElements<uint64_t>(0x601001, {0, UINT64_MAX}), (D{0.0, 1.0}));
    // The distance from INT64_MIN to INT64_MAX is 2^64 - 1, which int64_t cannot hold, so the span
    // must not be computed in the element type.
    EXPECT_EQ(unpackElements<int64_t>(0x611001, {INT64_MIN, INT64_MAX}), (D{0.0, 1.0}));
    // Reading clamps floating point samples to the range, whereas packing stores such values as
    // they are.
    EXPECT_EQ(unpackElements<float>(0x521001, {-0.5f, 0.25f, 1.5f}), (D{0.0, 0.25, 1.0}));
    EXPECT_EQ(unpackElements<double>(0x621001, {-0.5, 0.75, 1.5}), (D{0.0, 0.75, 1.0}));

    const uint16_t reversed16[2] = {65535, 0};
    EXPECT_EQ(unpackElements<uint16_t>(ypfGrayscale16, {0, 65535}, reversed16), (D{1.0, 0.0}));
    const int8_t reversedSigned[2] = {127, -128};
    EXPECT_EQ(unpackElements<int8_t>(0x311001, {-128, 127}, reversedSigned), (D{1.0, 0.0}));
    const float reversedFloat[2] = {1.0f, 0.0f};
    EXPECT_EQ(unpackElements<float>(0x521001, {0.25f, 2.0f}, reversedFloat), (D{0.75, 0.0}));
    const float generalFloat[2] = {2.0f, 4.0f};
    // Between 2 and 4, the sample 3 lies halfway, 5 is clamped to 1 and 1 is clamped to 0.
    EXPECT_EQ(unpackElements<float>(0x521001, {3.0f, 5.0f, 1.0f}, generalFloat), (D{0.5, 1.0, 0.0}));
    const int64_t wideSigned[2] = {-10, 10};
    EXPECT_EQ(unpackElements<int64_t>(0x611001, {0, 20, INT64_MIN}, wideSigned), (D{0.5, 1.0, 0.0}));
}

TEST(YPixelRowUnpack, PackedGrayFirstPixelInTheHighBits)
{
    // 0xA0 is binary 10100000, and the ninth monochrome pixel comes from the top bit of the second
    // byte. 0x1B is 00 01 10 11, the levels 0 to 3 in order. In the 4-bit case three pixels are
    // asked for, so the low half of 0x90 is not used.
    const struct {
        YPixelFormat format;
        std::vector<YByte> bytes;
        std::vector<double> expected;
    } cases[] = {
        {ypfMonochrome, {0xA0, 0x80}, {1, 0, 1, 0, 0, 0, 0, 0, 1}},
        {0x101001, {0x1B}, {0, 1 / 3.0, 2 / 3.0, 1}},
        {0x201001, {0xF0, 0x90}, {1, 0, 0.6}},
    };
    for (const auto& c : cases) {
        NormalisedRows rows(c.expected.size());
        ASSERT_EQ(unpackRow(c.format, c.bytes.data(), static_cast<YUInt32>(c.expected.size()), rows), 0);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_DOUBLE_EQ(rows.gray[i], c.expected[i]) << i;
    }
    // Inverted 1-bit range: stored 1 is black.
    const YByte one = 1, zero = 0, bits = 0x80;
    NormalisedRows rows(2);
    // The two pixels are stored as 1 and 0; with minimum 1 and maximum 0 they come out as 0.0 and
    // 1.0.
    ASSERT_EQ(unpackRow(ypfMonochrome, &bits, 2, rows, -1, &one, &zero), 0);
    EXPECT_EQ(rows.gray, (std::vector<double>{0.0, 1.0}));
}

TEST(YPixelRowUnpack, RgbGivesWeightedGray)
{
    // Pure red, green, blue and white. The first three each isolate one weight of the gray sum,
    // and white shows that the weights add up to 1.
    const YByte pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    NormalisedRows rows(4);
    ASSERT_EQ(unpackRow(ypfRgb, pixels, 4, rows), 0);
    EXPECT_DOUBLE_EQ(rows.gray[0], 0.299);
    EXPECT_DOUBLE_EQ(rows.gray[1], 0.587);
    EXPECT_DOUBLE_EQ(rows.gray[2], 0.114);
    EXPECT_DOUBLE_EQ(rows.gray[3], 1.0);
    EXPECT_EQ(rows.red, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(rows.blue, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(rows.alpha, (std::vector<double>{1, 1, 1, 1}));
}

TEST(YPixelRowUnpack, PlanarChannelsWithStepOne)
{
    const YByte red[2] = {255, 0}, green[2] = {0, 255}, blue[2] = {0, 51};
    const void* planes[3] = {red, green, blue};
    const YByte minimum[3] = {0, 0, 0}, maximum[3] = {255, 255, 255};
    NormalisedRows rows(2);
    // Each channel has its own pointer here, so neighbouring pixels are one element apart;
    // interleaved RGB would need a step of three. The bounds hold one value for each of the three
    // channels.
    ASSERT_EQ(YPixelRowUnpack(8, planes, 1, 3, 0, 0, minimum, maximum, 2, rows.gray.data(), rows.red.data(),
                              rows.green.data(), rows.blue.data(), rows.alpha.data(), -1),
              0);
    EXPECT_EQ(rows.red, (std::vector<double>{1, 0}));
    EXPECT_EQ(rows.green, (std::vector<double>{0, 1}));
    // 51 / 255 is 0.2, which also shows that the third plane is read as blue.
    EXPECT_EQ(rows.blue, (std::vector<double>{0, 0.2}));
}

TEST(YPixelRowUnpack, AlphaRules)
{
    const YByte straight[] = {255, 255, 255, 128};
    const double half = 128 / 255.0;
    const struct {
        YInt32 otherAlphaKind;
        // Straight colours are multiplied by alpha when the other side has kind 0 or 2, so 1.0
        // becomes 128 / 255. Kinds 1 and -1 leave them as stored.
        double colour;
    } straightCases[] = {{0, half}, {2, half}, {1, 1.0}, {-1, 1.0}};
    for (const auto& c : straightCases) {
        NormalisedRows rows(1);
        ASSERT_EQ(unpackRow(ypfRgba, straight, 1, rows, c.otherAlphaKind), 0);
        EXPECT_DOUBLE_EQ(rows.red[0], c.colour) << c.otherAlphaKind;
        // Gray has to receive the same adjustment as the colours, or a gray destination would
        // differ from a colour one. The alpha row itself is not changed.
        EXPECT_DOUBLE_EQ(rows.gray[0], c.colour) << c.otherAlphaKind;
        EXPECT_DOUBLE_EQ(rows.alpha[0], half);
    }

    const struct {
        YByte pixel[4];
        YInt32 otherAlphaKind;
        // Premultiplied colours are divided by alpha only if the other side has kind 1 and alpha
        // is not 0: 64 / 128 gives 0.5. At full alpha the division changes nothing.
        double colour;
    } premultipliedCases[] = {
        {{64, 64, 64, 128}, 1, 0.5},
        {{64, 64, 64, 128}, 0, 64 / 255.0}, // written without alpha: stays premultiplied
        {{64, 64, 64, 0}, 1, 64 / 255.0},   // alpha 0: left alone
        {{64, 64, 64, 255}, 1, 64 / 255.0},
    };
    for (const auto& c : premultipliedCases) {
        NormalisedRows rows(1);
        ASSERT_EQ(unpackRow(0x304203, c.pixel, 1, rows, c.otherAlphaKind), 0);
        EXPECT_DOUBLE_EQ(rows.green[0], c.colour) << int(c.pixel[3]) << " " << c.otherAlphaKind;
    }

    const YByte grayAlpha[] = {200, 51};
    NormalisedRows rows(1);
    // Gray with straight alpha follows the same rule: for kind 0, 200 / 255 is multiplied by 51 /
    // 255 = 0.2, and the colour rows receive the product too.
    ASSERT_EQ(unpackRow(0x302101, grayAlpha, 1, rows, 0), 0);
    EXPECT_DOUBLE_EQ(rows.alpha[0], 0.2);
    EXPECT_DOUBLE_EQ(rows.gray[0], 200 / 255.0 * 0.2);
    EXPECT_DOUBLE_EQ(rows.blue[0], rows.gray[0]);
}

TEST(YPixelRowUnpack, UnsupportedLayoutsWriteNothing)
{
    const YByte pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        YPixelFormat format;
        // Colour space 0 is told apart from the others by its own code, -6; packing the same
        // format reports -5.
        YResult code;
        const wchar_t* message;
    } cases[] = {
        {0x303000, -6, L"Operation is not supported"},   // colour space 0
        {0x303002, -5, L"Operation is not implemented"}, // colour space 2
        {0x211001, -5, L"Operation is not implemented"}, // signed 4-bit
        {0x421001, -5, L"Operation is not implemented"}, // 16-bit float
        {0x202101, -5, L"Operation is not implemented"}, // 4-bit gray with alpha
        {0x203003, -5, L"Operation is not implemented"}, // 4-bit RGB
    };
    for (const auto& c : cases) {
        NormalisedRows rows(2);
        EXPECT_Y_ERROR(unpackRow(c.format, pixels, 2, rows), c.code, c.message);
        // The constructor fills the rows with -9, a value that unpacking cannot produce, so
        // finding it here proves that the layout was refused before any output was written.
        EXPECT_EQ(rows.alpha, (std::vector<double>{-9, -9})) << std::hex << c.format;
        EXPECT_EQ(rows.gray, (std::vector<double>{-9, -9})) << std::hex << c.format;
    }

    NormalisedRows rows(1);
    const void* channels[1] = {pixels};
    // The alpha row is required even for a gray source without alpha, because the opaque 1.0 has
    // to be written there.
    EXPECT_Y_ERROR(YPixelRowUnpack(8, channels, 1, 1, 0, 0, pixels, pixels + 1, 1, rows.gray.data(),
                                   rows.red.data(), rows.green.data(), rows.blue.data(), nullptr, -1),
                   -11, L"alphaRow is NULL", L"alphaRow");
    // Nothing to read: no row is needed.
    EXPECT_EQ(YPixelRowUnpack(8, channels, 1, 1, 0, 0, pixels, pixels + 1, 0, nullptr, nullptr, nullptr, nullptr,
                              nullptr, -1),
              0);
}

} // namespace
