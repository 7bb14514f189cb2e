#include "biometrics/matchers/FingerGeometry.h"
#include "biometrics/matchers/FingerMinutiaeParts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace y::matchers;

TEST(FingerGeometry, SineAndCosineTable)
{
    const YInt32* table = sineCosineTable();
    EXPECT_EQ(sineOf(table, 0), 0);
    EXPECT_EQ(sineOf(table, 64), 16384);
    EXPECT_EQ(sineOf(table, 32), 11585);
    EXPECT_EQ(sineOf(table, 192), -16384);
    EXPECT_EQ(cosineOf(table, 0), 16384);
    EXPECT_EQ(cosineOf(table, 128), -16384);
    EXPECT_EQ(cosineOf(table, 256 + 64), 0);
    // The whole table, so that a change of the C library's sine shows.
    uint64_t checksum = 1469598103934665603ull;
    for (int k = 0; k < 512; ++k) checksum = (checksum ^ static_cast<uint32_t>(table[k])) * 1099511628211ull;
    EXPECT_EQ(checksum, 1320983641749884323ull);
}

TEST(FingerGeometry, CircularDifferenceAndQuadrants)
{
    EXPECT_EQ(circularDifference(10, 250), 16);
    EXPECT_EQ(circularDifference(250, 10), 16);
    EXPECT_EQ(circularDifference(0, 128), 128);
    EXPECT_EQ(circularDifference(-3, 3), 6);
    const YUInt16* table = y::templates::distanceDirectionTable();
    EXPECT_EQ(directionOfVector(table, 10, 0), 0);
    EXPECT_EQ(directionOfVector(table, 0, 10), 64);
    EXPECT_EQ(directionOfVector(table, -10, 0), 128);
    EXPECT_EQ(directionOfVector(table, 0, -10), 192);
    EXPECT_EQ(directionOfVector(table, 10, 10), 32);
    EXPECT_EQ(directionOfVector(table, -10, -10), 160);
    EXPECT_EQ(directionOfVector(table, 255, -255), 224);
}

TEST(FingerMinutiaeParts, GridOfPartsHoldingMinutiae)
{
    MinutiaeParts parts;
    ASSERT_EQ(parts.build(nullptr, 0, 256), 0);
    EXPECT_EQ(parts.partCount(), 0);
    // (0, 0) and (10, 0) with radius 10 (3 parts a row): each lies on its own grid point
    // and exactly on the radius of the grid points right of and below it.
    const std::vector<YFingerMinutia> minutiae = {{0, 0, 1, 0, 0, 0, 0}, {10, 0, 1, 0, 0, 0, 0}};
    ASSERT_EQ(parts.build(minutiae.data(), 2, 10), 0);
    ASSERT_EQ(parts.partCount(), 5);
    const int64_t indexes[] = {0, 1, 2, 3, 4};
    const YInt32 counts[] = {1, 2, 1, 1, 1};
    for (YInt32 k = 0; k < 5; ++k) {
        EXPECT_EQ(parts.part(k).index, indexes[k]);
        EXPECT_EQ(parts.part(k).count, counts[k]);
    }
    EXPECT_EQ(parts.membersOf(parts.part(1))[0], 0);
    EXPECT_EQ(parts.membersOf(parts.part(1))[1], 1);
    // Radius 0 builds nothing.
    ASSERT_EQ(parts.build(minutiae.data(), 2, 0), 0);
    EXPECT_EQ(parts.partCount(), 0);
}

TEST(FingerMinutiaeParts, SmallRadiusOverPalmCoordinatesStoresOnlyOccupiedParts)
{
    // Radius 1 over 0-16383 would be a grid of 16385 x 16385 parts.
    const std::vector<YFingerMinutia> minutiae = {
        {0, 0, 1, 0, 0, 0, 0}, {16383, 16383, 1, 0, 0, 0, 0}, {8000, 3, 2, 0, 0, 0, 0}};
    MinutiaeParts parts;
    ASSERT_EQ(parts.build(minutiae.data(), 3, 1), 0);
    EXPECT_LE(parts.partCount(), 9);
    EXPECT_EQ(parts.part(parts.partCount() - 1).index, int64_t{16384} * 16386 + 16383);
}

} // namespace
