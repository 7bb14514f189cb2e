#include "biometrics/templates/FingerDistanceTable.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace y::templates {

namespace {

constexpr int tableEntries = distanceTableSide * distanceTableSide;
constexpr YInt32 quarterTurn = 64;
constexpr YInt32 halfTurn = 128;

YUInt16 entryFor(int dx, int dy)
{
    if (dx == 0 && dy == 0) return static_cast<YUInt16>(quarterTurn);
    const long distance = std::lround(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    const long capped = distance < tooFarDistance ? distance : tooFarDistance;
    const long direction =
        std::lround(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * halfTurn / std::numbers::pi) & 0xFF;
    return static_cast<YUInt16>(capped << 8 | direction);
}

std::array<YUInt16, tableEntries> buildTable()
{
    std::array<YUInt16, tableEntries> table{};
    for (int dy = 0; dy < distanceTableSide; ++dy)
        for (int dx = 0; dx < distanceTableSide; ++dx) table[dy * distanceTableSide + dx] = entryFor(dx, dy);
    return table;
}

} // namespace

const YUInt16* distanceDirectionTable()
{
    // Built at run time: the square roots and arc tangents are not constant expressions
    // with every compiler that builds this library.
    static const std::array<YUInt16, tableEntries> table = buildTable();
    return table.data();
}

PointStep stepBetween(YInt32 dx, YInt32 dy)
{
    const YInt32 adx = std::abs(dx);
    const YInt32 ady = std::abs(dy);
    if (adx >= tooFarDistance || ady >= tooFarDistance) return {tooFarDistance, 0};
    const YUInt16 entry = distanceDirectionTable()[ady * distanceTableSide + adx];
    const YInt32 a = entry & 0xFF;
    YInt32 direction = 0;
    if (dx > 0) {
        direction = dy >= 0 ? a : -a;
    } else {
        direction = dy > 0 ? halfTurn - a : halfTurn + a;
    }
    return {entry >> 8, direction & 0xFF};
}

} // namespace y::templates
