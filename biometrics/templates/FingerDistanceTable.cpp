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

YInt32 directionOfSum(int64_t dx, int64_t dy)
{
    int64_t l = dx < 0 ? -dx : dx;
    int64_t m = dy < 0 ? -dy : dy;
    const int64_t largest = l > m ? l : m;
    if (largest > 255) {
        l = (l * 510 + largest) / (2 * largest);
        m = (m * 510 + largest) / (2 * largest);
    }
    const YInt32 a = distanceDirectionTable()[m * distanceTableSide + l] & 0xFF;
    // Only the signs place the angle in its quadrant; the scaled values keep them.
    return directionInQuadrant(a, dx > 0 ? 1 : (dx < 0 ? -1 : 0), dy > 0 ? 1 : (dy < 0 ? -1 : 0));
}

} // namespace y::templates
