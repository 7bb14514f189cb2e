// The neighbourhood of a minutia as the finger matchers compare it: a 128-byte code
// with one 16-bit lane per neighbour slot, and the similarity of a gallery minutia's
// code with a run of probe codes.
//
// Two kernels give the similarity: a scalar one for every parameter value, and an
// SSE2 one that sums each slot's distance and direction terms as the high and low
// byte of one 16-bit lane. The SSE2 kernel equals the scalar one while a minutia's
// sums of each kind stay below 256; similarityKernelFits says when, and the callers
// use the scalar kernel otherwise, so that results never depend on the kernel.
//
// Internal to the matchers library.
#pragma once

#include "biometrics/matchers/FingerMatcherParams.h"
#include "biometrics/templates/YFingerSubRecord.h"

#include <cstdint>

namespace y::matchers {

constexpr int maxNeighborSlots = 8;
// The distance lane of an empty slot.
constexpr YInt16 emptySlotDistance = -256;

struct alignas(16) NeighborhoodCode {
    YInt32 unused[2];
    YInt32 type;
    YInt32 typeKnown; // -1 when the type is not 0
    YInt32 curvature;
    YInt32 curvatureKnown; // -1 when the curvature is not 255
    YInt32 g;
    YInt32 gKnown;
    YInt16 neighborType[maxNeighborSlots];
    YInt16 neighborTypeKnown[maxNeighborSlots];
    YInt16 ridgeCount[maxNeighborSlots]; // -1 unknown
    YInt16 ridgeCountKnown[maxNeighborSlots];
    YInt16 distance[maxNeighborSlots]; // emptySlotDistance for an empty slot
    YInt16 direction[maxNeighborSlots];
};
static_assert(sizeof(NeighborhoodCode) == 128);

// Encodes minutia index of a sub-record whose lists are of a sector kind with
// slotCount (4 or 8) entries: the minutia's fields and, per slot, the neighbour's
// type, the ridge count, the distance and the relative direction packed in the entry.
void encodeNeighborhood(const YFingerSubRecord& subRecord, YInt32 index, YInt32 slotCount, NeighborhoodCode* pCode);

// The values of one gallery sub-record's comparison that every similarity uses.
struct SimilarityWeights {
    YInt32 slotCount; // N: 4 or 8
    YInt32 Dt;        // MaxNeighborDistDiff + 1 (64-bit safe: at most 2^31)
    YInt32 At;        // MaxNeighborAngleDiff + 1
    YInt32 Cm;
    YInt32 Gm;
    int64_t wDo, wDs, wAo, wAs;
    bool zero; // a curvature or G limit of 0: every similarity is 0
};

SimilarityWeights similarityWeights(const FingerMatcherParams& params, YInt32 slotCount);

// Whether the SSE2 kernel gives the scalar kernel's values under these weights.
inline bool similarityKernelFits(const SimilarityWeights& weights)
{
    return static_cast<int64_t>(weights.slotCount) * weights.Dt < 256 &&
           static_cast<int64_t>(weights.slotCount) * weights.At < 256;
}

// The sums of the terms of the slots that agree, split by whether the slot's
// neighbours are of the central minutiae's one type.
struct SlotSums {
    int64_t otherDistance;
    int64_t otherDirection;
    int64_t sameDistance;
    int64_t sameDirection;
};

// Curvature times G factor of two minutiae (0: no similarity).
int64_t centralFactor(const SimilarityWeights& weights, const NeighborhoodCode& gallery,
                      const NeighborhoodCode& probe);

// The similarity from the central factor and the slot sums, at most the int32 maximum.
YInt32 combineSimilarity(const SimilarityWeights& weights, int64_t factor, const SlotSums& sums);

// Similarities of gallery with probes[0 .. count), the probes taken from type list
// listType (0 for unknown types), written to out[0 .. count).
using SimilarityKernel = void (*)(const SimilarityWeights& weights, const NeighborhoodCode& gallery, YInt32 listType,
                                  const NeighborhoodCode* probes, YInt32 count, YInt32* out);

void similaritiesScalar(const SimilarityWeights& weights, const NeighborhoodCode& gallery, YInt32 listType,
                        const NeighborhoodCode* probes, YInt32 count, YInt32* out);
void similaritiesSse2(const SimilarityWeights& weights, const NeighborhoodCode& gallery, YInt32 listType,
                      const NeighborhoodCode* probes, YInt32 count, YInt32* out);

// Whether the central minutiae count as one type, and whether a slot whose neighbour
// types are known and differ is skipped, for a gallery minutia of type galleryType
// against a probe minutia of list listType.
inline bool centralTypesSame(YInt32 galleryType, YInt32 listType)
{
    return listType != 0 && galleryType == listType;
}
inline bool centralTypesDiffer(YInt32 galleryType, YInt32 listType)
{
    return listType != 0 && galleryType != 0 && galleryType != listType;
}

} // namespace y::matchers
