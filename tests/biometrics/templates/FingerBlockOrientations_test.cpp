/*
 * Checks the run-length coding of a grid of block orientations, in which a cell holds 0-119, a
 * high value or E for empty. The helper encoded() also measures the length without output, and
 * decoded() leaves out the two dimension bytes, because the decoder takes width and height as
 * arguments. Fixed rows pin the exact bytes in both directions, random grids check the round trip,
 * and malformed codes check which result is returned and that no write goes past the grid.
 */
#include "biometrics/templates/FingerBlockOrientations.h"

#include "saved_bytes.h"
#include "support/error_assertions.h"
#include "synthetic_minutiae.h"

#include <vector>

namespace {

using ytest::Bytes;
using y::templates::decodeBlockOrientations;
using y::templates::encodeBlockOrientations;

constexpr YByte E = 255; // an empty cell

// Encodes twice, into a buffer and with a null output, and expects the same length from both, so
// each test that encodes also covers measuring.
Bytes encoded(int width, int height, const Bytes& grid)
{
    // One byte per cell plus the two dimension bytes is the upper bound on the length. The bound
    // is checked only after the call, so the encoder itself has to keep to it.
    Bytes out(static_cast<size_t>(width * height + 2), 0xEE);
    const YSizeType length = encodeBlockOrientations(width, height, grid.data(), out.data());
    EXPECT_LE(length, out.size());
    EXPECT_EQ(encodeBlockOrientations(width, height, grid.data(), nullptr), length);
    out.resize(length);
    return out;
}

// Decodes the codes after the two dimension bytes into an exactly sized grid.
Bytes decoded(int width, int height, const Bytes& codes, YSizeType* pConsumed = nullptr)
{
    // The decoder yields 0-119, 127 or 255, so a cell it skipped would keep 0xEE (238) and fail
    // the comparison with the grid.
    Bytes grid(static_cast<size_t>(width * height), 0xEE);
    YSizeType consumed = 0;
    EXPECT_EQ(decodeBlockOrientations(codes.data() + 2, static_cast<YSizeType>(codes.size() - 2), width, height,
                                      grid.data(), &consumed),
              0);
    if (pConsumed != nullptr) *pConsumed = consumed;
    return grid;
}

// The codes seen here: 0x00-0x77 is an orientation, 0x7E one empty cell, 0x7F a high value; 0x80 +
// n repeats the last value n + 1 times; 0xA0 + n is followed by n + 1 bytes of two differences
// each, every nibble less 8. 0xC0 empties the rest of the row and 0xE0 the rest of the grid, while
// a count n above 0 in them empties n + 1 cells or rows. So 0x0A 0xA1 0x99 0x98 reads 10, then 11,
// 12, 13, 13.
TEST(FingerBlockOrientations, RowsOfTheFormat)
{
    const struct {
        const char* name;
        int width, height;
        Bytes grid;
        Bytes codes;
    } cases[] = {
        {"run and difference pairs", 6, 1, {10, 11, 12, 13, 13, 13}, {5, 0, 0x0A, 0xA1, 0x99, 0x98, 0x0D}},
        {"falling pairs", 7, 1, {50, 45, 40, 35, 30, 50, 50}, {6, 0, 0x32, 0xA1, 0x33, 0x33, 0x32, 0x32}},
        {"empty row between, empty rows last",
         3,
         4,
         {5, 5, 5, E, E, E, 7, 7, 7, E, E, E},
         {2, 3, 0x05, 0x81, 0xC0, 0x07, 0x81, 0xE0}},
        {"empty cells and high values", 6, 1, {E, 3, 127, 127, 4, 119}, {5, 0, 0x7E, 0x03, 0x7F, 0x7F, 0x04, 0x77}},
        {"two empty cells, then the rest", 5, 2, {E, E, 8, E, E, 9, E, E, E, E}, {4, 1, 0xC1, 0x08, 0xC0, 0x09, 0xE0}},
        {"differences wrap at 120", 5, 1, {118, 2, 5, 0, 117}, {4, 0, 0x76, 0xA1, 0xCB, 0x35}},
        {"a gap of 37 rows", 1, 40, [] {
             // Rows 1 to 38 are empty: 0xFF covers 32 of them and 0xE5 the other 6.
             Bytes grid(40, E);
             grid[0] = 1;
             grid[39] = 2;
             return grid;
         }(), {0, 39, 0x01, 0xFF, 0xE5, 0x02}},
        {"runs of at most 32", 40, 1, Bytes(40, 9), {39, 0, 0x09, 0x9F, 0x86}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encoded(c.width, c.height, c.grid), c.codes);
        YSizeType consumed = 0;
        EXPECT_EQ(decoded(c.width, c.height, c.codes, &consumed), c.grid);
        // The consumed count starts after the dimension bytes, hence the 2 taken off.
        EXPECT_EQ(consumed, c.codes.size() - 2);
    }
}

// A grid of smooth orientation fields with empty stretches (some longer than 31 rows),
// stray values of 120-254 and noise.
Bytes randomGrid(uint64_t seed, int width, int height)
{
    ytest::SyntheticRandom random(seed);
    Bytes grid(static_cast<size_t>(width * height));
    // Carried across rows and empty cells, so the field goes on smoothly after a gap.
    int value = static_cast<int>(random.between(0, 119));
    int emptyRows = 0;
    for (int row = 0; row < height; ++row) {
        if (emptyRows == 0 && random.chance(4)) emptyRows = static_cast<int>(random.between(1, 45));
        for (int column = 0; column < width; ++column) {
            YByte& cell = grid[static_cast<size_t>(row * width + column)];
            if (emptyRows > 0 || random.chance(8)) {
                cell = E;
            } else if (random.chance(3)) {
                cell = static_cast<YByte>(random.between(120, 254));
            } else {
                // A nibble holds differences of -8 to 7, so steps up to 9 either way give both
                // cells that can join a difference pair and cells that cannot. Adding 120 before
                // the modulo keeps the value in 0-119: 0 - 9 becomes 111.
                value = (value + static_cast<int>(random.chance(10) ? random.between(0, 119) : random.between(-9, 9)) +
                         120) % 120;
                cell = static_cast<YByte>(value);
            }
        }
        if (emptyRows > 0) --emptyRows;
    }
    return grid;
}

TEST(FingerBlockOrientations, EveryGridDecodesToWhatWasEncoded)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 128}, {128, 1}, {7, 90}, {33, 33}, {100, 64}, {128, 128}};
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        for (auto [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " " << width << " x " << height);
            const Bytes grid = randomGrid(seed * 1000 + static_cast<uint64_t>(width), width, height);
            const Bytes codes = encoded(width, height, grid);
            EXPECT_EQ(codes[0], width - 1);
            EXPECT_EQ(codes[1], height - 1);
            // High values are not kept apart: 120 to 254 all come back as 127, while 255 stays
            // empty.
            Bytes expected = grid;
            for (YByte& cell : expected)
                if (cell >= 120 && cell != E) cell = 127;
            YSizeType consumed = 0;
            EXPECT_EQ(decoded(width, height, codes, &consumed), expected);
            EXPECT_EQ(consumed, codes.size() - 2);
            // Measuring takes the same bytes, and trailing bytes are not taken.
            Bytes longer = codes;
            longer.push_back(0x05);
            YSizeType measured = 0;
            EXPECT_EQ(decodeBlockOrientations(longer.data() + 2, static_cast<YSizeType>(longer.size() - 2), width,
                                              height, nullptr, &measured),
                      0);
            EXPECT_EQ(measured, consumed);
        }
    }
    // An empty grid is one code.
    EXPECT_EQ(encoded(128, 128, Bytes(128 * 128, E)), (Bytes{127, 127, 0xE0}));
}

TEST(FingerBlockOrientations, CodesThatLeaveTheGridAreRefused)
{
    // These codes carry no dimension bytes. Codes that overstep the row or grid, or that have no
    // meaning, give -13; codes that end too early give -15. In the first row 0x83 asks for 4 more
    // cells where only 3 are left.
    const struct {
        const char* name;
        int width, height;
        Bytes codes;
        YResult result;
    } cases[] = {
        {"run past the row", 4, 2, {0x01, 0x83}, -13},
        {"run to the row end", 4, 2, {0x01, 0x82, 0xE0}, 0},
        {"difference pairs past the row", 4, 2, {0x01, 0xA1, 0x88, 0x88}, -13},
        {"difference pairs to the row end", 5, 1, {0x01, 0xA1, 0x88, 0x88}, 0},
        {"empty cells past the row", 4, 2, {0x01, 0xC3}, -13},
        {"rows past the grid", 4, 3, {0xE3}, -13},
        {"rows to the grid end", 4, 3, {0xE2}, 0},
        {"codes no encoder writes", 4, 1, {0x78}, -13},
        {"codes no encoder writes", 4, 1, {0x7D}, -13},
        {"no codes", 2, 1, {}, -15},
        {"grid not complete", 2, 2, {0x05, 0x06, 0x07}, -15},
        {"difference bytes missing", 8, 1, {0x05, 0xA2, 0x88}, -15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t cells = static_cast<size_t>(c.width * c.height);
        // Room past the grid, to see that nothing is written there.
        Bytes grid(cells + 64, 0xEE);
        const auto codes = ytest::exactCopy(c.codes);
        YSizeType consumed = 0;
        const YResult result = decodeBlockOrientations(codes.get(), static_cast<YSizeType>(c.codes.size()), c.width,
                                                       c.height, grid.data(), &consumed);
        EXPECT_EQ(result, c.result);
        if (c.result == 0) {
            // Consumed is compared only on success; after a refusal its value is left open.
            EXPECT_EQ(consumed, c.codes.size());
        }
        for (size_t i = cells; i < grid.size(); ++i) ASSERT_EQ(grid[i], 0xEE) << i;
    }
    EXPECT_Y_ERROR(decodeBlockOrientations(nullptr, 0, 1, 1, nullptr, nullptr), -15, L"Unexpected end of stream");
    const Bytes overrun{0x01, 0x83};
    YSizeType consumed = 0;
    // Measuring with a null grid applies the same bounds as decoding.
    EXPECT_Y_ERROR(decodeBlockOrientations(overrun.data(), 2, 4, 1, nullptr, &consumed), -13,
                   L"Argument is of invalid format");
}

} // namespace
