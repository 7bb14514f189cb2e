#include "biometrics/extractors/finger_iris/ridges/RidgeCounts.h"

#include "biometrics/templates/FingerRecordInternal.h"
#include "core/YList.h"
#include "finger_record.h"
#include "skeleton_pictures.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace y::ridges;
using ytest::BlankPicture;
using ytest::Picture;
using ytest::SkeletonPicture;

// The work image as text: '#' ridge, '.' 255, 'z' a minutia zone.
std::string WorkText(const ytest::TestRows& work)
{
    std::string out;
    for (int y = 0; y < work.h(); ++y) {
        for (int x = 0; x < work.w(); ++x) {
            const uint8_t v = work.at(x, y);
            out += v == 0 ? '#' : v == minutiaZone ? 'z' : v == 255 ? '.' : '?';
        }
        out += '\n';
    }
    return out;
}

std::string Lines(std::initializer_list<std::string> rows)
{
    std::string out;
    for (const std::string& row : rows) out += row + '\n';
    return out;
}

TEST(RidgeCountImage, ZonesAroundEndsAndJunctionsBadAndEdgePixelsWhite)
{
    SkeletonPicture p = Picture({
        "................",
        "................",
        "..###########...",
        ".......#........",
        ".......#.......#",
        ".......#.......#",
        "...............#",
        "...............#",
    });
    p.orientations.at(4, 2) = badOrientationBit; // a ridge pixel of bad area
    ytest::TestRows work(16, 8, 7);
    PrepareRidgeCountImage(16, p.skeleton.rows(), 8, p.orientations.rows(), work.rows(), 1);
    EXPECT_EQ(WorkText(work), Lines({
                                  "................",
                                  ".zzz..zzz..zzz..",
                                  ".zzz.#zzz##zzz..",
                                  ".zzz..zzz..zzz..",
                                  "......zzz.......",
                                  "......zzz.......",
                                  "......zzz.......",
                                  "................",
                              }));
}

// The smallest erased list a pair needs: its box's area.
struct Counter {
    PointRecord erased;

    YInt32 count(SkeletonPicture& p, ytest::TestRows& work, YInt32 x1, YInt32 y1, YInt32 type1, YInt32 x2, YInt32 y2,
                 YInt32 type2, const RidgeCountSettings& settings)
    {
        const RidgeCountBox box =
            RidgeCountBox::around(x1, y1, x2, y2, settings.edge, p.skeleton.w(), p.skeleton.h());
        EXPECT_EQ(erased.allocate(box.area()), 0);
        return CountRidgesBetween(p.skeleton.h(), p.skeleton.w(), p.skeleton.rows(), work.rows(), x1, y1, type1, x2,
                                  y2, type2, settings, erased);
    }
};

ytest::TestRows WorkImage(const SkeletonPicture& p, const RidgeCountSettings& settings)
{
    ytest::TestRows work(p.skeleton.w(), p.skeleton.h());
    if (settings.pwa) return ytest::TestRows(p.skeleton);
    PrepareRidgeCountImage(p.skeleton.w(), p.skeleton.rows(), p.skeleton.h(), p.orientations.rows(), work.rows(),
                           settings.r);
    return work;
}

constexpr RidgeCountSettings withZones{false, 4, 10};
constexpr RidgeCountSettings withoutZones{true, 4, 10};

TEST(RidgeCountBetween, TheSameRidgeGivesOneAndEqualPointsZero)
{
    for (const RidgeCountSettings& settings : {withZones, withoutZones}) {
        SkeletonPicture p = BlankPicture(60, 40);
        ytest::DrawRidgeRow(p, 20, 10, 40);
        ytest::TestRows work = WorkImage(p, settings);
        const std::vector<uint8_t> before = work.pixels();
        Counter counter;
        EXPECT_EQ(counter.count(p, work, 10, 20, yfmtEnd, 40, 20, yfmtEnd, settings), 1) << settings.pwa;
        EXPECT_EQ(counter.count(p, work, 40, 20, yfmtEnd, 10, 20, yfmtEnd, settings), 1) << settings.pwa;
        EXPECT_EQ(counter.count(p, work, 10, 20, yfmtEnd, 10, 20, yfmtEnd, settings), 0) << settings.pwa;
        EXPECT_EQ(work.pixels(), before) << settings.pwa;
    }
}

// Two ridge endings whose ridges run away from each other along the line between them,
// with k straight ridges across that line, 6 pixels apart: k + 1 at any rotation, with
// the zones and without, and the work image as it was.
void ExpectParallelRidgesCounted(int k, double degrees)
{
    const double spacing = 6;
    const double length = (k + 1) * spacing;
    const int size = int(length) + 80;
    const double c = size / 2.0;
    const double ux = std::cos(degrees * std::numbers::pi / 180), uy = std::sin(degrees * std::numbers::pi / 180);
    const auto at = [&](double along, double across, YInt32* x, YInt32* y) {
        *x = YInt32(std::lround(c + ux * along - uy * across));
        *y = YInt32(std::lround(c + uy * along + ux * across));
    };
    SkeletonPicture p = BlankPicture(size, size);
    YInt32 x1, y1, x2, y2, ox, oy;
    at(-length / 2, 0, &x1, &y1);
    at(length / 2, 0, &x2, &y2);
    at(-length / 2 - 8, 0, &ox, &oy);
    DrawRidgeLine(x1, y1, ox, oy, p.skeleton.rows());
    at(length / 2 + 8, 0, &ox, &oy);
    DrawRidgeLine(x2, y2, ox, oy, p.skeleton.rows());
    for (int i = 1; i <= k; ++i) {
        YInt32 ax, ay, bx, by;
        at(-length / 2 + i * spacing, -25, &ax, &ay);
        at(-length / 2 + i * spacing, 25, &bx, &by);
        DrawRidgeLine(ax, ay, bx, by, p.skeleton.rows());
    }
    for (const RidgeCountSettings& settings : {withZones, withoutZones}) {
        ytest::TestRows work = WorkImage(p, settings);
        const std::vector<uint8_t> before = work.pixels();
        Counter counter;
        EXPECT_EQ(counter.count(p, work, x1, y1, yfmtEnd, x2, y2, yfmtEnd, settings), k + 1)
            << k << " ridges at " << degrees << " degrees, pwa " << settings.pwa;
        EXPECT_EQ(work.pixels(), before);
    }
}

TEST(RidgeCountBetween, KParallelRidgesGiveKPlusOneAtAnyRotation)
{
    for (int k = 0; k <= 40; ++k) ExpectParallelRidgesCounted(k, (k * 47 + 11) % 360);
    for (double degrees = 0; degrees < 360; degrees += 30) ExpectParallelRidgesCounted(40, degrees);
}

TEST(RidgeCountBetween, ThreeHundredRidgesAreCountedAndStoredAs254)
{
    SkeletonPicture p = BlankPicture(640, 20);
    for (int x = 20; x < 620; x += 2) ytest::DrawRidgeColumn(p, x, 2, 17);
    ytest::TestRows work(p.skeleton);
    Counter counter;
    const YInt32 count = counter.count(p, work, 19, 10, yfmtEnd, 620, 10, yfmtEnd, withoutZones);
    EXPECT_EQ(count, 301);
    EXPECT_EQ(StoredRidgeCount(count), 254);
    EXPECT_EQ(StoredRidgeCount(254), 254);
    EXPECT_EQ(StoredRidgeCount(0), 0);
    EXPECT_EQ(StoredRidgeCount(-1), 255);
}

// A bifurcation's three branches are all erased before the walk: the line along one of
// them counts no ridge of its own minutia.
TEST(RidgeCountBetween, ABifurcationsBranchesAreItsOwn)
{
    SkeletonPicture p = BlankPicture(60, 40);
    ytest::DrawRidgeRow(p, 20, 5, 20);
    DrawRidgeLine(20, 20, 35, 5, p.skeleton.rows());
    DrawRidgeLine(20, 20, 35, 35, p.skeleton.rows());
    ytest::DrawRidgeColumn(p, 45, 5, 35);
    ytest::TestRows work(p.skeleton);
    Counter counter;
    EXPECT_EQ(counter.count(p, work, 20, 20, yfmtBifurcation, 55, 20, yfmtEnd, withoutZones), 2);
    EXPECT_EQ(counter.count(p, work, 20, 20, yfmtEnd, 55, 20, yfmtEnd, withoutZones), 4)
        << "traced as an ending, the bifurcation loses only its own pixel: the line meets the stem beside its "
           "start and the upper branch at its next point";
    EXPECT_EQ(work.pixels(), p.skeleton.pixels());
}

// A third minutia C at (25, cy) whose zone (radius 4) reaches row cy + 4: between
// columns 21 and 29 the line from A (10, 10) to B (40, 13) runs on row 11, the line back
// from B on row 12. One ridge, edge to edge, crosses both.
SkeletonPicture ZonePicture(int cy)
{
    SkeletonPicture p = BlankPicture(52, 30);
    ytest::DrawRidgeColumn(p, 25, 2, cy); // C's ridge, ending at (25, cy)
    ytest::DrawRidgeRow(p, 10, 3, 10);    // A's ridge, ending at (10, 10)
    ytest::DrawRidgeRow(p, 13, 40, 48);   // B's ridge, ending at (40, 13)
    ytest::DrawRidgeColumn(p, 33, 0, 29);
    return p;
}

TEST(RidgeCountBetween, AnotherMinutiasZoneStopsTheLine)
{
    SkeletonPicture p = ZonePicture(7);
    ytest::TestRows work = WorkImage(p, withZones);
    const std::vector<uint8_t> before = work.pixels();
    Counter counter;
    EXPECT_EQ(counter.count(p, work, 10, 10, yfmtEnd, 40, 13, yfmtEnd, withZones), -1);
    EXPECT_EQ(counter.count(p, work, 40, 13, yfmtEnd, 10, 10, yfmtEnd, withZones), 2);
    EXPECT_EQ(work.pixels(), before);
    ytest::TestRows plain(p.skeleton);
    EXPECT_EQ(counter.count(p, plain, 10, 10, yfmtEnd, 40, 13, yfmtEnd, withoutZones), 2);
}

// Random skeletons, rows allocated one by one: counting between any two points, with
// zones and without, reads only the image and leaves the work image as it was, but for
// the two points' squares, which become zones again with zones on (the points the
// extractor counts from are ridge ends and junctions, whose squares are zones already).
TEST(RidgeCountBetween, RandomSkeletonsAreRestored)
{
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        const int w = 56;
        const int h = 44;
        std::vector<uint8_t> skeleton = ytest::RandomSkeleton(w, h, seed, 45);
        for (int x = 0; x < w; x += 3) skeleton[size_t(x)] = 0;
        ytest::SeparateRows s(skeleton, w, h);
        ytest::SeparateRows orientations(std::vector<uint8_t>(skeleton.size(), 0), w, h);
        for (const RidgeCountSettings& settings :
             {withZones, withoutZones, RidgeCountSettings{false, 0, 0}, RidgeCountSettings{false, 30, -3},
              RidgeCountSettings{true, 4, 2147483647}}) {
            ytest::SeparateRows work(skeleton, w, h);
            if (!settings.pwa) PrepareRidgeCountImage(w, s.image.rows(), h, orientations.image.rows(), work.image.rows(),
                                                      settings.r);
            std::vector<uint8_t> before = work.pixels();
            PointRecord erased;
            ASSERT_EQ(erased.allocate(int64_t(w) * h), 0);
            ytest::SyntheticRandom numbers(seed);
            for (int pair = 0; pair < 60; ++pair) {
                const YInt32 x1 = YInt32(numbers.between(0, w - 1)), y1 = YInt32(numbers.between(0, h - 1));
                const YInt32 x2 = YInt32(numbers.between(0, w - 1)), y2 = YInt32(numbers.between(0, h - 1));
                const YInt32 count = CountRidgesBetween(h, w, s.image.rows(), work.image.rows(), x1, y1,
                                                        YInt32(numbers.between(1, 2)), x2, y2,
                                                        YInt32(numbers.between(1, 2)), settings, erased);
                EXPECT_GE(count, -1);
                if (!settings.pwa && (x1 != x2 || y1 != y2)) {
                    for (const auto& [px, py] : {std::pair{x1, y1}, std::pair{x2, y2}})
                        for (int y = std::max(0, py - settings.r); y <= std::min(h - 1, py + settings.r); ++y)
                            for (int x = std::max(0, px - settings.r); x <= std::min(w - 1, px + settings.r); ++x)
                                before[size_t(y) * size_t(w) + size_t(x)] = minutiaZone;
                }
                ASSERT_EQ(work.pixels(), before) << "seed " << seed << ", pair " << pair;
            }
        }
    }
}

// A record whose main sub-record holds the given minutiae, with the given neighbour kind.
struct RecordWithMinutiae {
    ytest::TestFingerRecord record;
    YFingerSubRecord& subRecord;

    RecordWithMinutiae(int w, int h, YInt32 ridgeCountsType, std::initializer_list<YFingerMinutia> minutiae,
                       bool palm = false)
        : record(w, h, palm), subRecord(record.record->subRecords[0])
    {
        EXPECT_EQ(YFingerRecordSetRidgeCountsType(record.handle.get(), ridgeCountsType), 0);
        for (const YFingerMinutia& m : minutiae) add(m);
    }

    void add(const YFingerMinutia& m)
    {
        EXPECT_EQ(YFingerSubRecordAddMinutia(y::templates::handleOfSubRecord(subRecord), &m), 0);
    }

    const YFingerMinutiaNeighbors& neighbours(YInt32 i) const { return y::templates::neighborListsOf(subRecord)[i]; }

    // The ridge count stored towards neighbour j in i's list; -2 when j is not listed.
    int countTowards(YInt32 i, YInt32 j) const
    {
        for (YInt32 s = 0; s < neighbours(i).count; ++s)
            if (y::templates::plainNeighborIndex(neighbours(i).entries[s].index) == j)
                return neighbours(i).entries[s].ridgeCount;
        return -2;
    }
};

YFingerMinutia Minutia(int x, int y, YInt32 type, int angle)
{
    YFingerMinutia m{};
    m.x = YUInt16(x);
    m.y = YUInt16(y);
    m.type = type;
    m.angle = YByte(angle);
    m.curvature = 255;
    m.g = 255;
    return m;
}

YResult Compute(const SkeletonPicture& p, ytest::TestRows& work, RecordWithMinutiae& r, const RidgeCountSettings& s)
{
    return ComputeRidgeCounts(p.skeleton.w(), p.skeleton.h(), p.skeleton.rows(), p.orientations.rows(), work.rows(),
                              *r.record.record, r.subRecord, s);
}

// A and B list each other (C lies in other sectors of their lists). With C at row 7 the
// line from A meets C's zone and the line back from B does not: both slots take B's
// count. With C at row 8 both lines meet it: both slots are unknown. Without zones both
// directions always count.
TEST(RidgeCountsOfRecord, ZoneBlockingFallsBackOnTheReverseDirection)
{
    struct Case {
        int cy;
        RidgeCountSettings settings;
        int expected;
    };
    for (const Case& c : {Case{7, withZones, 2}, Case{8, withZones, 255}, Case{7, withoutZones, 2},
                          Case{8, withoutZones, 2}}) {
        SCOPED_TRACE(::testing::Message() << "C at row " << c.cy << ", pwa " << c.settings.pwa);
        const SkeletonPicture p = ZonePicture(c.cy);
        RecordWithMinutiae r(52, 30, yfrctEightNeighbors,
                             {Minutia(10, 10, yfmtEnd, 128), Minutia(40, 13, yfmtEnd, 8), Minutia(25, c.cy, yfmtEnd, 64)});
        ytest::TestRows work(52, 30);
        ASSERT_EQ(Compute(p, work, r, c.settings), 0);
        ASSERT_EQ(r.neighbours(0).count, 8);
        EXPECT_EQ(r.countTowards(0, 1), c.expected);
        EXPECT_EQ(r.countTowards(1, 0), c.expected);
        // Every other slot is empty and unknown.
        for (YInt32 i = 0; i < 3; ++i)
            for (YInt32 s = 0; s < r.neighbours(i).count; ++s)
                if (y::templates::plainNeighborIndex(r.neighbours(i).entries[s].index) < 0) {
                    EXPECT_EQ(r.neighbours(i).entries[s].ridgeCount, 255) << i << " " << s;
                }
    }
}

// A minutia outside the image (as an updated record may hold) gets no count and is
// never read; with no ridge-count kind there are no slots to fill.
TEST(RidgeCountsOfRecord, MinutiaeOutsideTheImageAndNoKind)
{
    SkeletonPicture p = BlankPicture(40, 30);
    ytest::DrawRidgeRow(p, 10, 5, 30);
    RecordWithMinutiae r(60, 30, yfrctFourNeighbors, {Minutia(5, 10, yfmtEnd, 0), Minutia(50, 10, yfmtEnd, 128)});
    ytest::TestRows work(40, 30);
    ASSERT_EQ(Compute(p, work, r, withZones), 0);
    ASSERT_NE(r.countTowards(0, 1), -2);
    EXPECT_EQ(r.countTowards(0, 1), 255);
    EXPECT_EQ(r.countTowards(1, 0), 255);

    RecordWithMinutiae none(40, 30, yfrctNone, {Minutia(5, 10, yfmtEnd, 0), Minutia(30, 10, yfmtEnd, 128)});
    ASSERT_EQ(Compute(p, work, none, withZones), 0);
    EXPECT_EQ(none.neighbours(0).count, 0);
}

TEST(RidgeCountsOfRecord, FailsCleanlyWithoutMemory)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    SkeletonPicture p = BlankPicture(60, 40);
    ytest::DrawRidgeRow(p, 20, 10, 40);
    for (const std::size_t successes : {0u, 1u, 2u}) {
        RecordWithMinutiae r(60, 40, yfrctFourNeighbors, {Minutia(10, 20, yfmtEnd, 0), Minutia(40, 20, yfmtEnd, 128)});
        ytest::TestRows work(60, 40);
        ytest::AllocationFailure failure(successes);
        EXPECT_EQ(Compute(p, work, r, withZones), -4) << successes;
        EXPECT_TRUE(failure.failed());
        EXPECT_EQ(r.countTowards(0, 1), 255) << "the slot's byte as it was";
    }
}

// A palm sub-record of 20,000 minutiae (a 1000 x 1000 image, 5 pixels apart): the counts
// take only room for the listed pairs and one pair's erased pixels, not a table of every
// pair (1.6 GB).
TEST(RidgeCountsOfRecord, APalmOf20000MinutiaeAllocatesLittle)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
    GTEST_SKIP() << "the neighbour search over 20,000 minutiae runs in the optimised build";
#endif
    const int size = 1000;
    SkeletonPicture p = BlankPicture(size, size);
    for (int y = 3; y < size - 3; y += 10) ytest::DrawRidgeRow(p, y, 3, size - 4);
    RecordWithMinutiae r(size, size, yfrctEightNeighbors, {}, true);
    // Appended as the detection appends them, with empty lists: adding them one by one
    // through the record would search every minutia's neighbours after each.
    const YFingerMinutiaNeighbors empty = y::templates::emptyNeighborList();
    for (int i = 0; i < 20000; ++i) {
        const YFingerMinutia m = Minutia(5 + (i % 200) * 5, 5 + (i / 200) * 10, 1 + i % 2, (i * 37) & 255);
        ASSERT_EQ(Y_LIST_ADD(r.subRecord.Minutiae, YFingerMinutia, &m), 0);
        ASSERT_EQ(Y_LIST_ADD(r.subRecord.MinutiaeNeighbors, YFingerMinutiaNeighbors, &empty), 0);
    }
    ytest::TestRows work(size, size);
    ytest::AllocationCounter allocations;
    ASSERT_EQ(Compute(p, work, r, withZones), 0);
    EXPECT_LT(allocations.bytes(), 8u << 20);
    EXPECT_EQ(r.countTowards(0, 1), 1) << "two minutiae 5 pixels apart on one ridge";
}

} // namespace
