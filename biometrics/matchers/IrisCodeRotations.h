// The rotated copies of a probe's iris codes that an identification compares every
// gallery record with, built once per probe.
#pragma once

#include "core/YTypes.h"

namespace y::matchers {

// Rotates every ring of a code (rings of ringBytes bytes, most significant bit first)
// circularly by bits (1 to 7) to the right (towards later bits) or, negative, to the
// left.
void rotateRings(const YByte* code, int ringBytes, int rings, int bits, YByte* rotated);

// Fills versionCount copies of a code of codeSize bytes: the code itself at centre,
// each further version one step of stepBits more to the right above the centre and to
// the left below it.
void buildRotatedVersions(const YByte* code, int ringBytes, int rings, int stepBits, int centre, int versionCount,
                          YByte* versions);

} // namespace y::matchers
