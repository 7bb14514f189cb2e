/*
 * Drives multiRecordScore with tables of scores in place of a real record matcher. For each probe
 * record the function compares the compatible gallery records, reports every improvement through a
 * second callback and fuses the best scores by the probe record count. The fixture logs both
 * callbacks, so the tests check which pairs were visited as well as the result.
 */
#include "biometrics/matchers/MultiRecordScore.h"

#include "core/YErrors.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace y::matchers;

// The weak-start test is due only after 255 probe records, far more than these tables hold, so the
// threshold of 24 has no effect.
constexpr RecordFusion noEarlyStop{255, 24};

// Record scores from a table (probe rows, gallery columns); every pair compatible
// unless told.
struct Fixture {
    explicit Fixture(std::vector<std::vector<YInt32>> table = {}) : scores(std::move(table)) {}

    std::vector<std::vector<YInt32>> scores;
    RecordsCompatible compatible = [](YInt32, YInt32) { return true; };
    // Both logs keep growing if run is called again, so each fixture is run once.
    std::vector<std::pair<YInt32, YInt32>> compared;
    std::vector<std::pair<YInt32, YInt32>> better;

    YInt32 run(const RecordFusion& earlyStop = noEarlyStop)
    {
        // The first row sets the gallery count, so all rows need the same length.
        const auto galleryCount = scores.empty() ? 0 : static_cast<YInt32>(scores[0].size());
        // Starting at -1 makes a result of 0 prove that the score was written.
        YInt32 score = -1;
        EXPECT_EQ(multiRecordScore(
                      static_cast<YInt32>(scores.size()), galleryCount, earlyStop, compatible,
                      [&](YInt32 i, YInt32 j, YInt32* pScore) {
                          compared.emplace_back(i, j);
                          *pScore = scores[i][j];
                          return Y_OK;
                      },
                      [&](YInt32 i, YInt32 j, YInt32) {
                          better.emplace_back(i, j);
                          return Y_OK;
                      },
                      &score),
                  0);
        return score;
    }
};

TEST(MultiRecordScore, FusesTheBestOfEachProbeRecordByTheProbeCount)
{
    // The zeros of the second row are not reported as better: a score has to exceed the best so
    // far, which starts at 0.
    Fixture twoRecords({{10, 60}, {0, 0}});
    EXPECT_EQ(twoRecords.run(), 40); // ((1330 * 60 + 1000) * 2) / 4000
    EXPECT_EQ(twoRecords.better, (std::vector<std::pair<YInt32, YInt32>>{{0, 0}, {0, 1}}));
    Fixture none;
    EXPECT_EQ(none.run(), 0);
    Fixture noGallery({{}, {}});
    EXPECT_EQ(noGallery.run(), 0);
}

TEST(MultiRecordScore, EqualScoresKeepTheFirst)
{
    Fixture fixture({{50, 50, 20}});
    EXPECT_EQ(fixture.run(), 50);
    EXPECT_EQ(fixture.better, (std::vector<std::pair<YInt32, YInt32>>{{0, 0}}));
}

TEST(MultiRecordScore, IncompatibleRecordsAreSkippedButCountInTheWeight)
{
    Fixture fixture({{90, 0}, {0, 90}});
    // Pair (1, 1) would score 90 but is never compared, so the sum stays 90 while the weight and
    // the divisor are those of two records.
    fixture.compatible = [](YInt32 i, YInt32 j) { return i == 0 && j == 0; };
    EXPECT_EQ(fixture.run(), 60); // F(2, 90): the second probe record dilutes
    EXPECT_EQ(fixture.compared, (std::vector<std::pair<YInt32, YInt32>>{{0, 0}}));
}

TEST(MultiRecordScore, EarlyStopZeroesWeakStarts)
{
    Fixture weak({{23}, {200}});
    EXPECT_EQ(weak.run({1, 24}), 0);
    EXPECT_EQ(weak.compared.size(), 1u);
    // A score equal to the threshold passes; 23 above is the largest that stops.
    Fixture strong({{24}, {200}});
    EXPECT_EQ(strong.run({1, 24}), 149); // F(2, 224)
    // Probe records without a compatible gallery record do not reach the count.
    Fixture skipped({{23}, {200}});
    skipped.compatible = [](YInt32 i, YInt32) { return i == 1; };
    EXPECT_EQ(skipped.run({1, 24}), 133); // F(2, 200)
}

TEST(MultiRecordScore, IrisRuleWeighsByIrisCountAndTestsAfterEveryRecord)
{
    const RecordFusion irises{255, 24, EarlyTest::everyRecordFromCount, irisRecordCountWeight};
    Fixture two({{40, 0}, {0, 20}});
    // 1550 * 60 / 2000 is 46.5, which rounds up.
    EXPECT_EQ(two.run(irises), 47); // ((1550 * 60 + 1000) * 2) / 4000
    Fixture one({{60, 10}});
    EXPECT_EQ(one.run(irises), 60);

    const RecordFusion fromFirst{1, 24, EarlyTest::everyRecordFromCount, irisRecordCountWeight};
    Fixture weakFirst({{23}, {200}});
    EXPECT_EQ(weakFirst.run(fromFirst), 0);
    EXPECT_EQ(weakFirst.compared.size(), 1u);
    // 30 passes the first test; the second runs on F(2, 30) = 23 and stops as well.
    Fixture weakSecond({{30}, {0}, {200}});
    EXPECT_EQ(weakSecond.run(fromFirst), 0);
    EXPECT_EQ(weakSecond.compared.size(), 2u);
    // A probe record without a compatible gallery record counts, here as a 0.
    Fixture unmatched({{90}, {90}});
    // Under the default rule the same gap did not reach the count; here the first test sees 0,
    // below 24, and stops before any comparison.
    unmatched.compatible = [](YInt32 i, YInt32) { return i == 1; };
    EXPECT_EQ(unmatched.run(fromFirst), 0);
    EXPECT_TRUE(unmatched.compared.empty());
}

TEST(MultiRecordScore, AFailingComparisonStops)
{
    YInt32 score = -1;
    int calls = 0;
    // Four pairs are compatible, but the first error ends the loop and is returned unchanged.
    EXPECT_EQ(multiRecordScore(
                  2, 2, noEarlyStop, [](YInt32, YInt32) { return true; },
                  [&](YInt32, YInt32, YInt32*) {
                      ++calls;
                      return static_cast<YResult>(Y_ERROR_FORMAT);
                  },
                  [](YInt32, YInt32, YInt32) { return Y_OK; }, &score),
              Y_ERROR_FORMAT);
    EXPECT_EQ(calls, 1);
}

} // namespace
