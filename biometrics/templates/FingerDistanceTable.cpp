#include "biometrics/templates/FingerDistanceTable.h"

#include <array>
#include <cmath>
#include <numbers>

namespace y::templates {

namespace {

constexpr int tableEntries = distanceTableSide * distanceTableSide;
constexpr YInt32 quarterTurn = 64;
constexpr double halfTurn = 128;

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

} // namespace y::templates
