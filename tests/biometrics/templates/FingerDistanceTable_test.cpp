#include "biometrics/templates/FingerDistanceTable.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using y::templates::distanceDirectionTable;
using y::templates::stepBetween;

YUInt16 entryAt(int dx, int dy) { return distanceDirectionTable()[dy * 256 + dx]; }

// FNV-1a over the entries' little-endian bytes, recorded from an independent build of
// the table by the same rule: any change to a single entry shows.
TEST(FingerDistanceTable, ChecksumOverAllEntries)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < 65536; ++i) {
        const YUInt16 entry = distanceDirectionTable()[i];
        for (int byte : {entry & 0xFF, entry >> 8}) {
            hash ^= static_cast<uint64_t>(byte);
            hash *= 0x100000001B3ull;
        }
    }
    EXPECT_EQ(hash, 0xB84AD6A7B44ABB4Full);
}

TEST(FingerDistanceTable, EntriesOfTheRule)
{
    const struct {
        int dx, dy;
        int distance, direction;
    } cases[] = {
        {0, 0, 0, 64},     {3, 4, 5, 38},    {4, 3, 5, 26},     {1, 0, 1, 0},      {0, 1, 1, 64},
        {0, 200, 200, 64}, {254, 0, 254, 0}, {255, 0, 255, 0},  {180, 180, 255, 32}, {179, 179, 253, 32},
        {255, 255, 255, 32},
    };
    for (const auto& c : cases) {
        const YUInt16 entry = entryAt(c.dx, c.dy);
        EXPECT_EQ(entry >> 8, c.distance) << c.dx << ", " << c.dy;
        EXPECT_EQ(entry & 0xFF, c.direction) << c.dx << ", " << c.dy;
    }
    for (int k = 1; k < 256; ++k) EXPECT_EQ(entryAt(k, k) & 0xFF, 32) << k;
}

// The table's direction is placed in the quadrant of the step; differences of 255 or
// more either way are too far whatever the table says.
TEST(FingerDistanceTable, StepsInEveryQuadrant)
{
    const struct {
        int dx, dy;
        int distance, direction;
    } cases[] = {
        {3, 4, 5, 38},   {3, -4, 5, 218}, {-3, 4, 5, 90},  {-3, -4, 5, 166}, {0, 7, 7, 64},
        {0, -7, 7, 192}, {7, 0, 7, 0},    {-7, 0, 7, 128}, {0, 0, 0, 192},   {-254, 0, 254, 128},
    };
    for (const auto& c : cases) {
        const y::templates::PointStep step = stepBetween(c.dx, c.dy);
        EXPECT_EQ(step.distance, c.distance) << c.dx << ", " << c.dy;
        EXPECT_EQ(step.direction, c.direction) << c.dx << ", " << c.dy;
    }
    for (auto [dx, dy] : {std::pair{255, 0}, {0, -255}, {-300, 2}, {1, 400}})
        EXPECT_EQ(stepBetween(dx, dy).distance, y::templates::tooFarDistance) << dx << ", " << dy;
}

} // namespace
