// Bit-agreement kernels: the number of bit positions in which two equal-sized feature
// blocks agree. Face record comparison is nothing but this count over block pairs, so
// identification throughput is the speed of these loops.
//
// Five kernels give identical counts for every block size, every byte counted:
//  - CountEqualBits: portable, 16-bit words through a 64 KB table of equal-bit counts;
//  - CountEqualBitsSse2: 64-byte chunks in SSE2 registers (the probe block 16-byte
//    aligned), its data the bit-count masks made by BitCountMasksCreate;
//  - CountEqualBitsPopcnt: 64-bit words through the processor's POPCNT instruction;
//  - CountEqualBitsAvx2: 32-byte vectors counted by a nibble table in AVX2 registers;
//  - CountEqualBitsAvx512: 64-byte vectors through AVX-512's VPOPCNTQ.
// A matcher takes the fastest one that the processor runs (chooseBitAgreementKernel).
// Only the SSE2 kernel needs data, or an aligned probe block.
//
// Internal to the matchers library.
#pragma once

#include "core/YTypes.h"

#include <array>
#include <cstddef>

namespace y::matchers {

// Entry x holds 16 minus the set bits of x: the entry of a XOR b is the number of bit
// positions in which the 16-bit words a and b agree. The portable kernel and the iris
// matcher count with it.
constexpr std::size_t equalBitTableSize = 65536;
extern const std::array<YByte, equalBitTableSize> equalBitTable;

// (probe block, gallery block, block size in bytes, kernel data) -> agreeing bits.
using BitAgreementKernelProc = YInt32 (*)(const void* probeBlock, const void* galleryBlock, YInt32 blockSize,
                                          void* kernelData);

YInt32 CountEqualBits(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* kernelData);
YInt32 CountEqualBitsSse2(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* kernelData);
YInt32 CountEqualBitsPopcnt(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* kernelData);
YInt32 CountEqualBitsAvx2(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* kernelData);
YInt32 CountEqualBitsAvx512(const void* probeBlock, const void* galleryBlock, YInt32 blockSize, void* kernelData);

// The differing bits of chunkCount (at least 1) whole 64-byte chunks; the probe
// chunks 16-byte aligned.
YInt32 CountDifferingBitsSse2(const void* probeChunks, const void* galleryChunks, void* masks, YInt32 chunkCount);

// The SSE2 kernel's data: its four bit-count masks, 64 bytes aligned to 16. The kernel
// only reads them.
YResult BitCountMasksCreate(void** ppMasks);
void BitCountMasksFree(void* pMasks);

// The kernels from slowest to fastest.
enum class BitAgreementKernelKind { portable = 0, sse2 = 1, popcnt = 2, avx2 = 3, avx512 = 4 };
constexpr BitAgreementKernelKind bitAgreementKernelsWidestFirst[] = {
    BitAgreementKernelKind::avx512, BitAgreementKernelKind::avx2, BitAgreementKernelKind::popcnt,
    BitAgreementKernelKind::sse2, BitAgreementKernelKind::portable};
constexpr BitAgreementKernelKind widestBitAgreementKernel = bitAgreementKernelsWidestFirst[0];

// Whether this processor runs the kernel.
bool isBitAgreementKernelSupported(BitAgreementKernelKind kind);

// The fastest kernel that this processor runs and that is not above the ceiling
// (limitBitAgreementKernels); the portable one always qualifies.
BitAgreementKernelKind chooseBitAgreementKernel();

// Caps the choice of the matchers created from now on, so that benchmarks and tests
// can run every kernel through the whole matcher; the widest (no cap) by default. Not for
// use while other threads create matchers.
void limitBitAgreementKernels(BitAgreementKernelKind ceiling);

BitAgreementKernelProc bitAgreementKernelOf(BitAgreementKernelKind kind);

} // namespace y::matchers
