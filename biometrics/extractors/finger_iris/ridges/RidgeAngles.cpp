#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"

#include "biometrics/extractors/finger_iris/ridges/RoundedSqrt.h"
#include "biometrics/templates/FingerDistanceTable.h"

#include <array>
#include <cmath>
#include <numbers>

namespace y::ridges {

namespace {

constexpr int doubledAngleSide = 64;

std::array<YByte, doubledAngleSide * doubledAngleSide> buildDoubledAngleTable()
{
    std::array<YByte, doubledAngleSide * doubledAngleSide> table{};
    for (int g = 0; g < doubledAngleSide; ++g)
        for (int h = 0; h < doubledAngleSide; ++h)
            table[g * doubledAngleSide + h] =
                YByte(std::lround(std::atan2(double(g), double(h)) * doubledAngleSide / std::numbers::pi));
    table[0] = 32; // no gradient at all: the diagonal, by convention
    return table;
}

// Both values scaled by the same factor so that the larger lands on `top`, once it
// reaches `limit`: the rounding that old and new modes use differ.
void scaleOldMode(int64_t& a, int64_t& b, int64_t limit)
{
    const int64_t mx = a > b ? a : b;
    if (mx < limit) return;
    a = (49 * a + mx / 2) / mx;
    b = (49 * b + mx / 2) / mx;
}

void scaleNewMode(int64_t& a, int64_t& b, int64_t limit, int64_t top)
{
    const int64_t mx = a > b ? a : b;
    if (mx < limit) return;
    a = (2 * top * a + mx) / (2 * mx);
    b = (2 * top * b + mx) / (2 * mx);
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

} // namespace

YInt32 DirectionOf(int64_t dx, int64_t dy, bool oldMode)
{
    // New mode: the templates' direction of a sum, which the matchers' mean turn uses too.
    if (!oldMode) return templates::directionOfSum(dx, dy);
    int64_t l = magnitude(dx);
    int64_t m = magnitude(dy);
    scaleOldMode(l, m, 50);
    const YInt32 a = templates::distanceDirectionTable()[m * templates::distanceTableSide + l] & 0xFF;
    // Only the signs place the angle in its quadrant; the scaled values keep them.
    return templates::directionInQuadrant(a, dx > 0 ? 1 : (dx < 0 ? -1 : 0), dy > 0 ? 1 : (dy < 0 ? -1 : 0));
}

const YByte* doubledAngleTable()
{
    // Built at run time: arc tangents are not constant expressions with every compiler.
    static const auto table = buildDoubledAngleTable();
    return table.data();
}

YInt32 OrientationFromMoments(int64_t mxx, int64_t myy, int64_t mxy, bool oldMode)
{
    int64_t h = magnitude(mxx - myy);
    int64_t g = magnitude(2 * mxy);
    if (oldMode) scaleOldMode(h, g, 50);
    else scaleNewMode(h, g, 64, 63);
    YInt32 angle = doubledAngleTable()[g * doubledAngleSide + h];
    // The gradient's doubled angle in its quadrant, 0-127 (a half turn of gradient
    // orientation).
    if (mxx - myy > 0) {
        if (2 * mxy < 0) angle = 128 - angle;
    } else {
        angle = 2 * mxy > 0 ? 64 - angle : 64 + angle;
    }
    if (angle == 128) angle = 0;
    // Ridges run across the gradient.
    return angle < 64 ? angle + 64 : angle - 64;
}

YInt32 CoherenceFromMoments(int64_t mxx, int64_t myy, int64_t mxy, YInt32 minModule)
{
    const int64_t j = mxx / 36;
    const int64_t k = myy / 36;
    const int64_t x = mxy / 36;
    if (j + k < int64_t{minModule} * minModule) return 0;
    const int64_t f = (j >> 2) + (k >> 2);
    const int64_t s = f * f / 65025;
    if (s == 0) return 0;
    const int64_t d = (j >> 2) - (k >> 2);
    const int64_t e = (x >> 2) * 2;
    return RoundedSqrt((e * e + d * d) / s);
}

} // namespace y::ridges
