// The AVX-512 bit-agreement kernel: 64-byte vectors, the set bits of each 64-bit lane
// of their XOR counted by VPOPCNTQ, two independent sums so that consecutive vectors
// overlap. Compiled for AVX-512 Foundation and VPOPCNTDQ in these functions only; they
// run only where the processor and the operating system both allow the 512-bit
// registers.
#include "biometrics/matchers/WideBitAgreement.h"

#include <immintrin.h>

namespace {

constexpr YInt32 vectorSize = 64;
constexpr YInt32 stepSize = 2 * vectorSize;

__attribute__((target("avx512f,avx512vpopcntdq"))) inline __m512i differenceOf(const YByte* probe,
                                                                                const YByte* gallery)
{
    return _mm512_xor_si512(_mm512_loadu_si512(probe), _mm512_loadu_si512(gallery));
}

// The sum of the eight 64-bit lanes. The halves are taken by zero-masked extracts:
// GCC 12 warns on the undefined register inside _mm512_reduce_add_epi64 and
// _mm512_castsi512_si256.
__attribute__((target("avx512f,avx512vpopcntdq"))) inline YInt64 laneSum(__m512i lanes)
{
    const __m256i quarters = _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xFF, lanes, 0),
                                              _mm512_maskz_extracti64x4_epi64(0xFF, lanes, 1));
    const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(quarters), _mm256_extracti128_si256(quarters, 1));
    return _mm_cvtsi128_si64(_mm_add_epi64(halves, _mm_unpackhi_epi64(halves, halves)));
}

// The differing bits of two blocks of at least one vector.
__attribute__((target("avx512f,avx512vpopcntdq"))) YInt64 differingBits(const YByte* probe, const YByte* gallery,
                                                                          YInt32 size)
{
    __m512i sum0 = _mm512_setzero_si512(), sum1 = _mm512_setzero_si512();
    YInt32 remaining = size;
    for (; remaining >= stepSize; remaining -= stepSize, probe += stepSize, gallery += stepSize) {
        sum0 = _mm512_add_epi64(sum0, _mm512_popcnt_epi64(differenceOf(probe, gallery)));
        sum1 = _mm512_add_epi64(sum1, _mm512_popcnt_epi64(differenceOf(probe + vectorSize, gallery + vectorSize)));
    }
    if (remaining >= vectorSize) {
        sum0 = _mm512_add_epi64(sum0, _mm512_popcnt_epi64(differenceOf(probe, gallery)));
        remaining -= vectorSize;
        probe += vectorSize;
        gallery += vectorSize;
    }
    if (remaining > 0) {
        const YInt32 back = vectorSize - remaining;
        const __m512i counted = _mm512_and_si512(differenceOf(probe - back, gallery - back),
                                                 _mm512_loadu_si512(y::matchers::tailMaskOf(vectorSize, remaining)));
        sum1 = _mm512_add_epi64(sum1, _mm512_popcnt_epi64(counted));
    }
    return laneSum(_mm512_add_epi64(sum0, sum1));
}

} // namespace

namespace y::matchers {

YInt32 CountEqualBitsAvx512(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* /*kernelData*/)
{
    return countEqualBitsByVectors(probeBlock, galleryBlock, blockSize, vectorSize, differingBits);
}

} // namespace y::matchers
