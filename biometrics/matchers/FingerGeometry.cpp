#include "biometrics/matchers/FingerGeometry.h"

#include <array>
#include <cmath>
#include <numbers>

namespace y::matchers {

namespace {

std::array<YInt32, 2 * fullTurn> buildSineCosineTable()
{
    std::array<YInt32, 2 * fullTurn> table{};
    constexpr double unit = 1 << sineShift;
    for (YInt32 k = 0; k < fullTurn; ++k) {
        const double angle = 2 * std::numbers::pi * k / fullTurn;
        table[static_cast<size_t>(k)] = static_cast<YInt32>(std::lround(unit * std::sin(angle)));
        table[static_cast<size_t>(fullTurn + k)] = static_cast<YInt32>(std::lround(unit * std::cos(angle)));
    }
    return table;
}

} // namespace

const YInt32* sineCosineTable()
{
    static const std::array<YInt32, 2 * fullTurn> table = buildSineCosineTable();
    return table.data();
}

YInt32 directionOfVector(const YUInt16* distanceTable, YInt32 dx, YInt32 dy)
{
    const YInt32 adx = dx < 0 ? -dx : dx;
    const YInt32 ady = dy < 0 ? -dy : dy;
    const YInt32 t = distanceTable[ady * templates::distanceTableSide + adx] & 0xFF;
    YInt32 direction = 0;
    if (dx > 0) {
        direction = dy >= 0 ? t : -t;
    } else {
        direction = dy > 0 ? -halfTurn - t : t - halfTurn;
    }
    return direction & 0xFF;
}

} // namespace y::matchers
