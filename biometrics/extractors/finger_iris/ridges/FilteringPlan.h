// The per-pixel number of extra filtering passes of the binary ridge image: more where
// the binary pattern's orientation is less coherent, none on bad pixels and near the
// singular points, whose flow a line kernel would smear.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/templates/YFingerRecord.h"

namespace y::ridges {

// The pass count field holds at most this many.
constexpr YInt32 maxFilteringPasses = 7;

struct FilteringPlanSettings {
    YInt32 orientsWindow;        // b: the moments' window is (2b + 1) x (2b + 1)
    YInt32 maxCoherence;         // Cmax
    YInt32 minCoherence;         // Cmin
    YInt32 necessaryIterations;  // N
    YInt32 additionalIterations; // A
    YInt32 spDistance;           // no passes within this distance of a singular point
    bool oldOrients;
};

// For every pixel: the ridge orientation of the binary image's gradient moments over its
// window (divisor (2b + 1)^2) overwrites the orientation byte, keeping its bit 7. The
// pass count is 0 where bit 7 is set or IsNearSingularPoint(spDistance) holds; else, with
// L the coherence of the moments (no module test) raised to at least Cmin and M = Cmax -
// Cmin, N + (A * max(0, Cmax - L) + M / 2) / M (the second term 0 when M is 0), capped at
// maxFilteringPasses and at least 0. The count replaces the low 3 bits of the pixel's G
// byte; the bits above are kept. -11 for a NULL image, -12 for a negative window, -4
// without memory (the images are then unchanged).
YResult PlanFilteringIterations(YInt32 w, YInt32 h, const YByte* const* binary, RowArray orientations, RowArray gImage,
                                const YFingerRecord& record, const FilteringPlanSettings& settings);

// The count for one good pixel away from the singular points, coherence L.
YInt32 FilteringPassCount(YInt32 coherence, const FilteringPlanSettings& settings);

} // namespace y::ridges
