// Entropy-coded scans written bit by bit for the MxPEG decoder tests: the standard
// tables' codes as bit texts, and a scan of a bit text.
#pragma once

#include "modules/mobotix/mxpeg/MxPEGStandardHuffmanTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A scan of the bits ('0' and '1'), padded with 0 bits, every 0xFF byte stuffed.
inline std::vector<std::uint8_t> scanOf(const std::string& bits)
{
    std::vector<std::uint8_t> scan;
    scan.reserve(bits.size() / 8 + 2);
    unsigned byte = 0;
    for (std::size_t i = 0; i < bits.size() || i % 8 != 0; ++i) {
        byte = byte << 1 | (i < bits.size() && bits[i] == '1' ? 1u : 0u);
        if (i % 8 == 7) {
            scan.push_back(static_cast<std::uint8_t>(byte));
            if (byte == 0xFF) {
                scan.push_back(0x00);
            }
            byte = 0;
        }
    }
    return scan;
}

// The count low bits of the value, most significant first.
inline std::string bitsOf(std::uint32_t value, int count)
{
    std::string bits;
    for (int i = count - 1; i >= 0; --i) {
        bits += (value >> i & 1u) != 0 ? '1' : '0';
    }
    return bits;
}

// The code of the symbol in a standard table (DHT layout).
template <std::size_t N>
std::string codeOf(const std::array<std::uint8_t, N>& table, int symbol)
{
    const mx::HuffmanCodes codes = mx::huffmanCodesOf(table.data());
    return bitsOf(codes.code[static_cast<std::size_t>(symbol)], codes.length[static_cast<std::size_t>(symbol)]);
}
