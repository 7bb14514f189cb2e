/*
 * Rotates each ring of a code by carrying bits between neighbouring bytes, and builds the versions
 * outward from the centre copy, each from its inner neighbour.
 */
#include "biometrics/matchers/IrisCodeRotations.h"

#include <cstring>

namespace y::matchers {

// The output must not overlap the input, because input bytes are still read after earlier output
// bytes are written.
void rotateRings(const YByte* code, int ringBytes, int rings, int bits, YByte* rotated)
{
    for (int ring = 0; ring < rings; ++ring) {
        const YByte* in = code + ring * ringBytes;
        YByte* out = rotated + ring * ringBytes;
        for (int i = 0; i < ringBytes; ++i) {
            if (bits > 0) {
                // Right: each byte takes the low bits of the byte before it.
                const YByte before = in[(i + ringBytes - 1) % ringBytes];
                // With bits 2, 0x80 preceded by 0x03 gives 0x20 | 0xC0 = 0xE0; the cast drops what
                // the shift pushes above the byte.
                out[i] = static_cast<YByte>(in[i] >> bits | before << (8 - bits));
            } else {
                // Left: each byte takes the high bits of the byte after it.
                const YByte after = in[(i + 1) % ringBytes];
                out[i] = static_cast<YByte>(in[i] << -bits | after >> (8 + bits));
            }
        }
    }
}

void buildRotatedVersions(const YByte* code, int ringBytes, int rings, int stepBits, int centre, int versionCount,
                          YByte* versions)
{
    const int codeSize = ringBytes * rings;
    std::memcpy(versions + centre * codeSize, code, static_cast<size_t>(codeSize));
    // Counts down because version v is made from version v + 1, which must already be filled.
    for (int v = centre - 1; v >= 0; --v)
        rotateRings(versions + (v + 1) * codeSize, ringBytes, rings, -stepBits, versions + v * codeSize);
    for (int v = centre + 1; v < versionCount; ++v)
        rotateRings(versions + (v - 1) * codeSize, ringBytes, rings, stepBits, versions + v * codeSize);
}

} // namespace y::matchers
