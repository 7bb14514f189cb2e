/*
 * Checks the search for the best interval of feature values against a slow search that tries them
 * all, and then the weak learner built on such intervals. Random histograms feed both searches,
 * which must agree on the sum, while the fast one must also keep within the interval bounds. Two
 * histograms made by hand then fix which side of the interval gets the vote.
 */
#include "tools/face_cascades/training/IntervalLearner.h"
#include "tools/face_cascades/training/TrainingRandom.h"

#include <gtest/gtest.h>

namespace {

using namespace facecascades;

// Every allowed interval tried, with the same prefix sums as the one-pass search so that
// equal intervals compare equal.
IntervalChoice naiveBest(const ValueHistogram& h, bool largest)
{
    std::array<double, valueCount + 1> prefix{};
    // prefix[i] is the positive minus negative weight of the first i values, index 0 standing for
    // lowestValue. The sum from low to high, both included, is therefore the entry after high
    // minus the entry at low.
    for (int i = 0; i < valueCount; ++i) prefix[i + 1] = prefix[i] + h.positive[i] - h.negative[i];
    IntervalChoice best;
    bool found = false;
    for (int low = lowestLow; low <= highestLow; ++low) {
        for (int high = std::max(low, lowestHigh); high <= std::min(low + widestRange, highestHigh); ++high) {
            const double sum = prefix[high + 1 - lowestValue] - prefix[low - lowestValue];
            // The strict comparison keeps the first of equal intervals, and found lets the first
            // candidate in whatever its sign.
            if (!found || (largest ? sum > best.sum : sum < best.sum)) best = {low, high, sum}, found = true;
        }
    }
    return best;
}

double sumOver(const ValueHistogram& h, int low, int high)
{
    std::array<double, valueCount + 1> prefix{};
    for (int i = 0; i < valueCount; ++i) prefix[i + 1] = prefix[i] + h.positive[i] - h.negative[i];
    return prefix[high + 1 - lowestValue] - prefix[low - lowestValue];
}

// Histograms of several shapes: spread over all values, clustered, and concentrated
// beyond the bounds an interval may reach.
ValueHistogram histogramOf(uint64_t seed, int spread, int centre)
{
    TrainingRandom random(seed);
    ValueHistogram h;
    for (int i = 0; i < 3000; ++i) {
        // Clamping piles values past the range onto its ends: centre -220 with spread 40 reaches
        // down to -260, which counts as -255.
        const int v = std::clamp(centre + random.below(2 * spread + 1) - spread, -255, 255);
        // The share of positives swings between 0.2 and 0.8 along the values, so gains and losses
        // alternate and the best interval is not simply the widest.
        h.add(v, random.uniform() < 0.5 + 0.3 * std::sin(v / 20.0), random.uniform());
    }
    return h;
}

TEST(IntervalLearner, OnePassSearchFindsTheBestBoundedInterval)
{
    struct Case {
        uint64_t seed;
        int spread, centre;
    };
    for (const Case c : {Case{1, 255, 0}, Case{2, 30, 0}, Case{3, 40, 200}, Case{4, 40, -220}, Case{5, 5, 250}, Case{6, 120, 60}}) {
        const ValueHistogram h = histogramOf(c.seed, c.spread, c.centre);
        for (bool largest : {true, false}) {
            SCOPED_TRACE(testing::Message() << "seed " << c.seed << (largest ? " largest" : " smallest"));
            const IntervalChoice fast = bestInterval(h, largest);
            const IntervalChoice naive = naiveBest(h, largest);
            // Sums are compared rather than ends, because different intervals may tie. The next
            // check then ties the returned ends to the returned sum.
            EXPECT_EQ(fast.sum, naive.sum);
            EXPECT_EQ(fast.sum, sumOver(h, fast.low, fast.high));
            EXPECT_GE(fast.low, lowestLow);
            EXPECT_LE(fast.low, highestLow);
            EXPECT_GE(fast.high, std::max(fast.low, lowestHigh));
            EXPECT_LE(fast.high, highestHigh);
            EXPECT_LE(fast.high - fast.low, widestRange);
        }
    }
}

TEST(IntervalLearner, VotesFaceSideAndKeepsOneVoteZero)
{
    // Faces at values 10 to 20, the rest spread: the faces' side votes, the other 0.
    ValueHistogram h;
    for (int v = -100; v <= 100; ++v) h.add(v, false, 1.0);
    // Values 10 to 20 net 20 - 1 = 19 each and the other filled ones -1, so growing or shrinking
    // the interval lowers its sum of 11 x 19 = 209.
    for (int v = 10; v <= 20; ++v) h.add(v, true, 20.0);
    const WeakLearner inside = learnInterval(h);
    EXPECT_EQ(inside.low, 10);
    EXPECT_EQ(inside.high, 20);
    EXPECT_GT(inside.voteInside, 0);
    EXPECT_EQ(inside.voteOutside, 0);

    // Non-faces in a narrow band (flat windows): faces outside it.
    ValueHistogram flat;
    for (int v = -60; v <= 60; ++v) flat.add(v, true, 1.0);
    // Values 0 and 1 net 1 - 200 = -199 each and the other filled ones +1, so the smallest sum,
    // -398, belongs to exactly 0 to 1.
    for (int v = 0; v <= 1; ++v) flat.add(v, false, 200.0);
    const WeakLearner outside = learnInterval(flat);
    EXPECT_EQ(outside.low, 0);
    EXPECT_EQ(outside.high, 1);
    EXPECT_EQ(outside.voteInside, 0);
    EXPECT_GT(outside.voteOutside, 0);
    EXPECT_LT(outside.confidence(0), outside.confidence(5));
}

} // namespace
