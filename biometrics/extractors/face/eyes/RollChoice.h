// Choosing the refined roll from the tiles of the roll strip: the range of tiles the
// frontal-face classifier leaves, and the most mirror-symmetric tile within it.
#pragma once

#include "biometrics/extractors/face/detection/CascadeClassifier.h"
#include "biometrics/extractors/face/eyes/RollStrip.h"

// The strip's integral image as the frontal-face classifier scans it: margins and cell
// counts, and the one scale scanned.
inline constexpr YUInt32 rollStripMarginX = 3;
inline constexpr YUInt32 rollStripMarginY = 4;
inline constexpr YUInt32 rollStripIntegralWidth = rollStripWidth + 2 * rollStripMarginX + 1;
inline constexpr YUInt32 rollStripIntegralHeight = rollTileSize + 2 * rollStripMarginY + 1;
inline constexpr YSingle rollStripScale = 3.0f;

// The tiles first..last (inclusive) that remain candidates.
struct TileRange {
    YInt32 First = 0;
    YInt32 Last = rollTileCount - 1;
};

// A tile's rating from the best window score of its scan: ((best + N / 2) / N) / 1024,
// N the classifier's Normalizer (above 0), the inner division unsigned.
YDouble FrontalRating(YUInt32 bestScore, YUInt32 normalizer);

// With B the first tile of the highest rating and M = min(0.95 x rating(B), 52): the
// lowest and the highest tile rated at least M (every tile when all are rated 0).
TileRange RollCandidateRange(const YDouble (&ratings)[rollTileCount]);

// The tile in range with the smallest asymmetry sum, the lowest one on ties.
YInt32 MostSymmetricTile(const YDouble (&asymmetries)[rollTileCount], TileRange range);

// Rates every tile of the strip with the classifier: binds the strip's integral image
// (margins 3 and 4, 3000 x 82 cells) at the single scale 3.0 and scans scale 0 over the
// 7 x 7 window origins from (73 k, 1), keeping the best score. The classifier holds no
// reference to the integral image afterwards. NULL pClassifier -11; a classifier without
// tables, or whose window does not fit the strip at scale 3, -10
// "pClassifier is invalid"; the failures of the integral image and of the scan.
YResult RateTilesFrontal(HYImage pStrip, CascadeClassifier* pClassifier, YDouble (&ratings)[rollTileCount]);
