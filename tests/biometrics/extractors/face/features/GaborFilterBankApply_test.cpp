/*
 * Checks the filter bank's output against a directly computed correlation, between a coarse and a
 * fine grid, on flat images and on refused arguments. The successful runs go through applyBank,
 * which sizes both output arrays from the bank. Results are laid out filter by filter, then grid
 * row by grid row, then column, and the index arithmetic in the tests depends on that order. The
 * refusal test calls GaborFilterBankApply directly, so that it can pass bad arguments and look at
 * a buffer afterwards.
 */
#include "biometrics/extractors/face/features/GaborFilterBank.h"

#include "gabor_banks.h"
#include "support/error_assertions.h"

#include <cstring>

namespace {

// The two output planes of one run, which share the same indexing: filter * point count + row *
// XCount + column.
struct Responses {
    std::vector<YDouble> real, imaginary;
};

// Passes the image size stored in the bank, so pixels must hold ImageWidth * ImageHeight bytes.
// Failure is recorded with EXPECT, not ASSERT, since a function that returns a value cannot use
// ASSERT; the caller then goes on with the zero-initialised vectors.
Responses applyBank(const GaborFilterBank& bank, const std::vector<YByte>& pixels)
{
    const size_t count = size_t(GaborFilterCount(bank)) * size_t(GaborPointCount(bank));
    Responses out{std::vector<YDouble>(count), std::vector<YDouble>(count)};
    EXPECT_EQ(GaborFilterBankApply(&bank, bank.ImageWidth, bank.ImageHeight, pixels.data(), out.real.data(),
                                   out.imaginary.data()),
              0);
    return out;
}

// Grid indexes checked against the direct correlation: the border ones, whose windows
// are clipped, and the middle one. The coarse grid is checked whole.
bool checkedIndex(const GaborFilterBank& bank, YInt32 index)
{
    const YInt32 last = bank.XCount - 1;
    // A 47-wide grid, for example, keeps indexes 0, 1, 23, 45 and 46. Row indexes go through the
    // same test, so they too are measured against XCount.
    return bank.XCount <= 9 || index <= 1 || index >= last - 1 || index == last / 2;
}

TEST(GaborFilterBankApply, EqualsTheDirectCorrelationWithZeroMeanClippedKernels)
{
    for (const GaborFilterBank* bank : {&ytest::coarseBank(), &ytest::fineBank()}) {
        SCOPED_TRACE(testing::Message() << bank->XCount << " x " << bank->YCount << " grid");
        const std::vector<YByte> pixels = ytest::randomPixels(151 * 151, unsigned(bank->XCount));
        const Responses out = applyBank(*bank, pixels);
        const size_t points = size_t(GaborPointCount(*bank));
        for (YInt32 f = 0; f < GaborFilterCount(*bank); ++f) {
            for (YInt32 j = 0; j < bank->YCount; ++j) {
                for (YInt32 i = 0; i < bank->XCount; ++i) {
                    if (!checkedIndex(*bank, i) || !checkedIndex(*bank, j)) continue;
                    const ytest::DirectResponse direct = ytest::directResponse(
                        *bank->Filters[f], pixels.data(), 151, 151, bank->XList[i], bank->YList[j]);
                    // On a 9 x 9 grid, filter 2, row 1, column 3 is 2 * 81 + 1 * 9 + 3 = 174.
                    const size_t index = size_t(f) * points + size_t(j) * size_t(bank->XCount) + size_t(i);
                    // A purely relative tolerance would shrink to nothing where the response is
                    // close to 0, so a small absolute part, proportional to the helper's scale, is
                    // added.
                    const double floor = 1e-12 * double(direct.scale);
                    ASSERT_NEAR(out.real[index], double(direct.real), 1e-9 * std::abs(double(direct.real)) + floor)
                        << "filter " << f << " point " << i << "," << j;
                    ASSERT_NEAR(out.imaginary[index], double(direct.imaginary),
                                1e-9 * std::abs(double(direct.imaginary)) + floor)
                        << "filter " << f << " point " << i << "," << j;
                }
            }
        }
    }
}

// The coarse grid's points are every third fine point from fine point (2, 2): their
// responses must be the very same doubles.
TEST(GaborFilterBankApply, CoarsePointsEqualTheCoincidingFinePointsBitForBit)
{
    const GaborFilterBank& coarse = ytest::coarseBank();
    const GaborFilterBank& fine = ytest::fineBank();
    const std::vector<YByte> pixels = ytest::randomPixels(151 * 151, 77);
    const Responses coarseOut = applyBank(coarse, pixels);
    const Responses fineOut = applyBank(fine, pixels);
    const size_t coarsePoints = size_t(GaborPointCount(coarse));
    const size_t finePoints = size_t(GaborPointCount(fine));
    for (YInt32 f = 0; f < GaborFilterCount(coarse); ++f) {
        for (YInt32 j = 0; j < coarse.YCount; ++j) {
            for (YInt32 i = 0; i < coarse.XCount; ++i) {
                const size_t c = size_t(f) * coarsePoints + size_t(j) * size_t(coarse.XCount) + size_t(i);
                // Each array needs its own stride, as the grids differ in points per filter and in
                // columns per row. Coarse point (1, 0) is fine point (5, 2).
                const size_t n = size_t(f) * finePoints + size_t(3 * j + 2) * size_t(fine.XCount) + size_t(3 * i + 2);
                // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
                ASSERT_EQ(std::memcmp(&coarseOut.real[c], &fineOut.real[n], sizeof(YDouble)), 0) << f << " " << i << "," << j;
                ASSERT_EQ(std::memcmp(&coarseOut.imaginary[c], &fineOut.imaginary[n], sizeof(YDouble)), 0)
                    << f << " " << i << "," << j;
            }
        }
    }
}

// A kernel whose mean over the clipped window is removed sums to 0 there, so a constant level
// cancels at border points too. The levels are both ends of the byte range and one between; the
// tolerance only leaves room for rounding.
TEST(GaborFilterBankApply, AUniformImageGivesNoResponse)
{
    for (const YByte level : {YByte{0}, YByte{97}, YByte{255}}) {
        const Responses out = applyBank(ytest::coarseBank(), std::vector<YByte>(151 * 151, level));
        for (size_t i = 0; i < out.real.size(); ++i) {
            ASSERT_NEAR(out.real[i], 0, 1e-9) << i;
            ASSERT_NEAR(out.imaginary[i], 0, 1e-9) << i;
        }
    }
}

TEST(GaborFilterBankApply, RefusesMissingArgumentsOtherSizesAndAnEmptyGrid)
{
    const GaborFilterBank& bank = ytest::coarseBank();
    const std::vector<YByte> pixels(151 * 151, 1);
    // The buffers have the full size and a recognisable fill, so a refused call that wrote to re
    // would be noticed below.
    std::vector<YDouble> re(size_t(GaborFilterCount(bank)) * size_t(GaborPointCount(bank)), -5), im = re;
    EXPECT_Y_ERROR(GaborFilterBankApply(nullptr, 151, 151, pixels.data(), re.data(), im.data()), -1, L"pBank is NULL",
                   L"pBank");
    EXPECT_Y_ERROR(GaborFilterBankApply(&bank, 151, 151, nullptr, re.data(), im.data()), -1, L"pPixels is NULL",
                   L"pPixels");
    EXPECT_Y_ERROR(GaborFilterBankApply(&bank, 151, 151, pixels.data(), nullptr, im.data()), -1, L"pReal is NULL",
                   L"pReal");
    EXPECT_Y_ERROR(GaborFilterBankApply(&bank, 151, 151, pixels.data(), re.data(), nullptr), -1,
                   L"pImaginary is NULL", L"pImaginary");
    // One dimension is wrong at a time, so neither the width check nor the height check can hide
    // behind the other.
    EXPECT_EQ(GaborFilterBankApply(&bank, 150, 151, pixels.data(), re.data(), im.data()), -2);
    EXPECT_EQ(GaborFilterBankApply(&bank, 151, 152, pixels.data(), re.data(), im.data()), -2);
    EXPECT_EQ(re, std::vector<YDouble>(re.size(), -5));

    GaborFilterBank* gridless = nullptr;
    ASSERT_EQ(GaborFilterBankCreate(0, 1, 2, &gridless), 0);
    // Ownership is taken before the next ASSERT, which would otherwise leak the bank by returning
    // early.
    const ytest::Bank holder(gridless);
    // Null lists are accepted when their counts are 0. The image size is then set and matches, so
    // the -3 below comes from the empty grid alone.
    ASSERT_EQ(GaborFilterBankSetGrid(gridless, nullptr, 0, nullptr, 0, 151, 151), 0);
    EXPECT_EQ(GaborFilterBankApply(gridless, 151, 151, pixels.data(), re.data(), im.data()), -3);
}

} // namespace
