// Iris codes for the iris matcher tests, fuzz target and benchmark, built from fixed
// seeds rather than by an extractor: random fine (64 x 32 bytes) and coarse (16 x 16
// bytes) codes; a genuine gallery is the probe rotated by whole coarse steps with some
// bits flipped, an impostor independent codes. Saved records of them come from the
// template tests' builders.
#pragma once

#include "biometrics/templates/iris_records.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace ytest {

struct IrisCodes {
    Bytes fine;   // 32 rings of 64 bytes
    Bytes coarse; // 16 rings of 16 bytes
};

inline Bytes randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (YByte& byte : bytes) byte = static_cast<YByte>(random());
    return bytes;
}

inline IrisCodes randomIrisCodes(uint32_t seed)
{
    return {randomBytes(size_t{fineCodeWidth} * fineCodeHeight, seed),
            randomBytes(size_t{coarseCodeWidth} * coarseCodeHeight, seed + 7919)};
}

// Bit b of a ring, most significant bit of each byte first.
inline bool ringBit(const YByte* ring, size_t b) { return (ring[b / 8] >> (7 - b % 8)) & 1; }

// Every ring of a code rotated circularly by bits (right: towards later bits; negative:
// left), bit by bit.
inline Bytes rotatedRings(const Bytes& code, size_t ringBytes, int bits)
{
    const size_t ringBits = 8 * ringBytes;
    const auto shift = static_cast<size_t>((bits % static_cast<int>(ringBits) + static_cast<int>(ringBits)) %
                                           static_cast<int>(ringBits));
    Bytes rotated(code.size(), 0);
    for (size_t ring = 0; ring < code.size() / ringBytes; ++ring) {
        const YByte* in = code.data() + ring * ringBytes;
        YByte* out = rotated.data() + ring * ringBytes;
        for (size_t b = 0; b < ringBits; ++b) {
            if (ringBit(in, (b + ringBits - shift) % ringBits)) out[b / 8] |= static_cast<YByte>(0x80 >> (b % 8));
        }
    }
    return rotated;
}

// The codes of the same eye turned by steps coarse steps: one coarse bit is four fine
// bits.
inline IrisCodes rotatedCodes(const IrisCodes& codes, int steps)
{
    return {rotatedRings(codes.fine, fineCodeWidth, 4 * steps), rotatedRings(codes.coarse, coarseCodeWidth, steps)};
}

// A copy with exactly share of the bits of each code flipped, chosen from seed.
inline Bytes withFlippedBits(const Bytes& code, double share, uint32_t seed)
{
    std::vector<size_t> bits(8 * code.size());
    std::iota(bits.begin(), bits.end(), size_t{0});
    std::shuffle(bits.begin(), bits.end(), std::mt19937(seed));
    Bytes flipped = code;
    const auto count = static_cast<size_t>(share * static_cast<double>(bits.size()));
    for (size_t i = 0; i < count; ++i) flipped[bits[i] / 8] ^= static_cast<YByte>(0x80 >> (bits[i] % 8));
    return flipped;
}

// A genuine gallery of the probe: turned by steps coarse steps, share of its bits
// flipped.
inline IrisCodes genuineCodes(const IrisCodes& probe, int steps, double share, uint32_t seed)
{
    const IrisCodes turned = rotatedCodes(probe, steps);
    return {withFlippedBits(turned.fine, share, seed), withFlippedBits(turned.coarse, share, seed + 1)};
}

// The codes with every ring moved one ring outwards (ring m takes ring m - 1; the
// first ring keeps its bits), as when the iris band is found one ring off.
inline IrisCodes ringShiftedCodes(const IrisCodes& codes)
{
    auto shift = [](const Bytes& code, size_t ringBytes) {
        Bytes shifted = code;
        std::copy(code.begin(), code.end() - static_cast<long>(ringBytes), shifted.begin() + static_cast<long>(ringBytes));
        return shifted;
    };
    return {shift(codes.fine, fineCodeWidth), shift(codes.coarse, coarseCodeWidth)};
}

inline Bytes irisRecordOf(const IrisCodes& codes, uint16_t featuresVersion = 0x0501, YByte position = 0)
{
    return irisCodeRecord(codes.fine, codes.coarse, featuresVersion, position);
}

} // namespace ytest
