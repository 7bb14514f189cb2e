// JPEG-style Huffman tables, as the lossless JPEG codec, the NIST IHead decoder and the
// WSQ codec use them: a table travels as the number of codes of each length (1 to at
// most 16) and the symbols in code order; codes are canonical (counted up within a
// length, shifted left by one when the length grows).
//
// From such a table this piece builds the decoder's per-length limits and the
// encoder's code of every symbol, and from symbol frequencies it builds the table whose
// codes are shortest on average with no code longer than 16 bits and no code of all
// one bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace y::images::huffman {

// The longest code any of these tables holds.
inline constexpr int maxCodeLength = 16;

// A table as the streams carry it: counts[l - 1] codes of length l, and the symbols
// of all codes in code order (shortest codes first).
struct TableSpec {
    std::array<uint8_t, maxCodeLength> counts{};
    std::vector<uint8_t> symbols;
};

// What the decoder needs, per code length l from 1 to the table's longest length: the
// largest code of that length (-1 when there is none) and what added to a code of that
// length gives the index of its symbol.
struct DecodingTable {
    int lengthCount = 0; // lengths 1 to lengthCount may hold codes
    std::array<int32_t, maxCodeLength + 1> maxCode{};
    std::array<int32_t, maxCodeLength + 1> symbolOffset{};
    std::vector<uint8_t> symbols;
};

// Builds the decoding table for codes of lengths 1 to lengthCount (at most 16) with
// counts[0 .. lengthCount - 1] and the symbols. False when the table is not one: the
// symbol count differs from the sum of the counts, or a length holds more codes than
// the shorter codes leave room for.
bool buildDecodingTable(const uint8_t* counts, int lengthCount, const uint8_t* symbols, size_t symbolCount,
                        DecodingTable* pTable);

// Decodes one symbol, taking the code's bits one at a time from nextBit() (0 or 1),
// most significant first. -1 when no code of the table's lengths matches the bits.
template <typename NextBit>
int decodeSymbol(const DecodingTable& table, NextBit&& nextBit)
{
    int32_t code = nextBit();
    for (int length = 1;; ++length) {
        if (code <= table.maxCode[length]) return table.symbols[static_cast<size_t>(code + table.symbolOffset[length])];
        if (length == table.lengthCount) return -1;
        code = code << 1 | nextBit();
    }
}

// The encoder's code and its length for every symbol; length 0 for symbols the table
// does not hold.
struct EncodingTable {
    std::array<uint16_t, 256> code{};
    std::array<uint8_t, 256> length{};
};

// The codes of a valid table (one that buildDecodingTable accepts).
EncodingTable buildEncodingTable(const TableSpec& spec);

// Differences travel as their category (the bit length of their magnitude), coded
// with the table, followed by category bits: the difference itself when it is positive,
// else the difference minus 1 (so that a set top bit tells a positive difference).
inline int categoryOf(int32_t difference)
{
    uint32_t magnitude = static_cast<uint32_t>(difference < 0 ? -difference : difference);
    int category = 0;
    for (; magnitude != 0; magnitude >>= 1) ++category;
    return category;
}

// The difference that category bits stand for (category 1 to 16).
inline int32_t extendDifference(uint32_t bits, int category)
{
    const auto value = static_cast<int32_t>(bits);
    return value < (int32_t{1} << (category - 1)) ? value - ((int32_t{1} << category) - 1) : value;
}

// The table of shortest average code length for the frequencies of symbols 0 to 255
// (symbols of frequency 0 get no code), with no code longer than 16 bits and the code
// of all one bits left unused. At least one frequency must be above 0.
TableSpec optimalTable(const std::array<uint64_t, 256>& frequencies);

} // namespace y::images::huffman
