/*
 * Decodes streams made by compress6 and by hand, and checks the pixels, the row placement and the
 * errors. A stream begins with a byte n, ten counts of codes by length from 1 to 10 bits, n - 10
 * categories and a predictor number, followed by the coded differences. The valid streams come
 * from generated pixels, while the damaged ones are written out byte by byte so that each breaks
 * one rule.
 */
#include "images/formats/ihead/YIHeadInternal.h"
#include "images/formats/ihead/ihead_fixtures.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

using namespace ytest;
using namespace ytest::ihead;
using y::images::ihead::decompress;

namespace {

// The same seed gives the same pixels on every run, so a failure can be repeated. Unsigned
// arithmetic wraps by definition, and the byte is taken from bits 16 to 23 because the low bits of
// such a generator repeat after short periods.
std::vector<YByte> randomPixels(size_t count, unsigned seed)
{
    std::vector<YByte> pixels(count);
    unsigned state = seed * 2654435761u + 5;
    for (YByte& pixel : pixels) {
        state = state * 1103515245u + 12345u;
        pixel = static_cast<YByte>(state >> 16);
    }
    return pixels;
}

// A smooth ramp with a little noise: small differences, as in fingerprints.
std::vector<YByte> smoothPixels(size_t width, size_t height)
{
    std::vector<YByte> pixels(width * height);
    // Within a row each step adds 3 and then 1 or -2, so neighbours differ by 4 or 1. At 40 × 30
    // the largest value is 117 + 58 + 2 = 177, so nothing wraps.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<YByte>(i % width * 3 + i / width * 2 + i % 3);
    return pixels;
}

// The sizes include a single pixel, a single row and a single column, where some or all neighbours
// a predictor could use do not exist.
TEST(IHeadDecompress, EveryPredictorDecodesToThePixelsItWasMadeFrom)
{
    struct Case {
        size_t width, height;
        std::vector<YByte> pixels;
    } cases[] = {
        {1, 1, {77}}, {9, 1, randomPixels(9, 1)}, {1, 7, randomPixels(7, 2)},
        {23, 17, randomPixels(23 * 17, 3)}, {40, 30, smoothPixels(40, 30)},
    };
    for (const Case& c : cases) {
        for (int predictor = 1; predictor <= 7; ++predictor) {
            // Filled with 0xEE so that pixels the decoder fails to write are likely to show up in
            // the comparison.
            std::vector<YByte> decoded(c.pixels.size(), 0xEE);
            ASSERT_EQ(decompress(compress6(c.pixels, c.width, predictor), static_cast<YUInt32>(c.width),
                                 static_cast<YUInt32>(c.height), decoded.data(), static_cast<YUInt32>(c.width)),
                      0);
            EXPECT_EQ(decoded, c.pixels) << c.width << " × " << c.height << ", predictor " << predictor;
        }
    }
}

TEST(IHeadDecompress, RowsLandAtTheStride)
{
    const std::vector<YByte> pixels = randomPixels(5 * 3, 4);
    // Rows of 5 pixels are placed 8 bytes apart, so row 1 starts at byte 8 and three filler bytes
    // follow each row.
    std::vector<YByte> rows(8 * 3, 0xEE);
    ASSERT_EQ(decompress(compress6(pixels, 5, 4), 5, 3, rows.data(), 8), 0);
    for (size_t y = 0; y < 3; ++y) {
        EXPECT_TRUE(std::equal(pixels.begin() + static_cast<std::ptrdiff_t>(5 * y),
                               pixels.begin() + static_cast<std::ptrdiff_t>(5 * y + 5), rows.begin() + 8 * y));
        EXPECT_EQ(rows[8 * y + 5], 0xEE); // padding untouched
    }
}

TEST(IHeadDecompress, APredictorOutsideOneToSevenFailsWhereItIsNeeded)
{
    const std::vector<YByte> pixels = randomPixels(6 * 4, 5);
    std::vector<YByte> data = compress6(pixels, 6, 1);
    // The predictor follows n, the ten counts and the n - 10 categories. With n = 12 that is index
    // 1 + 10 + 2 = 13.
    const size_t predictorAt = 1 + 10 + (data[0] - size_t{10});
    for (YByte predictor : {0, 8, 255}) {
        data[predictorAt] = predictor;
        std::vector<YByte> decoded(pixels.size());
        EXPECT_Y_ERROR(decompress(data, 6, 4, decoded.data(), 6), -10, L"Invalid argument");
        // One row or one column needs no predictor: the first row takes the left pixel,
        // the first column the one above.
        EXPECT_EQ(decompress(data, 6, 1, decoded.data(), 6), 0);
        // Both calls ask for fewer pixels than the data holds, and the unused rest is not an
        // error. Only the result is checked, since a width of 1 does not match the image that was
        // compressed.
        EXPECT_EQ(decompress(data, 1, 4, decoded.data(), 1), 0);
    }
}

TEST(IHeadDecompress, DamagedTablesAndDataFail)
{
    // 2 × 2 pixels, predictor 1; categories 1 and 2 with codes 0 and 1.
    const std::vector<YByte> table = {12, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1};
    // Takes the head by value, so the shared table stays unchanged for the next use.
    auto with = [&](std::vector<YByte> head, std::vector<YByte> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // In the overfilled case n agrees with the counts, but two codes of one bit already use up 0
    // and 1, leaving no prefix for the code of two bits.
    struct Case {
        const char* name;
        std::vector<YByte> data;
    } cases[] = {
        {"no data", {}},
        {"n below 10", {9, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF}},
        {"counts above n - 10", {12, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0xFF}},
        {"counts below n - 10", {12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0xFF}},
        {"a length overfilled", {13, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1, 0xFF}},
        {"table cut short", {12, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"no predictor", {12, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        // One code of 10 bits (0000000000); ones never match it.
        {"a code beyond 10 bits", {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        // Category 10 with code 0.
        {"a category above 9", {11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 0x00, 0x00, 0x00, 0x00}},
        // Four pixels need 4 codes and their bits; one byte holds less.
        {"data ending before the last pixel", with(table, {0xC9})},
    };
    for (const Case& c : cases) {
        std::vector<YByte> decoded(4);
        EXPECT_EQ(decompress(c.data, 2, 2, decoded.data(), 2), -13) << c.name;
        // Has to follow its decompress call directly, before another call can change the recorded
        // error.
        EXPECT_TRUE(hasError(-13, L"Argument is of invalid format")) << c.name;
    }
    std::vector<YByte> decoded(4);
    // The same table with one more byte succeeds, so the last case above fails only for lack of
    // data. The bits 11001001 11 split into 1 10, 0 1, 0 0 and 1 11: each code is followed by as
    // many bits as its category, ten in all, where 0xC9 alone has eight.
    EXPECT_EQ(decompress(with(table, {0xC9, 0xC0}), 2, 2, decoded.data(), 2), 0);
}

} // namespace
