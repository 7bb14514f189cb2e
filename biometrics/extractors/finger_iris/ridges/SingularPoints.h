// Singular points of the ridge flow: cores (the flow turns by half a turn around them),
// deltas (by minus half a turn) and double cores (a full turn). They are found on the
// block orientation grid by the Poincaré index of two rings of blocks, then grouped,
// placed on the pixel of strongest orientation change, given a direction (cores) and
// stored in the finger record's lists in pixels of the working image.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"
#include "biometrics/extractors/finger_iris/ridges/SingularPointList.h"
#include "biometrics/templates/YFingerRecord.h"

namespace y::ridges {

// Block singular-point types.
constexpr YInt32 otherSingularPoint = 0;
constexpr YInt32 coreSingularPoint = 1;
constexpr YInt32 doubleCoreSingularPoint = 2;
constexpr YInt32 deltaSingularPoint = 3;

// The turn of n orientation samples around a closed ring, in half turns (truncated):
// each step takes the sample or its opposite, whichever is nearer the previous one; 0
// at once when a step is ambiguous (both equally near).
YInt32 PoincareIndex(YInt32 n, const YByte* samples);

// Empties the list, then appends {bx, by, type} for every block at least two blocks from
// the grid edge whose two rings (the 8 blocks around it and the 12 of the 5 x 5 square
// without corners) hold no bad block and whose ring indexes agree: the outer index not 0
// and the inner one equal to it or of its sign. List growth errors as YListAdd's.
YResult FindBlockSingularPoints(YInt32 bw, YInt32 bh, const YByte* const* blockOrientations, YList* pList);

// Whether one of count points lies at squared distance below radius^2 from (x, y).
bool IsNearPoint(YInt32 count, const SingularPoint* points, YInt32 x, YInt32 y, YInt32 radius);

// The sum over the (2r + 1)^2 window of (x, y), clipped at the image edge, of each
// orientation's difference to the centre's.
int64_t OrientationDeviationSum(YInt32 w, YInt32 h, const YByte* const* orientations, YInt32 x, YInt32 y, YInt32 r);

// The direction (0-255) from (x, y) of the radius, among those of the one-pixel ring of
// radius R, along which the orientations differ least from the radius; -1 when no ring
// pixel did better than the initial mean of 128.
YInt32 SingularPointDirection(YInt32 w, YInt32 h, const YByte* const* orientations, YInt32 x, YInt32 y, YInt32 R);

// Empties the record's Cores, Deltas and DoubleCores and fills them from the block
// points (blocks of blockSize pixels): neighbouring points form a group, a group of
// mixed or other type is dropped, the rest are placed on the pixel of largest
// orientation deviation (window curvatureWindow) near their blocks, dropped beyond
// maxX or maxY, and appended; cores with their SingularPointDirection (radius
// directionRadius), deltas with directions -1. -4 without memory; list growth errors.
YResult LocateSingularPoints(YInt32 blockSize, YInt32 w, YInt32 h, const YByte* const* orientations,
                             const YList* pList, YFingerRecord* pRecord, YInt32 curvatureWindow,
                             YInt32 directionRadius, YInt32 maxX, YInt32 maxY);

} // namespace y::ridges
