// The older method: similarities of every probe with every gallery minutia, the
// rotation most pairs agree on, a distinctiveness test, then consistency of the pairs
// that remain.
#include "biometrics/matchers/FingerComparisonMethods.h"

#include "biometrics/matchers/FingerGeometry.h"
#include "biometrics/templates/FingerRecordInternal.h"

#include <algorithm>
#include <cstdlib>

namespace y::matchers {

namespace {

// Cells whose turn differs from the found rotation by this much or more are dropped.
constexpr YInt32 rotationTolerance = 24;
constexpr int64_t bonusPerMille = 1100;

int64_t withBonus(int64_t w) { return (w * bonusPerMille + 500) / 1000; }

struct OlderSimilarity {
    SimilarityWeights weights; // the curvature and G limits
    int64_t distLimit;         // dm
    int64_t angleLimit;        // am
    int64_t distFactor;        // (dm + 641) / (2 dm + 2)
    int64_t angleFactor;       // (am + 641) / (2 am + 2)
    YInt32 maximalRotation;
    bool sameTypeOnly;

    OlderSimilarity(const FingerMatcherParams& params, YInt32 slotCount, YByte rotation)
        : weights(similarityWeights(params, slotCount)), distLimit(params.MaxNeighborDistDiff),
          angleLimit(params.MaxNeighborAngleDiff), distFactor((distLimit + 641) / (2 * distLimit + 2)),
          angleFactor((angleLimit + 641) / (2 * angleLimit + 2)), maximalRotation(rotation),
          sameTypeOnly(params.MatchMinutiaeWithSameTypeOnly != 0)
    {
    }

    // The weight of one slot of two neighbourhoods, 0 when it adds nothing.
    int64_t slotWeight(const NeighborhoodCode& g, const NeighborhoodCode& p, YInt32 i, bool centralEqual,
                       bool centralDiffer) const
    {
        if (g.distance[i] == emptySlotDistance || p.distance[i] == emptySlotDistance) return 0;
        const int64_t dd = std::abs(g.distance[i] - p.distance[i]);
        const int64_t da = circularDifference(g.direction[i], p.direction[i]);
        if (dd > distLimit || da > angleLimit) return 0;
        int64_t w = angleFactor * (angleLimit - da + 1) + distFactor * (distLimit - dd + 1);
        if (w <= 15) return 0;
        w >>= 4;
        const bool neighborsKnown = g.neighborTypeKnown[i] != 0 && p.neighborTypeKnown[i] != 0;
        const bool neighborsEqual = neighborsKnown && g.neighborType[i] == p.neighborType[i];
        const bool allEqual = centralEqual && neighborsEqual;
        if (g.ridgeCountKnown[i] != 0 && p.ridgeCountKnown[i] != 0) {
            if (centralDiffer && neighborsKnown && !neighborsEqual) return 0;
            if (std::abs(g.ridgeCount[i] - p.ridgeCount[i]) > (allEqual ? 0 : 1)) return 0;
            w = withBonus(w);
        }
        return allEqual ? withBonus(w) : w;
    }

    YInt32 operator()(const NeighborhoodCode& g, YInt32 galleryAngle, const NeighborhoodCode& p,
                      YInt32 probeAngle) const
    {
        const bool typesKnown = g.typeKnown != 0 && p.typeKnown != 0;
        if (sameTypeOnly && typesKnown && g.type != p.type) return 0;
        if (weights.zero) return 0;
        if (maximalRotation < halfTurn && circularDifference(galleryAngle, probeAngle) > maximalRotation) return 0;
        const int64_t factor = centralFactor(weights, g, p);
        if (factor == 0) return 0;
        int64_t sum = 0;
        for (YInt32 i = 0; i < weights.slotCount; ++i)
            sum += slotWeight(g, p, i, typesKnown && g.type == p.type, typesKnown && g.type != p.type);
        if (weights.slotCount == 4) sum *= 2;
        return clampToInt32(saturatingMultiply(factor, sum) / (int64_t{weights.Cm} * weights.Gm));
    }
};

YInt32 turnOf(const YFingerMinutia& probe, const YFingerMinutia& gallery) { return (probe.angle - gallery.angle) & 0xFF; }

// The turn most pairs agree on: their values in bins by turn, smoothed 1-5-1 around
// the circle; the first largest bin (0 when all are 0).
YInt32 dominantRotation(const MinutiaPairEntry* pairs, YInt32 pairCount, const YFingerMinutia* probeMinutiae,
                        const YFingerMinutia* galleryMinutiae)
{
    int64_t bins[fullTurn] = {};
    for (YInt32 k = 0; k < pairCount; ++k)
        bins[turnOf(probeMinutiae[pairs[k].probe], galleryMinutiae[pairs[k].gallery])] += pairs[k].value;
    YInt32 rotation = 0;
    int64_t best = 0;
    for (YInt32 bin = 0; bin < fullTurn; ++bin) {
        int64_t smoothed = 0;
        for (YInt32 offset = -4; offset <= 4; ++offset)
            smoothed += (5 - std::abs(offset)) * bins[(bin + offset) & 0xFF];
        if (smoothed > best) {
            best = smoothed;
            rotation = bin;
        }
    }
    return rotation;
}

// The largest cell of row g and column p other than (g, p) itself.
YInt32 largestRival(const YInt32* matrix, YInt32 ng, YInt32 np, YInt32 g, YInt32 p)
{
    YInt32 rival = 0;
    const YInt32* row = matrix + int64_t{g} * np;
    for (YInt32 j = 0; j < np; ++j)
        if (j != p) rival = std::max(rival, row[j]);
    for (YInt32 i = 0; i < ng; ++i)
        if (i != g) rival = std::max(rival, matrix[int64_t{i} * np + p]);
    return rival;
}

} // namespace

YResult compareByOlderMethod(const SubRecordComparison& comparison, ComparisonSums* pSums)
{
    FingerMatchWorkspace& workspace = comparison.workspace;
    const YInt32 ng = comparison.gallery.Minutiae.Count;
    const YInt32 np = comparison.probe.count;
    Y_RETURN_IF_FAILED(reserveComparison(workspace, ng, np, false));
    const YFingerMinutia* probeMinutiae = templates::minutiaeOf(*comparison.probe.subRecord);
    const YFingerMinutia* galleryMinutiae = templates::minutiaeOf(comparison.gallery);
    YInt32* matrix = workspace.similarity.data();
    const OlderSimilarity similarity(comparison.params, comparison.slotCount, comparison.maximalRotation);
    for (YInt32 g = 0; g < ng; ++g) {
        encodeNeighborhood(comparison.gallery, g, comparison.slotCount, &workspace.galleryCode);
        YInt32* row = matrix + int64_t{g} * np;
        for (YInt32 p = 0; p < np; ++p)
            row[p] = similarity(workspace.galleryCode, galleryMinutiae[g].angle, comparison.probe.codes[p],
                                probeMinutiae[p].angle);
    }
    const auto everyColumn = [np](YInt32, auto visit) { visit(0, np); };
    YInt32 pairCount = 0;
    pSums->similaritySum = selectMutualBest(workspace, ng, np, matrix, matrix, everyColumn, &pairCount);

    const YInt32 rotation = dominantRotation(workspace.pairs.data(), pairCount, probeMinutiae, galleryMinutiae);
    for (YInt32 g = 0; g < ng; ++g) {
        YInt32* row = matrix + int64_t{g} * np;
        for (YInt32 p = 0; p < np; ++p)
            if (circularDifference(turnOf(probeMinutiae[p], galleryMinutiae[g]), rotation) >= rotationTolerance)
                row[p] = 0;
    }
    selectMutualBest(workspace, ng, np, matrix, matrix, everyColumn, &pairCount);

    // Distinctiveness: a pair hardly better than its rivals keeps only its lead.
    MinutiaPairEntry* pairs = workspace.pairs.data();
    for (YInt32 k = 0; k < pairCount; ++k) {
        const YInt32 rival = largestRival(matrix, ng, np, pairs[k].gallery, pairs[k].probe);
        if (pairs[k].value < 2 * int64_t{rival}) pairs[k].value -= rival;
    }
    const auto kept = std::remove_if(pairs, pairs + pairCount, [](const MinutiaPairEntry& pair) { return pair.value == 0; });
    pairCount = static_cast<YInt32>(kept - pairs);
    std::sort(pairs, pairs + pairCount,
              [](const MinutiaPairEntry& a, const MinutiaPairEntry& b) { return a.probe < b.probe; });

    for (int64_t cell = 0; cell < int64_t{ng} * np; ++cell) matrix[cell] = 0;
    const Consistency consistency = checkConsistency(comparison.params, LongSegments::clamped, probeMinutiae,
                                                     galleryMinutiae, pairs, pairCount, matrix, np);
    pSums->consistencySum = consistency.sum;
    pSums->relations = consistency.relations;
    selectMutualBest(workspace, ng, np, matrix, matrix, everyColumn, &pSums->finalPairCount);
    return Y_OK;
}

} // namespace y::matchers
