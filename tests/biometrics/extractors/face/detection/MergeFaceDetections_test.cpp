// Grouping similar detections into one weighted mean each: the per-detector merge of
// windows, the final merge of faces with their weights and rolls, the grouping against a
// direct transcription of repeated joining passes, and the failures.
#include "biometrics/extractors/face/detection/FaceMerging.h"
#include "detection_runs.h"
#include "support/error_assertions.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace ytest;

// The target list starts empty, so what it holds afterwards is exactly what the merge appended, in
// that order.
std::vector<FaceCandidate> merged(const std::vector<FaceCandidate>& source, YInt32 mode)
{
    CandidateList in;
    fill(in, source);
    CandidateList out;
    EXPECT_EQ(MergeFaceDetections(&in.list, &out.list, mode), 0);
    return out.items();
}

// Candidates and what a merge of them appends.
struct MergeCase {
    const char* what;
    std::vector<FaceCandidate> source;
    std::vector<FaceCandidate> merged;
};

void expectMerged(YInt32 mode, const std::vector<MergeCase>& cases)
{
    for (const MergeCase& c : cases) EXPECT_EQ(fieldsOf(merged(c.source, mode)), fieldsOf(c.merged)) << c.what;
}

TEST(MergeFaceDetections, windowsOfOneDetectorAreJoinedIntoTheirMean)
{
    // Sums are divided as integers: (100 + 105) / 2 gives 102, and -3 / 2 gives -1, not -2. The
    // score is the largest of the group and not a mean. In the chain the reach at width 40 is 13,
    // so 0 and 20 meet only through 10. In the fourth case 500 and 505 form the first group, with
    // width (40 + 44) / 2 = 42.
    expectMerged(mergeWindowsMode, {
        {"5 apart at width 40", {candidate(100, 100, 40, 30, 7), candidate(105, 105, 40, 30, 9)},
         {candidate(102, 102, 40, 30, 9)}},
        {"14 apart at width 40", {candidate(100, 100, 40, 30, 7), candidate(114, 100, 40, 30, 9)},
         {candidate(100, 100, 40, 30, 7), candidate(114, 100, 40, 30, 9)}},
        // 0 ~ 10 and 10 ~ 20 join all three although 0 and 20 are 20 apart.
        {"a chain", {candidate(20, 0, 40), candidate(0, 0, 40), candidate(10, 0, 40)}, {candidate(10, 0, 40)}},
        {"groups in the order of their first window",
         {candidate(500, 0, 40, 0, 1), candidate(0, 0, 40, 0, 2), candidate(505, 0, 44, 0, 3), candidate(3, 0, 40, 0, 4)},
         {candidate(502, 0, 42, 0, 3), candidate(1, 0, 40, 0, 4)}},
        {"means truncate toward 0", {candidate(-1, -3, 40), candidate(-2, -4, 41)}, {candidate(-1, -3, 40)}},
        {"nothing", {}, {}},
    });
}

TEST(MergeFaceDetections, aGroupOfOneIsAppendedUnchangedAndLargerGroupsClearTheirFirstAngles)
{
    // All three angles differ from 0, so a merge that rebuilt a lone candidate from its mean
    // instead of copying it would lose the 7 and the -3.
    FaceCandidate lone = candidate(0, 0, 40, 90, 5);
    lone.Angle1 = 7;
    lone.Angle2 = -3;
    FaceCandidate joined = candidate(300, 0, 40, 90, 5);
    joined.Angle1 = 7;
    const std::vector<FaceCandidate> faces = merged({lone, joined, candidate(302, 0, 40, 90, 6)}, mergeWindowsMode);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(fieldsOf(faces[0]), fieldsOf(lone));
    EXPECT_EQ(fieldsOf(faces[1]), fieldsOf(candidate(301, 0, 40, 90, 6)));
}

TEST(MergeFaceDetections, theFinalMergeJoinsRollsWithin45DegreesAndRemovesOverlapsOfOthers)
{
    // Scores up to 46080 weigh 1, so the first pair is a plain mean. At 60 degrees apart the faces
    // stay separate groups, and overlap decides: shifted by 4, they share 36 x 36 = 1296 of 1600
    // pixels, over 45 percent, and the lower score goes. With equal scores neither is lower, so
    // both stay.
    expectMerged(mergeFacesMode, {
        // Equal weights: the rectangle's mean and the rolls' circular mean.
        {"0 and 30 degrees", {candidate(100, 100, 40, 0, 46080), candidate(104, 104, 40, 30, 40000)},
         {candidate(102, 102, 40, 15, 46080)}},
        {"0 and 60 degrees apart", {candidate(100, 100, 40, 0, 50000), candidate(200, 100, 40, 60, 60000)},
         {candidate(100, 100, 40, 0, 50000), candidate(200, 100, 40, 60, 60000)}},
        {"0 and 60 degrees overlapping", {candidate(100, 100, 40, 0, 50000), candidate(104, 104, 40, 60, 60000)},
         {candidate(104, 104, 40, 60, 60000)}},
        {"0 and 60 degrees overlapping with equal scores",
         {candidate(100, 100, 40, 0, 50000), candidate(104, 104, 40, 60, 50000)},
         {candidate(100, 100, 40, 0, 50000), candidate(104, 104, 40, 60, 50000)}},
    });

    // 170 and -170 degrees are 20 apart: their mean roll is a half turn, not 0.
    const std::vector<FaceCandidate> turned =
        merged({candidate(100, 100, 40, 170, 1000), candidate(102, 100, 40, -170, 1000)}, mergeFacesMode);
    ASSERT_EQ(turned.size(), 1u);
    // The sines of 170 and -170 degrees cancel to about 0, and the sign of the remainder decides
    // between 180 and -180; both are the same roll.
    EXPECT_EQ(std::abs(turned[0].Angle3), 180);
}

TEST(MergeFaceDetections, confidentFacesWeighUpTo101Times)
{
    // The score becomes a double before the subtraction. In unsigned arithmetic a score of 0 minus
    // 46080 would wrap to a huge number and clamp to 101 instead of 1.
    const auto weightOf = [](YUInt32 score) {
        return std::clamp((double(score) - 46080) / 30720 * 100 + 1, 1.0, 101.0);
    };
    // X of the mean of faces at 0 and 102 with integer weights w0 and w1 is
    // 102 x w1 / (w0 + w1).
    struct Case {
        const char* what;
        YUInt32 score0, score1;
        YInt32 x;
    };
    // For 61440 the weight is 15360 / 30720 x 100 + 1 = 51, against 1 for a score of 0, so X is
    // 102 x 51 / 52, cut to 100. For 46387 the weight rounds to 2 and X is 102 x 2 / 3 = 68; a
    // weight cut to 1 would give 51.
    const Case cases[] = {
        {"both at 46080 or less weigh 1", 46080, 0, 51},
        {"a weak face never wraps to the largest weight", 0, 100, 51},
        {"76800 weighs 101", 46080, 76800, 101},
        {"above 76800 still 101", 90000, 4000000000u, 51},
        {"61440 weighs 51", 0, 61440, 102 * 51 / 52},
        {"46387 weighs 1.9993, rounded to 2", 0, 46387, 68},
    };
    for (const Case& c : cases) {
        // Width 310 is chosen so that the faces just join: trunc(0.33 x 310 + 0.5) = 102 is
        // exactly their distance, and 40 degrees is within the 45 allowed.
        const std::vector<FaceCandidate> faces =
            merged({candidate(0, 0, 310, 0, c.score0), candidate(102, 0, 310, 40, c.score1)}, mergeFacesMode);
        ASSERT_EQ(faces.size(), 1u) << c.what;
        EXPECT_EQ(faces[0].X, c.x) << c.what;
        EXPECT_EQ(faces[0].Score, std::max(c.score0, c.score1)) << c.what;

        // The rolls 0 and 40 degrees weigh c unrounded.
        const double c0 = weightOf(c.score0), c1 = weightOf(c.score1);
        const double a = 40 * std::numbers::pi / 180;
        // The face at roll 0 adds only its weight to the cosine sum. Equal weights give 20
        // degrees, and since the mean lies between 0 and 40, adding 0.5 before truncation rounds
        // it correctly.
        const double mean = std::atan2(c1 * std::sin(a) / (c0 + c1), (c0 + c1 * std::cos(a)) / (c0 + c1));
        EXPECT_EQ(faces[0].Angle3, YInt16(std::trunc(mean * 180 / std::numbers::pi + 0.5))) << c.what;
    }
}

TEST(MergeFaceDetections, refusesMissingListsAnotherModeAndANegativeCount)
{
    CandidateList source;
    fill(source, {candidate(0, 0, 40)});
    CandidateList target;
    EXPECT_Y_ERROR(MergeFaceDetections(nullptr, &target.list, mergeWindowsMode), -11, L"source is NULL", L"source");
    EXPECT_Y_ERROR(MergeFaceDetections(&source.list, nullptr, mergeWindowsMode), -11, L"merged is NULL", L"merged");
    EXPECT_Y_ERROR(MergeFaceDetections(&source.list, &target.list, 2), -12, L"mode is out of range", L"mode");
    target.list.Count = -1;
    EXPECT_Y_ERROR(MergeFaceDetections(&source.list, &target.list, mergeWindowsMode), -12,
                   L"(*merged).Count is less than zero", L"(*merged).Count");
    // The count is put back so that target does not reach the end of its life with a negative one.
    target.list.Count = 0;
}

// The grouping as repeated passes that join any two groups with a similar pair of
// members, members kept in the order they were joined.
std::vector<FaceCandidate> mergedByPasses(const std::vector<FaceCandidate>& source, YInt32 mode)
{
    const auto similar = mode == mergeFacesMode ? FacesSimilarWithRoll : FacesSimilar;
    const size_t n = source.size();
    std::vector<std::vector<size_t>> groups(n);
    for (size_t i = 0; i < n; ++i) groups[i] = {i};
    // One pass is not enough. For X 20, 0, 10 at width 40, the first group skips 0, then takes in
    // 10; 0 is similar to the group only now, and the next pass joins it. The loop ends because
    // each join empties a group for good.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < n; ++i) {
            // An emptied group i ends the inner loop, and an emptied group j yields no pairs, so
            // neither is joined again.
            for (size_t j = i + 1; j < n && !groups[i].empty(); ++j) {
                bool any = false;
                for (size_t a : groups[i]) {
                    for (size_t b : groups[j]) any = any || similar(source[a], source[b]);
                }
                if (!any) continue;
                // Members move to the lower index, so the groups come out in the order of their
                // earliest candidate, which is the order expected of the merge.
                groups[i].insert(groups[i].end(), groups[j].begin(), groups[j].end());
                groups[j].clear();
                joined = true;
            }
        }
    }
    CandidateList result;
    for (const std::vector<size_t>& group : groups) {
        if (group.empty()) continue;
        if (group.size() == 1) {
            fill(result, {source[group[0]]});
            continue;
        }
        // Positions are summed as 64-bit integers with rounded weights, while the rolls below use
        // the unrounded ones. Each weight is at least 1, so neither w nor c can be 0 when it
        // divides.
        YInt64 w = 0, x = 0, y = 0, width = 0, height = 0;
        double c = 0, s = 0, k = 0;
        YUInt32 score = 0;
        for (size_t m : group) {
            const FaceCandidate& f = source[m];
            const double cm = mode == mergeFacesMode ? std::clamp((double(f.Score) - 46080) / 30720 * 100 + 1, 1.0, 101.0) : 1;
            const YInt64 wm = YInt64(std::trunc(cm + 0.5));
            w += wm;
            x += wm * f.X;
            y += wm * f.Y;
            width += wm * f.Width;
            height += wm * f.Height;
            const double a = f.Angle3 * std::numbers::pi / 180;
            c += cm;
            s += cm * std::sin(a);
            k += cm * std::cos(a);
            score = std::max(score, f.Score);
        }
        const double roll = std::atan2(s / c, k / c) * 180 / std::numbers::pi;
        // Half a degree is added away from 0 before truncation, so -14.6 becomes -15 just as 14.6
        // becomes 15.
        fill(result, {FaceCandidate{YInt32(x / w), YInt32(y / w), YInt32(width / w), YInt32(height / w), 0, 0,
                                    YInt16(std::trunc(roll >= 0 ? roll + 0.5 : roll - 0.5)), score}});
    }
    // Suppression runs after grouping and on the means, so a face is dropped for overlapping a
    // merged face and not one of its members.
    if (mode == mergeFacesMode) {
        EXPECT_EQ(SuppressOverlappingFaces(&result.list), 0);
    }
    return result.items();
}

TEST(MergeFaceDetections, groupsAsRepeatedJoiningPassesDo)
{
    std::mt19937 random(19);
    // Even trials draw from the first three rolls only, where 0 joins with either neighbour but 30
    // and -30 do not join directly; odd trials draw from the whole circle.
    const YInt16 rolls[] = {0, 30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180};
    for (int trial = 0; trial < 300; ++trial) {
        const int count = std::uniform_int_distribution<int>(0, 60)(random);
        const int clusters = std::uniform_int_distribution<int>(1, 6)(random);
        std::vector<FaceCandidate> source;
        for (int i = 0; i < count; ++i) {
            const int cluster = std::uniform_int_distribution<int>(0, clusters - 1)(random);
            const YInt32 width = std::uniform_int_distribution<YInt32>(24, 64)(random);
            // Cluster origins are 90 apart in X with a jitter of 20 each way, so neighbouring
            // clusters stay at least 50 apart, beyond the largest reach of trunc(0.33 x 64 + 0.5)
            // = 21. Within a cluster, offsets of up to 40 and widths from 24 to 64 produce chains
            // as well as separate groups.
            source.push_back(FaceCandidate{
                cluster * 90 + std::uniform_int_distribution<YInt32>(-20, 20)(random),
                cluster * 40 + std::uniform_int_distribution<YInt32>(-20, 20)(random), width,
                width + std::uniform_int_distribution<YInt32>(0, 3)(random), 0, 0,
                rolls[std::uniform_int_distribution<int>(0, trial % 2 == 0 ? 2 : 11)(random)],
                std::uniform_int_distribution<YUInt32>(30000, 90000)(random)});
        }
        for (YInt32 mode : {mergeWindowsMode, mergeFacesMode}) {
            const std::vector<FaceCandidate> expected = mergedByPasses(source, mode);
            const std::vector<FaceCandidate> actual = merged(source, mode);
            ASSERT_EQ(actual.size(), expected.size()) << "trial " << trial << " mode " << mode;
            for (size_t i = 0; i < actual.size(); ++i) {
                // The expected roll is copied in so that the other fields can be compared exactly;
                // the roll itself is checked below with a tolerance.
                FaceCandidate rollAside = actual[i];
                rollAside.Angle3 = expected[i].Angle3;
                EXPECT_EQ(fieldsOf(rollAside), fieldsOf(expected[i])) << "trial " << trial << " group " << i;
                // Summation order may tip a roll that lies half a degree from a whole one.
                const int apart = std::abs(actual[i].Angle3 - expected[i].Angle3);
                // The difference is taken round the circle, so 180 against -179 counts as 1 and
                // not 359.
                EXPECT_LE(std::min(apart, 360 - apart), 1) << "trial " << trial << " group " << i;
            }
        }
    }
}

} // namespace
