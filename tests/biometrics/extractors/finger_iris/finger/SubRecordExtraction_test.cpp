// The exchange of minutiae between a sub-record and its inverted twin, the filtering and
// truncation after it, the truncation of a detected sub-record and the update mode's
// ridge counts.
#include "biometrics/extractors/finger_iris/finger/SubRecordExtraction.h"
#include "finger_passes.h"

#include <vector>

namespace {

using namespace ytest;
using y::finger::Params;

// The part of a minutia these tests compare. In the exchange and merge tests each minutia has its
// own x, so x also tells which side it came from.
struct Made {
    int x;
    int type;
};

// Appends the minutiae in order, all on one row y. A failed append ends only this helper, because
// ASSERT returns from the function it stands in; the calling test records the failure and runs on.
void fill(YFingerSubRecord& subRecord, const std::vector<Made>& minutiae, int y = 100)
{
    for (const Made& m : minutiae) {
        const YFingerMinutia minutia{YUInt16(m.x), YUInt16(y), m.type, 0, 0, 255, 255};
        ASSERT_EQ(YFingerSubRecordAddMinutia(y::templates::handleOfSubRecord(subRecord), &minutia), 0);
    }
}

// Keeps the stored order, so comparing two results checks the sequence as well as the contents.
std::vector<Made> madeOf(const YFingerSubRecord& subRecord)
{
    std::vector<Made> out;
    for (const YFingerMinutia& m : MinutiaeOf(subRecord)) out.push_back({m.x, m.type});
    return out;
}

// Lets EXPECT_EQ compare whole vectors of Made.
bool operator==(const Made& a, const Made& b) { return a.x == b.x && a.type == b.type; }

TEST(ExchangeMinutiaeByType, EachKeepsItsOwnTypeAndTakesTheOthersRest)
{
    const std::vector<Made> main = {{20, 1}, {40, 2}, {60, 1}, {80, 0}};
    const std::vector<Made> inverted = {{200, 2}, {220, 1}, {240, 2}};
    // With t = 1 the main side keeps 20 and 60 and gains 200 and 240, while the inverted side
    // keeps 220 and gains 40 and 80. Kept minutiae come first, then the incoming ones, each group
    // in its old order. The minutia of type 0 matches neither t, so it leaves the main side in
    // both cases.
    const struct {
        int t;
        std::vector<Made> main, inverted;
    } cases[] = {
        {1, {{20, 1}, {60, 1}, {200, 2}, {240, 2}}, {{220, 1}, {40, 2}, {80, 0}}},
        {2, {{40, 2}, {220, 1}}, {{200, 2}, {240, 2}, {20, 1}, {60, 1}, {80, 0}}},
    };
    for (const auto& c : cases) {
        TestFingerRecord record(500, 500);
        YFingerSubRecord* sub = record.record->subRecords;
        fill(sub[0], main);
        fill(sub[1], inverted);
        ASSERT_EQ(y::finger::ExchangeMinutiaeByType(sub[0], sub[1], c.t), 0);
        EXPECT_EQ(madeOf(sub[0]), c.main) << "type " << c.t;
        EXPECT_EQ(madeOf(sub[1]), c.inverted) << "type " << c.t;
        // The neighbour lists run parallel to the minutiae, so the exchange must resize both
        // together.
        EXPECT_EQ(sub[0].MinutiaeNeighbors.Count, sub[0].Minutiae.Count);
        EXPECT_EQ(sub[1].MinutiaeNeighbors.Count, sub[1].Minutiae.Count);
    }
}

// After the exchange each side is filtered and truncated: minutiae too close to the
// image edge go, and of the rest the first maxMinutiae stay.
TEST(MergeInvertedSubRecords, FiltersAndTruncatesAfterTheExchange)
{
    TestFingerRecord record(500, 500);
    YFingerSubRecord* sub = record.record->subRecords;
    // All minutiae lie at y = 100, the middle of the 200 rows given to the rules, so only x can
    // bring one near an edge.
    fill(sub[0], {{3, 1}, {40, 2}, {100, 1}, {160, 1}, {220, 1}});
    fill(sub[1], {{280, 2}, {340, 1}, {400, 2}, {495, 2}});
    TestRows orientations(500, 200, 0);
    const y::finger::MergeRules rules{500, 200, orientations.rows(), 1, 3, 2047, 2047};
    ASSERT_EQ(y::finger::MergeInvertedSubRecords(Params{}, sub[0], sub[1], rules), 0);
    // The exchange gives 3, 100, 160, 220, 280, 400, 495. The filter drops 3 and 495, and the
    // limit of 3 then leaves 100, 160, 220. Truncating before filtering would have kept only 100
    // and 160.
    EXPECT_EQ(madeOf(sub[0]), (std::vector<Made>{{100, 1}, {160, 1}, {220, 1}}));
    EXPECT_EQ(madeOf(sub[1]), (std::vector<Made>{{340, 1}, {40, 2}}));
}

// Bars three pixels thick, each a ridge with two endings, far enough apart that no
// filter removes them: 20 rows of 16 bars give 640 endings.
TestRows bars()
{
    TestRows image(820, 440, 255);
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 16; ++column)
            for (int y = 20 + 20 * row; y < 23 + 20 * row; ++y)
                for (int x = 20 + 50 * column; x < 50 + 50 * column; ++x) image.at(x, y) = 0;
    return image;
}

// Builds its image and record anew on each call, so runs with different limits start from equal
// input. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<YFingerMinutia> extractBars(YInt32 maxMinutiae)
{
    TestRows image = bars();
    TestRows orientations(image.w(), image.h(), 0), work(image.w(), image.h());
    TestFingerRecord record = ExtractionRecord(image.w(), image.h(), 0);
    const y::finger::SubRecordSources sources{image.w(), image.h(), image.rows(), orientations.rows(),
                                              nullptr,   nullptr,   work.rows()};
    const y::finger::SubRecordRules rules{false, maxMinutiae, 2047, 2047, false, true};
    EXPECT_EQ(y::finger::ExtractSubRecord(sources, *record.record, record.record->subRecords[0], Params{}, rules), 0);
    EXPECT_EQ(record.record->subRecords[0].MinutiaeNeighbors.Count, record.record->subRecords[0].Minutiae.Count);
    return MinutiaeOf(record.record->subRecords[0]);
}

TEST(ExtractSubRecord, KeepsTheFirstMaxMinutiae)
{
    const std::vector<YFingerMinutia> all = extractBars(65535);
    // More than 255 are needed for the second run to have something to cut; this also keeps all[i]
    // in range below.
    ASSERT_GE(all.size(), 300u);
    const std::vector<YFingerMinutia> cut = extractBars(255);
    ASSERT_EQ(cut.size(), 255u);
    for (size_t i = 0; i < cut.size(); ++i) EXPECT_TRUE(cut[i].x == all[i].x && cut[i].y == all[i].y) << i;
}

// Update mode keeps the stored minutiae and their types (swapped and swapped back); it
// counts ridges only when the record has a ridge-counts type.
TEST(ExtractSubRecord, UpdateModeCountsRidgesOnlyWithARidgeCountsType)
{
    for (const YInt32 ridgeCountsType : {yfrctNone, yfrctEightNeighbors}) {
        TestRows image = bars();
        TestRows orientations(image.w(), image.h(), 0), work(image.w(), image.h());
        TestFingerRecord record = ExtractionRecord(image.w(), image.h(), 0);
        // Replaces the eight-neighbour type that ExtractionRecord has set, so the two passes of
        // the loop differ only in this setting.
        ASSERT_EQ(YFingerRecordSetRidgeCountsType(record.handle.get(), ridgeCountsType), 0);
        YFingerSubRecord& sub = record.record->subRecords[0];
        // On the middle line of the first three bar rows: both ends of the first bar, x = 20 and
        // 49, and the left end of the second, x = 70. Mixing types 1 and 2 makes a swap that is
        // not undone show up.
        for (int row = 0; row < 3; ++row) fill(sub, {{20, 1}, {49, 2}, {70, 1}}, 21 + 20 * row);
        const std::vector<YFingerMinutia> before = MinutiaeOf(sub);
        const y::finger::SubRecordSources sources{image.w(), image.h(), image.rows(), orientations.rows(),
                                                  nullptr,   nullptr,   work.rows()};
        const y::finger::SubRecordRules rules{true, 255, 2047, 2047, true, true};
        ASSERT_EQ(y::finger::ExtractSubRecord(sources, *record.record, sub, Params{}, rules), 0);
        const std::vector<YFingerMinutia> after = MinutiaeOf(sub);
        // Must hold before the loop, which indexes both vectors with the same i.
        ASSERT_EQ(after.size(), before.size());
        int namedNeighbours = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_TRUE(after[i].x == before[i].x && after[i].type == before[i].type) << i;
            const YFingerMinutiaNeighbors& entry = y::templates::neighborListsOf(sub)[i];
            // Goes through every slot of the entry; a plain index of -1 marks a slot that names no
            // neighbour.
            for (int s = 0; s < YFINGERR_MAX_MINUTIA_NEIGHBOR_COUNT; ++s)
                namedNeighbours += y::templates::plainNeighborIndex(entry.entries[s].index) != -1;
        }
        if (ridgeCountsType == yfrctNone) EXPECT_EQ(namedNeighbours, 0);
        else EXPECT_GT(namedNeighbours, 0);
    }
}

} // namespace
