// The integer line stepper with which the ridge engine walks or records a straight line
// between two pixels.
#pragma once

#include <cstdint>
#include <type_traits>

namespace y::ridges {

// Calls visit(x, y) for the points of the line from (x0, y0) towards (x1, y1): the start
// point first, the end point never (callers handle it), nothing when both coincide. The
// major axis is x when |dy| < |dx|, else y. Each step adds the slope s = 100 * minor /
// |major| (truncated) to an accumulator that moves the minor coordinate by +1 once it
// exceeds 50 and by -1 once it reaches -50. When visit returns bool, false ends the walk
// early and the function returns false; it returns true when the walk ran to the end.
template <typename Visit>
bool ForEachLinePoint(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Visit visit)
{
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    const bool alongX = ady < adx;
    const int64_t majorLength = alongX ? adx : ady;
    if (majorLength == 0) return true;
    const int64_t majorStep = (alongX ? dx : dy) < 0 ? -1 : 1;
    const int64_t slope = 100 * (alongX ? dy : dx) / majorLength;

    int64_t major = alongX ? x0 : y0;
    int64_t minor = alongX ? y0 : x0;
    int64_t e = 0;
    for (int64_t i = 0; i < majorLength; ++i) {
        const int64_t x = alongX ? major : minor;
        const int64_t y = alongX ? minor : major;
        if constexpr (std::is_same_v<decltype(visit(x, y)), bool>) {
            if (!visit(x, y)) return false;
        } else {
            visit(x, y);
        }
        e += slope;
        major += majorStep;
        if (e > 50) {
            ++minor;
            e -= 100;
        } else if (e <= -50) {
            --minor;
            e += 100;
        }
    }
    return true;
}

} // namespace y::ridges
