// What the wide bit-agreement kernels (AVX2, AVX-512) share. They count the bytes after
// their last whole vector in one more vector that ends where the blocks end, with the
// bytes counted already masked off: no loop over single bytes, and nothing beyond
// either block read. Blocks shorter than one vector have no such vector and go to the
// POPCNT kernel.
#pragma once

#include "biometrics/matchers/BitAgreement.h"

#include <array>
#include <cstddef>

namespace y::matchers {

constexpr YInt32 widestVectorSize = 64;

// widestVectorSize zero bytes, then as many bytes of ones.
constexpr std::array<YByte, 2 * widestVectorSize> makeTailMaskBytes()
{
    std::array<YByte, 2 * widestVectorSize> bytes{};
    for (std::size_t i = widestVectorSize; i < bytes.size(); ++i) bytes[i] = 0xFF;
    return bytes;
}

alignas(widestVectorSize) inline constexpr std::array<YByte, 2 * widestVectorSize> tailMaskBytes =
    makeTailMaskBytes();

// The mask of a vector of vectorSize bytes (at most widestVectorSize) that ends with the
// blocks, when restBytes (1 to vectorSize - 1) bytes are left after the whole vectors:
// ones over its last restBytes bytes, zeros over the rest.
inline const YByte* tailMaskOf(YInt32 vectorSize, YInt32 restBytes)
{
    return tailMaskBytes.data() + (widestVectorSize - vectorSize + restBytes);
}

// (probe block, gallery block, block size of at least one vector) -> differing bits.
using DifferingBitsProc = YInt64 (*)(const YByte* probe, const YByte* gallery, YInt32 blockSize);

// A wide kernel's count: differingBits over blocks of at least vectorSize bytes, the
// POPCNT kernel below.
inline YInt32 countEqualBitsByVectors(const void* probeBlock, const void* galleryBlock, YInt32 blockSize,
                                      YInt32 vectorSize, DifferingBitsProc differingBits)
{
    if (blockSize < vectorSize) return CountEqualBitsPopcnt(probeBlock, galleryBlock, blockSize, nullptr);
    const YInt64 differing =
        differingBits(static_cast<const YByte*>(probeBlock), static_cast<const YByte*>(galleryBlock), blockSize);
    return 8 * blockSize - static_cast<YInt32>(differing);
}

} // namespace y::matchers
