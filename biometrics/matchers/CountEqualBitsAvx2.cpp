// The AVX2 bit-agreement kernel: 32-byte vectors, each byte of their XOR counted by
// looking its two nibbles up in a 16-entry table (VPSHUFB). The byte counts of four
// vectors (at most 32 each) are gathered into 64-bit sums (VPSADBW) at a time, which
// keeps the main loop free of windows and the wrap of byte counters out of reach.
// Compiled for AVX2 in these functions only; they run only where the processor and the
// operating system both allow the 256-bit registers.
#include "biometrics/matchers/WideBitAgreement.h"

#include <immintrin.h>

namespace {

constexpr YInt32 vectorSize = 32;
constexpr YInt32 stepSize = 4 * vectorSize;

// The set bits of each byte of x.
__attribute__((target("avx2"))) inline __m256i byteBitCounts(__m256i x)
{
    // The set bits of 0 to 15, once for each 128-bit half (VPSHUFB looks up per half).
    const __m256i nibbleBitCounts = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, //
                                                     0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i lowNibbles = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_shuffle_epi8(nibbleBitCounts, _mm256_and_si256(x, lowNibbles));
    const __m256i high = _mm256_shuffle_epi8(nibbleBitCounts, _mm256_and_si256(_mm256_srli_epi16(x, 4), lowNibbles));
    return _mm256_add_epi8(low, high);
}

__attribute__((target("avx2"))) inline __m256i loadVector(const YByte* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Per byte, the differing bits of the 32-byte vectors at probe and gallery (at most 8).
__attribute__((target("avx2"))) inline __m256i differingBitsPerByte(const YByte* probe, const YByte* gallery)
{
    return byteBitCounts(_mm256_xor_si256(loadVector(probe), loadVector(gallery)));
}

__attribute__((target("avx2"))) inline YInt64 laneSum(__m256i lanes)
{
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    return _mm_cvtsi128_si64(_mm_add_epi64(halves, _mm_unpackhi_epi64(halves, halves)));
}

// The differing bits of two blocks of at least one vector.
__attribute__((target("avx2"))) YInt64 differingBits(const YByte* probe, const YByte* gallery, YInt32 size)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i sums = zero; // four 64-bit sums
    YInt32 remaining = size;
    for (; remaining >= stepSize; remaining -= stepSize, probe += stepSize, gallery += stepSize) {
        const __m256i first = _mm256_add_epi8(differingBitsPerByte(probe, gallery),
                                              differingBitsPerByte(probe + vectorSize, gallery + vectorSize));
        const __m256i second = _mm256_add_epi8(differingBitsPerByte(probe + 2 * vectorSize, gallery + 2 * vectorSize),
                                               differingBitsPerByte(probe + 3 * vectorSize, gallery + 3 * vectorSize));
        sums = _mm256_add_epi64(sums, _mm256_sad_epu8(_mm256_add_epi8(first, second), zero));
    }
    // At most three whole vectors and the last bytes: at most 32 per byte again.
    __m256i byteCounts = zero;
    for (; remaining >= vectorSize; remaining -= vectorSize, probe += vectorSize, gallery += vectorSize)
        byteCounts = _mm256_add_epi8(byteCounts, differingBitsPerByte(probe, gallery));
    if (remaining > 0) {
        const YInt32 back = vectorSize - remaining;
        const __m256i counted = _mm256_and_si256(differingBitsPerByte(probe - back, gallery - back),
                                                 loadVector(y::matchers::tailMaskOf(vectorSize, remaining)));
        byteCounts = _mm256_add_epi8(byteCounts, counted);
    }
    return laneSum(_mm256_add_epi64(sums, _mm256_sad_epu8(byteCounts, zero)));
}

} // namespace

namespace y::matchers {

YInt32 CountEqualBitsAvx2(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* /*kernelData*/)
{
    return countEqualBitsByVectors(probeBlock, galleryBlock, blockSize, vectorSize, differingBits);
}

} // namespace y::matchers
