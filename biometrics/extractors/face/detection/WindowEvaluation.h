// Evaluating one window of one scale: stage by stage, every feature's value from its
// rectangle sums, its vote, the stage sum against the stage threshold. This is the
// detector's innermost loop, shared by every scanning routine: integer arithmetic on
// precomputed cell offsets only.
//
// Rectangle sums are taken in uint32 and divided unsigned. The integral image's cells
// wrap around, but no region of a scale holds more than maxRegionPixels pixels, so every
// sum is exact and never negative, the unsigned division equals the signed one, and the
// division is done by multiplying with the area's exact reciprocal.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "biometrics/extractors/face/imaging/ExactReciprocal.h"

namespace y::face {

// The sum of the pixels of one rectangle from its four cells.
inline YUInt32 rectangleSum(const YUInt32* origin, const YInt32* cells)
{
    return origin[cells[0]] - origin[cells[1]] - origin[cells[2]] + origin[cells[3]];
}

// trunc(S(A) / AreaA) - trunc(S(B) / AreaB) as a two's complement uint32.
inline YUInt32 featureValue(const YUInt32* origin, const ScaledFeature& scaled, const HiddenFeature& hidden)
{
    YUInt32 first = rectangleSum(origin, scaled.Cells);
    YUInt32 regionB = rectangleSum(origin, scaled.Cells + 4);
    if (hidden.CornerCount > 8) regionB += rectangleSum(origin, scaled.Cells + 8);
    if (hidden.Kind < firstSeparatedFeatureKind) {
        first -= regionB; // the enclosing rectangle less region B is region A
    } else if (hidden.CornerCount > 12) {
        first += rectangleSum(origin, scaled.Cells + 12);
    }
    return divideByReciprocal(first, scaled.ReciprocalA) - divideByReciprocal(regionB, scaled.ReciprocalB);
}

// Low to Low + Range inclusive, by one unsigned comparison.
inline bool isInside(YUInt32 value, const HiddenFeature& hidden)
{
    return value - static_cast<YUInt32>(hidden.Low) <= hidden.Range;
}

// The feature's vote. Whether a value is inside is as good as random from one window
// to the next, so the vote is selected with a mask rather than a branch the
// processor would mispredict half of the time.
inline YUInt32 voteOf(const ScaledFeature& scaled, const HiddenFeature& hidden, const YUInt32* origin)
{
    const YUInt32 insideMask = 0u - static_cast<YUInt32>(isInside(featureValue(origin, scaled, hidden), hidden));
    return hidden.VoteOutside ^ ((hidden.VoteInside ^ hidden.VoteOutside) & insideMask);
}

struct WindowResult {
    bool accepted;
    YUInt32 score; // the total of the stages passed
};

// A stage passes when its sum of votes (uint32, wrapping) is above its threshold; the
// first stage that does not ends the evaluation.
inline WindowResult evaluateWindow(const CascadeClassifier& classifier, const ScaledFeature* scaled,
                                   const YUInt32* origin)
{
    const HiddenFeature* hidden = classifier.HiddenFeatures;
    YUInt32 total = 0;
    for (YUInt32 stage = 0; stage < classifier.StageCount; ++stage) {
        YUInt32 sum = 0;
        const YUInt32 featureCount = classifier.FeatureCounts[stage];
        for (YUInt32 i = 0; i < featureCount; ++i, ++scaled, ++hidden) sum += voteOf(*scaled, *hidden, origin);
        if (sum <= classifier.Thresholds[stage]) return {false, total};
        total += sum;
    }
    return {true, total};
}

} // namespace y::face
