#include "biometrics/extractors/face/FaceFeatureBanks.h"

#include "core/YErrors.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

namespace {

TEST(FaceFeatureBanks, AreBuiltOnceForEveryHolderAndGoWithTheLast)
{
    FaceFeatureBanks first{}, second{};
    ASSERT_EQ(FaceFeatureBanksAcquire(&first), 0);
    ASSERT_NE(first.Coarse, nullptr);
    ASSERT_NE(first.Fine, nullptr);
    EXPECT_EQ(first.Coarse->XCount, 9);
    EXPECT_EQ(first.Fine->XCount, 29);
    ASSERT_EQ(FaceFeatureBanksAcquire(&second), 0);
    EXPECT_EQ(second.Coarse, first.Coarse);
    EXPECT_EQ(second.Fine, first.Fine);
    FaceFeatureBanksRelease(&first);
    EXPECT_EQ(first.Coarse, nullptr);
    EXPECT_EQ(second.Fine->XCount, 29); // still held by the second
    FaceFeatureBanksRelease(&second);
    FaceFeatureBanksRelease(&second); // an empty holder is left alone
}

TEST(FaceFeatureBanks, AFailedBuildHoldsNothing)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    FaceFeatureBanks banks{};
    for (const size_t successes : {0, 100}) {
        ytest::AllocationFailure failure(successes);
        EXPECT_LT(FaceFeatureBanksAcquire(&banks), 0) << successes;
        EXPECT_TRUE(failure.failed());
        EXPECT_EQ(banks.Coarse, nullptr);
        EXPECT_EQ(banks.Fine, nullptr);
    }
    ASSERT_EQ(FaceFeatureBanksAcquire(&banks), 0);
    EXPECT_NE(banks.Fine, nullptr);
    FaceFeatureBanksRelease(&banks);
}

} // namespace
