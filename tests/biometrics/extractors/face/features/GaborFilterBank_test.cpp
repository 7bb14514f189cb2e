/*
 * Tests how a filter bank is created and how a grid of points is then attached to it. Creation
 * yields filters but no points; setting the grid stores the coordinate lists, the image size and,
 * for each filter and point, the kernel's mean over the part of its window inside the image. The
 * tests read these back from the bank's fields. Both calls are also run with failing allocations,
 * to check that a failure leaves no bank, or keeps the former grid.
 */
#include "biometrics/extractors/face/features/GaborFilterBank.h"

#include "biometrics/extractors/face/imaging/allocation_failures.h"
#include "gabor_banks.h"
#include "support/error_assertions.h"

#include <numbers>

namespace {

// Failure is only recorded here, and the holder is then empty; callers dereference it without a
// further check.
ytest::Bank bankOf(YInt32 firstScale, YInt32 scales, YInt32 orientations)
{
    GaborFilterBank* bank = nullptr;
    EXPECT_EQ(GaborFilterBankCreate(firstScale, scales, orientations, &bank), 0);
    return ytest::Bank(bank);
}

TEST(GaborFilterBankCreate, FiltersInScaleMajorOrder)
{
    const ytest::Bank bank = bankOf(2, 3, 4);
    ASSERT_EQ(GaborFilterCount(*bank), 12);
    EXPECT_EQ(GaborPointCount(*bank), 0);
    for (YInt32 s = 0; s < 3; ++s) {
        for (YInt32 o = 0; o < 4; ++o) {
            // Index 6 is s = 1, o = 2: the frequency of scale 3 and the angle pi / 2. The first
            // scale shifts the frequency, not the index.
            const GaborFilter& filter = *bank->Filters[s * 4 + o];
            EXPECT_EQ(filter.K, GaborScaleFrequency(2 + s));
            EXPECT_EQ(filter.Theta, o * std::numbers::pi / 4);
        }
    }
}

TEST(GaborFilterBankCreate, EveryFailureIsOperationFailed)
{
    GaborFilterBank* bank = nullptr;
    EXPECT_EQ(GaborFilterBankCreate(0, 8, 16, nullptr), -1);
    EXPECT_Y_ERROR(GaborFilterBankCreate(0, 0, 16, &bank), -1, L"Operation failed");
    EXPECT_EQ(GaborFilterBankCreate(0, 8, 0, &bank), -1);
    // Frequencies halve every four scales in the GaborFilter tests; carried on to scale 60 that is
    // about 0.00005, well under the 0.01 that GaborFilterCreate refuses.
    EXPECT_EQ(GaborFilterBankCreate(60, 1, 1, &bank), -1); // a frequency too low for any window
    EXPECT_EQ(bank, nullptr);
    ytest::failEachAllocation([&] { return GaborFilterBankCreate(0, 2, 3, &bank); },
                              [&](YResult result) {
                                  EXPECT_EQ(result, -1);
                                  EXPECT_EQ(bank, nullptr);
                              });
    // The last run under failEachAllocation has no failure and leaves a real bank behind, which
    // must be freed here.
    GaborFilterBankFree(bank);
}

// A point 5 pixels from the left edge clips scale 7's 55-wide window to 5 + 1 + 27
// columns; its kernel means are taken over the same columns.
TEST(GaborFilterBankSetGrid, KernelMeansOverTheClippedWindow)
{
    const ytest::Bank created = bankOf(7, 1, 16);
    // The holder gives out a pointer to const, but the bank itself was created non-const, so
    // casting const away to set the grid is well defined.
    auto* bank = const_cast<GaborFilterBank*>(created.get());
    const YInt32 xs[] = {5, 75, 150};
    const YInt32 ys[] = {75, 0};
    ASSERT_EQ(GaborFilterBankSetGrid(bank, xs, 3, ys, 2, 151, 151), 0);
    EXPECT_EQ(GaborPointCount(*bank), 6);
    EXPECT_EQ(bank->XList[2], 150);
    EXPECT_EQ(bank->YList[1], 0);
    for (YInt32 f = 0; f < 16; ++f) {
        const GaborFilter& filter = *bank->Filters[f];
        ASSERT_EQ(filter.Width, 55);
        for (YInt32 j = 0; j < 2; ++j) {
            for (YInt32 i = 0; i < 3; ++i) {
                // Kernel columns and rows inside the image for the point (xs[i], ys[j]).
                const int firstColumn = 27 - std::min(xs[i], 27), lastColumn = 27 + std::min(27, 150 - xs[i]);
                // Kernel index 27 is the centre and lies on the point itself. For y = 0 the rows
                // run from 27 to 54, which is 28 rows; for y = 75 all 55 are inside.
                const int firstRow = 27 - std::min(ys[j], 27), lastRow = 27 + std::min(27, 150 - ys[j]);
                double real = 0, imaginary = 0;
                for (int r = firstRow; r <= lastRow; ++r) {
                    for (int c = firstColumn; c <= lastColumn; ++c) {
                        real += filter.Real[r * 55 + c];
                        imaginary += filter.Imaginary[r * 55 + c];
                    }
                }
                if (i == 0) {
                    EXPECT_EQ(lastColumn - firstColumn + 1, 33);
                }
                // The mean divides by the cells inside the image, not by 55 * 55: the corner point
                // (150, 0) has 28 * 28 = 784.
                const double cells = double(lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
                // Six points per filter and three per row: filter 1, row 1, column 2 is 6 + 3 + 2
                // = 11.
                const size_t index = size_t(f) * 6 + size_t(j) * 3 + size_t(i);
                EXPECT_NEAR(bank->MeanReal[index], real / cells, 1e-15) << f << " " << i << "," << j;
                EXPECT_NEAR(bank->MeanImaginary[index], imaginary / cells, 1e-15) << f << " " << i << "," << j;
            }
        }
    }
}

TEST(GaborFilterBankSetGrid, RefusesGridsOutsideTheImageAndKeepsTheFormerOne)
{
    const ytest::Bank created = bankOf(0, 1, 2);
    auto* bank = const_cast<GaborFilterBank*>(created.get());
    const YInt32 list[] = {10, 20};
    ASSERT_EQ(GaborFilterBankSetGrid(bank, list, 2, list, 1, 30, 30), 0);
    // 30 is one past the last column of a 30-wide image. The last column itself is valid, as 150
    // of 151 is in the test above.
    const YInt32 outside[] = {10, 30};
    const YInt32 negative[] = {-1};
    EXPECT_Y_ERROR(GaborFilterBankSetGrid(nullptr, list, 2, list, 2, 30, 30), -11, L"pBank is NULL", L"pBank");
    EXPECT_Y_ERROR(GaborFilterBankSetGrid(bank, outside, 2, list, 2, 30, 30), -12, L"pXList is out of range", L"pXList");
    EXPECT_Y_ERROR(GaborFilterBankSetGrid(bank, list, 2, negative, 1, 30, 30), -12, L"pYList is out of range", L"pYList");
    EXPECT_Y_ERROR(GaborFilterBankSetGrid(bank, nullptr, 2, list, 2, 30, 30), -11, L"pXList is NULL", L"pXList");
    EXPECT_Y_ERROR(GaborFilterBankSetGrid(bank, list, -1, list, 2, 30, 30), -12, L"pXList is less than zero", L"pXList");
    EXPECT_Y_ERROR(GaborFilterBankSetGrid(bank, list, 2, list, 2, 0, 30), -12, L"imageWidth is out of range",
                   L"imageWidth");
    EXPECT_Y_ERROR(GaborFilterBankSetGrid(bank, list, 2, list, 2, 30, -3), -12, L"imageHeight is out of range",
                   L"imageHeight");
    // The refused calls asked for other counts, so 2 x 1 here shows that none of them replaced the
    // grid partway.
    EXPECT_EQ(bank->XCount, 2);
    EXPECT_EQ(bank->YCount, 1);
    // The new grid differs from the old in both counts and in image size, so a change made before
    // a failing allocation can be seen. Its coordinates, 10 and 20, fit the 25 x 25 image.
    ytest::failEachAllocation([&] { return GaborFilterBankSetGrid(bank, list, 1, list, 2, 25, 25); },
                              [&](YResult result) {
                                  EXPECT_EQ(result, -4);
                                  EXPECT_EQ(bank->ImageWidth, 30);
                              });
    EXPECT_EQ(bank->XCount, 1); // the last, unfailed run replaced the grid
    EXPECT_EQ(bank->YCount, 2);
    EXPECT_EQ(bank->ImageWidth, 25);
}

} // namespace
