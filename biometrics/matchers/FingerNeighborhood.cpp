#include "biometrics/matchers/FingerNeighborhood.h"

#include "biometrics/matchers/FingerGeometry.h"
#include "biometrics/templates/FingerRecordInternal.h"

#include <cstdlib>

namespace y::matchers {

namespace {

constexpr YInt32 allOnes = -1;
constexpr YInt32 unknownByte = 255;
constexpr int distanceShift = 16;
constexpr int directionShift = 24;
// The rounding and scale of the similarity's fixed point.
constexpr int similarityShift = 20;
constexpr int64_t similarityRounding = int64_t{1} << (similarityShift - 1);

YInt32 knownMask(bool known) { return known ? allOnes : 0; }

// (numerator) / (2 * limit * m), the weight of one agreement unit, in 64 bits.
int64_t agreementWeight(int64_t limit, int64_t m, int64_t scaled) { return (limit * m + scaled) / (2 * limit * m); }

// The factor of one pair of curvature (or G) bytes: the limit less their difference
// when both are known, else the limit; 0 or less means no similarity.
int64_t byteFactor(YInt32 limit, bool known1, YInt32 value1, bool known2, YInt32 value2)
{
    if (!(known1 && known2)) return limit;
    return limit - std::abs(value1 - value2);
}

} // namespace

void encodeNeighborhood(const YFingerSubRecord& subRecord, YInt32 index, YInt32 slotCount, NeighborhoodCode* pCode)
{
    const YFingerMinutia* minutiae = templates::minutiaeOf(subRecord);
    const YFingerMinutia& minutia = minutiae[index];
    NeighborhoodCode& code = *pCode;
    code.unused[0] = code.unused[1] = 0;
    code.type = minutia.type;
    code.typeKnown = knownMask(minutia.type != 0);
    code.curvature = minutia.curvature;
    code.curvatureKnown = knownMask(minutia.curvature != unknownByte);
    code.g = minutia.g;
    code.gKnown = knownMask(minutia.g != unknownByte);
    const YFingerMinutiaNeighbors& list = templates::neighborListsOf(subRecord)[index];
    for (YInt32 i = 0; i < maxNeighborSlots; ++i) {
        const bool inList = i < slotCount && i < list.count;
        const YFingerMinutiaNeighbor entry = inList ? list.entries[i] : YFingerMinutiaNeighbor{-1, 255};
        const YInt32 neighbor = templates::plainNeighborIndex(entry.index);
        if (neighbor == templates::noNeighbor || neighbor >= subRecord.Minutiae.Count) {
            code.neighborType[i] = 0;
            code.neighborTypeKnown[i] = 0;
            code.ridgeCount[i] = -1;
            code.ridgeCountKnown[i] = 0;
            code.distance[i] = emptySlotDistance;
            code.direction[i] = 0;
            continue;
        }
        const auto word = static_cast<YUInt32>(entry.index);
        const YInt32 neighborType = minutiae[neighbor].type;
        const bool ridgeCountKnown = entry.ridgeCount != unknownByte;
        code.neighborType[i] = static_cast<YInt16>(neighborType);
        code.neighborTypeKnown[i] = static_cast<YInt16>(knownMask(neighborType != 0));
        code.ridgeCount[i] = static_cast<YInt16>(ridgeCountKnown ? entry.ridgeCount : -1);
        code.ridgeCountKnown[i] = static_cast<YInt16>(knownMask(ridgeCountKnown));
        code.distance[i] = static_cast<YInt16>(word >> distanceShift & 0xFF);
        code.direction[i] = static_cast<YInt16>(word >> directionShift);
    }
}

SimilarityWeights similarityWeights(const FingerMatcherParams& params, YInt32 slotCount)
{
    SimilarityWeights weights{};
    weights.slotCount = slotCount;
    weights.Dt = clampToInt32(int64_t{params.MaxNeighborDistDiff} + 1);
    weights.At = params.MaxNeighborAngleDiff + 1;
    weights.Cm = params.MinutiaCurvatureDiffMax;
    weights.Gm = params.MinutiaGDiffMax;
    const int64_t m = int64_t{weights.Gm} * weights.Cm;
    weights.zero = m == 0;
    if (weights.zero) return weights;
    // q doubles the weights of four-slot neighbourhoods, so that four agreeing slots
    // weigh as much as eight.
    const int64_t q = slotCount == 4 ? 2 : 1;
    const int64_t typeK = params.NeighborMinutiaTypeK;
    weights.wDo = agreementWeight(weights.Dt, m, q * 41943040);
    weights.wDs = agreementWeight(weights.Dt, m, 2 * 20480 * q * typeK);
    weights.wAo = agreementWeight(weights.At, m, 2048 * 20480 * q);
    weights.wAs = agreementWeight(weights.At, m, 2 * 20480 * q * typeK);
    return weights;
}

int64_t centralFactor(const SimilarityWeights& weights, const NeighborhoodCode& gallery,
                      const NeighborhoodCode& probe)
{
    const int64_t cf = byteFactor(weights.Cm, gallery.curvatureKnown != 0, gallery.curvature,
                                  probe.curvatureKnown != 0, probe.curvature);
    if (cf <= 0) return 0;
    const int64_t gf = byteFactor(weights.Gm, gallery.gKnown != 0, gallery.g, probe.gKnown != 0, probe.g);
    if (gf <= 0) return 0;
    return cf * gf;
}

YInt32 combineSimilarity(const SimilarityWeights& weights, int64_t factor, const SlotSums& sums)
{
    int64_t weighted = saturatingMultiply(sums.otherDistance, weights.wDo);
    weighted = saturatingAdd(weighted, saturatingMultiply(sums.otherDirection, weights.wAo));
    weighted = saturatingAdd(weighted, saturatingMultiply(sums.sameDistance, weights.wDs));
    weighted = saturatingAdd(weighted, saturatingMultiply(sums.sameDirection, weights.wAs));
    const int64_t scaled = saturatingAdd(saturatingMultiply(factor, weighted), similarityRounding);
    return clampToInt32(scaled >> similarityShift);
}

void similaritiesScalar(const SimilarityWeights& weights, const NeighborhoodCode& gallery, YInt32 listType,
                        const NeighborhoodCode* probes, YInt32 count, YInt32* out)
{
    const bool centralSame = centralTypesSame(gallery.type, listType);
    const bool centralDiffer = centralTypesDiffer(gallery.type, listType);
    for (YInt32 j = 0; j < count; ++j) {
        const NeighborhoodCode& probe = probes[j];
        const int64_t factor = weights.zero ? 0 : centralFactor(weights, gallery, probe);
        if (factor == 0) {
            out[j] = 0;
            continue;
        }
        SlotSums sums{};
        for (YInt32 i = 0; i < weights.slotCount; ++i) {
            if (gallery.distance[i] == emptySlotDistance || probe.distance[i] == emptySlotDistance) continue;
            const YInt32 dd = std::abs(gallery.distance[i] - probe.distance[i]);
            if (dd >= weights.Dt) continue;
            const YInt32 da = circularDifference(gallery.direction[i], probe.direction[i]);
            if (da >= weights.At) continue;
            const bool typesKnown = gallery.neighborTypeKnown[i] != 0 && probe.neighborTypeKnown[i] != 0;
            const bool typesEqual = gallery.neighborType[i] == probe.neighborType[i];
            const bool sameType = centralSame && typesKnown && typesEqual;
            if (centralDiffer && typesKnown && !typesEqual) continue;
            if (gallery.ridgeCountKnown[i] != 0 && probe.ridgeCountKnown[i] != 0 &&
                std::abs(gallery.ridgeCount[i] - probe.ridgeCount[i]) > (sameType ? 0 : 1))
                continue;
            if (sameType) {
                sums.sameDistance += weights.Dt - dd;
                sums.sameDirection += weights.At - da;
            } else {
                sums.otherDistance += weights.Dt - dd;
                sums.otherDirection += weights.At - da;
            }
        }
        out[j] = combineSimilarity(weights, factor, sums);
    }
}

} // namespace y::matchers
