/*
 * Scores a list of paired gallery and probe minutiae and describes how one print lies over the
 * other. Room must be reserved first, because the pair selection relies on the workspace being
 * large enough. checkConsistency then compares the segment between two pairs in both prints, and
 * its sum goes to subRecordScore, which scales it by the minutia counts and may blend in the
 * similarity sum. writeMatchDetails needs only the pair list and the minutiae, not the score.
 * Score sums run in 64 bits and saturate when they go back to 32.
 */
#include "biometrics/matchers/FingerPairing.h"

#include "biometrics/matchers/FingerGeometry.h"

#include <cmath>
#include <cstdlib>

namespace y::matchers {

namespace {

constexpr YInt32 longestSegment = 255;

struct Segment {
    YInt32 length;
    YInt32 direction;
    // False only in the refusing mode, when the table step is too far; checkConsistency then skips
    // the two pairs.
    bool usable;
};

// The older method's segment: 255 long when 255 or more in x or y, its direction from
// the vector scaled so that its larger side is at most 255.
Segment clampedSegment(const YUInt16* table, YInt32 dx, YInt32 dy)
{
    const YInt32 adx = std::abs(dx), ady = std::abs(dy);
    Segment segment{};
    segment.usable = true;
    segment.length = adx >= longestSegment || ady >= longestSegment
                         ? longestSegment
                         : table[ady * templates::distanceTableSide + adx] >> 8;
    const YInt32 largest = adx > ady ? adx : ady;
    // The direction table is reached with sides of at most 255, so longer vectors shrink in
    // proportion, rounded, with their signs put back. For dx = -510 and dy = 100 the largest side
    // is 510 and the vector becomes (-255, 50). A side of exactly 255 needs no scaling although
    // its length is already clamped.
    if (largest >= 256) {
        const auto scale = [largest](YInt32 value) { return (value * 255 + largest / 2) / largest; };
        dx = dx < 0 ? -scale(adx) : scale(adx);
        dy = dy < 0 ? -scale(ady) : scale(ady);
    }
    segment.direction = directionOfVector(table, dx, dy);
    return segment;
}

Segment segmentBetween(const YUInt16* table, LongSegments longSegments, const YFingerMinutia& from,
                       const YFingerMinutia& to)
{
    const YInt32 dx = to.x - from.x, dy = to.y - from.y;
    if (longSegments == LongSegments::clamped) return clampedSegment(table, dx, dy);
    const templates::PointStep step = templates::stepIn(table, dx, dy);
    return {step.distance, step.direction, step.distance != templates::tooFarDistance};
}

// The addition runs in 64 bits before clamping, so a cell hit by many relations stops at the int32
// limit instead of wrapping.
void addSupport(YInt32& cell, int64_t weight) { cell = clampToInt32(int64_t{cell} + weight); }

// The counts the score divides by: weighted by the qualities when both are known.
int64_t scoredCount(const ScoredSide& side, bool qualitiesKnown)
{
    if (!qualitiesKnown) return side.minutiaCount;
    // Rounds count * quality / 255 to the nearest integer: quality 128 with 40 minutiae gives
    // 10495 / 510 = 20.
    return (2 * int64_t{side.quality} * side.minutiaCount + 255) / 510;
}

// S scaled by the square of a count of 10 or more.
double countScaled(int64_t consistencySum, int64_t count)
{
    // The scale 100 / count² is exactly 1 at a count of 10, so small counts join on without a
    // jump, and a count of 0 never becomes a divisor. For a sum of 8000 and a count of 20 the
    // result is 800000 / 400 = 2000.
    if (count < 10) return static_cast<double>(consistencySum);
    return static_cast<double>(saturatingMultiply(consistencySum, 100) / (count * count));
}

// Converting a double beyond the int64 range is undefined, so the limit is tested first, slightly
// below 2 to the power 63.
int64_t truncatedToInt64(double value) { return value >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(value); }

// (a * b + 500) / 1000, saturating.
int64_t perMille(int64_t a, int64_t b) { return saturatingAdd(saturatingMultiply(a, b), 500) / 1000; }

} // namespace

YResult reserveComparison(FingerMatchWorkspace& workspace, YInt32 ng, YInt32 np, bool supportMatrix)
{
    // Widened before multiplying, so that two large counts cannot wrap and slip under the limit.
    const int64_t cells = int64_t{ng} * np;
    if (cells > maxMatrixCells) return raiseOutOfRange(L"minutia count");
    Y_RETURN_IF_FAILED(workspace.similarity.reserve(cells));
    if (supportMatrix) Y_RETURN_IF_FAILED(workspace.support.reserve(cells));
    Y_RETURN_IF_FAILED(workspace.rowChoice.reserve(ng));
    Y_RETURN_IF_FAILED(workspace.rowBest.reserve(ng));
    Y_RETURN_IF_FAILED(workspace.columnChoice.reserve(np));
    Y_RETURN_IF_FAILED(workspace.columnBest.reserve(np));
    // A row and a column each take part in at most one mutual pair, so the smaller count bounds
    // both pair lists.
    const YInt32 mostPairs = ng < np ? ng : np;
    Y_RETURN_IF_FAILED(workspace.pairs.reserve(mostPairs));
    return workspace.localPairs.reserve(mostPairs);
}

void trimComparison(FingerMatchWorkspace& workspace)
{
    // Only the two matrices grow with the product of the counts; the row, column and pair lists
    // are kept for the next comparison.
    if (workspace.similarity.capacity() > largeMatrixCells) workspace.similarity.release();
    if (workspace.support.capacity() > largeMatrixCells) workspace.support.release();
}

// Visits each unordered couple of pairs once, so the cost grows with the square of pairCount. The
// tests are ordered to leave early: probe segment, gallery segment, length, then angles.
Consistency checkConsistency(const FingerMatcherParams& params, LongSegments longSegments,
                             const YFingerMinutia* probeMinutiae, const YFingerMinutia* galleryMinutiae,
                             const MinutiaPairEntry* pairs, YInt32 pairCount, YInt32* support, YInt32 np)
{
    const YUInt16* table = templates::distanceDirectionTable();
    const int64_t b = params.MaxAngleDiff;
    const int64_t maxDistDiff = params.MaxDistDiff;
    // fa is 640 / (2b + 2) and fd is 320 / (maxDistDiff + 1), both rounded, so the weight keeps
    // about the same scale whatever the tolerances. With b = 11 and maxDistDiff = 7 they are 27
    // and 40; a perfect agreement then weighs (24 * 27 + 8 * 40) >> 4 = 60.
    const int64_t fa = (2 * b + 2 + 1280) / (4 * b + 4);
    const int64_t fd = (maxDistDiff + 641) / (2 * maxDistDiff + 2);
    Consistency result;
    for (YInt32 first = 0; first < pairCount; ++first) {
        const MinutiaPairEntry& pair1 = pairs[first];
        const YFingerMinutia& p1 = probeMinutiae[pair1.probe];
        const YFingerMinutia& g1 = galleryMinutiae[pair1.gallery];
        for (YInt32 second = first + 1; second < pairCount; ++second) {
            const MinutiaPairEntry& pair2 = pairs[second];
            const YFingerMinutia& p2 = probeMinutiae[pair2.probe];
            const YFingerMinutia& g2 = galleryMinutiae[pair2.gallery];
            const Segment sp = segmentBetween(table, longSegments, p1, p2);
            if (!sp.usable) continue;
            const Segment sg = segmentBetween(table, longSegments, g1, g2);
            if (!sg.usable) continue;
            const int64_t dd = std::abs(sg.length - sp.length);
            if (dd > maxDistDiff) continue;
            // Each segment direction is taken relative to the minutia's own angle, so turning a
            // whole print changes nothing. The check is made at both ends of the segment, and both
            // must agree within b.
            const YInt32 n = circularDifference(sg.direction - g1.angle, sp.direction - p1.angle);
            const YInt32 p = circularDifference(sg.direction - g2.angle, sp.direction - p2.angle);
            if (n > b || p > b) continue;
            const int64_t weight = ((2 * b + 2 - p - n) * fa + (maxDistDiff + 1 - dd) * fd) >> 4;
            // A weight that rounds down to 0 adds nothing and is not counted as a relation either.
            if (weight == 0) continue;
            result.sum = saturatingAdd(result.sum, saturatingMultiply(weight, int64_t{pair1.value} + pair2.value));
            ++result.relations;
            if (support != nullptr) {
                // Both pairs gain the same weight, each in its own cell, with the gallery minutia
                // as row and the probe minutia as column.
                addSupport(support[int64_t{pair1.gallery} * np + pair1.probe], weight);
                addSupport(support[int64_t{pair2.gallery} * np + pair2.probe], weight);
            }
        }
    }
    return result;
}

YInt32 subRecordScore(const FingerMatcherParams& params, int64_t consistencySum, int64_t similaritySum,
                      const ScoredSide& probe, const ScoredSide& gallery)
{
    constexpr YByte unknownQuality = 255;
    // One unknown quality switches both sides to plain counts, so that the two are always measured
    // on the same basis.
    const bool qualitiesKnown = probe.quality != unknownQuality && gallery.quality != unknownQuality;
    const int64_t np = scoredCount(probe, qualitiesKnown);
    const int64_t ng = scoredCount(gallery, qualitiesKnown);
    const double fp = countScaled(consistencySum, np);
    const double fg = countScaled(consistencySum, ng);
    // The power compresses the product of the two scaled sums, and 0.5 rounds it: fp = fg = 1000
    // gives 63.
    int64_t v = truncatedToInt64(std::pow(fp * fg, 0.3) + 0.5);
    if (params.UseEerGain) {
        double e = std::sqrt(static_cast<double>(similaritySum)) * params.EerGainWeight;
        // The integer quotient would be 0 for a product below 100, so the division is left out
        // there.
        if (np * ng >= 100) e /= static_cast<double>(np * ng / 100);
        // The mean of the gain term and the consistency score, with halves rounded up.
        v = saturatingAdd(saturatingAdd(truncatedToInt64(e), v), 1) / 2;
    }
    if (params.NormalizeScore) {
        // The factors are in thousandths, so 1000 leaves the score unchanged.
        const int64_t m = qualitiesKnown ? 1000 : params.NoSubRecordQualitiesK;
        int64_t r = params.NoneRidgeCountsK;
        if (params.UseNeighborRidgeCounts && probe.ridgeCountsType != 0 && gallery.ridgeCountsType != 0) {
            const auto fourSectors = [](YInt32 type) {
                return type == yfrctFourNeighbors || type == yfrctFourNeighborsWithIndexes;
            };
            // One side with four-neighbour counts is enough to select the four-neighbour factor.
            r = fourSectors(probe.ridgeCountsType) || fourSectors(gallery.ridgeCountsType)
                    ? params.FourNeighborsRidgeCountsK
                    : params.EightNeighborsRidgeCountsK;
        }
        // Each step rounds before the next, so the order can matter. With v = 500, m = 1000, r =
        // 900 and K = 1200 the score goes 500, 450, 540.
        v = perMille(perMille(perMille(m, v), r), params.K);
        if (v < 0) v = 0;
    }
    return clampToInt32(v);
}

YResult writeMatchDetails(YFingerSubRecordMatchingDetails& slot, const MinutiaPairEntry* pairs, YInt32 pairCount,
                          const YFingerMinutia* probeMinutiae, const YInt32* recordIndex,
                          const YFingerMinutia* galleryMinutiae)
{
    // Checked before anything is written, so a refused call leaves the slot as it was.
    if (pairCount > 0 && (slot.pairs == nullptr || pairCount > slot.pairCapacity))
        return raiseOutOfRange(L"pairCount");
    slot.pairCount = pairCount;
    // With no pairs the means below would divide by zero; centre, rotation and translation keep
    // their earlier values.
    if (pairCount == 0) return Y_OK;
    const int64_t h = pairCount;
    int64_t sumX = 0, sumY = 0, s = 0, c = 0;
    const YInt32* sines = sineCosineTable();
    for (YInt32 k = 0; k < pairCount; ++k) {
        const YFingerMinutia& p = probeMinutiae[pairs[k].probe];
        const YFingerMinutia& g = galleryMinutiae[pairs[k].gallery];
        // The probe position is mapped back to its index in the record, while the gallery position
        // is stored as it is.
        slot.pairs[k] = {recordIndex[pairs[k].probe], pairs[k].gallery};
        sumX += g.x;
        sumY += g.y;
        // Turns are averaged as unit vectors, because a plain mean of angles on either side of
        // zero would point half a turn away.
        s += sineOf(sines, p.angle - g.angle);
        c += cosineOf(sines, p.angle - g.angle);
    }
    // The mean rounded to the nearest integer: three pairs with a sum of 200 give 403 / 6 = 67.
    const int64_t centerX = (h + 2 * sumX) / (2 * h);
    const int64_t centerY = (h + 2 * sumY) / (2 * h);
    // The mean turn: the direction of (c, s).
    const YInt32 rotation = templates::directionOfSum(c, s);
    const int64_t cosR = cosineOf(sines, rotation), sinR = sineOf(sines, rotation);
    int64_t ox = 0, oy = 0;
    constexpr int64_t rounding = int64_t{1} << (sineShift - 1);
    // A second pass is needed, since the centre and rotation must be final before the leftover
    // shifts can be measured.
    for (YInt32 k = 0; k < pairCount; ++k) {
        const YFingerMinutia& p = probeMinutiae[pairs[k].probe];
        const YFingerMinutia& g = galleryMinutiae[pairs[k].gallery];
        const int64_t gx = g.x - centerX, gy = g.y - centerY;
        // Turns the gallery point about the centre; adding half a unit before the shift rounds the
        // fixed-point product.
        const int64_t u = (gx * cosR - gy * sinR + rounding) >> sineShift;
        const int64_t w = (gx * sinR + gy * cosR + rounding) >> sineShift;
        ox += p.x - u - centerX;
        oy += p.y - w - centerY;
    }
    // Shifts can be negative and integer division truncates towards zero, so the half is added
    // with the sum's sign: with h = 2, sums of 5 and -5 give 3 and -3.
    const auto roundedMean = [h](int64_t sum) { return sum >= 0 ? (2 * sum + h) / (2 * h) : (2 * sum - h) / (2 * h); };
    slot.centerX = static_cast<YInt32>(centerX);
    slot.centerY = static_cast<YInt32>(centerY);
    slot.rotation = static_cast<YByte>(rotation);
    slot.translationX = static_cast<YInt32>(roundedMean(ox));
    slot.translationY = static_cast<YInt32>(roundedMean(oy));
    return Y_OK;
}

} // namespace y::matchers
