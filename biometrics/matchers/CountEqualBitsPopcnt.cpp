// The POPCNT bit-agreement kernel: 64-bit words, four independent sums so that the
// population counts of consecutive words overlap. Compiled for POPCNT in this
// function only; it runs only where the processor reports the instruction.
#include "biometrics/matchers/BitAgreement.h"

#include <cstring>

namespace {

inline YUInt64 loadU64(const YByte* p)
{
    YUInt64 value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

__attribute__((target("popcnt"))) inline YInt32 differingBits(YUInt64 probe, YUInt64 gallery)
{
    return __builtin_popcountll(probe ^ gallery);
}

} // namespace

namespace y::matchers {

__attribute__((target("popcnt"))) YInt32 CountEqualBitsPopcnt(const void* probeBlock, const void* galleryBlock,
                                                                YInt32 blockSize, void* /*kernelData*/)
{
    const auto* probe = static_cast<const YByte*>(probeBlock);
    const auto* gallery = static_cast<const YByte*>(galleryBlock);
    YInt32 sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
    YInt32 remaining = blockSize;
    for (; remaining >= 32; remaining -= 32, probe += 32, gallery += 32) {
        sum0 += differingBits(loadU64(probe), loadU64(gallery));
        sum1 += differingBits(loadU64(probe + 8), loadU64(gallery + 8));
        sum2 += differingBits(loadU64(probe + 16), loadU64(gallery + 16));
        sum3 += differingBits(loadU64(probe + 24), loadU64(gallery + 24));
    }
    for (; remaining >= 8; remaining -= 8, probe += 8, gallery += 8)
        sum0 += differingBits(loadU64(probe), loadU64(gallery));
    // The last bytes, zero-extended into one word on each side.
    if (remaining > 0) {
        YUInt64 probeRest = 0, galleryRest = 0;
        std::memcpy(&probeRest, probe, static_cast<size_t>(remaining));
        std::memcpy(&galleryRest, gallery, static_cast<size_t>(remaining));
        sum0 += differingBits(probeRest, galleryRest);
    }
    return 8 * blockSize - (sum0 + sum1 + sum2 + sum3);
}

} // namespace y::matchers
