// Box sums of an int32 grid, border cells scaled up to a full window.
#pragma once

#include "core/YTypes.h"

// Each cell becomes the sum s of its clipped (2r+1) x (2r+1) window of n cells: s itself
// when the window is whole (n = N = (2r+1)^2), else (s x N + n / 2) / n in integer
// arithmetic. Results beyond the int32 range saturate. Clears the calling thread's error
// record on entry. A negative radius -12, no memory for the column sums -4. The source
// and destination must not overlap.
YResult BoxSumScaled(const YInt32* pSource, YInt32 columns, YInt32 rows, YInt32* pDestination, YInt32 radius);
