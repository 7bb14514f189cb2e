#include "biometrics/matchers/BitAgreement.h"

#include "core/YMemory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace y::matchers;

namespace {

// Bit by bit, the way the kernels must count.
YInt32 referenceEqualBits(const YByte* probe, const YByte* gallery, YInt32 size)
{
    YInt32 count = 0;
    for (YInt32 i = 0; i < size; ++i) count += 8 - std::popcount(static_cast<unsigned>(probe[i] ^ gallery[i]));
    return count;
}

struct AlignedFree {
    void operator()(void* block) const { YMemFreeAligned(block); }
};
using AlignedBlock = std::unique_ptr<YByte, AlignedFree>;

// The probe aligned to 16 as the SSE2 kernel needs; the gallery deliberately not.
struct BlockPair {
    AlignedBlock probe;
    std::vector<YByte> galleryStorage;
    YByte* gallery;

    BlockPair(YInt32 size, std::mt19937& random, int galleryOffset)
        : galleryStorage(static_cast<size_t>(size) + 16), gallery(galleryStorage.data() + galleryOffset)
    {
        void* block = nullptr;
        EXPECT_EQ(YMemAllocAligned(static_cast<YSizeType>(size > 0 ? size : 1), 16, 0, &block), 0);
        probe.reset(static_cast<YByte*>(block));
        for (YInt32 i = 0; i < size; ++i) {
            probe.get()[i] = static_cast<YByte>(random());
            gallery[i] = static_cast<YByte>(random());
        }
    }
};

struct KernelCase {
    const char* name;
    BitAgreementKernelKind kind;
};

const KernelCase kernels[] = {{"portable", BitAgreementKernelKind::portable},
                              {"sse2", BitAgreementKernelKind::sse2},
                              {"popcnt", BitAgreementKernelKind::popcnt}};

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(BitCountMasksCreate(&masks), 0); }
    void TearDown() override { BitCountMasksFree(masks); }

    YInt32 count(BitAgreementKernelKind kind, const YByte* probe, const YByte* gallery, YInt32 size)
    {
        return bitAgreementKernelOf(kind)(probe, gallery, size, kind == BitAgreementKernelKind::sse2 ? masks : nullptr);
    }

    void* masks = nullptr;
};

// Whole chunks of 64 bytes, their tails of words and bytes, the 2268-byte blocks of the
// face extractor, the old 8191-byte limit of 16-bit counters and the 1023-chunk window
// after which the SSE2 counters are widened.
std::vector<YInt32> blockSizes()
{
    std::vector<YInt32> sizes;
    for (YInt32 size = 0; size <= 200; ++size) sizes.push_back(size);
    for (YInt32 size : {255, 256, 2267, 2268, 2269, 8190, 8191, 8192, 8193, 8255, 8256, 9000, 65471, 65472, 65473,
                        65536, 65537, 65600, 131085, 200003})
        sizes.push_back(size);
    return sizes;
}

TEST_F(KernelTest, AllKernelsCountEveryBitOfRandomBlocksOfAnySize)
{
    std::mt19937 random(2024);
    for (YInt32 size : blockSizes()) {
        BlockPair pair(size, random, 1 + size % 15);
        const YInt32 expected = referenceEqualBits(pair.probe.get(), pair.gallery, size);
        for (const KernelCase& kernel : kernels) {
            if (!isBitAgreementKernelSupported(kernel.kind)) continue;
            EXPECT_EQ(count(kernel.kind, pair.probe.get(), pair.gallery, size), expected)
                << kernel.name << " on " << size << " bytes";
        }
    }
}

// Extremes: every bit agreeing or none, where a wrapped counter would show at once.
TEST_F(KernelTest, IdenticalAndComplementaryBlocksGiveAllAndNoBits)
{
    std::mt19937 random(7);
    for (YInt32 size : {1, 3, 63, 64, 2268, 8191, 8192, 65472, 65536, 200003}) {
        BlockPair pair(size, random, 3);
        for (const KernelCase& kernel : kernels) {
            if (!isBitAgreementKernelSupported(kernel.kind)) continue;
            std::memcpy(pair.gallery, pair.probe.get(), static_cast<size_t>(size));
            EXPECT_EQ(count(kernel.kind, pair.probe.get(), pair.gallery, size), 8 * size) << kernel.name << size;
            for (YInt32 i = 0; i < size; ++i) pair.gallery[i] = static_cast<YByte>(~pair.probe.get()[i]);
            EXPECT_EQ(count(kernel.kind, pair.probe.get(), pair.gallery, size), 0) << kernel.name << size;
        }
    }
}

TEST(KernelChoice, TakesTheFastestKernelTheProcessorRunsUnderTheCeiling)
{
    const bool popcnt = isBitAgreementKernelSupported(BitAgreementKernelKind::popcnt);
    const bool sse2 = isBitAgreementKernelSupported(BitAgreementKernelKind::sse2);
    const BitAgreementKernelKind belowPopcnt = sse2 ? BitAgreementKernelKind::sse2 : BitAgreementKernelKind::portable;
    EXPECT_EQ(chooseBitAgreementKernel(), popcnt ? BitAgreementKernelKind::popcnt : belowPopcnt);
    limitBitAgreementKernels(BitAgreementKernelKind::sse2);
    EXPECT_EQ(chooseBitAgreementKernel(), belowPopcnt);
    limitBitAgreementKernels(BitAgreementKernelKind::portable);
    EXPECT_EQ(chooseBitAgreementKernel(), BitAgreementKernelKind::portable);
    limitBitAgreementKernels(BitAgreementKernelKind::popcnt);
    EXPECT_TRUE(isBitAgreementKernelSupported(BitAgreementKernelKind::portable));
}

} // namespace
