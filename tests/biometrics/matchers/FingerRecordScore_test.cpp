#include "biometrics/matchers/FingerRecordScore.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <tuple>
#include <vector>

namespace {

using namespace y::matchers;

using Call = std::tuple<int, int, int>; // probe, gallery, slot

// Gives slot k the score scores[k] and records the pairs asked for.
struct ScriptedComparisons {
    std::array<YInt32, 6> scores{};
    std::vector<Call> calls;
    CompareSubRecordPair function()
    {
        return [this](int p, int g, int slot, YInt32* pScore) {
            calls.emplace_back(p, g, slot);
            *pScore = scores[slot];
            return YResult{0};
        };
    }
};

constexpr FingerRecordSummary normal(YInt32 flags) { return {FingerRecordKind::normal, flags, 255}; }
constexpr FingerRecordSummary light(YInt32 flags) { return {FingerRecordKind::light, flags, 255}; }

YInt32 scoreOf(const FingerMatcherParams& params, const FingerRecordSummary& p, const FingerRecordSummary& g,
               ScriptedComparisons& script, YInt32 threshold = 0)
{
    YInt32 score = -1;
    EXPECT_EQ(fingerRecordScore(params, threshold, p, g, script.function(), &score), 0);
    return score;
}

TEST(FingerRecordScore, MainScoreOutsideTheWindowSettlesTheRecord)
{
    const FingerMatcherParams params = defaultFingerMatcherParams(false);
    ScriptedComparisons script;
    script.scores = {10, 90, 90, 90, 90, 90};
    // Mean 10 over slot 0 alone, then LargeK 1500 for two full normal records.
    EXPECT_EQ(scoreOf(params, normal(31), normal(31), script), 15);
    EXPECT_EQ(script.calls, (std::vector<Call>{{0, 0, 0}}));
    EXPECT_EQ(scoreOf(params, normal(31), normal(31), script, 48), 0);

    // Inside the window every shared sub-record is compared in order.
    script.calls.clear();
    script.scores = {30, 60, 90, 0, 0, 0};
    // sum 180 over 6 slots (each weight 1): (6 + 360) / 12 = 30; LargeK: 45.
    EXPECT_EQ(scoreOf(params, normal(31), normal(31), script), 45);
    EXPECT_EQ(script.calls.size(), 6u);
}

TEST(FingerRecordScore, RecordsWithoutOtherSubRecordsUseTheMainOne)
{
    const FingerMatcherParams params = defaultFingerMatcherParams(false);
    ScriptedComparisons script;
    script.scores = {50, 99, 99, 99, 99, 99};
    EXPECT_EQ(scoreOf(params, normal(0), normal(31), script), 50); // SmallK 1000
    EXPECT_EQ(script.calls, (std::vector<Call>{{0, 0, 0}}));
}

TEST(FingerRecordScore, KindsChooseThePairsCompared)
{
    const FingerMatcherParams params = defaultFingerMatcherParams(false);
    struct Case {
        const char* what;
        FingerRecordSummary probe, gallery;
        std::vector<Call> calls;
    };
    const Case cases[] = {
        {"both light", light(1), light(1), {{0, 0, 0}, {1, 1, 1}}},
        {"normal probe, light gallery", normal(31), light(1), {{4, 0, 4}, {5, 1, 5}}},
        {"light probe, normal gallery", light(1), normal(31), {{0, 4, 0}, {1, 5, 1}}},
        {"normal probe without light, light gallery", normal(1), light(1), {{0, 0, 0}, {1, 1, 1}}},
    };
    for (const Case& c : cases) {
        ScriptedComparisons script;
        script.scores = {40, 40, 40, 40, 40, 40};
        scoreOf(params, c.probe, c.gallery, script);
        EXPECT_EQ(script.calls, c.calls) << c.what;
    }
}

TEST(FingerRecordScore, WindowWithoutNormalisationIsInRawUnits)
{
    FingerMatcherParams params = defaultFingerMatcherParams(false);
    params.NormalizeScore = 0;
    params.K = 200;
    SubRecordScoreWindow window = subRecordScoreWindow(params);
    EXPECT_EQ(window.lo, 100); // (20 * 2000 + 200) / 400
    EXPECT_EQ(window.hi, 1000);

    // K 0: no division; the window sits at the int32 maximum and settles every record.
    params.K = 0;
    window = subRecordScoreWindow(params);
    EXPECT_EQ(window.lo, INT_MAX);
    EXPECT_EQ(window.hi, INT_MAX);
    ScriptedComparisons script;
    script.scores = {500, 1, 1, 1, 1, 1};
    EXPECT_EQ(scoreOf(params, normal(31), normal(31), script), 500);
    EXPECT_EQ(script.calls.size(), 1u);

    params.K = 1;
    params.SubRecordUseMaxScore = INT_MAX; // does not wrap
    EXPECT_EQ(subRecordScoreWindow(params).hi, INT_MAX);
}

TEST(FingerRecordScore, QualityAndNormalisationSaturate)
{
    FingerMatcherParams params = defaultFingerMatcherParams(false);
    params.UseQuality = 1;
    ScriptedComparisons script;
    script.scores = {100, 0, 0, 0, 0, 0};
    // Qualities raised to 51: factor 1 + 0.25 * (5 - 1) = 2.
    FingerRecordSummary p{FingerRecordKind::normal, 0, 0};
    EXPECT_EQ(scoreOf(params, p, p, script), 200);

    params.UseQuality = 0;
    params.SubRecordUseMaxScore = INT_MAX;
    params.SmallK = INT_MAX;
    script.scores = {INT_MAX, 0, 0, 0, 0, 0};
    EXPECT_EQ(scoreOf(params, normal(0), normal(0), script), INT_MAX);
}

TEST(FingerRecordScore, AFailingComparisonStops)
{
    const FingerMatcherParams params = defaultFingerMatcherParams(false);
    YInt32 score = 7;
    const CompareSubRecordPair failing = [](int, int, int, YInt32*) { return YResult{-12}; };
    EXPECT_EQ(fingerRecordScore(params, 0, normal(31), normal(31), failing, &score), -12);
    EXPECT_EQ(fingerRecordKindOf(0x0102), FingerRecordKind::normal);
    EXPECT_EQ(fingerRecordKindOf(0x0200), FingerRecordKind::light);
    EXPECT_EQ(fingerRecordKindOf(0x0302), FingerRecordKind::other);
}

} // namespace
