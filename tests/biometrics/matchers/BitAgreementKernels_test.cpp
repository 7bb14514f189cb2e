#include "biometrics/matchers/BitAgreement.h"

#include "core/YMemory.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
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

// The probe aligned to 16 as the SSE2 kernel needs; the gallery deliberately not. Both
// end where their memory ends, so that a kernel reading past a block shows under the
// address sanitizer.
struct BlockPair {
    AlignedBlock probe;
    std::vector<YByte> galleryStorage;
    YByte* gallery;

    BlockPair(YInt32 size, std::mt19937& random, int galleryOffset)
        : galleryStorage(static_cast<size_t>(size + galleryOffset)), gallery(galleryStorage.data() + galleryOffset)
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

void PrintTo(const KernelCase& kernel, std::ostream* out) { *out << kernel.name; }

const KernelCase kernels[] = {{"portable", BitAgreementKernelKind::portable},
                              {"sse2", BitAgreementKernelKind::sse2},
                              {"popcnt", BitAgreementKernelKind::popcnt},
                              {"avx2", BitAgreementKernelKind::avx2},
                              {"avx512", BitAgreementKernelKind::avx512}};

// One instance per kernel; a kernel that this processor does not run is reported as
// skipped, so the test output says which kernels were checked.
class KernelTest : public ::testing::TestWithParam<KernelCase> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(BitCountMasksCreate(&masks), 0);
        if (!isBitAgreementKernelSupported(GetParam().kind))
            GTEST_SKIP() << "this processor does not run the " << GetParam().name << " kernel";
    }
    void TearDown() override { BitCountMasksFree(masks); }

    YInt32 count(const YByte* probe, const YByte* gallery, YInt32 size)
    {
        const BitAgreementKernelKind kind = GetParam().kind;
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

TEST_P(KernelTest, CountsEveryBitOfRandomBlocksOfAnySize)
{
    std::mt19937 random(2024);
    for (YInt32 size : blockSizes()) {
        BlockPair pair(size, random, 1 + size % 15);
        EXPECT_EQ(count(pair.probe.get(), pair.gallery, size), referenceEqualBits(pair.probe.get(), pair.gallery, size))
            << size << " bytes";
    }
}

// Extremes: every bit agreeing or none, where a wrapped counter would show at once.
TEST_P(KernelTest, IdenticalAndComplementaryBlocksGiveAllAndNoBits)
{
    std::mt19937 random(7);
    for (YInt32 size : {1, 3, 31, 32, 33, 63, 64, 65, 127, 128, 2268, 8191, 8192, 65472, 65536, 200003}) {
        BlockPair pair(size, random, 3);
        std::memcpy(pair.gallery, pair.probe.get(), static_cast<size_t>(size));
        EXPECT_EQ(count(pair.probe.get(), pair.gallery, size), 8 * size) << size;
        for (YInt32 i = 0; i < size; ++i) pair.gallery[i] = static_cast<YByte>(~pair.probe.get()[i]);
        EXPECT_EQ(count(pair.probe.get(), pair.gallery, size), 0) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelTest, ::testing::ValuesIn(kernels),
                         [](const ::testing::TestParamInfo<KernelCase>& info) { return std::string(info.param.name); });

// Under every ceiling: the kernel chosen runs here, is not above the ceiling, and every
// kernel between it and the ceiling does not run here. With no cap, that is the widest
// kernel the processor runs.
TEST(KernelChoice, TakesTheWidestKernelTheProcessorRunsUnderTheCeiling)
{
    EXPECT_TRUE(isBitAgreementKernelSupported(BitAgreementKernelKind::portable));
    for (BitAgreementKernelKind ceiling : bitAgreementKernelsWidestFirst) {
        limitBitAgreementKernels(ceiling);
        const BitAgreementKernelKind chosen = chooseBitAgreementKernel();
        EXPECT_LE(chosen, ceiling);
        EXPECT_TRUE(isBitAgreementKernelSupported(chosen));
        for (auto kind : bitAgreementKernelsWidestFirst) {
            if (kind > chosen && kind <= ceiling) {
                EXPECT_FALSE(isBitAgreementKernelSupported(kind));
            }
        }
    }
    limitBitAgreementKernels(widestBitAgreementKernel);
}

} // namespace
