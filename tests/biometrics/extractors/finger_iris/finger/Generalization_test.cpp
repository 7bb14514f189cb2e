// Generalisation on hand-made records and comparison tables: the base, the two-thirds
// vote, conflicting chains, positions outside the image, the ridge-count votes, what
// the base gives, and the limit of a sub-record.
#include "biometrics/extractors/finger_iris/finger/Generalization.h"
#include "biometrics/templates/FingerRecordInternal.h"
#include "finger_passes.h"
#include "support/error_assertions.h"

#include <map>
#include <memory>
#include <utility>

namespace {

using namespace ytest;
using y::finger::ComparisonTable;

struct Point {
    int x, y, type = 1, angle = 0;
};

struct DetailsFree {
    void operator()(YFingerMatchingDetails* p) const { YFingerMatchingDetailsFree(p); }
};

// n records and their n x n comparisons, made by hand: every comparison scores 100
// with an identity transform unless told otherwise.
class Fixture {
public:
    explicit Fixture(int n, int w = 600, int h = 600) : n_(n), records_(size_t(n)), details_(size_t(n * n))
    {
        for (int r = 0; r < n; ++r) records_[size_t(r)] = std::make_unique<TestFingerRecord>(w, h);
        const YInt32 capacities[6] = {255, 255, 255, 255, 255, 255};
        for (auto& d : details_) {
            YFingerMatchingDetails* made = nullptr;
            EXPECT_EQ(YFingerMatchingDetailsCreate(Y_FALSE, capacities, &made), 0);
            d.reset(made);
            d->score = 100;
        }
    }

    YFingerRecord& record(int r) { return *records_[size_t(r)]->record; }
    HYFingerRecord handle(int r) { return records_[size_t(r)]->handle.get(); }
    YFingerMatchingDetails& at(int probe, int gallery) { return *details_[size_t(probe * n_ + gallery)]; }

    void add(int r, std::initializer_list<Point> points)
    {
        for (const Point& p : points) {
            const YFingerMinutia m{YUInt16(p.x), YUInt16(p.y), p.type, YByte(p.angle), 0, 255, 255};
            ASSERT_EQ(YFingerRecordAddMinutia(handle(r), &m), 0);
        }
    }

    // Minutia i of record j pairs with minutia g of record k, both ways.
    void pair(int j, int i, int k, int g)
    {
        addPair(at(j, k).subRecords[0], i, g);
        addPair(at(k, j).subRecords[0], g, i);
    }


    std::pair<YResult, YInt32> generalize(HYFingerRecord* pOut)
    {
        saved_.clear();
        for (int r = 0; r < n_; ++r) {
            YSizeType size = 0;
            EXPECT_EQ(YFingerRecordGetSize(handle(r), 0, &size), 0);
            saved_.emplace_back(size);
            EXPECT_EQ(YFingerRecordSaveToMemory(handle(r), saved_.back().data(), size, 0, &size), 0);
        }
        std::vector<y::finger::SavedRecord> buffers;
        for (const auto& b : saved_) buffers.push_back({b.data(), YSizeType(b.size())});
        std::vector<const YFingerMatchingDetails*> table;
        for (const auto& d : details_) table.push_back(d.get());
        YInt32 base = -2;
        const YResult code = y::finger::GeneralizeFingerRecords(buffers.data(), {n_, table.data()}, pOut, &base);
        return {code, base};
    }

private:
    static void addPair(YFingerSubRecordMatchingDetails& slot, int probe, int gallery)
    {
        if (slot.pairCount < 0) slot.pairCount = 0;
        slot.pairs[slot.pairCount++] = {probe, gallery};
    }

    int n_;
    std::vector<std::unique_ptr<TestFingerRecord>> records_;
    std::vector<std::unique_ptr<YFingerMatchingDetails, DetailsFree>> details_;
    std::vector<std::vector<YByte>> saved_;
};

struct Generalized {
    std::unique_ptr<YObject, FingerRecordFree> handle;
    YInt32 base = -2;
    YFingerRecord& record() const { return *y::templates::fingerRecordOf(handle.get()); }
    std::vector<YFingerMinutia> minutiae(int kind = 0) const { return MinutiaeOf(record().subRecords[kind]); }
};

Generalized run(Fixture& fixture)
{
    HYFingerRecord out = nullptr;
    const auto [code, base] = fixture.generalize(&out);
    EXPECT_EQ(code, 0);
    Generalized g;
    g.handle.reset(out);
    g.base = base;
    return g;
}

TEST(GeneralizeFingerRecords, BaseByLargestSum)
{
    Fixture fixture(3);
    const std::vector<const YFingerMatchingDetails*> none;
    std::vector<const YFingerMatchingDetails*> table;
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) table.push_back(&fixture.at(j, k));
    const ComparisonTable t{3, table.data()};
    EXPECT_EQ(y::finger::ChooseBaseRecord(t), 0); // equal sums
    fixture.at(2, 1).score = 150;
    EXPECT_EQ(y::finger::ChooseBaseRecord(t), 1); // record 1 and 2 both gain 50: the lower wins
    fixture.at(0, 2).score = 130;
    EXPECT_EQ(y::finger::ChooseBaseRecord(t), 2);
    fixture.at(1, 0).score = 0;
    EXPECT_EQ(y::finger::ChooseBaseRecord(t), -1);

    fixture.add(0, {{100, 100}});
    HYFingerRecord out = reinterpret_cast<HYFingerRecord>(1);
    const auto [code, base] = fixture.generalize(&out);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(base, -1);

    YInt32 index = 0;
    EXPECT_Y_ERROR(y::finger::GeneralizeFingerRecords(nullptr, {2, table.data()}, &out, &index), -11,
                   L"records is NULL", L"records");
    y::finger::SavedRecord dummy{nullptr, 0};
    EXPECT_EQ(y::finger::GeneralizeFingerRecords(&dummy, {11, table.data()}, &out, &index), -12);
}

// A minutia of all three records and one of two are kept at their mean places; one
// found in a single record, or in two through a conflicting pairing, is dropped.
TEST(GeneralizeFingerRecords, TwoThirdsOfTheRecordsKeepAMinutia)
{
    Fixture fixture(3);
    fixture.add(0, {{100, 100, 1, 10}, {200, 200, 2, 20}, {300, 300, 1, 30}, {400, 100, 1, 0}, {100, 400, 2, 0}});
    fixture.add(1, {{102, 100, 1, 12}, {200, 204, 2, 22}, {450, 450, 1, 0}, {400, 104, 1, 0}, {130, 430, 2, 0}});
    fixture.add(2, {{104, 100, 1, 14}, {300, 302, 1, 30}, {401, 102, 1, 0}});
    fixture.pair(0, 0, 1, 0); // A in all three
    fixture.pair(0, 0, 2, 0);
    fixture.pair(1, 0, 2, 0);
    fixture.pair(0, 1, 1, 1); // B in two
    fixture.pair(0, 2, 2, 1); // C in two
    // D: base and record 2 agree; record 1 pairs its D with the base's but its other
    // minutia (index 4) with record 2's D: the chain claims two minutiae of record 1.
    fixture.pair(0, 3, 1, 3);
    fixture.pair(0, 3, 2, 2);
    fixture.pair(1, 4, 2, 2);
    const Generalized g = run(fixture);
    ASSERT_NE(g.handle, nullptr);
    EXPECT_EQ(g.base, 0);
    const std::vector<YFingerMinutia> m = g.minutiae();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_TRUE(m[0].x == 102 && m[0].y == 100 && m[0].type == 1 && m[0].angle == 12);
    EXPECT_TRUE(m[1].x == 200 && m[1].y == 202 && m[1].type == 2 && m[1].angle == 21);
    EXPECT_TRUE(m[2].x == 300 && m[2].y == 301);
}

// With ten records a minutia needs seven.
TEST(GeneralizeFingerRecords, TenRecordsNeedSeven)
{
    Fixture fixture(10);
    for (int r = 0; r < 10; ++r) fixture.add(r, {{100, 100}, {300, 300}});
    for (int j = 0; j < 10; ++j)
        for (int k = j + 1; k < 10; ++k) {
            if (k < 7) fixture.pair(j, 0, k, 0);
            if (k < 6) fixture.pair(j, 1, k, 1);
        }
    const std::vector<YFingerMinutia> m = run(fixture).minutiae();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].x, 100);
}

// The other records' minutiae are moved into the base's frame; a mean that lands
// outside the image is dropped.
TEST(GeneralizeFingerRecords, MeansOutsideTheImageAreDropped)
{
    Fixture fixture(3, 200, 200);
    fixture.add(0, {{190, 50}, {100, 50}});
    fixture.add(1, {{190, 50}, {80, 50}});
    fixture.add(2, {{190, 50}, {80, 50}});
    for (int r : {1, 2}) {
        fixture.pair(0, 0, r, 0);
        fixture.pair(0, 1, r, 1);
        fixture.at(0, r).subRecords[0].translationX = 20; // record r's x + 20 is the base's
    }
    fixture.pair(1, 0, 2, 0);
    fixture.pair(1, 1, 2, 1);
    const std::vector<YFingerMinutia> m = run(fixture).minutiae();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].x, 100); // (100 + 100 + 100) / 3; the other, (190 + 210 + 210) / 3 = 203, lies outside
}

// The slot of a pair takes the count most records give, the smallest on ties; a slot
// without votes keeps 255. Singular points, mask and fields come from the base.
TEST(GeneralizeFingerRecords, RidgeCountVotesAndWhatTheBaseGives)
{
    Fixture fixture(3);
    for (int r = 0; r < 3; ++r) {
        fixture.add(r, {{100, 100}, {140, 100}, {100, 140}, {60, 100}});
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(fixture.handle(r), yfrctEightNeighborsWithIndexes), 0);
    }
    for (int j = 0; j < 3; ++j)
        for (int k = j + 1; k < 3; ++k)
            for (int i = 0; i < 4; ++i) fixture.pair(j, i, k, i);
    // Minutia 0's slots naming 1, 2 and 3, as the records' lists have them.
    const int votes[3][3] = {{5, 5, 6}, {5, 6, 255}, {255, 255, 255}};
    std::map<int, int> slotOf;
    for (int r = 0; r < 3; ++r) {
        HYFingerSubRecord sub = y::templates::handleOfSubRecord(fixture.record(r).subRecords[0]);
        for (int s = 0; s < 8; ++s) {
            YFingerMinutiaNeighbor neighbour{};
            ASSERT_EQ(YFingerSubRecordGetMinutiaNeighbor(sub, 0, s, &neighbour), 0);
            if (neighbour.index < 1) continue;
            slotOf[neighbour.index] = s;
            neighbour.ridgeCount = YByte(votes[neighbour.index - 1][r]);
            ASSERT_EQ(YFingerSubRecordSetMinutiaNeighbor(sub, 0, s, &neighbour), 0);
        }
    }
    ASSERT_EQ(slotOf.size(), 3u);
    YFingerRecord& base = fixture.record(0);
    const YFingerCore core{120, 120, 64};
    ASSERT_EQ(YFingerRecordAddCore(fixture.handle(0), &core), 0);
    const YFingerDelta delta{300, 300, 10, 20, 30};
    ASSERT_EQ(YFingerRecordAddDelta(fixture.handle(0), &delta), 0);
    base.cbeffProductType = 256;
    base.subRecordFlags = 7;
    base.quality = 77;
    base.g = 66;

    const Generalized g = run(fixture);
    ASSERT_NE(g.handle, nullptr);
    YFingerRecord& out = g.record();
    ASSERT_EQ(out.subRecords[0].Minutiae.Count, 4);
    const YFingerMinutiaNeighbors& entry = y::templates::neighborListsOf(out.subRecords[0])[0];
    const int expected[3] = {5, 5, 255};
    for (int q = 1; q <= 3; ++q) {
        const YFingerMinutiaNeighbor& slot = entry.entries[slotOf[q]];
        EXPECT_EQ(y::templates::plainNeighborIndex(slot.index), q);
        EXPECT_EQ(slot.ridgeCount, expected[q - 1]) << "neighbour " << q;
    }
    EXPECT_EQ(out.Cores.Count, 1);
    EXPECT_EQ(out.Deltas.Count, 1);
    EXPECT_EQ(static_cast<const YFingerCore*>(out.Cores.Items)[0].angle, 64);
    EXPECT_EQ(out.subRecordFlags, 7);
    EXPECT_EQ(out.quality, 77);
    EXPECT_EQ(out.g, 66);
    EXPECT_EQ(out.cbeffProductType, 256);
    EXPECT_EQ(out.ridgeCountsType, yfrctEightNeighborsWithIndexes);
}

// Chains of any two of three records can outnumber what one record holds: 127 shared
// by the base and record 1, 127 by the base and record 2 and 127 by records 1 and 2
// pass the vote, 381 in all. The sub-record keeps its kind's 255, the earlier first.
TEST(GeneralizeFingerRecords, StopsAtTheSubRecordLimit)
{
    Fixture fixture(3, 2000, 2000);
    const auto place = [](int i) { return Point{20 + 30 * (i % 60), 20 + 30 * (i / 60)}; };
    for (int i = 0; i < 254; ++i) {
        const Point p = place(i);
        for (int r = 0; r < 3; ++r) fixture.add(r, {p});
    }
    // Base minutia i < 127 pairs with record 1's i, i >= 127 with record 2's i; records
    // 1 and 2 share their minutiae 127.. of record 1 and ..126 of record 2.
    for (int i = 0; i < 127; ++i) {
        fixture.pair(0, i, 1, i);
        fixture.pair(0, 127 + i, 2, 127 + i);
        fixture.pair(1, 127 + i, 2, i);
    }
    const std::vector<YFingerMinutia> m = run(fixture).minutiae();
    ASSERT_EQ(m.size(), 255u);
    for (int i = 0; i < 254; ++i) EXPECT_TRUE(m[size_t(i)].x == place(i).x && m[size_t(i)].y == place(i).y) << i;
}

} // namespace
