// The record similarity. The arithmetic is plain IEEE double without fused
// multiply-add (the build passes -ffp-contract=off), so every build scores alike.
#include "biometrics/matchers/FaceRecordScore.h"

#include <array>

namespace {

// The correction added to a normalised similarity by the numbers of blocks compared:
// row g gallery blocks, column p probe blocks, 1 to 25 each; 0 where not listed.
constexpr int maxCorrectedBlocks = 25;

struct Correction {
    int galleryBlocks;
    int probeBlocks;
    YDouble value;
};

constexpr Correction corrections[] = {
    {1, 1, 0.015},   {5, 5, -0.03},  {5, 9, -0.03},  {5, 25, -0.03},  {9, 5, -0.03},
    {9, 9, -0.03},   {9, 25, -0.03}, {25, 5, -0.03}, {25, 9, -0.03},  {25, 25, -0.055},
};

using CorrectionTable = std::array<YDouble, maxCorrectedBlocks * maxCorrectedBlocks>;

constexpr CorrectionTable makeScoreCorrection()
{
    CorrectionTable table{};
    for (const Correction& c : corrections)
        table[(c.galleryBlocks - 1) * maxCorrectedBlocks + (c.probeBlocks - 1)] = c.value;
    return table;
}

constexpr CorrectionTable scoreCorrection = makeScoreCorrection();

bool isCorrected(YInt32 blocks) { return blocks >= 1 && blocks <= maxCorrectedBlocks; }

} // namespace

namespace y::matchers {

YDouble faceRecordScore(const FaceMatcherNormalization& normalization, YDouble matchingThreshold,
                        YInt32 bestAgreement, YInt32 probeBlocks, YInt32 galleryBlocks, YInt32 blockSize)
{
    const YDouble x = static_cast<YDouble>(bestAgreement) / static_cast<YDouble>(8 * blockSize);
    // Every cut is written as "not at or above", so that a NaN anywhere scores 0 and no
    // NaN ever leaves the matcher.
    if (!normalization.Use) {
        const YDouble rawThreshold = matchingThreshold / normalization.normalisationFactor + normalization.ScoreLow;
        return !(x >= rawThreshold) ? 0.0 : x;
    }
    YDouble y = (x - normalization.ScoreLow) * normalization.normalisationFactor;
    if (isCorrected(probeBlocks) && isCorrected(galleryBlocks))
        y += scoreCorrection[(galleryBlocks - 1) * maxCorrectedBlocks + (probeBlocks - 1)];
    if (!(y >= matchingThreshold)) return 0.0;
    return y > 1.0 ? 1.0 : y;
}

} // namespace y::matchers
