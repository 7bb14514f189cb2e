#include "biometrics/extractors/face/features/FaceFeatureGrid.h"

#include "biometrics/extractors/face/imaging/allocation_failures.h"
#include "gabor_banks.h"
#include "support/error_assertions.h"

#include <vector>

namespace {

std::vector<YInt32> listOf(const YInt32* list, YInt32 count) { return std::vector<YInt32>(list, list + count); }

TEST(FaceFeatureGridCreate, CoarseAndFineGridsOverTheNormalisedFace)
{
    struct Case {
        const GaborFilterBank* bank;
        YInt32 first, step, count;
    };
    for (const Case& c : {Case{&ytest::coarseBank(), 15, 15, 9}, Case{&ytest::fineBank(), 5, 5, 29}}) {
        std::vector<YInt32> expected;
        for (YInt32 i = 0; i < c.count; ++i) expected.push_back(c.first + i * c.step);
        EXPECT_EQ(listOf(c.bank->XList, c.bank->XCount), expected);
        EXPECT_EQ(listOf(c.bank->YList, c.bank->YCount), expected);
        EXPECT_EQ(c.bank->ImageWidth, 151);
        EXPECT_EQ(c.bank->ImageHeight, 151);
        EXPECT_EQ(c.bank->ScaleCount, 8);
        EXPECT_EQ(c.bank->OrientationCount, 16);
    }
    EXPECT_EQ(GaborPointCount(ytest::coarseBank()), faceFeatureGeometry.PointsPerBlock);
    EXPECT_EQ(GaborPointCount(ytest::fineBank()), 841);
    // Coarse point (i, j) is fine point (3i + 2, 3j + 2).
    for (YInt32 i = 0; i < 9; ++i) EXPECT_EQ(ytest::coarseBank().XList[i], ytest::fineBank().XList[3 * i + 2]);
}

TEST(FaceFeatureGridCreate, RefusesGridsBeyondTheImage)
{
    const GaborFilterBank* bank = nullptr;
    EXPECT_Y_ERROR(FaceFeatureGridCreate(&faceFeatureGeometry, 16, 5, &bank), -12, L"pXList is out of range",
                   L"pXList");
    EXPECT_Y_ERROR(FaceFeatureGridCreate(&faceFeatureGeometry, -1, 5, &bank), -12, L"n is less than zero", L"n");
    EXPECT_Y_ERROR(FaceFeatureGridCreate(&faceFeatureGeometry, 4, -15, &bank), -12, L"step is less than zero", L"step");
    EXPECT_Y_ERROR(FaceFeatureGridCreate(&faceFeatureGeometry, INT32_MAX, INT32_MAX, &bank), -12, L"n is out of range",
                   L"n");
    EXPECT_Y_ERROR(FaceFeatureGridCreate(nullptr, 4, 15, &bank), -11, L"pGeometry is NULL", L"pGeometry");
    EXPECT_Y_ERROR(FaceFeatureGridCreate(&faceFeatureGeometry, 4, 15, nullptr), -11, L"ppBank is NULL", L"ppBank");
    EXPECT_EQ(bank, nullptr);
    FaceFeatureGeometry noScales = faceFeatureGeometry;
    noScales.ScaleCount = 0;
    EXPECT_Y_ERROR(FaceFeatureGridCreate(&noScales, 4, 15, &bank), -1, L"Operation failed");
}

TEST(FaceFeatureGridCreate, AFailedAllocationLeavesNoBank)
{
    const GaborFilterBank* bank = nullptr;
    ytest::failEachAllocation([&] { return FaceFeatureGridCreate(&faceFeatureGeometry, 1, 15, &bank); },
                              [&](YResult result) {
                                  EXPECT_LT(result, 0);
                                  EXPECT_EQ(bank, nullptr);
                              });
    ASSERT_NE(bank, nullptr);
    GaborFilterBankFree(bank);
}

} // namespace
