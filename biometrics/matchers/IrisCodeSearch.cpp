// The rotation searches over the iris codes. Every sum is over at most twelve sectors
// of bounded agreements, so 32-bit integers hold them all.
#include "biometrics/matchers/IrisCodeSearch.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace y::matchers {

namespace {

// Three radial states per coarse sector: offsets -1, 0 and +1.
constexpr int coarseStates = 3;
// A ring pair left out by a radial offset counts this much of the coarse agreement.
constexpr int uncomparedCoarseRing = 4;
// The coarse and fine agreements above these count, squared.
constexpr int coarseAgreementFloor = 64;
constexpr int fineAgreementFloor = 512;
// Each ring pair left out by a fine radial offset counts this much.
constexpr int uncomparedFineRing = 8;
// Fine candidates: versions 2a - 1 to 2a + 3.
constexpr int fineCandidates = 5;
constexpr int centreCandidate = 2;
// Fine radial offsets of the refinement: -2 to 2.
constexpr int refineOffsets = 5;
constexpr int unreachable = std::numeric_limits<int>::min();

YUInt32 squareAbove(int agreement, int floor)
{
    const int excess = std::max(0, agreement - floor);
    return static_cast<YUInt32>(excess) * static_cast<YUInt32>(excess);
}

// The coarse agreement of one sector over the ring pairs (probe m, gallery m + offset)
// that exist.
int coarseSectorAgreement(const YByte* probe, const YByte* gallery, int sector, int offset)
{
    const int first = std::max(0, -offset);
    const int end = coarseRings - std::max(0, offset);
    const YByte* p = probe + first * coarseRingBytes + sector;
    const YByte* g = gallery + (first + offset) * coarseRingBytes + sector;
    int agreement = 0;
    int m = first;
    for (; m + 1 < end; m += 2, p += 2 * coarseRingBytes, g += 2 * coarseRingBytes)
        agreement += coarseAgreementOfTwo(p[0], g[0], p[coarseRingBytes], g[coarseRingBytes]);
    if (m < end) agreement += coarseAgreement(p[0], g[0]);
    return agreement;
}

// The fine agreement of one sector, plus 8 for each ring pair the offset leaves out.
int fineSectorAgreement(const YByte* probe, const YByte* gallery, int sector, int offset)
{
    const int column = sector * fineSectorBytes;
    int agreement = uncomparedFineRing * std::abs(offset);
    for (int m = std::max(0, -offset); m < fineRings - std::max(0, offset); ++m)
        agreement += fineAgreement(probe + m * fineRingBytes + column, gallery + (m + offset) * fineRingBytes + column);
    return agreement;
}

// Without radial search: d(v) is the sum over the sectors of the squared excess of
// their agreement; the first version with the largest d wins.
CoarseMatch searchCoarseAligned(const YByte* coarseVersions, int rotationSteps, const YByte* gallery)
{
    CoarseMatch best;
    best.radialCodes.fill(noRadialOffset);
    for (int v = 1; v < 2 * rotationSteps; ++v) {
        const YByte* probe = coarseVersions + v * coarseCodeSize;
        YUInt32 measure = 0;
        for (int sector : comparedSectors)
            measure += squareAbove(coarseSectorAgreement(probe, gallery, sector, 0), coarseAgreementFloor);
        if (measure > best.measure) {
            best.version = v;
            best.measure = measure;
        }
    }
    return best;
}

// The radial dynamic programme of one coarse version: the agreements of every sector
// and state, and the state each total came from.
struct RadialPaths {
    int agreement[comparedSectorCount][coarseStates];
    YByte from[comparedSectorCount][coarseStates];
    int value;     // the best final total
    int lastState; // where it ends
};

// State 0 (offset -1) follows states 0 and 1, state 2 (offset +1) follows 1 and 2,
// state 1 follows any; ties are broken as the scores were set.
void runRadialProgramme(const YByte* probe, const YByte* gallery, RadialPaths* paths)
{
    int p0 = 0, p1 = 0, p2 = 0;
    for (int j = 0; j < comparedSectorCount; ++j) {
        const int sector = comparedSectors[j];
        int* g = paths->agreement[j];
        g[0] = coarseSectorAgreement(probe, gallery, sector, -1) + uncomparedCoarseRing;
        g[1] = coarseSectorAgreement(probe, gallery, sector, 0);
        g[2] = coarseSectorAgreement(probe, gallery, sector, 1) + uncomparedCoarseRing;
        YByte* from = paths->from[j];
        from[0] = p1 > p0 ? 1 : 0;
        if (p0 < p1) from[1] = p2 >= p1 ? 2 : 1;
        else from[1] = p2 <= p0 ? 0 : 2;
        from[2] = p2 >= p1 ? 2 : 1;
        const int previous[coarseStates] = {p0, p1, p2};
        p0 = previous[from[0]] + g[0];
        p1 = previous[from[1]] + g[1];
        p2 = previous[from[2]] + g[2];
    }
    if (p0 > p1) paths->lastState = p0 > p2 ? 0 : 2;
    else paths->lastState = p2 >= p1 ? 2 : 1;
    const int totals[coarseStates] = {p0, p1, p2};
    paths->value = totals[paths->lastState];
}

// With radial search: the first version with the largest total wins; its best path
// gives each sector's radial offset code and the coarse measure d.
CoarseMatch searchCoarseRadial(const YByte* coarseVersions, int rotationSteps, const YByte* gallery)
{
    CoarseMatch best;
    best.radialCodes.fill(noRadialOffset);
    RadialPaths candidate{}, kept{};
    int bestValue = 0;
    for (int v = 1; v < 2 * rotationSteps; ++v) {
        runRadialProgramme(coarseVersions + v * coarseCodeSize, gallery, &candidate);
        if (candidate.value > bestValue) {
            bestValue = candidate.value;
            best.version = v;
            kept = candidate;
        }
    }
    if (best.version == 0) return best;
    int state = kept.lastState;
    for (int j = comparedSectorCount - 1; j >= 0; --j) {
        best.radialCodes[j] = static_cast<YByte>(state + 1);
        best.measure += squareAbove(kept.agreement[j][state], coarseAgreementFloor);
        state = kept.from[j][state];
    }
    return best;
}

const YByte* fineVersionOf(const YByte* fineVersions, const CoarseMatch& coarse, int candidate)
{
    return fineVersions + (2 * coarse.version - 1 + candidate) * fineCodeSize;
}

// Re-scores each sector at its chosen version over the radial offsets next to its
// coarse one, choosing the offsets along the sectors so that neighbours differ by at
// most 1. The agreement at the coarse offset itself is known from the fine search.
YUInt32 refineRadially(const YByte* fineVersions, const CoarseMatch& coarse, const YByte* gallery,
                       const int (&chosen)[comparedSectorCount], const int (&chosenAgreement)[comparedSectorCount])
{
    int totals[refineOffsets] = {};
    for (int j = 0; j < comparedSectorCount; ++j) {
        const YByte* probe = fineVersionOf(fineVersions, coarse, chosen[j]);
        const int allowedLow = coarse.radialCodes[j] - 3; // offsets code - 3 to code - 1
        int next[refineOffsets];
        for (int o = 0; o < refineOffsets; ++o) {
            const int offset = o - 2;
            int previous = totals[o];
            if (o > 0) previous = std::max(previous, totals[o - 1]);
            if (o + 1 < refineOffsets) previous = std::max(previous, totals[o + 1]);
            if (offset < allowedLow || offset > allowedLow + 2 || previous == unreachable) {
                next[o] = unreachable;
                continue;
            }
            const int agreement = offset == coarse.radialCodes[j] - noRadialOffset
                                      ? chosenAgreement[j]
                                      : fineSectorAgreement(probe, gallery, comparedSectors[j], offset);
            next[o] = previous + static_cast<int>(squareAbove(agreement, fineAgreementFloor));
        }
        std::copy(std::begin(next), std::end(next), std::begin(totals));
    }
    // Every window of allowed offsets holds offset 0, so a path always exists.
    return static_cast<YUInt32>(*std::max_element(std::begin(totals), std::end(totals)));
}

} // namespace

CoarseMatch searchCoarse(const YByte* coarseVersions, int rotationSteps, const YByte* galleryCoarse,
                         bool radialSearch)
{
    return radialSearch ? searchCoarseRadial(coarseVersions, rotationSteps, galleryCoarse)
                        : searchCoarseAligned(coarseVersions, rotationSteps, galleryCoarse);
}

YUInt32 searchFine(const YByte* fineVersions, const CoarseMatch& coarse, const YByte* galleryFine,
                   YInt32 refineThreshold)
{
    int agreement[comparedSectorCount][fineCandidates];
    YByte from[comparedSectorCount][fineCandidates];
    int totals[fineCandidates] = {};
    for (int j = 0; j < comparedSectorCount; ++j) {
        const int offset = coarse.radialCodes[j] - noRadialOffset;
        int next[fineCandidates];
        for (int i = 0; i < fineCandidates; ++i) {
            agreement[j][i] =
                fineSectorAgreement(fineVersionOf(fineVersions, coarse, i), galleryFine, comparedSectors[j], offset);
            int source = i;
            if (i > 0 && totals[i - 1] > totals[source]) source = i - 1;
            if (i + 1 < fineCandidates && totals[i + 1] > totals[source]) source = i + 1;
            from[j][i] = static_cast<YByte>(source);
            next[i] = totals[source] + agreement[j][i];
        }
        std::copy(std::begin(next), std::end(next), std::begin(totals));
    }
    int last = totals[0] > totals[centreCandidate] ? 0 : centreCandidate;
    for (int i = 1; i < fineCandidates; ++i)
        if (totals[i] > totals[last]) last = i;

    int chosen[comparedSectorCount];
    int chosenAgreement[comparedSectorCount];
    YUInt32 measure = 0;
    for (int j = comparedSectorCount - 1; j >= 0; --j) {
        chosen[j] = last;
        chosenAgreement[j] = agreement[j][last];
        measure += squareAbove(chosenAgreement[j], fineAgreementFloor);
        last = from[j][last];
    }
    if (static_cast<YInt64>(measure) < refineThreshold) return measure;
    return refineRadially(fineVersions, coarse, galleryFine, chosen, chosenAgreement);
}

} // namespace y::matchers
