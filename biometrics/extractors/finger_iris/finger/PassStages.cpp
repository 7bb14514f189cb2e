/*
 * Finds singular points from coarse to fine and trims the resulting lists. A search object owns
 * one candidate list: begin creates it, findBlockPoints fills it from block orientations, locate
 * uses it with the pixel orientations to write points into the record, and the destructor frees
 * it. The calls must come in that order. KeepSingularPoints then works on the record alone.
 */
#include "biometrics/extractors/finger_iris/finger/PassStages.h"

#include "biometrics/extractors/finger_iris/ridges/OrientationField.h"
#include "biometrics/extractors/finger_iris/ridges/SingularPointList.h"
#include "biometrics/extractors/finger_iris/ridges/SingularPoints.h"

#include <algorithm>

namespace y::finger {

namespace {

// Only lowers the count, so the earliest entries stay. A count of 5 with limit 3 becomes 3, a
// count of 2 stays 2, and a negative limit gives 0.
void cutList(YList& list, YInt32 limit) { list.Count = std::max<YInt32>(0, std::min(list.Count, limit)); }

} // namespace

// Also runs when begin was skipped, as in update mode; list_ is then still null.
SingularPointSearch::~SingularPointSearch() { ridges::FreeSingularPointList(list_); }

YResult SingularPointSearch::begin() { return ridges::CreateSingularPointList(&list_); }

YResult SingularPointSearch::findBlockPoints(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* grey,
                                             const BlockOrientationSettings& settings)
{
    YInt32 bw = 0, bh = 0;
    ridges::GetBlockGridSize(w, h, blockSize, &bw, &bh);
    ridges::RowImage blocks, coherences;
    Y_RETURN_IF_FAILED(blocks.allocate(bw, bh));
    Y_RETURN_IF_FAILED(coherences.allocate(bw, bh));
    Y_RETURN_IF_FAILED(ridges::ComputeBlockOrientations(blockSize, w, h, grey, bw, bh, blocks.rows(),
                                                        coherences.rows(), settings.minModule, settings.oldOrients));
    // Blocks of low coherence are marked in the orientation grid first, because the search below
    // gets that grid and not the coherences.
    ridges::MarkBadBlocks(bw, bh, blocks.rows(), coherences.rows(), settings.minCoherence);
    return ridges::FindBlockSingularPoints(bw, bh, blocks.rows(), list_);
}

YResult SingularPointSearch::locate(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* orientations,
                                    YFingerRecord& record, YInt32 curvatureWindow, YInt32 directionRadius,
                                    YInt32 limX, YInt32 limY)
{
    return ridges::LocateSingularPoints(blockSize, w, h, orientations, list_, &record, curvatureWindow,
                                        directionRadius, limX, limY);
}

void KeepSingularPoints(YFingerRecord& record, const PassArguments& arguments)
{
    // Unwanted points are removed by a limit of 0, so the lists end up empty whatever the maximums
    // say.
    const bool keep = arguments.wantSingularPoints;
    cutList(record.Cores, keep ? arguments.maxCores : 0);
    cutList(record.Deltas, keep ? arguments.maxDeltas : 0);
    cutList(record.DoubleCores, keep ? arguments.maxDoubleCores : 0);
}

} // namespace y::finger
