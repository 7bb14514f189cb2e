// When two detections are similar, how much two faces share and when they overlap.
#include "biometrics/extractors/face/detection/FaceMerging.h"
#include "detection_runs.h"

namespace {

using namespace ytest;

// A pair of candidates and whether a predicate holds for it, either way round.
struct PairCase {
    const char* what;
    FaceCandidate a, b;
    bool holds;
};

// Both argument orders are tried because a predicate that depended on the order would make
// grouping depend on the order of the detections.
void expectEitherWay(YBool (*predicate)(const FaceCandidate&, const FaceCandidate&), const std::vector<PairCase>& cases)
{
    for (const PairCase& c : cases) {
        EXPECT_EQ(predicate(c.a, c.b) != 0, c.holds) << c.what;
        EXPECT_EQ(predicate(c.b, c.a) != 0, c.holds) << c.what;
    }
}

TEST(FacePredicates, similarDetectionsHaveCloseWidthsAndCorners)
{
    // The last pair guards the subtraction: INT32_MAX - INT32_MIN is 4294967295, which wrapped to
    // 32 bits would be -1 and look like corners one pixel apart.
    expectEitherWay(FacesSimilar, {
        // Width 40: corners may lie trunc(0.33 x 40 + 0.5) = 13 apart along each axis.
        {"5 apart", candidate(100, 100, 40), candidate(105, 105, 40), true},
        {"13 apart", candidate(100, 100, 40), candidate(87, 113, 40), true},
        {"14 apart along x", candidate(100, 100, 40), candidate(114, 100, 40), false},
        {"14 apart along y", candidate(100, 100, 40), candidate(100, 86, 40), false},
        // The reach follows the larger width: trunc(0.33 x 50 + 0.5) = 17.
        {"17 apart, widths 40 and 50", candidate(0, 0, 40), candidate(17, 0, 50), true},
        {"18 apart, widths 40 and 50", candidate(0, 0, 40), candidate(18, 0, 50), false},
        // Width ratio at least 0.67 (the double just below it).
        {"ratio 40 / 59", candidate(0, 0, 40), candidate(0, 0, 59), true},
        {"ratio 40 / 60", candidate(0, 0, 40), candidate(0, 0, 60), false},
        {"ratio 67 / 100", candidate(0, 0, 67), candidate(0, 0, 100), true},
        {"heights are not compared", candidate(0, 0, 40, 0, 0, 10), candidate(0, 0, 40, 0, 0, 90), true},
        {"width 0", candidate(0, 0, 0), candidate(0, 0, 0), false},
        {"corners far beyond int32 differences", candidate(INT32_MIN, 0, 40), candidate(INT32_MAX, 0, 40), false},
    });
}

TEST(FacePredicates, similarFacesHaveRollsWithin45DegreesAroundTheCircle)
{
    struct Case {
        YInt16 a, b;
        bool similar;
    };
    // The limit of 45 is inclusive and measured the short way round: 170 and -170 differ by 340,
    // which is 20 on the circle, while 135 and -135 differ by 270, which is 90.
    const Case cases[] = {
        {0, 30, true},     {0, 45, true},      {0, 46, false},     {0, 60, false},    {-30, 30, false},
        {170, -170, true}, {-150, 180, true},  {180, -180, true},  {135, -135, false}, {90, -90, false},
    };
    for (const Case& c : cases) {
        // The corners are 2 apart at width 40, well within the reach of 13, so the rolls alone
        // decide each case.
        EXPECT_EQ(FacesSimilarWithRoll(candidate(10, 10, 40, c.a), candidate(12, 12, 40, c.b)), c.similar)
            << c.a << " and " << c.b;
    }
    // The rolls alone do not make faces similar.
    EXPECT_FALSE(FacesSimilarWithRoll(candidate(0, 0, 40, 30), candidate(50, 0, 40, 30)));
}

TEST(FacePredicates, intersectionAreasAreTakenIn64Bits)
{
    struct Case {
        const char* what;
        FaceCandidate a, b;
        YInt64 area;
    };
    // The partial pair shares x from 4 to 10 and y from 6 to 10, which is 6 x 4. The 65536 squares
    // share 2^32 pixels, which would be 0 in 32 bits. In the last pair the left edges are 5 apart,
    // so 95 of 100 columns are shared although both right edges exceed INT32_MAX.
    const Case cases[] = {
        {"partial", candidate(0, 0, 10), candidate(4, 6, 10), 6 * 4},
        {"contained", candidate(0, 0, 30), candidate(5, 5, 10), 100},
        {"edges touch", candidate(0, 0, 10), candidate(10, 0, 10), 0},
        {"apart", candidate(0, 0, 10), candidate(30, 30, 10), 0},
        {"apart along y only", candidate(0, 0, 10), candidate(0, 11, 10), 0},
        {"beyond int32", candidate(0, 0, 65536), candidate(0, 0, 65536), YInt64{1} << 32},
        {"right edge beyond int32", candidate(INT32_MAX - 10, 0, 100), candidate(INT32_MAX - 5, 0, 100), 95 * 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FaceIntersectionArea(c.a, c.b), c.area) << c.what;
        EXPECT_EQ(FaceIntersectionArea(c.b, c.a), c.area) << c.what;
    }
}

TEST(FacePredicates, facesOverlapWhenTheySharePercent45OfEitherArea)
{
    // The share is taken of either face, so the smaller area is the one that counts: the 10 x 10
    // face inside the 100 x 100 one is wholly covered, though it fills just 1 percent of the large
    // one. Shifts of 2 and 10 at width 20 leave 18 x 10 = 180 of 400 pixels, and 3 and 10 leave 17
    // x 10 = 170. Faces without area must be told apart explicitly, since 0 shared pixels also
    // reach 45 percent of 0.
    expectEitherWay(FacesOverlap, {
        // 20 x 20: 180 shared pixels are 45 percent, 170 are not.
        {"45 percent", candidate(0, 0, 20), candidate(2, 10, 20), true},
        {"42.5 percent", candidate(0, 0, 20), candidate(3, 10, 20), false},
        {"a small face inside a large one", candidate(0, 0, 100), candidate(40, 40, 10), true},
        {"rolls are not considered", candidate(0, 0, 20, 0), candidate(1, 1, 20, 90), true},
        {"areas beyond int32", candidate(0, 0, 60000), candidate(10000, 0, 60000), true},
        {"apart", candidate(0, 0, 20), candidate(40, 0, 20), false},
        {"no area", candidate(0, 0, 0), candidate(0, 0, 0), false},
    });
}

} // namespace
