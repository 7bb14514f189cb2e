// Clean-up of the light pass's binary images before thinning: a black pixel that only
// thickens a diagonal corner of a ridge turns white, unless that would leave the
// corner's diagonal pixel as an isolated stub.
#pragma once

#include "biometrics/extractors/finger_iris/ridges/RowImage.h"

namespace y::ridges {

// One pass in place over the rows 1 .. h-2 and columns 1 .. w-2, top to bottom. A black
// pixel P with more than three black neighbours is tested against four corner cases, in
// the order above-left, above-right, below-right, below-left; the first whose diagonal
// pixel Q is black and whose two pixels between P and Q are white is the only one tried.
// P turns white when it lies off the row and column next to Q's border and the deletion
// table holds 1 at the index of its neighbours' whites, Q's side counted black; it turns
// black again when Q is then no deletable pixel and has exactly one black neighbour.
// P's tests see its row as it was before the row was processed, Q's the image as
// changed so far. -4 without memory.
YResult CleanBinaryImage(YInt32 w, YInt32 h, RowArray image);

} // namespace y::ridges
