#include "biometrics/matchers/FingerMatchWorkspace.h"
#include "biometrics/matchers/FingerPairing.h"

#include "finger_minutiae_pairs.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace y::matchers;

FingerMatcherParams methodParams(bool older, bool palm = false)
{
    FingerMatcherParams params = defaultFingerMatcherParams(palm);
    params.UseOld = older ? Y_TRUE : Y_FALSE;
    return params;
}

TEST(FingerSubRecordComparison, NoMatrixBeforeTheFirstComparison)
{
    for (const bool palm : {false, true}) {
        ytest::WorkspaceHolder workspace = ytest::newWorkspace(palm);
        EXPECT_EQ(workspace->similarity.capacity(), 0);
        EXPECT_EQ(workspace->support.capacity(), 0);
        EXPECT_EQ(workspace->probe[0].codes.capacity(), 0);
    }
}

TEST(FingerSubRecordComparison, SubRecordAgainstItselfPairsEveryMinutiaWithItself)
{
    const std::vector<YFingerMinutia> minutiae = ytest::fingerMinutiae(11, 40);
    const std::vector<YByte> saved = ytest::savedMinutiaeRecord(minutiae);
    int64_t sumX = 0, sumY = 0;
    for (const YFingerMinutia& minutia : minutiae) {
        sumX += minutia.x;
        sumY += minutia.y;
    }
    for (const bool older : {false, true}) {
        ytest::WorkspaceHolder workspace = ytest::newWorkspace(false);
        ytest::DetailsSlot details(255);
        const ytest::Comparison comparison =
            ytest::compareMain(*workspace, saved, saved, methodParams(older), 128, &details.slot);
        ASSERT_EQ(comparison.result, 0);
        const YFingerSubRecordMatchingDetails& slot = details.slot;
        EXPECT_GT(slot.score, 0) << older;
        EXPECT_GT(slot.consistentPairCount, 0);
        ASSERT_EQ(slot.pairCount, 40) << older;
        for (YInt32 k = 0; k < slot.pairCount; ++k) EXPECT_EQ(slot.pairs[k].probeIndex, slot.pairs[k].galleryIndex);
        EXPECT_EQ(slot.rotation, 0);
        EXPECT_EQ(slot.translationX, 0);
        EXPECT_EQ(slot.translationY, 0);
        EXPECT_EQ(slot.centerX, std::lround(sumX / 40.0));
        EXPECT_EQ(slot.centerY, std::lround(sumY / 40.0));
    }
}

TEST(FingerSubRecordComparison, QuarterTurnFindsNoCandidatesWithinARotationOf20)
{
    std::vector<YFingerMinutia> minutiae = ytest::fingerMinutiae(12, 40);
    const std::vector<YByte> probe = ytest::savedMinutiaeRecord(minutiae);
    // The whole set turned by a quarter about the image's middle.
    for (YFingerMinutia& minutia : minutiae) {
        const int x = minutia.x;
        minutia.x = static_cast<YUInt16>(499 - minutia.y);
        minutia.y = static_cast<YUInt16>(x);
        minutia.angle = static_cast<YByte>(minutia.angle + 64);
    }
    const std::vector<YByte> gallery = ytest::savedMinutiaeRecord(minutiae);
    ytest::WorkspaceHolder workspace = ytest::newWorkspace(false);
    ytest::DetailsSlot details(255);
    ASSERT_EQ(ytest::compareMain(*workspace, probe, gallery, methodParams(false), 20, &details.slot).result, 0);
    EXPECT_EQ(details.slot.score, 0);
    EXPECT_EQ(details.slot.consistentPairCount, 0);
    EXPECT_EQ(details.slot.pairCount, 0);
    // Without the limit the same pair scores, a quarter turn apart.
    ASSERT_EQ(ytest::compareMain(*workspace, probe, gallery, methodParams(false), 128, &details.slot).result, 0);
    EXPECT_GT(details.slot.score, 0);
    EXPECT_EQ(details.slot.rotation, 192); // from the gallery back to the probe
}

TEST(FingerSubRecordComparison, SegmentsDifferingByMaxDistDiffAreStillConsistent)
{
    // Probe segment 100 long along x; gallery segments 100 + d long, same directions.
    const FingerMatcherParams params = defaultFingerMatcherParams(false);
    const std::vector<YFingerMinutia> probe = {{100, 100, 1, 0, 0, 255, 255}, {200, 100, 1, 0, 0, 255, 255}};
    const MinutiaPairEntry pairs[] = {{0, 0, 10}, {1, 1, 20}};
    for (const YInt32 extra : {params.MaxDistDiff, params.MaxDistDiff + 1}) {
        const std::vector<YFingerMinutia> gallery = {{100, 100, 1, 0, 0, 255, 255},
                                                     {static_cast<YUInt16>(200 + extra), 100, 1, 0, 0, 255, 255}};
        const Consistency consistency = checkConsistency(params, LongSegments::refused, probe.data(), gallery.data(),
                                                         pairs, 2, nullptr, 2);
        const bool within = extra == params.MaxDistDiff;
        EXPECT_EQ(consistency.relations, within ? 1 : 0);
        // fa = 1308 / 56 = 23, fd = 655 / 30 = 21; weight = (28 * 23 + 1 * 21) >> 4 = 41,
        // times 10 + 20.
        EXPECT_EQ(consistency.sum, within ? 41 * 30 : 0);
    }
}

TEST(FingerSubRecordComparison, ScoreUsesTheUnnormalisedSumBelowTenMinutiae)
{
    FingerMatcherParams params = defaultFingerMatcherParams(false);
    params.NormalizeScore = Y_FALSE;
    const int64_t sum = 40000;
    struct Case {
        YInt32 count;
        double scaled;
    };
    const Case cases[] = {{9, 40000.0}, {5, 40000.0}, {10, 40000.0}, {20, 10000.0}};
    for (const Case& c : cases) {
        const ScoredSide side{c.count, 255, 6};
        const auto expected = static_cast<YInt32>(std::trunc(std::pow(c.scaled * c.scaled, 0.3) + 0.5));
        EXPECT_EQ(subRecordScore(params, sum, 0, side, side), expected) << c.count;
    }
    // No consistency: 0, whatever the similarities without the EER gain.
    EXPECT_EQ(subRecordScore(params, 0, 123456, {40, 255, 6}, {40, 255, 6}), 0);
    // Extreme values saturate.
    params.NormalizeScore = Y_TRUE;
    params.K = params.NoneRidgeCountsK = params.NoSubRecordQualitiesK = 0x7FFFFFFF;
    EXPECT_EQ(subRecordScore(params, INT64_MAX, INT64_MAX, {40, 255, 0}, {40, 255, 0}), 0x7FFFFFFF);
}

TEST(FingerSubRecordComparison, ZeroCurvatureLimitScoresZero)
{
    const std::vector<YByte> saved = ytest::savedMinutiaeRecord(ytest::fingerMinutiae(13, 30));
    for (const bool older : {false, true}) {
        FingerMatcherParams params = methodParams(older);
        params.MinutiaCurvatureDiffMax = 0;
        ytest::WorkspaceHolder workspace = ytest::newWorkspace(false);
        const ytest::Comparison comparison = ytest::compareMain(*workspace, saved, saved, params);
        ASSERT_EQ(comparison.result, 0);
        EXPECT_EQ(comparison.score, 0);
    }
}

TEST(FingerSubRecordComparison, EmptySubRecordsScoreZero)
{
    const std::vector<YByte> empty = ytest::savedMinutiaeRecord({});
    const std::vector<YByte> full = ytest::savedMinutiaeRecord(ytest::fingerMinutiae(14, 30));
    ytest::WorkspaceHolder workspace = ytest::newWorkspace(false);
    FingerMatcherParams params = methodParams(false);
    params.UseMinutiaeParts = Y_TRUE;
    for (const auto* pair : {&empty, &full}) {
        const std::vector<YByte>& other = pair == &empty ? full : empty;
        const ytest::Comparison comparison = ytest::compareMain(*workspace, *pair, other, params);
        ASSERT_EQ(comparison.result, 0);
        EXPECT_EQ(comparison.score, 0);
    }
    ytest::compareMain(*workspace, empty, full, params);
    EXPECT_EQ(workspace->probe[0].parts.partCount(), 0);
    for (const MinutiaTypeList& list : workspace->probe[0].lists) EXPECT_EQ(list.first, list.end);
}

TEST(FingerSubRecordComparison, ResultsNeverDependOnTheKernel)
{
    const std::vector<YFingerMinutia> minutiae = ytest::fingerMinutiae(15, 50);
    const std::vector<YByte> probe = ytest::savedMinutiaeRecord(minutiae);
    const std::vector<YByte> genuine = ytest::savedMinutiaeRecord(ytest::noisyCopy(minutiae, 16, 499));
    // Within the SSE2 range and beyond it (where the scalar kernel takes over).
    for (const YInt32 maxNeighborDistDiff : {15, 40}) {
        for (const bool four : {false, true}) {
            YInt32 scores[2] = {};
            for (const bool simd : {false, true}) {
                FingerMatcherParams params = methodParams(false);
                params.MaxNeighborDistDiff = maxNeighborDistDiff;
                params.UseFourNeighbors = four ? Y_TRUE : Y_FALSE;
                params.UseAsm = simd ? Y_TRUE : Y_FALSE;
                ytest::WorkspaceHolder workspace = ytest::newWorkspace(false);
                const ytest::Comparison comparison = ytest::compareMain(*workspace, probe, genuine, params);
                ASSERT_EQ(comparison.result, 0);
                scores[simd] = comparison.score;
            }
            EXPECT_GT(scores[0], 0);
            EXPECT_EQ(scores[0], scores[1]) << maxNeighborDistDiff << " " << four;
        }
    }
}

TEST(FingerSubRecordComparison, GenuinePairsScoreAboveImpostorsWithBothMethods)
{
    constexpr int people = 6;
    std::vector<std::vector<YByte>> probes, genuines;
    for (int person = 0; person < people; ++person) {
        const std::vector<YFingerMinutia> minutiae = ytest::fingerMinutiae(100 + person, 40);
        probes.push_back(ytest::savedMinutiaeRecord(minutiae));
        genuines.push_back(ytest::savedMinutiaeRecord(ytest::noisyCopy(minutiae, 200 + person, 499)));
    }
    for (const bool older : {false, true}) {
        for (const bool parts : {false, true}) {
            if (older && parts) continue; // the older method has no parts pass
            FingerMatcherParams params = methodParams(older);
            params.UseMinutiaeParts = parts ? Y_TRUE : Y_FALSE;
            ytest::WorkspaceHolder workspace = ytest::newWorkspace(false);
            YInt32 lowestGenuine = 0x7FFFFFFF, highestImpostor = 0;
            for (int a = 0; a < people; ++a) {
                for (int b = 0; b < people; ++b) {
                    const ytest::Comparison comparison = ytest::compareMain(*workspace, probes[a], genuines[b], params);
                    ASSERT_EQ(comparison.result, 0);
                    if (a == b)
                        lowestGenuine = std::min(lowestGenuine, comparison.score);
                    else
                        highestImpostor = std::max(highestImpostor, comparison.score);
                }
            }
            EXPECT_GT(lowestGenuine, highestImpostor) << "older " << older << " parts " << parts;
        }
    }
}

TEST(FingerSubRecordComparison, ZeroPartRadiusBuildsNoParts)
{
    const std::vector<YByte> saved = ytest::savedMinutiaeRecord(ytest::fingerMinutiae(17, 30));
    FingerMatcherParams params = methodParams(false);
    params.UseMinutiaeParts = Y_TRUE;
    params.MinutiaePartRadius = 0;
    ytest::WorkspaceHolder workspace = ytest::newWorkspace(false);
    ASSERT_EQ(ytest::compareMain(*workspace, saved, saved, params).result, 0);
    EXPECT_EQ(workspace->probe[0].parts.partCount(), 0);
    EXPECT_EQ(workspace->galleryParts.partCount(), 0);
}

TEST(FingerSubRecordComparison, DetailsWithoutRoomForThePairsAreRefused)
{
    const std::vector<YByte> saved = ytest::savedMinutiaeRecord(ytest::fingerMinutiae(18, 30));
    ytest::WorkspaceHolder workspace = ytest::newWorkspace(false);
    ytest::DetailsSlot details(5);
    EXPECT_EQ(ytest::compareMain(*workspace, saved, saved, methodParams(false), 128, &details.slot).result, -12);
}

TEST(FingerSubRecordComparison, PalmPairsUpTo4096MinutiaeEachCompare)
{
    const std::vector<YFingerMinutia> probeMinutiae = ytest::syntheticMinutiae(19, 4096, true);
    std::vector<YFingerMinutia> galleryMinutiae = ytest::syntheticMinutiae(20, 4097, true);
    const ytest::SavedRecordShape palm{true, 255, false};
    const std::vector<YByte> probe = ytest::savedMinutiaeRecord(probeMinutiae, palm);
    const std::vector<YByte> tooLarge = ytest::savedMinutiaeRecord(galleryMinutiae, palm);
    galleryMinutiae.pop_back();
    const std::vector<YByte> gallery = ytest::savedMinutiaeRecord(galleryMinutiae, palm);
    FingerMatcherParams params = methodParams(false, true);
    params.UseMinutiaeParts = Y_FALSE;
    ytest::WorkspaceHolder workspace = ytest::newWorkspace(true);
    // A narrow rotation keeps the similarities few; the matrix is still 4096 x 4096.
    ASSERT_EQ(ytest::compareMain(*workspace, probe, gallery, params, 0).result, 0);
    // The storage of so large a pair is given back afterwards.
    EXPECT_EQ(workspace->similarity.capacity(), 0);

    ASSERT_EQ(loadFingerRecord(*workspace, false, tooLarge.data(), tooLarge.size(), params), 0);
    ytest::DetailsSlot details(255);
    {
        ytest::AllocationCounter allocations;
        EXPECT_EQ(compareSubRecords(*workspace, params, 0, 0, 0, false, details.slot), -12);
        if (ytest::AllocationCounter::works()) {
            // Only the error record's message.
            EXPECT_LT(allocations.largest(), 4096u);
        }
    }
    EXPECT_EQ(details.slot.score, -1);
}

} // namespace
