/*
 * Turns classifier scores into one rating per tile, the ratings into a span of candidate tiles,
 * and the asymmetries into the final choice within that span. RateTilesFrontal lends the
 * classifier an integral image of the whole strip and scans one small block of window origins per
 * tile.
 */
#include "biometrics/extractors/face/eyes/RollChoice.h"

#include "biometrics/extractors/face/imaging/IntegralImage.h"
#include "core/YCheck.h"
#include "core/YList.h"

#include <algorithm>
#include <memory>

namespace {

// The window origins scanned per tile, from (73 k, 1) in integral cells.
constexpr YInt32 tileScanTop = 1;
constexpr YInt32 tileScanSize = 7;

// Tiles rated at least this share of the best rating stay candidates, but never more
// is asked than this rating.
constexpr YDouble candidateShare = 0.95;
constexpr YDouble candidateRatingCap = 52.0;

// The classifier keeps the integral image's address only while the tiles are rated.
struct IntegralBinding {
    // Declared after the integral image's owner, so it is destroyed first: the address is cleared
    // before the cells are freed, on error returns too.
    CascadeClassifier& classifier;
    ~IntegralBinding() { classifier.Integral = nullptr; }
};

struct IntegralFree {
    void operator()(YUInt32* cells) const { IntegralImageFree(cells); }
};

struct ListFree {
    void operator()(YList* list) const { YListFree(list); }
};

} // namespace

YDouble FrontalRating(YUInt32 bestScore, YUInt32 normalizer)
{
    // Adding half the divisor rounds to nearest: score 2048400 with normalizer 1000 gives 2048, a
    // rating of 2.0.
    return YDouble((bestScore + normalizer / 2) / normalizer) / 1024;
}

TileRange RollCandidateRange(const YDouble (&ratings)[rollTileCount])
{
    const YDouble best = *std::max_element(std::begin(ratings), std::end(ratings));
    // A best rating of 50 asks for 47.5; a best of 60 would ask for 57 and is capped at 52.
    const YDouble least = std::min(candidateShare * best, candidateRatingCap);
    // Starts inverted; the best tile meets the bound, so the range is filled. Tiles between two
    // qualifying ones stay in even if rated lower.
    TileRange range{rollTileCount, -1};
    for (YInt32 k = 0; k < rollTileCount; ++k) {
        if (ratings[k] >= least) {
            range.First = std::min(range.First, k);
            range.Last = std::max(range.Last, k);
        }
    }
    return range;
}

YInt32 MostSymmetricTile(const YDouble (&asymmetries)[rollTileCount], TileRange range)
{
    YInt32 chosen = range.First;
    for (YInt32 k = range.First + 1; k <= range.Last; ++k) {
        if (asymmetries[k] < asymmetries[chosen]) chosen = k;
    }
    return chosen;
}

YResult RateTilesFrontal(HYImage pStrip, CascadeClassifier* pClassifier, YDouble (&ratings)[rollTileCount])
{
    Y_CHECK_NOT_NULL(pClassifier);
    CascadeClassifier& classifier = *pClassifier;
    if (classifier.Scanner == nullptr || classifier.Normalizer == 0) return y::raiseInvalid(L"pClassifier");

    YUInt32* cells = nullptr;
    Y_RETURN_IF_FAILED(IntegralImageCreate(pStrip, rollStripMarginX, rollStripMarginY, &cells));
    const std::unique_ptr<YUInt32, IntegralFree> integral(cells);
    const IntegralBinding binding{classifier};
    Y_RETURN_IF_FAILED(CascadeClassifierSetImage(&classifier, rollStripIntegralWidth, rollStripIntegralHeight, rollStripMarginX,
                                                 rollStripMarginY, cells, rollStripScale, rollStripScale, rollStripScale));
    if (classifier.ScaleCount < 1) return y::raiseInvalid(L"pClassifier");

    YList detected{};
    Y_RETURN_IF_FAILED(Y_LIST_INIT(detected, FaceCandidate, 16));
    const std::unique_ptr<YList, ListFree> detectedHolder(&detected);
    for (YInt32 k = 0; k < rollTileCount; ++k) {
        // A fresh candidate for each tile keeps one tile's score from carrying into the next.
        FaceCandidate best{};
        const ScanRegion region{k * rollTileSize, tileScanTop, tileScanSize, tileScanSize};
        Y_RETURN_IF_FAILED(classifier.Scanner(&classifier, 0, &region, &detected, &best));
        // Only the best score is used, so the detections are dropped after each tile.
        YListClear(&detected);
        ratings[k] = FrontalRating(best.Score, classifier.Normalizer);
    }
    return 0;
}
