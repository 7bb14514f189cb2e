// The centre of a set of minutiae, which the distance sort and the truncation by
// distance measure from: the mean position rounded half up. Sums are taken in 64 bits:
// a palm sub-record adds up to 65535 coordinates of up to 16383.
#pragma once

#include "biometrics/templates/FingerRecordInternal.h"

#include <cstdint>

namespace y::templates {

struct MinutiaCentre {
    int64_t x = 0;
    int64_t y = 0;

    // From the coordinate sums of count minutiae (count > 0).
    static MinutiaCentre fromSums(int64_t sumX, int64_t sumY, int64_t count)
    {
        return {(count + 2 * sumX) / (2 * count), (count + 2 * sumY) / (2 * count)};
    }

    int64_t squaredDistanceTo(const YFingerMinutia& minutia) const
    {
        const int64_t dx = minutia.x - x;
        const int64_t dy = minutia.y - y;
        return dx * dx + dy * dy;
    }
};

} // namespace y::templates
