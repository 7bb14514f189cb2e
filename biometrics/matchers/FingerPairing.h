// The steps of a sub-record comparison shared by the current and the older method:
// mutually best minutia pairs on a matrix, geometric consistency of every two pairs,
// the sub-record score and the details of the match.
//
// Matrices hold one row per gallery minutia and one column per probe minutia (prepared
// positions). Internal to the matchers library.
#pragma once

#include "biometrics/matchers/FingerMatchWorkspace.h"

#include <cstdint>

namespace y::matchers {

// Room for the matrices and lists of a comparison of ng gallery with np probe
// minutiae: -12 above maxMatrixCells before anything is allocated, -4 when memory
// runs out.
YResult reserveComparison(FingerMatchWorkspace& workspace, YInt32 ng, YInt32 np, bool supportMatrix);
// Gives back matrices that grew beyond largeMatrixCells.
void trimComparison(FingerMatchWorkspace& workspace);

// Mutual-best selection. For each gallery row g, forEachRange(g, visit) calls
// visit(begin, end) for its candidate column ranges in scan order; a cell w > 0 that
// exceeds the row's best so far becomes the row's choice, one that exceeds its
// column's best makes g the column's choice (ties keep the first), and w is added to
// the returned sum. Pairs chosen both ways land in workspace.pairs in gallery order,
// each with its cell in values; their count in *pPairCount.
template <typename ForEachRange>
int64_t selectMutualBest(FingerMatchWorkspace& workspace, YInt32 ng, YInt32 np, const YInt32* selectOn,
                         const YInt32* values, ForEachRange forEachRange, YInt32* pPairCount)
{
    YInt32* rowChoice = workspace.rowChoice.data();
    YInt32* columnChoice = workspace.columnChoice.data();
    YInt32* columnBest = workspace.columnBest.data();
    for (YInt32 j = 0; j < np; ++j) {
        columnBest[j] = 0;
        columnChoice[j] = -1;
    }
    int64_t sum = 0;
    for (YInt32 g = 0; g < ng; ++g) {
        const YInt32* row = selectOn + int64_t{g} * np;
        YInt32 best = 0;
        YInt32 choice = -1;
        forEachRange(g, [&](YInt32 begin, YInt32 end) {
            for (YInt32 j = begin; j < end; ++j) {
                const YInt32 w = row[j];
                if (w <= 0) continue;
                if (w > best) {
                    best = w;
                    choice = j;
                }
                if (w > columnBest[j]) {
                    columnBest[j] = w;
                    columnChoice[j] = g;
                }
                sum += w;
            }
        });
        rowChoice[g] = choice;
    }
    YInt32 count = 0;
    for (YInt32 g = 0; g < ng; ++g) {
        const YInt32 j = rowChoice[g];
        if (j < 0 || columnChoice[j] != g) continue;
        workspace.pairs[count] = {j, g, values[int64_t{g} * np + j]};
        ++count;
    }
    *pPairCount = count;
    return sum;
}

// How a segment of 255 or more units in x or y counts: the current method refuses it,
// the older one takes it as 255 long.
enum class LongSegments { refused, clamped };

struct Consistency {
    int64_t sum = 0; // S: weight times the two pairs' values, summed
    YInt32 relations = 0;
};

// Every two pairs of the list, the first before the second. With support, each
// relation's weight is also added to both pairs' cells (rows of np columns).
Consistency checkConsistency(const FingerMatcherParams& params, LongSegments longSegments,
                             const YFingerMinutia* probeMinutiae, const YFingerMinutia* galleryMinutiae,
                             const MinutiaPairEntry* pairs, YInt32 pairCount, YInt32* support, YInt32 np);

// The sub-record score of S and A; counts and qualities of the two sub-records, their
// records' ridge-counts types as read.
struct ScoredSide {
    YInt32 minutiaCount;
    YByte quality;
    YInt32 ridgeCountsType;
};
YInt32 subRecordScore(const FingerMatcherParams& params, int64_t consistencySum, int64_t similaritySum,
                      const ScoredSide& probe, const ScoredSide& gallery);

// Writes the pairs (probe positions mapped through recordIndex), centre, rotation and
// translation into slot; -12 when the slot's pairs have no room for them.
YResult writeMatchDetails(YFingerSubRecordMatchingDetails& slot, const MinutiaPairEntry* pairs, YInt32 pairCount,
                          const YFingerMinutia* probeMinutiae, const YInt32* recordIndex,
                          const YFingerMinutia* galleryMinutiae);

} // namespace y::matchers
