// Removing the weaker face of every overlapping pair, in list order.
#include "biometrics/extractors/face/detection/FaceMerging.h"
#include "detection_runs.h"
#include "support/error_assertions.h"

namespace {

using namespace ytest;

TEST(SuppressOverlappingFaces, removesTheWeakerOfEveryOverlappingPairInListOrder)
{
    // Faces of width 20 side by side share 80 percent 4 apart, 60 percent 8 apart and
    // 40 percent (no overlap) 12 apart.
    struct Case {
        const char* what;
        std::vector<FaceCandidate> faces;
        std::vector<FaceCandidate> kept;
    };
    const FaceCandidate a = candidate(0, 0, 20, 0, 10);
    const Case cases[] = {
        {"the later one weaker", {a, candidate(4, 0, 20, 60, 5)}, {a}},
        {"the earlier one weaker", {candidate(4, 0, 20, 60, 5), a}, {a}},
        {"equal scores keep both", {a, candidate(4, 0, 20, 60, 10)}, {a, candidate(4, 0, 20, 60, 10)}},
        {"apart", {a, candidate(12, 0, 20, 0, 1)}, {a, candidate(12, 0, 20, 0, 1)}},
        // The face at 0 would remove the weak one at 8, but the one at -8 removes it first.
        {"a removed face compares no more",
         {candidate(0, 0, 20, 0, 5), candidate(-8, 0, 20, 0, 10), candidate(8, 0, 20, 0, 1)},
         {candidate(-8, 0, 20, 0, 10), candidate(8, 0, 20, 0, 1)}},
        // The face at 0 would remove the weak one at 8, but it was removed before.
        {"a face removed earlier is skipped",
         {candidate(-8, 0, 20, 0, 10), candidate(0, 0, 20, 0, 5), candidate(8, 0, 20, 0, 1)},
         {candidate(-8, 0, 20, 0, 10), candidate(8, 0, 20, 0, 1)}},
        {"order kept", {candidate(100, 0, 20, 0, 3), a, candidate(50, 0, 20, 0, 1), candidate(2, 2, 20, 0, 2)},
         {candidate(100, 0, 20, 0, 3), a, candidate(50, 0, 20, 0, 1)}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        CandidateList list;
        fill(list, c.faces);
        EXPECT_EQ(SuppressOverlappingFaces(&list.list), 0) << c.what;
        EXPECT_EQ(fieldsOf(list.items()), fieldsOf(c.kept)) << c.what;
    }
}

TEST(SuppressOverlappingFaces, refusesAMissingList)
{
    EXPECT_Y_ERROR(SuppressOverlappingFaces(nullptr), -11, L"pMerged is NULL", L"pMerged");
}

} // namespace
