// The SSE2 bit-agreement kernel: whole 64-byte chunks in 128-bit registers, the
// remaining 32-bit words and bytes by a parallel bit sum in general registers.
//
// Each 16-bit lane of a chunk's XOR is reduced to its set-bit count with the masks
// (pairs, nibbles, bytes), the four vectors of a chunk are added and each lane's two
// bytes folded, so a lane gains at most 64 per chunk. The 16-bit counters are widened
// into 32-bit sums before they can wrap, so blocks of any size count exactly.
#include "biometrics/matchers/BitAgreement.h"

#include "core/YCheck.h"
#include "core/YMemory.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// The masks block. The counters live in registers, so the masks are only read and one
// block may serve any number of threads.
struct BitCountMasks {
    __m128i pairs;    // 0x55 bytes
    __m128i nibbles;  // 0x33 bytes
    __m128i bytes;    // 0x0F bytes
    __m128i lowBytes; // 0x00FF in each 16-bit lane
};

constexpr YInt32 chunkSize = 64;
// A lane gains at most 64 per chunk: 1023 chunks keep it below 65536.
constexpr YInt32 chunksPerWindow = 0xFFFF / 64;

// The set bits of each 16-bit lane of x.
inline __m128i laneBitCounts(__m128i x, const BitCountMasks& masks)
{
    x = _mm_sub_epi16(x, _mm_and_si128(_mm_srli_epi16(x, 1), masks.pairs));
    x = _mm_add_epi16(_mm_and_si128(x, masks.nibbles), _mm_and_si128(_mm_srli_epi16(x, 2), masks.nibbles));
    return _mm_and_si128(_mm_add_epi16(x, _mm_srli_epi16(x, 4)), masks.bytes);
}

// Per 16-bit lane, the set bits of probe XOR gallery over one chunk (at most 64).
inline __m128i chunkLaneCounts(const __m128i* probe, const YByte* gallery, const BitCountMasks& masks)
{
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gallery + 16 * i));
        // Each byte of a lane count is at most 8, so four of them add up without carry.
        sum = _mm_add_epi16(sum, laneBitCounts(_mm_xor_si128(_mm_load_si128(probe + i), g), masks));
    }
    return _mm_add_epi16(_mm_and_si128(sum, masks.lowBytes), _mm_and_si128(_mm_srli_epi16(sum, 8), masks.lowBytes));
}

// Adds the eight unsigned 16-bit counters to four 32-bit sums.
inline __m128i widenCounters(__m128i sums, __m128i counters)
{
    const __m128i zero = _mm_setzero_si128();
    sums = _mm_add_epi32(sums, _mm_unpacklo_epi16(counters, zero));
    return _mm_add_epi32(sums, _mm_unpackhi_epi16(counters, zero));
}

inline YInt32 horizontalSum(__m128i sums)
{
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(1, 0, 3, 2)));
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sums);
}

// The set bits of a 32-bit word by the classic parallel sum.
inline YInt32 wordBitCount(YUInt32 v)
{
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0Fu;
    v += v >> 8;
    v += v >> 16;
    return static_cast<YInt32>(v & 0x3Fu);
}

inline YUInt32 loadU32(const YByte* p)
{
    YUInt32 value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Differing bits of the words and bytes after the whole chunks (fewer than 64 bytes).
YInt32 tailDifferingBits(const YByte* probe, const YByte* gallery, YInt32 size)
{
    YInt32 words = size / 4;
    YInt32 count = 0;
    for (; words >= 2; words -= 2, probe += 8, gallery += 8) {
        count += wordBitCount(loadU32(probe) ^ loadU32(gallery)) +
                 wordBitCount(loadU32(probe + 4) ^ loadU32(gallery + 4));
    }
    if (words == 1) {
        count += wordBitCount(loadU32(probe) ^ loadU32(gallery));
        probe += 4;
        gallery += 4;
    }
    YUInt32 rest = 0;
    for (YInt32 i = 0; i < size % 4; ++i) rest |= static_cast<YUInt32>(probe[i] ^ gallery[i]) << (8 * i);
    return count + wordBitCount(rest);
}

} // namespace

namespace y::matchers {

YResult BitCountMasksCreate(void** ppMasks)
{
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAllocAligned(sizeof(BitCountMasks), 16, 0, &block));
    auto* masks = static_cast<BitCountMasks*>(block);
    masks->pairs = _mm_set1_epi8(0x55);
    masks->nibbles = _mm_set1_epi8(0x33);
    masks->bytes = _mm_set1_epi8(0x0F);
    masks->lowBytes = _mm_set1_epi16(0x00FF);
    *ppMasks = block;
    return Y_OK;
}

void BitCountMasksFree(void* pMasks) { YMemFreeAligned(pMasks); }

YInt32 CountDifferingBitsSse2(const void* probeChunks, const void* galleryChunks, void* masks, YInt32 chunkCount)
{
    const auto* pMasks = static_cast<const BitCountMasks*>(masks);
    const auto* probe = static_cast<const __m128i*>(probeChunks);
    const auto* gallery = static_cast<const YByte*>(galleryChunks);
    __m128i sums = _mm_setzero_si128();
    YInt32 remaining = chunkCount;
    while (remaining > 0) {
        const YInt32 window = remaining < chunksPerWindow ? remaining : chunksPerWindow;
        __m128i counters = _mm_setzero_si128();
        for (YInt32 i = 0; i < window; ++i, probe += 4, gallery += chunkSize)
            counters = _mm_add_epi16(counters, chunkLaneCounts(probe, gallery, *pMasks));
        sums = widenCounters(sums, counters);
        remaining -= window;
    }
    return horizontalSum(sums);
}

YInt32 CountEqualBitsSse2(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* kernelData)
{
    const auto* probe = static_cast<const YByte*>(probeBlock);
    const auto* gallery = static_cast<const YByte*>(galleryBlock);
    const YInt32 chunks = blockSize / chunkSize;
    YInt32 differing = chunks > 0 ? CountDifferingBitsSse2(probe, gallery, kernelData, chunks) : 0;
    const YInt32 done = chunks * chunkSize;
    differing += tailDifferingBits(probe + done, gallery + done, blockSize - done);
    return 8 * blockSize - differing;
}

} // namespace y::matchers
