#include "biometrics/extractors/face/FaceSelection.h"

#include "core/YErrors.h"
#include "core/YMemory.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The normalised score of a confidence c: (c / 2 + 25) x 1024.
constexpr YUInt32 scoreOf(double confidence) { return static_cast<YUInt32>((confidence / 2 + 25) * 1024); }

// A candidate told apart by its X; its width and confidence decide its place.
FaceCandidate candidate(YInt32 x, YInt32 width, YUInt32 score)
{
    return FaceCandidate{x, 10, width, width + 2, 1, 2, -30, score};
}

struct MemFree {
    void operator()(YDetectedFace* faces) const { YMemFree(faces); }
};

// The X of every selected face, in the order given.
std::vector<YInt32> select(const std::vector<FaceCandidate>& candidates, YDouble storedThreshold, YBool favorLargest)
{
    YDetectedFace* faces = nullptr;
    YInt32 count = -1;
    EXPECT_EQ(SelectDetectedFaces(candidates.data(), static_cast<YInt32>(candidates.size()), storedThreshold,
                                  favorLargest, &faces, &count),
              0);
    const std::unique_ptr<YDetectedFace, MemFree> holder(faces);
    EXPECT_EQ(faces == nullptr, count == 0);
    std::vector<YInt32> xs;
    for (YInt32 i = 0; i < count; ++i) xs.push_back(faces[i].Rectangle.X);
    return xs;
}

TEST(FaceConfidenceOfScore, IsTwiceThePercentageAboveAQuarterClampedToZeroAndAHundred)
{
    const struct {
        YUInt32 score;
        YDouble confidence;
    } cases[] = {{0, 2.220446e-16},    {25599, 2.220446e-16}, {25600, 0},  {25601, 2.0 / 1024},
                 {51200, 50},          {76800, 100},          {76801, 100}, {UINT32_MAX, 100}};
    for (const auto& c : cases) EXPECT_EQ(FaceConfidenceOfScore(c.score), c.confidence) << c.score;
}

TEST(SelectDetectedFaces, CopiesTheCandidateWithItsConfidence)
{
    const FaceCandidate only = candidate(7, 40, scoreOf(80));
    YDetectedFace* faces = nullptr;
    YInt32 count = 0;
    ASSERT_EQ(SelectDetectedFaces(&only, 1, 25, Y_TRUE, &faces, &count), 0);
    ASSERT_EQ(count, 1);
    const YDetectedFace face = faces[0];
    YMemFree(faces);
    EXPECT_EQ(face.Rectangle.X, 7);
    EXPECT_EQ(face.Rectangle.Y, 10);
    EXPECT_EQ(face.Rectangle.Width, 40);
    EXPECT_EQ(face.Rectangle.Height, 42);
    EXPECT_EQ(face.Rotation.Yaw, 1);
    EXPECT_EQ(face.Rotation.Pitch, 2);
    EXPECT_EQ(face.Rotation.Roll, -30);
    EXPECT_EQ(face.Confidence, 80);
}

TEST(SelectDetectedFaces, KeepsOnlyConfidencesStrictlyAboveTheStoredThreshold)
{
    const std::vector<FaceCandidate> candidates = {candidate(1, 20, scoreOf(50)), candidate(2, 20, scoreOf(50) + 1),
                                                   candidate(3, 20, 0), candidate(4, 20, scoreOf(100))};
    EXPECT_EQ(select(candidates, 50, Y_FALSE), (std::vector<YInt32>{4, 2}));
    // The stored form of 0 keeps every face, even one of no score at all.
    EXPECT_EQ(select(candidates, 0, Y_FALSE), (std::vector<YInt32>{4, 2, 1, 3}));
    // The stored form of 100 keeps the faces above 75.
    EXPECT_EQ(select(candidates, 75, Y_FALSE), (std::vector<YInt32>{4}));
}

TEST(SelectDetectedFaces, GivesNoArrayWhenNothingPasses)
{
    YDetectedFace* faces = reinterpret_cast<YDetectedFace*>(1);
    YInt32 count = -1;
    EXPECT_EQ(SelectDetectedFaces(nullptr, 0, 50, Y_TRUE, &faces, &count), 0);
    EXPECT_EQ(faces, nullptr);
    EXPECT_EQ(count, 0);
    const FaceCandidate weak = candidate(1, 20, scoreOf(40));
    EXPECT_EQ(SelectDetectedFaces(&weak, 1, 50, Y_TRUE, &faces, &count), 0);
    EXPECT_EQ(faces, nullptr);
    EXPECT_EQ(count, 0);
}

// The selection sort moves the first face of the largest key to the end of the unsorted
// part: two faces of equal width swap places, and the order of equal keys among more
// faces follows the procedure, not the order of finding.
TEST(SelectDetectedFaces, OrdersByWidthOrConfidenceWithTheSelectionSort)
{
    const std::vector<FaceCandidate> twins = {candidate(1, 50, scoreOf(60)), candidate(2, 50, scoreOf(70))};
    EXPECT_EQ(select(twins, 25, Y_TRUE), (std::vector<YInt32>{2, 1}));

    const std::vector<FaceCandidate> four = {candidate(1, 30, scoreOf(90)), candidate(2, 50, scoreOf(60)),
                                             candidate(3, 50, scoreOf(60)), candidate(4, 40, scoreOf(80))};
    EXPECT_EQ(select(four, 25, Y_TRUE), (std::vector<YInt32>{2, 3, 4, 1}));
    EXPECT_EQ(select(four, 25, Y_FALSE), (std::vector<YInt32>{1, 4, 3, 2}));

    const std::vector<FaceCandidate> three = {candidate(1, 50, scoreOf(60)), candidate(2, 50, scoreOf(60)),
                                              candidate(3, 50, scoreOf(60))};
    EXPECT_EQ(select(three, 25, Y_TRUE), (std::vector<YInt32>{2, 3, 1}));
}

TEST(SelectDetectedFaces, RefusesMissingArgumentsAndReportsMemoryExhaustion)
{
    const FaceCandidate one = candidate(1, 20, scoreOf(80));
    YDetectedFace* faces = nullptr;
    YInt32 count = 0;
    EXPECT_EQ(SelectDetectedFaces(nullptr, 1, 0, Y_TRUE, &faces, &count), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(SelectDetectedFaces(&one, 1, 0, Y_TRUE, nullptr, &count), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(SelectDetectedFaces(&one, 1, 0, Y_TRUE, &faces, nullptr), Y_ERROR_ARGUMENT_NULL);
    if (!ytest::AllocationCounter::works()) return;
    for (const size_t successes : {0, 1}) {
        ytest::AllocationFailure failure(successes);
        EXPECT_EQ(SelectDetectedFaces(&one, 1, 0, Y_TRUE, &faces, &count), Y_ERROR_OUT_OF_MEMORY);
        EXPECT_EQ(faces, nullptr);
        EXPECT_EQ(count, 0);
    }
}

TEST(BestDetectedFace, KeepsTheFirstOfTheHighestConfidence)
{
    const std::vector<FaceCandidate> candidates = {candidate(1, 90, scoreOf(60)), candidate(2, 20, scoreOf(80)),
                                                   candidate(3, 30, scoreOf(80)), candidate(4, 40, scoreOf(70))};
    YDetectedFace face{};
    ASSERT_TRUE(BestDetectedFace(candidates.data(), 4, 50, &face));
    EXPECT_EQ(face.Rectangle.X, 2);
    EXPECT_EQ(face.Confidence, 80);

    YDetectedFace untouched{};
    untouched.Rectangle.X = -5;
    EXPECT_FALSE(BestDetectedFace(candidates.data(), 4, 80, &untouched));
    EXPECT_EQ(untouched.Rectangle.X, -5);
    EXPECT_FALSE(BestDetectedFace(nullptr, 0, 0, &untouched));
}

} // namespace
