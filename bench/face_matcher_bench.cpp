// Face matching speed: template comparisons per second through the face template
// matcher for Small (1 block), Medium (5) and Large (9) records, templates of 1 and 5
// records, with and without the early exit, on every bit-agreement kernel; and the
// memory bandwidth of the fastest kernel as a share of a memcmp pass over the same
// bytes.
#include "biometrics/matchers/BitAgreement.h"
#include "biometrics/matchers/YFaceMatcher.h"
#include "biometrics/matchers/YfacesMatcher.h"
#include "core/YMemory.h"
#include "core/YParameters.h"
#include "biometrics/matchers/face_blocks.h" // the tests' block and record builders

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using y::matchers::BitAgreementKernelKind;
using namespace ytest;

// Agreeing bits of every gallery block with every probe block: below half of the bits
// the first pair ends a comparison at speed High; above it every pair is compared. The
// kernels' speed does not depend on the bits, so all blocks of a side are alike.
constexpr int exitingAgreement = 8600;
constexpr int comparingAgreement = 9600;

Bytes templateOfBlocks(const Bytes& block, int recordCount, int blockCount)
{
    const std::vector<Bytes> record(static_cast<size_t>(blockCount), block);
    return templateOf(std::vector<Bytes>(static_cast<size_t>(recordCount), recordOf(record)));
}

// Args: kernel, blocks per record, records per template, early exit (0 or 1).
void templateComparisons(benchmark::State& state)
{
    const auto kernel = static_cast<BitAgreementKernelKind>(state.range(0));
    const int blockCount = static_cast<int>(state.range(1));
    const int recordCount = static_cast<int>(state.range(2));
    const bool earlyExit = state.range(3) != 0;
    if (!y::matchers::isBitAgreementKernelSupported(kernel)) {
        state.SkipWithError("the processor lacks this kernel's instructions");
        return;
    }
    const Bytes probeBlock = randomBlock(extractorBlockSize, 1);
    const Bytes galleryBlock = blockAgreeingOn(probeBlock, earlyExit ? exitingAgreement : comparingAgreement);
    const Bytes probe = templateOfBlocks(probeBlock, recordCount, blockCount);
    const Bytes gallery = templateOfBlocks(galleryBlock, recordCount, blockCount);

    HYfacesMatcher matcher = nullptr;
    YfacesMatcherCreate(&matcher);
    YInt32 speed = earlyExit ? YFACEM_MATCHING_SPEED_HIGH : YFACEM_MATCHING_SPEED_LOW;
    YObjectSetParameterWithPartW(matcher, YFACESM_PART_YFACEM, Y_PARAMETER_ID(YFACEM_PARAMETER_MATCHING_SPEED, 0, 0),
                                 &speed);
    // The probe records' matchers, made by the start, take the kernel.
    y::matchers::limitBitAgreementKernels(kernel);
    YfacesMatcherIdentifyStart(matcher, probe.data(), sizeOf(probe), nullptr);
    y::matchers::limitBitAgreementKernels(y::matchers::widestBitAgreementKernel);
    YDouble score = 0.0;
    for (auto _ : state) {
        YfacesMatcherIdentifyNext(matcher, gallery.data(), sizeOf(gallery), nullptr, &score);
        benchmark::DoNotOptimize(score);
    }
    YfacesMatcherIdentifyEnd(matcher);
    YObjectFree(matcher);
    state.SetItemsProcessed(state.iterations()); // template comparisons
    // With the early exit every record pair costs one block pair.
    const int64_t pairsPerRecordPair = earlyExit ? 1 : int64_t{blockCount} * blockCount;
    state.counters["block_pairs/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * recordCount * recordCount * pairsPerRecordPair),
        benchmark::Counter::kIsRate);
}

void templateArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"kernel", "blocks", "records", "early_exit"});
    for (int kernel : {0, 1, 2, 3, 4})
        for (int blocks : {1, 5, 9})
            for (int records : {1, 5})
                for (int exit : {0, 1}) bench->Args({kernel, blocks, records, exit});
}
BENCHMARK(templateComparisons)->Apply(templateArguments);

// One probe block against every block of a gallery far larger than the caches, by the
// fastest kernel and by memcmp over the same bytes (blocks equal to the probe, so that
// memcmp reads them whole).
void fastestKernelBandwidth(benchmark::State& state)
{
    constexpr size_t galleryBytes = size_t{64} << 20;
    const size_t blockCount = galleryBytes / extractorBlockSize;
    const Bytes block = randomBlock(extractorBlockSize, 7);
    std::vector<YByte> gallery(blockCount * extractorBlockSize);
    for (size_t i = 0; i < blockCount; ++i) std::memcpy(&gallery[i * extractorBlockSize], block.data(), block.size());
    void* probe = nullptr;
    YMemAllocAligned(extractorBlockSize, 16, 0, &probe);
    std::memcpy(probe, block.data(), block.size());
    void* masks = nullptr;
    y::matchers::BitCountMasksCreate(&masks);
    const BitAgreementKernelKind kind = y::matchers::chooseBitAgreementKernel();
    const auto kernel = y::matchers::bitAgreementKernelOf(kind);

    using Clock = std::chrono::steady_clock;
    Clock::duration kernelTime{}, memcmpTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        int64_t bits = 0;
        for (size_t i = 0; i < blockCount; ++i)
            bits += kernel(probe, &gallery[i * extractorBlockSize], static_cast<YInt32>(extractorBlockSize), masks);
        benchmark::DoNotOptimize(bits);
        auto middle = Clock::now();
        int differences = 0;
        for (size_t i = 0; i < blockCount; ++i)
            differences += std::memcmp(probe, &gallery[i * extractorBlockSize], extractorBlockSize) != 0;
        benchmark::DoNotOptimize(differences);
        auto end = Clock::now();
        kernelTime += middle - start;
        memcmpTime += end - middle;
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(gallery.size());
    const double kernelSeconds = std::chrono::duration<double>(kernelTime).count();
    const double memcmpSeconds = std::chrono::duration<double>(memcmpTime).count();
    state.counters["kernel"] = static_cast<double>(static_cast<int>(kind));
    state.counters["kernel_GB/s"] = bytes / kernelSeconds / 1e9;
    state.counters["memcmp_GB/s"] = bytes / memcmpSeconds / 1e9;
    state.counters["share"] = memcmpSeconds / kernelSeconds;
    y::matchers::BitCountMasksFree(masks);
    YMemFreeAligned(probe);
}
BENCHMARK(fastestKernelBandwidth)->Unit(benchmark::kMillisecond);

} // namespace
