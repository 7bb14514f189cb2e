// Repair of the bright borders that some optical sensors leave beside the finger: the
// white margin left and right of each row is replaced by grey levels carried out from
// the print, so that the normalisation and the orientation field see no hard edge.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

struct UareU4KEdgeSettings {
    YInt32 minWhite = 230;    // a margin pixel is at least this bright
    YInt32 window = 5;        // rows either side whose inner pixels give the edge value
    YInt32 percent = 30;      // which of those values, from the brightest (0) to the darkest (100)
    YInt32 smoothWindow = 2;  // rows either side averaged while extrapolating outwards
};

// In place. For rows from the top, the left edge is the column of the largest drop
// p(k) - p(k+1) (leftmost on ties) while the pixels from column 0 stay at least
// minWhite; the first row without a positive drop ends the left edges. The right edges
// the same from the last column leftwards (rightmost on ties). Each edge pixel takes the
// percentile of the pixels just inside the edges of its neighbouring rows; then, one
// column per round, the pixels outside each edge take the mean of the column within
// their neighbouring edge rows, until a round sets no pixel from a mean. -12 for a
// negative window or a percent outside 0..100, -4 without memory.
YResult FillUareU4KEdges(YInt32 w, YInt32 h, RowArray image, const UareU4KEdgeSettings& settings);

} // namespace y::ridges
