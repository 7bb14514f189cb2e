// The two iris codes of a saved iris record as the iris matcher reads them, and the
// agreement of their bits.
//
// Each code is a stack of rings; a ring is a bit string along the angle, most
// significant bit first within each byte, cut into 16 sectors:
//  - image 0, the fine code: 32 rings of 64 bytes; sector s is bytes 4s to 4s+3 of a
//    ring (32 bits);
//  - image 1, the coarse code: 16 rings of 16 bytes; sector s is byte s of a ring (8
//    bits).
// One coarse bit spans four fine bits, so one coarse rotation step (1 bit) is two fine
// steps (2 bits each). Only twelve sectors are compared, 6 to 15 then 0 and 1, in that
// cyclic order; sectors 2 to 5 never are.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/BitAgreement.h"

#include <array>
#include <cstring>

namespace y::matchers {

constexpr int fineRingBytes = 64;
constexpr int fineRings = 32;
constexpr int fineCodeSize = fineRingBytes * fineRings; // 2048
constexpr int fineSectorBytes = 4;
constexpr int fineStepBits = 2;

constexpr int coarseRingBytes = 16;
constexpr int coarseRings = 16;
constexpr int coarseCodeSize = coarseRingBytes * coarseRings; // 256
constexpr int coarseStepBits = 1;

constexpr int comparedSectorCount = 12;
constexpr std::array<int, comparedSectorCount> comparedSectors = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1};

// The rotated copies of the probe's codes for c rotation steps (1 to 64): version v
// holds the code rotated by v minus the centre steps.
constexpr int fineVersionCount(int rotationSteps) { return 4 * rotationSteps + 3; }
constexpr int fineCentre(int rotationSteps) { return 2 * rotationSteps + 1; }
constexpr int coarseVersionCount(int rotationSteps) { return 2 * rotationSteps + 1; }
constexpr int coarseCentre(int rotationSteps) { return rotationSteps; }

// The agreement of one coarse byte: the equal-bit table taken on the byte as a 16-bit
// value, that is 16 minus its set bits, 8 more than the bits that agree. The scores
// were set on this count.
inline int coarseAgreement(YByte probe, YByte gallery) { return equalBitTable[probe ^ gallery]; }

// The coarse agreements of two byte pairs at once: one table entry counts the set bits
// of both differences, so the two counts are that entry plus 16.
inline int coarseAgreementOfTwo(YByte probe0, YByte gallery0, YByte probe1, YByte gallery1)
{
    constexpr int secondByteBase = 16;
    return equalBitTable[static_cast<unsigned>((probe0 ^ gallery0) << 8 | (probe1 ^ gallery1))] + secondByteBase;
}

// The bits in which two fine sectors of one ring (4 bytes each) agree, over the two
// 16-bit halves of their difference.
inline int fineAgreement(const YByte* probe, const YByte* gallery)
{
    YUInt32 probeWord = 0, galleryWord = 0;
    std::memcpy(&probeWord, probe, sizeof probeWord);
    std::memcpy(&galleryWord, gallery, sizeof galleryWord);
    const YUInt32 difference = probeWord ^ galleryWord;
    return equalBitTable[difference & 0xFFFF] + equalBitTable[difference >> 16];
}

} // namespace y::matchers
