// The SSE2 similarity kernel: the eight slots of a gallery and a probe code in one
// pass of 16-bit lanes. Each agreeing slot's distance term goes to the high byte and
// its direction term to the low byte of its lane; adding the lanes gives both sums at
// once, exact while each stays below 256 (similarityKernelFits).
#include "biometrics/matchers/FingerNeighborhood.h"

#include <emmintrin.h>

namespace y::matchers {

namespace {

inline __m128i load(const YInt16* lanes) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)); }

inline __m128i absoluteDifference(__m128i a, __m128i b)
{
    const __m128i difference = _mm_sub_epi16(a, b);
    return _mm_max_epi16(difference, _mm_sub_epi16(_mm_setzero_si128(), difference));
}

inline __m128i allOnesIf(bool condition) { return condition ? _mm_set1_epi16(-1) : _mm_setzero_si128(); }

// The gallery minutia's lanes and the lane constants, loaded once for a run of probes.
struct GalleryLanes {
    __m128i distance, direction, neighborType, neighborTypeKnown, ridgeCount, ridgeCountKnown;
    __m128i occupied; // slots holding a neighbour
    __m128i centralSame, centralDiffer;
    __m128i Dt, At, fullTurn, one, noDistance;
};

GalleryLanes galleryLanes(const SimilarityWeights& weights, const NeighborhoodCode& gallery, YInt32 listType)
{
    GalleryLanes lanes{};
    lanes.noDistance = _mm_set1_epi16(emptySlotDistance);
    lanes.distance = load(gallery.distance);
    lanes.direction = load(gallery.direction);
    lanes.neighborType = load(gallery.neighborType);
    lanes.neighborTypeKnown = load(gallery.neighborTypeKnown);
    lanes.ridgeCount = load(gallery.ridgeCount);
    lanes.ridgeCountKnown = load(gallery.ridgeCountKnown);
    lanes.occupied = _mm_cmpgt_epi16(lanes.distance, lanes.noDistance);
    lanes.centralSame = allOnesIf(centralTypesSame(gallery.type, listType));
    lanes.centralDiffer = allOnesIf(centralTypesDiffer(gallery.type, listType));
    lanes.Dt = _mm_set1_epi16(static_cast<YInt16>(weights.Dt));
    lanes.At = _mm_set1_epi16(static_cast<YInt16>(weights.At));
    lanes.fullTurn = _mm_set1_epi16(256);
    lanes.one = _mm_set1_epi16(1);
    return lanes;
}

SlotSums slotSums(const GalleryLanes& g, const NeighborhoodCode& probe)
{
    const __m128i probeDistance = load(probe.distance);
    const __m128i occupied = _mm_and_si128(g.occupied, _mm_cmpgt_epi16(probeDistance, g.noDistance));
    const __m128i dd = absoluteDifference(g.distance, probeDistance);
    __m128i da = absoluteDifference(g.direction, load(probe.direction));
    da = _mm_min_epi16(da, _mm_sub_epi16(g.fullTurn, da));
    const __m128i typesKnown = _mm_and_si128(g.neighborTypeKnown, load(probe.neighborTypeKnown));
    const __m128i typesEqual = _mm_cmpeq_epi16(g.neighborType, load(probe.neighborType));
    const __m128i sameType = _mm_and_si128(_mm_and_si128(g.centralSame, typesKnown), typesEqual);
    const __m128i typeSkip = _mm_andnot_si128(typesEqual, _mm_and_si128(g.centralDiffer, typesKnown));
    const __m128i ridgeCountsKnown = _mm_and_si128(g.ridgeCountKnown, load(probe.ridgeCountKnown));
    const __m128i tolerance = _mm_andnot_si128(sameType, g.one);
    const __m128i ridgeCountSkip = _mm_and_si128(
        ridgeCountsKnown, _mm_cmpgt_epi16(absoluteDifference(g.ridgeCount, load(probe.ridgeCount)), tolerance));
    __m128i agree = _mm_and_si128(occupied, _mm_and_si128(_mm_cmpgt_epi16(g.Dt, dd), _mm_cmpgt_epi16(g.At, da)));
    agree = _mm_andnot_si128(_mm_or_si128(typeSkip, ridgeCountSkip), agree);
    const __m128i terms = _mm_and_si128(
        agree, _mm_or_si128(_mm_slli_epi16(_mm_sub_epi16(g.Dt, dd), 8), _mm_sub_epi16(g.At, da)));
    const __m128i same = _mm_and_si128(terms, sameType);
    const __m128i other = _mm_andnot_si128(sameType, terms);
    // Lanes 0-3 fold the other slots, lanes 4-7 the same-type slots.
    __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(other, same), _mm_unpackhi_epi64(other, same));
    sum = _mm_add_epi16(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    sum = _mm_add_epi16(sum, _mm_srli_epi32(sum, 16));
    const auto otherSum = static_cast<YInt32>(_mm_extract_epi16(sum, 0));
    const auto sameSum = static_cast<YInt32>(_mm_extract_epi16(sum, 4));
    return {otherSum >> 8, otherSum & 0xFF, sameSum >> 8, sameSum & 0xFF};
}

} // namespace

void similaritiesSse2(const SimilarityWeights& weights, const NeighborhoodCode& gallery, YInt32 listType,
                      const NeighborhoodCode* probes, YInt32 count, YInt32* out)
{
    const GalleryLanes lanes = galleryLanes(weights, gallery, listType);
    for (YInt32 j = 0; j < count; ++j) {
        const int64_t factor = weights.zero ? 0 : centralFactor(weights, gallery, probes[j]);
        out[j] = factor == 0 ? 0 : combineSimilarity(weights, factor, slotSums(lanes, probes[j]));
    }
}

} // namespace y::matchers
