// Eight generated fingers, four impressions each, as a scanner would give them: the
// finger's print turned by up to 15 degrees either way, shifted by up to 30 pixels,
// with noise of several strengths, and the fourth impression scanned at 1000 ppi. For
// the finger extractor's accuracy tests and its benchmark: the impressions carry the
// generator's truth (minutiae, cores and deltas in impression pixels).
#pragma once

#include "support/synthetic_prints.h"

#include <vector>

namespace ytest {

constexpr int generatedFingerCount = 8;
constexpr int impressionsPerFinger = 4;

// Arches, loops and whorls in turn, each pattern with seeds of its own.
inline const SyntheticPrint& GeneratedFingerPrint(int finger)
{
    static const PrintPattern patterns[] = {PrintPattern::Arch, PrintPattern::Loop, PrintPattern::Whorl};
    return SharedSyntheticPrint(patterns[finger % 3], uint64_t(21 + finger / 3));
}

inline ImpressionSettings GeneratedImpressionSettings(int finger, int impression)
{
    struct Placement {
        double degrees, dx, dy, noise;
        int resolution;
    };
    static const Placement placements[impressionsPerFinger] = {
        {0, 0, 0, 6, 500}, {15, 30, -20, 10, 500}, {-15, -25, 30, 12, 500}, {7, 12, -30, 8, 1000}};
    const Placement& p = placements[impression];
    ImpressionSettings settings;
    settings.seed = uint64_t(7000 + 10 * finger + impression);
    // The fingers differ in their turns too, within the same +-15 degrees.
    settings.rotationDegrees = p.degrees == 0 ? double(finger % 3) - 1 : p.degrees;
    settings.shiftX = p.dx;
    settings.shiftY = p.dy;
    settings.noiseSigma = p.noise;
    settings.resolution = p.resolution;
    return settings;
}

struct GeneratedImpression {
    int finger;
    ImpressionSettings settings;
    Impression impression;
};

// All 32 impressions, finger by finger.
inline std::vector<GeneratedImpression> MakeGeneratedImpressions()
{
    std::vector<GeneratedImpression> out;
    for (int finger = 0; finger < generatedFingerCount; ++finger)
        for (int i = 0; i < impressionsPerFinger; ++i) {
            const ImpressionSettings settings = GeneratedImpressionSettings(finger, i);
            out.push_back({finger, settings, MakeImpression(GeneratedFingerPrint(finger), settings)});
        }
    return out;
}

} // namespace ytest
