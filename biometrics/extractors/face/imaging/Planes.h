// The working images of the filters: packed planes of bytes or doubles, row after row
// with no gap between rows.
//
// A plane either wraps memory that belongs to someone else (BytePlaneWrap) or owns a
// block of the heap that the code which allocated it frees (the Free functions). A plane
// whose allocation failed is the empty plane {0, 0, NULL}.
#pragma once

#include "core/YTypes.h"

struct BytePlane {
    YInt32 Width = 0;
    YInt32 Height = 0;
    YByte* Pixels = nullptr;
};

struct DoublePlane {
    YInt32 Width = 0;
    YInt32 Height = 0;
    YDouble* Pixels = nullptr;
};

// Fills the plane over the caller's pixels; nothing is allocated.
void BytePlaneWrap(BytePlane* pPlane, YByte* pPixels, YInt32 width, YInt32 height);

// width x height samples, not cleared. A negative size -12; no memory -4. On failure the
// plane is empty.
YResult BytePlaneAlloc(BytePlane* pPlane, YInt32 width, YInt32 height);
YResult DoublePlaneAlloc(DoublePlane* pPlane, YInt32 width, YInt32 height);

// Frees the samples of an allocated plane and leaves it empty; an empty plane is allowed.
void BytePlaneFree(BytePlane* pPlane);
void DoublePlaneFree(DoublePlane* pPlane);

// Keeps the buffer when width x height is unchanged (only the shape changes); otherwise
// frees it and allocates a zero-filled one. On failure the plane is empty.
YResult BytePlaneReshape(BytePlane* pPlane, YInt32 width, YInt32 height);

// Reshapes the destination to width x height and copies that many bytes into it.
YResult BytePlaneAssign(BytePlane* pDestination, YInt32 width, YInt32 height, const YByte* pPixels);

// The number of samples of a width x height plane, counted without overflow.
inline size_t PlaneSampleCount(YInt32 width, YInt32 height) { return size_t(width) * size_t(height); }
