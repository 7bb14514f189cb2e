// Feature blocks with a chosen bit agreement, and saved face records and templates
// holding them, for the matcher tests.
#pragma once

#include "biometrics/templates/saved_bytes.h"

#include <cstdint>
#include <random>
#include <vector>

namespace ytest {

// The face extractor's block: 2268 bytes, 18144 bits.
constexpr uint32_t extractorBlockSize = 2268;
constexpr int extractorBlockBits = 8 * extractorBlockSize;

inline Bytes randomBlock(uint32_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes block(size);
    for (YByte& byte : block) byte = static_cast<YByte>(random());
    return block;
}

// A copy of block that agrees with it on exactly agreeingBits bits: the others, from
// the first bit on, are flipped.
inline Bytes blockAgreeingOn(const Bytes& block, int agreeingBits)
{
    Bytes copy = block;
    const int flips = static_cast<int>(8 * block.size()) - agreeingBits;
    for (int bit = 0; bit < flips; ++bit) copy[static_cast<size_t>(bit / 8)] ^= static_cast<YByte>(1u << (bit % 8));
    return copy;
}

// A saved version 3.2 face record holding these blocks, all of one size.
inline Bytes recordOf(const std::vector<Bytes>& blocks)
{
    FaceRecordLayout layout;
    layout.blockCount = static_cast<YByte>(blocks.size());
    layout.blockSize = blocks.empty() ? 0 : static_cast<uint32_t>(blocks[0].size());
    Bytes bytes = faceRecord(layout);
    const size_t header = fixedHeaderOf(layout.version);
    for (size_t i = 0; i < blocks.size(); ++i) std::copy(blocks[i].begin(), blocks[i].end(), bytes.begin() + header + i * layout.blockSize);
    return bytes;
}

// A saved face template of these saved records.
inline Bytes templateOf(const std::vector<Bytes>& records)
{
    Bytes bytes = faceTemplate({});
    for (const Bytes& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    putU32(bytes, 4, static_cast<uint32_t>(bytes.size()));
    bytes[9] = static_cast<YByte>(records.size());
    return bytes;
}

inline YInt32 sizeOf(const Bytes& bytes) { return static_cast<YInt32>(bytes.size()); }

} // namespace ytest
