// The portable bit-agreement kernel: 16-bit little-endian words looked up in a table
// of equal-bit counts. Runs on any processor; the SIMD kernels must match its count.
#include "biometrics/matchers/BitAgreement.h"

#include <array>
#include <cstddef>

namespace {

using y::matchers::equalBitTable;
using y::matchers::equalBitTableSize;

// Built from the entry of x / 2 (one set bit fewer when x is odd), which keeps the
// compile-time evaluation within every compiler's step limit.
constexpr std::array<YByte, equalBitTableSize> makeEqualBitTable()
{
    std::array<YByte, equalBitTableSize> table{};
    table[0] = 16;
    for (std::size_t x = 1; x < equalBitTableSize; ++x) table[x] = static_cast<YByte>(table[x / 2] - (x & 1));
    return table;
}

inline unsigned loadWord(const YByte* p) { return static_cast<unsigned>(p[0] | p[1] << 8); }

inline YInt32 equalBitsOfWords(const YByte* probe, const YByte* gallery)
{
    return equalBitTable[loadWord(probe) ^ loadWord(gallery)];
}

} // namespace

namespace y::matchers {

constinit const std::array<YByte, equalBitTableSize> equalBitTable = makeEqualBitTable();

YInt32 CountEqualBits(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* /*kernelData*/)
{
    const auto* probe = static_cast<const YByte*>(probeBlock);
    const auto* gallery = static_cast<const YByte*>(galleryBlock);
    const YInt32 wordCount = blockSize / 2;
    YInt32 count = 0;
    YInt32 word = 0;
    for (; word + 4 <= wordCount; word += 4, probe += 8, gallery += 8) {
        count += equalBitsOfWords(probe, gallery) + equalBitsOfWords(probe + 2, gallery + 2) +
                 equalBitsOfWords(probe + 4, gallery + 4) + equalBitsOfWords(probe + 6, gallery + 6);
    }
    for (; word < wordCount; ++word, probe += 2, gallery += 2) count += equalBitsOfWords(probe, gallery);
    // The odd last byte counts too: as a word with a zero high byte its 8 high bits
    // always agree.
    if (blockSize % 2 != 0) count += equalBitTable[static_cast<unsigned>(*probe ^ *gallery)] - 8;
    return count;
}

} // namespace y::matchers
