/*
 * Feeds hand-placed minutiae to the filters and compares the x coordinates of those left, in list
 * order. A small fixture fills a finger record with the minutiae and as many empty neighbour
 * lists, and a wrapper runs the normal filter with its default settings. The tests take the rules
 * one at a time: facing pairs, crowding, edges and bad areas, then the light pass and a failed
 * allocation. Positions are chosen so that the rules not under test stay out of play.
 */
#include "biometrics/extractors/finger_iris/ridges/MinutiaeFiltering.h"

#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YList.h"
#include "finger_record.h"
#include "row_images.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace y::ridges;

constexpr int size = 100;

// The record is declared before the reference into it, because members are initialised in that
// order.
struct Filtered {
    ytest::TestFingerRecord record{size, size};
    YFingerSubRecord& subRecord = record.record->subRecords[0];

    explicit Filtered(const std::vector<YFingerMinutia>& minutiae)
    {
        const YFingerMinutiaNeighbors empty = y::templates::emptyNeighborList();
        for (const YFingerMinutia& m : minutiae) {
            // EXPECT is used here and in xs() because the ASSERT macros return without a value,
            // which a constructor or a function with a result does not allow.
            EXPECT_EQ(Y_LIST_ADD(subRecord.Minutiae, YFingerMinutia, &m), 0);
            EXPECT_EQ(Y_LIST_ADD(subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors, &empty), 0);
        }
    }

    // The x coordinates of the minutiae left.
    std::vector<int> xs() const
    {
        std::vector<int> out;
        const YFingerMinutia* m = y::templates::minutiaeOf(subRecord);
        for (YInt32 i = 0; i < subRecord.Minutiae.Count; ++i) out.push_back(m[i].x);
        // Both lists have to shrink together: entry i of the neighbour lists belongs to minutia i.
        EXPECT_EQ(subRecord.MinutiaeNeighbors.Count, subRecord.Minutiae.Count);
        return out;
    }
};

// Type 1 is an ending and 2 a bifurcation; the direction counts 256 steps to the full turn, so 128
// is opposite.
YFingerMinutia Minutia(int x, int y, int type, int direction)
{
    return {YUInt16(x), YUInt16(y), type, YByte(direction), 0, 255, 255};
}

// The limits are inclusive, so the defaults name the last column and row and shut out nothing
// inside the image.
YResult Remove(Filtered& f, const ytest::TestRows& orientations, YInt32 maxX = size - 1, YInt32 maxY = size - 1)
{
    return RemoveBadMinutiae(size, size, orientations.rows(), &f.subRecord, MinutiaFiltering{}, maxX, maxY);
}

TEST(MinutiaeFiltering, FacingPairsGoByTypeDistanceAndDirection)
{
    const ytest::TestRows orientations(size, size, 0);
    struct Case {
        const char* name;
        int type;
        int dx;
        int turn;
        std::vector<int> kept;
    };
    // Defaults: bifurcations closer than 6, endings closer than 3, directions within 21
    // of opposite.
    const Case cases[] = {
        {"bifurcations 5 apart, opposite", 2, 5, 128, {}},
        {"endings 5 apart, opposite", 1, 5, 128, {40, 45}},
        {"endings 2 apart, opposite", 1, 2, 128, {}},
        {"bifurcations 6 apart", 2, 6, 128, {40, 46}},
        {"bifurcations 5 apart, 20 from opposite", 2, 5, 148, {}},
        {"bifurcations 5 apart, 21 from opposite", 2, 5, 149, {40, 45}},
    };
    for (const Case& c : cases) {
        // With a turn of 148 the directions are 10 and 158, which is 20 from opposite, and the
        // pair goes; 149 gives 159 and 21, and it stays. The distance limits are exclusive in the
        // same way: bifurcations 5 apart go, 6 apart stay.
        Filtered f({Minutia(40, 50, c.type, 10), Minutia(40 + c.dx, 50, c.type, (10 + c.turn) & 0xFF)});
        ASSERT_EQ(Remove(f, orientations), 0);
        EXPECT_EQ(f.xs(), c.kept) << c.name;
    }
}

TEST(MinutiaeFiltering, ACrowdedMinutiaGoesWithMoreThanTheCountAround)
{
    const ytest::TestRows orientations(size, size, 0);
    for (const int others : {5, 6}) {
        // A centre minutia with `others` about 10 away on a hexagon, each of which has at
        // most three within 15; all point the same way.
        const std::pair<int, int> hexagon[] = {{60, 50}, {55, 59}, {45, 59}, {40, 50}, {45, 41}, {55, 41}};
        std::vector<YFingerMinutia> minutiae = {Minutia(50, 50, 1, 0)};
        for (int i = 0; i < others; ++i) minutiae.push_back(Minutia(hexagon[i].first, hexagon[i].second, 1, 0));
        Filtered f(minutiae);
        ASSERT_EQ(Remove(f, orientations), 0);
        const std::vector<int> xs = f.xs();
        // The centre is first in the list and no hexagon point has x 50, so the front element
        // tells whether it survived.
        const bool centreKept = !xs.empty() && xs.front() == 50;
        EXPECT_EQ(centreKept, others == 5) << others;
        // Six are left either way: five others with the centre, or six others without it.
        EXPECT_EQ(xs.size(), size_t(others) + (others == 5 ? 1 : 0)) << others;
    }
}

TEST(MinutiaeFiltering, EdgeLimitsAndBadAreas)
{
    ytest::TestRows orientations(size, size, 0);
    orientations.at(70, 60) = badOrientationBit;
    // Default edge distance 10.
    Filtered f({Minutia(10, 50, 1, 0), Minutia(30, 9, 1, 0), Minutia(85, 30, 1, 0), Minutia(30, 90, 1, 0),
                Minutia(60, 50, 1, 0), Minutia(60, 49, 1, 64), Minutia(86, 80, 1, 0), Minutia(20, 20, 1, 0)});
    // (86, 80) would pass the edge distance, since 86 + 10 is below 100, so only maxX removes it.
    // (60, 50) and (60, 49) are 1 apart but their directions differ by 64, far from opposite, so
    // the pair rule leaves them alone.
    ASSERT_EQ(Remove(f, orientations, 85, 99), 0);
    // Kept: x 10 (exactly the edge distance), x 85 (at maxX), (60, 49) (its square ends
    // at row 59) and x 20; gone: y 9, y 90 (90 + 10 reaches the height), (60, 50) whose
    // square holds the bad pixel at (70, 60), and x 86 beyond maxX.
    EXPECT_EQ(f.xs(), (std::vector<int>{10, 85, 60, 20}));

    // A minutia outside the image is removed without a read outside it.
    Filtered outside({Minutia(500, 20, 1, 0), Minutia(20, 30000, 1, 0)});
    // The limits are set beyond both positions, which leaves the image size as the only ground for
    // removal.
    ASSERT_EQ(Remove(outside, orientations, 1000, 40000), 0);
    EXPECT_TRUE(outside.xs().empty());
}

TEST(MinutiaeFiltering, LightPassDropsPairsCloseOnBothAxes)
{
    const ytest::TestRows orientations(size, size, 0);
    MinutiaFiltering filtering;
    filtering.twoDistance = 4;
    Filtered f({Minutia(30, 30, 1, 0), Minutia(33, 27, 2, 0), Minutia(60, 30, 1, 0), Minutia(64, 31, 1, 0)});
    // The first pair differs by 3 on both axes and goes, although it is 4.24 apart in a straight
    // line and of mixed type. The second differs by 4 in x, which is no longer below the distance,
    // and stays.
    ASSERT_EQ(RemoveBadMinutiaeLight(size, size, orientations.rows(), &f.subRecord, filtering, 99, 99), 0);
    EXPECT_EQ(f.xs(), (std::vector<int>{60, 64}));
}

TEST(MinutiaeFiltering, FailsWithoutMemoryLeavingTheList)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::TestRows orientations(size, size, 0);
    // (5, 5) lies within the edge distance and would normally be removed; finding it afterwards
    // shows that nothing was filtered.
    Filtered f({Minutia(5, 5, 1, 0), Minutia(50, 50, 1, 0)});
    ytest::AllocationFailure failure(0);
    EXPECT_EQ(Remove(f, orientations), -4);
    EXPECT_TRUE(failure.failed());
    EXPECT_EQ(f.xs(), (std::vector<int>{5, 50}));
}

} // namespace
