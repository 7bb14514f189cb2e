/*
 * Checks the Huffman code tables by building them from count and symbol lists, encoding with one
 * table and decoding the bits with the other. A TableSpec gives the number of codes per length and
 * the symbols in code order. buildEncodingTable turns it into a length and code per symbol, and
 * buildDecodingTable into the form that decodeSymbol walks one bit at a time. Tables made by
 * optimalTable from frequencies go through the same round trip. The last test covers how signed
 * differences are split into a category and extra bits.
 */
#include "images/formats/YHuffmanTables.h"

#include <gtest/gtest.h>

#include <string>

using namespace y::images::huffman;

namespace {

// Symbols coded with the table and decoded again from the bits.
std::vector<int> roundTrip(const TableSpec& spec, const std::vector<uint8_t>& symbols)
{
    const EncodingTable encoding = buildEncodingTable(spec);
    std::string bits;
    for (uint8_t symbol : symbols) {
        // Codes are written from the highest bit down, because decoding extends a code from its
        // first bit. A symbol without a code has length 0 and would add no bits, so the result
        // would come back shorter than the input.
        for (int i = encoding.length[symbol] - 1; i >= 0; --i) bits += (encoding.code[symbol] >> i & 1) ? '1' : '0';
    }
    DecodingTable decoding;
    EXPECT_TRUE(buildDecodingTable(spec.counts.data(), maxCodeLength, spec.symbols.data(), spec.symbols.size(),
                                   &decoding));
    size_t at = 0;
    std::vector<int> decoded;
    while (at < bits.size()) {
        // Past the end the reader supplies ones. A code cut short then runs into the unmatched
        // all-ones pattern or a wrong symbol instead of reading outside the string.
        decoded.push_back(decodeSymbol(decoding, [&] { return at < bits.size() ? bits[at++] - '0' : 1; }));
    }
    return decoded;
}

// Sum of 2^-length over the codes, times 2^16: below 2^16 when the code of all one bits
// of the longest length is free.
uint32_t kraftSum(const TableSpec& spec)
{
    uint32_t sum = 0;
    // counts[length - 1] holds the number of codes of that length, and each takes 2^(16 - length)
    // of the 65536 possible 16-bit patterns. The luminance table below sums to 65408, which leaves
    // 128 patterns: exactly one free code of 9 bits.
    for (int length = 1; length <= maxCodeLength; ++length) sum += uint32_t{spec.counts[length - 1]} << (16 - length);
    return sum;
}

TEST(HuffmanTables, TheStandardLuminanceDcTableCodesAndDecodes)
{
    // Lengths 2, 3 × 5, 4, 5, 6, 7, 8, 9 for the categories 0 to 11.
    TableSpec spec;
    spec.counts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    spec.symbols = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const EncodingTable encoding = buildEncodingTable(spec);
    EXPECT_EQ(encoding.length[0], 2);
    EXPECT_EQ(encoding.code[0], 0b00);
    // Codes count upwards within a length and gain a zero bit when the length grows. After 00 the
    // five codes of length 3 are 010 to 110, so symbol 5 gets 110. The next value, 111, shifted
    // once gives 1110 for symbol 6.
    EXPECT_EQ(encoding.code[5], 0b110);
    EXPECT_EQ(encoding.code[6], 0b1110);
    EXPECT_EQ(encoding.code[11], 0b111111110);
    EXPECT_EQ(encoding.length[11], 9);
    // Length 0 marks a symbol that the table does not code.
    EXPECT_EQ(encoding.length[12], 0);
    const std::vector<uint8_t> symbols = {0, 11, 5, 6, 1, 10, 0, 3};
    EXPECT_EQ(roundTrip(spec, symbols), std::vector<int>(symbols.begin(), symbols.end()));
    // A code of all one bits matches nothing.
    DecodingTable decoding;
    // Only the first 9 counts are passed here, so nine ones are enough to reach the end of the
    // table.
    ASSERT_TRUE(buildDecodingTable(spec.counts.data(), 9, spec.symbols.data(), 12, &decoding));
    EXPECT_EQ(decodeSymbol(decoding, [] { return 1; }), -1);
}

TEST(HuffmanTables, TablesThatAreNoneAreRefused)
{
    const uint8_t symbols[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Counts left out of an initializer are zero. A set of lengths fits while its codes use up no
    // more than the whole code space: three codes of length 1 need 3/2 of it, and one of length 1
    // with three of length 2 needs 5/4. Eight codes of length 3 fill it exactly, which decoding
    // accepts. The counts must also add up to the number of symbols.
    struct Case {
        const char* name;
        std::array<uint8_t, maxCodeLength> counts;
        int lengthCount;
        size_t symbolCount;
        bool valid;
    } cases[] = {
        {"two codes of length 1", {2}, 16, 2, true},
        {"three codes of length 1", {3}, 16, 3, false},
        {"one of 1, three of 2", {1, 3}, 16, 4, false},
        {"all of 3 bits", {0, 0, 8}, 16, 8, true},
        {"counts above the symbols", {0, 2, 2}, 16, 3, false},
        {"counts below the symbols", {0, 2}, 16, 3, false},
        {"no lengths", {1}, 0, 1, false},
        {"more lengths than 16", {1}, 17, 1, false},
        {"ten lengths", {0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 10, 2, true},
    };
    for (const Case& c : cases) {
        DecodingTable table;
        EXPECT_EQ(buildDecodingTable(c.counts.data(), c.lengthCount, symbols, c.symbolCount, &table), c.valid)
            << c.name;
    }
}

TEST(HuffmanTables, DecodingStopsAtTheTablesLongestLength)
{
    // One code of length 3 (000); the table knows lengths up to 3 only.
    const uint8_t counts[3] = {0, 0, 1};
    const uint8_t symbol = 9;
    DecodingTable table;
    // The length count must match the array: counts has three entries, and a larger value would
    // read beyond it.
    ASSERT_TRUE(buildDecodingTable(counts, 3, &symbol, 1, &table));
    int taken = 0;
    // The comma expression counts the bit taken and then supplies it.
    EXPECT_EQ(decodeSymbol(table, [&] { return ++taken, 0; }), 9);
    taken = 0;
    EXPECT_EQ(decodeSymbol(table, [&] { return ++taken, 1; }), -1);
    EXPECT_EQ(taken, 3);
}

TEST(HuffmanTables, OptimalTablesAreShortestWithinSixteenBits)
{
    struct Case {
        const char* name;
        std::array<uint64_t, 256> frequencies;
    } cases[3] = {{"one symbol", {}}, {"skewed", {}}, {"fibonacci, deeper than 16 unlimited", {}}};
    cases[0].frequencies[7] = 100;
    // Neighbouring pairs share a frequency, from 1000 for symbols 0 and 1 down to 1000 >> 8 = 3
    // for symbol 16, so ties occur and none reaches zero.
    for (int v = 0; v < 17; ++v) cases[1].frequencies[static_cast<size_t>(v)] = uint64_t{1000} >> (v / 2);
    uint64_t a = 1, b = 1;
    // The swap after each step yields 2, 3, 5, 8 and so on. With such weights each merge in a
    // Huffman tree takes in just one more symbol, so 40 of them make a chain far deeper than 16
    // and force the length limit to act.
    for (int v = 0; v < 40; ++v, std::swap(a, b)) cases[2].frequencies[static_cast<size_t>(v)] = (b += a);
    for (const Case& c : cases) {
        const TableSpec spec = optimalTable(c.frequencies);
        EXPECT_LT(kraftSum(spec), 1u << 16) << c.name; // the all-ones code stays free
        const EncodingTable encoding = buildEncodingTable(spec);
        std::vector<uint8_t> used;
        for (int v = 0; v < 256; ++v) {
            const bool frequent = c.frequencies[static_cast<size_t>(v)] > 0;
            // Checked in both directions: a symbol that occurs must have a code, and one that does
            // not must have none.
            EXPECT_EQ(encoding.length[static_cast<size_t>(v)] > 0, frequent) << c.name << " " << v;
            if (frequent) used.push_back(static_cast<uint8_t>(v));
        }
        // A more frequent symbol never gets a longer code.
        for (uint8_t x : used) {
            for (uint8_t y : used) {
                if (c.frequencies[x] > c.frequencies[y]) {
                    EXPECT_LE(encoding.length[x], encoding.length[y]) << c.name;
                }
            }
        }
        EXPECT_EQ(roundTrip(spec, used), std::vector<int>(used.begin(), used.end())) << c.name;
    }
    // Equal frequencies of 16 symbols: 4 bits each, but one that gives up its place
    // next to the free code and takes 5.
    std::array<uint64_t, 256> flat{};
    for (size_t v = 0; v < 16; ++v) flat[v] = 5;
    const TableSpec spec = optimalTable(flat);
    // These lengths use 15/16 + 1/32 = 31/32 of the code space. The remaining 1/32 is the free
    // 5-bit code of all ones.
    const std::array<uint8_t, maxCodeLength> counts = {0, 0, 0, 15, 1};
    EXPECT_EQ(spec.counts, counts);
}

TEST(HuffmanTables, DifferenceCategoriesAndTheirBits)
{
    struct Case {
        int32_t difference;
        int category;
        uint32_t bits;
    } cases[] = {
        {0, 0, 0},    {1, 1, 1},       {-1, 1, 0},        {2, 2, 2},           {-3, 2, 0},
        {-2, 2, 1},   {255, 8, 255},   {-255, 8, 0},      {-128, 8, 127},      {511, 9, 511},
        {-511, 9, 0}, {32767, 15, 32767}, {-32767, 15, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(categoryOf(c.difference), c.category) << c.difference;
        // Category 0 stands for the difference 0 alone and has no extra bits to compare.
        if (c.category == 0) continue;
        // What an encoder writes: the difference, or one less when negative, in category bits.
        const uint32_t written = static_cast<uint32_t>(c.difference < 0 ? c.difference - 1 : c.difference) &
                                 ((uint32_t{1} << c.category) - 1);
        // For -3 in category 2, -4 masked with 3 gives 0; for -2, -3 masked with 3 gives 1.
        // Negative values thus fill the lower half of the range and positive ones the upper half,
        // which is how extendDifference tells them apart.
        EXPECT_EQ(written, c.bits) << c.difference;
        EXPECT_EQ(extendDifference(c.bits, c.category), c.difference) << c.difference;
    }
    // One past the largest 15-bit magnitude needs a 16th bit.
    EXPECT_EQ(categoryOf(32768), 16);
}

} // namespace
