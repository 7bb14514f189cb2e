#include "biometrics/extractors/finger_iris/ridges/FilteringPlan.h"

#include "biometrics/extractors/finger_iris/ridges/OrientationField.h"
#include "biometrics/extractors/finger_iris/ridges/RidgeAngles.h"
#include "finger_record.h"
#include "orientation_reference.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace y::ridges;
using ytest::TestRows;

FilteringPlanSettings Defaults()
{
    return {/*orientsWindow*/ 12, /*maxCoherence*/ 255, /*minCoherence*/ 245, /*necessaryIterations*/ 0,
            /*additionalIterations*/ 4, /*spDistance*/ 16, /*oldOrients*/ false};
}

struct Plan {
    TestRows orientations;
    TestRows g;
};

// Every window summed afresh; the count as the plan's formula reads, capped at 7.
Plan naivePlan(const TestRows& binary, const TestRows& orientations, const TestRows& g, const YFingerRecord& record,
               const FilteringPlanSettings& s)
{
    Plan out{TestRows(orientations), TestRows(g)};
    const int64_t b = s.orientsWindow, n = (2 * b + 1) * (2 * b + 1);
    for (int y = 0; y < binary.h(); ++y)
        for (int x = 0; x < binary.w(); ++x) {
            const GradientMoments m = ytest::naiveMoments(binary, int(x - b), int(y - b), int(x + b + 1), int(y + b + 1));
            const int64_t mxx = ytest::roundedMean(m.sxx, n), myy = ytest::roundedMean(m.syy, n),
                          mxy = ytest::roundedMean(m.sxy, n);
            const bool bad = orientations.at(x, y) & 0x80;
            out.orientations.at(x, y) = uint8_t((orientations.at(x, y) & 0x80) | OrientationFromMoments(mxx, myy, mxy, s.oldOrients));
            int64_t count = 0;
            if (!bad && !IsNearSingularPoint(s.spDistance, record, x, y)) {
                const int64_t l = std::max<int64_t>(CoherenceFromMoments(mxx, myy, mxy, 0), s.minCoherence);
                const int64_t span = s.maxCoherence - s.minCoherence;
                count = s.necessaryIterations +
                        (span == 0 ? 0 : (s.additionalIterations * std::max<int64_t>(0, s.maxCoherence - l) + span / 2) / span);
                count = std::clamp<int64_t>(count, 0, 7);
            }
            out.g.at(x, y) = uint8_t((g.at(x, y) & 0xF8) | count);
        }
    return out;
}

// A binary image of wavy stripes (coherence varies) with random noise dots.
TestRows wavyBinary(int w, int h, uint64_t seed)
{
    TestRows out = TestRows::random(w, h, seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ridge = int(x + 3 * std::sin(y / 4.0) + y / 3) % 9 < 4;
            out.at(x, y) = out.at(x, y) < 20 ? uint8_t(255 - 255 * ridge) : uint8_t(255 * ridge);
        }
    return out;
}

TEST(FilteringPlan, EqualsTheReferenceOnRandomImages)
{
    ytest::TestFingerRecord record;
    const YFingerDelta delta{20, 14, -1, -1, -1};
    ASSERT_EQ(Y_LIST_ADD(record.record->Deltas, YFingerDelta, &delta), 0);
    uint64_t seed = 1;
    const std::vector<FilteringPlanSettings> settings = {
        Defaults(),
        {0, 255, 245, 0, 4, 0, false},
        {2, 200, 100, 1, 7, 6, true},
        {30, 250, 10, 7, 7, 3, false}, // the sum overflows the field: capped at 7
        {5, 100, 150, 2, 3, 0, false}, // minimum above maximum
    };
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {9, 1}, {1, 8}, {6, 7}, {40, 33}})
        for (const FilteringPlanSettings& s : settings) {
            const std::string name = ytest::sizeName(w, h, s.orientsWindow);
            const TestRows binary = wavyBinary(w, h, seed++);
            TestRows orientations = TestRows::random(w, h, seed++), g = TestRows::random(w, h, seed++);
            const Plan expected = naivePlan(binary, orientations, g, *record.record, s);
            ASSERT_EQ(PlanFilteringIterations(w, h, binary.rows(), orientations.rows(), g.rows(), *record.record, s), 0);
            EXPECT_EQ(orientations.pixels(), expected.orientations.pixels()) << name;
            EXPECT_EQ(g.pixels(), expected.g.pixels()) << name;
        }
}

TEST(FilteringPlan, PassCounts)
{
    struct Case {
        const char* name;
        YInt32 coherence, minCoherence, maxCoherence, necessary, additional, expected;
    };
    const Case cases[] = {
        {"fully coherent: only the necessary passes", 255, 245, 255, 1, 4, 1},
        {"at the minimum: all additional passes", 245, 245, 255, 0, 4, 4},
        {"below the minimum counts as the minimum", 3, 245, 255, 0, 4, 4},
        {"halfway rounds half up", 250, 245, 255, 0, 3, 2},
        {"equal minimum and maximum: the necessary passes", 0, 200, 200, 3, 7, 3},
        {"more than the 3-bit field: capped", 0, 0, 255, 7, 7, 7},
        {"minimum above maximum: the necessary passes", 0, 250, 240, 2, 7, 2},
    };
    for (const Case& c : cases) {
        FilteringPlanSettings s = Defaults();
        s.minCoherence = c.minCoherence;
        s.maxCoherence = c.maxCoherence;
        s.necessaryIterations = c.necessary;
        s.additionalIterations = c.additional;
        EXPECT_EQ(FilteringPassCount(c.coherence, s), c.expected) << c.name;
    }
}

TEST(FilteringPlan, BadPixelsAndSingularPointsGetNoPasses)
{
    ytest::TestFingerRecord record;
    const YFingerCore core{30, 20, 0};
    ASSERT_EQ(Y_LIST_ADD(record.record->Cores, YFingerCore, &core), 0);
    FilteringPlanSettings s = Defaults();
    s.minCoherence = s.maxCoherence = 255;
    s.necessaryIterations = 3;
    s.spDistance = 5;
    const TestRows binary = wavyBinary(48, 40, 3);
    TestRows orientations(48, 40, 0), g(48, 40, 0xA8);
    for (int x = 0; x < 48; ++x) orientations.at(x, 2) = 0x80 | 17;
    ASSERT_EQ(PlanFilteringIterations(48, 40, binary.rows(), orientations.rows(), g.rows(), *record.record, s), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool nearCore = (x - 30) * (x - 30) + (y - 20) * (y - 20) < 25;
            EXPECT_EQ(g.at(x, y), (y == 2 || nearCore) ? 0xA8 : 0xA8 | 3) << x << "," << y;
            EXPECT_EQ(orientations.at(x, y) & 0x80, y == 2 ? 0x80 : 0) << x << "," << y;
        }
}

TEST(FilteringPlan, ArgumentsAndMemory)
{
    ytest::TestFingerRecord record;
    const TestRows binary = wavyBinary(16, 12, 5), originalO = TestRows::random(16, 12, 6), originalG(16, 12, 0x50);
    TestRows o = originalO, g = originalG;
    const FilteringPlanSettings s = Defaults();
    EXPECT_EQ(PlanFilteringIterations(16, 12, nullptr, o.rows(), g.rows(), *record.record, s), -11);
    EXPECT_EQ(PlanFilteringIterations(16, 12, binary.rows(), nullptr, g.rows(), *record.record, s), -11);
    EXPECT_EQ(PlanFilteringIterations(16, 12, binary.rows(), o.rows(), nullptr, *record.record, s), -11);
    FilteringPlanSettings negative = s;
    negative.orientsWindow = -1;
    EXPECT_EQ(PlanFilteringIterations(16, 12, binary.rows(), o.rows(), g.rows(), *record.record, negative), -12);

    Y_REQUIRE_ALLOCATION_COUNTING();
    for (size_t successes = 0; successes < 40; ++successes) {
        ytest::AllocationFailure failure(successes);
        const YResult result = PlanFilteringIterations(16, 12, binary.rows(), o.rows(), g.rows(), *record.record, s);
        if (!failure.failed()) break;
        EXPECT_EQ(result, -4) << successes;
        EXPECT_EQ(o.pixels(), originalO.pixels());
        EXPECT_EQ(g.pixels(), originalG.pixels());
    }
}

} // namespace
