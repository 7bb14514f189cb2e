// Test and benchmark helpers: small hand-made cascades that keep the trained tables'
// layout and invariants, and random features of every kind.
#pragma once

#include "biometrics/extractors/face/detection/ClassifierTables.h"
#include "biometrics/extractors/face/detection/FeatureShapes.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace ytest {

// The stage totals of a hand-made cascade sum to at least this, so that its Normalizer
// is not 0.
inline constexpr YUInt32 smallestNormalizedTotal = 102350;

// A cascade held in vectors, stage by stage; the per-stage tables hold exactly
// stageCount entries unless padded.
struct HandCascade {
    YInt16 angle = 0;
    YUInt32 windowSize = 24;
    std::vector<YUInt32> featureCounts;
    std::vector<YUInt32> thresholds;
    std::vector<YUInt32> totalErrors;
    std::vector<CalcFeature> calc;
    std::vector<HiddenFeature> hidden;

    // A stage of the features given; its TotalErrors entry is the sum of the larger
    // votes, raised so that the cascade's total reaches smallestNormalizedTotal.
    void addStage(YUInt32 threshold, const std::vector<std::pair<CalcFeature, HiddenFeature>>& features)
    {
        YUInt32 largest = 0;
        for (const auto& [c, h] : features) {
            calc.push_back(c);
            hidden.push_back(h);
            largest += std::max(h.VoteInside, h.VoteOutside);
        }
        featureCounts.push_back(YUInt32(features.size()));
        thresholds.push_back(threshold);
        const YUInt32 sofar = std::accumulate(totalErrors.begin(), totalErrors.end(), 0u);
        totalErrors.push_back(std::max(largest, sofar >= smallestNormalizedTotal ? 0u : smallestNormalizedTotal - sofar));
    }

    YUInt32 stageCount() const { return YUInt32(featureCounts.size()); }
    YUInt32 featureCount() const { return YUInt32(calc.size()); }
};

// A feature's geometry and its vote record: VoteInside for values in low..low + range.
inline std::pair<CalcFeature, HiddenFeature> feature(YByte kind, YByte x, YByte y, std::vector<YByte> g, YInt32 low,
                                                     YUInt32 range, YUInt32 voteInside, YUInt32 voteOutside)
{
    CalcFeature c{};
    c.Kind = kind;
    c.X = x;
    c.Y = y;
    for (size_t i = 0; i < g.size(); ++i) c.G[i] = g[i];
    const auto* shape = y::face::featureShapeOf(kind);
    const YUInt16 corners = shape != nullptr ? shape->cornerCount : 8;
    return {c, HiddenFeature{kind, corners, low, range, voteInside, voteOutside}};
}

// A random feature of the kind whose rectangles all lie inside a windowSize square and
// whose regions are not empty; offsets and gaps may be 0.
inline CalcFeature randomFeature(YByte kind, std::mt19937& random, YUInt32 windowSize = 24)
{
    const auto* shape = y::face::featureShapeOf(kind);
    for (;;) {
        CalcFeature c{};
        c.Kind = kind;
        y::face::GValues g{};
        for (int i = 0; i < 6; ++i) g[i] = c.G[i] = YByte(std::uniform_int_distribution<int>(0, 8)(random));
        const y::face::FeatureAreas areas = y::face::areasOf(*shape, g);
        if (areas.a < 1 || areas.b < 1) continue;
        y::face::FeatureRect rects[4];
        const int count = y::face::summedRectsOf(*shape, g, rects);
        YInt64 right = 0, bottom = 0;
        for (int i = 0; i < count; ++i) {
            right = std::max(right, rects[i].left + rects[i].width);
            bottom = std::max(bottom, rects[i].top + rects[i].height);
        }
        if (right > windowSize || bottom > windowSize) continue;
        c.X = YByte(std::uniform_int_distribution<YInt64>(0, windowSize - right)(random));
        c.Y = YByte(std::uniform_int_distribution<YInt64>(0, windowSize - bottom)(random));
        return c;
    }
}

} // namespace ytest
