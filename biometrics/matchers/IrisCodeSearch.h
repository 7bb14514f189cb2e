// The search for the rotation of the eye between a probe and a gallery record, and the
// agreement measures it yields: a coarse search over every rotation of the coarse code,
// then a fine search over five rotations of the fine code around the coarse result,
// sector by sector.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/IrisCodes.h"

namespace y::matchers {

// Radial offset codes: 1, 2 and 3 compare gallery ring m - 1, m and m + 1 with probe
// ring m.
constexpr YByte noRadialOffset = 2;

struct CoarseMatch {
    int version = 0;         // the best coarse version, 0 when nothing agreed
    YUInt32 measure = 0;     // d: the coarse measure along the best path
    std::array<YByte, comparedSectorCount> radialCodes{}; // per compared sector, in their order
};

// Compares the gallery's coarse code with coarse versions 1 to 2c - 1 (the two extreme
// ones take no part). With radialSearch each sector may also compare neighbouring
// rings, the offsets chosen along the sectors by a dynamic programme; without it every
// offset is 0.
CoarseMatch searchCoarse(const YByte* coarseVersions, int rotationSteps, const YByte* galleryCoarse,
                         bool radialSearch);

// The fine measure f over fine versions 2a - 1 to 2a + 3 around the coarse version a
// (1 to 2c - 1), each sector at its radial offset from the coarse search; a measure of
// at least refineThreshold is refined over the radial offsets next to those.
YUInt32 searchFine(const YByte* fineVersions, const CoarseMatch& coarse, const YByte* galleryFine,
                   YInt32 refineThreshold);

} // namespace y::matchers
