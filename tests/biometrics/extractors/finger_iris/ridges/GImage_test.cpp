/*
 * Checks the full and the light image computation pixel by pixel against slow references that
 * recount every window from scratch. Each random case builds a two-valued image and an orientation
 * image, takes the expected result first, and then lets the tested function overwrite the image in
 * place. The last test covers hand-made images, the error codes and failing allocations, after
 * which the image must be unchanged.
 */
#include "biometrics/extractors/finger_iris/ridges/GImage.h"

#include "data/finger_ridge_kernels/RidgeKernelTables.h"
#include "support/counting_allocator.h"
#include "window_reference.h"

#include <gtest/gtest.h>

namespace {

using namespace y::ridges;
using ytest::TestRows;

TestRows naiveGImage(const TestRows& binary, const TestRows& orientations, int window)
{
    const int w = binary.w(), h = binary.h();
    TestRows out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int64_t n = 0, m = 0;
            ytest::forClippedWindow(w, h, x, y, window, [&](int xx, int yy) {
                // The 3 x 3 sum needs a full ring of neighbours, so the outermost pixels are not
                // counted. In an image less than 3 pixels wide or high n stays 0, and so does the
                // output.
                if (xx < 1 || yy < 1 || xx > w - 2 || yy > h - 2 || (orientations.at(xx, yy) & 0x80)) return;
                ++n;
                int s = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) s += binary.at(xx + dx, yy + dy);
                // The sum lies in 0..2295 and the bounds cut 9 off either end. With pixels of 0
                // and 255 this counts the neighbourhoods that hold both values: one white pixel
                // gives 255 and eight give 2040, while none (0) and nine (2295) fail.
                m += s >= 9 && s <= 2286;
            });
            // The share is truncated before the correction is applied, and exact equality depends
            // on that order: m = 3 of n = 4 gives 191, which is then scaled by the percentage for
            // the orientation without its bad bit.
            out.at(x, y) = n == 0 ? 0 : uint8_t((255 * m / n) * RidgeDensityCorrection[orientations.at(x, y) & 0x7F] / 100);
        }
    return out;
}

// Light path: the window of 2W + 1 half-pixel samples around sample (2x, 2y).
TestRows naiveGImageLight(const TestRows& binary, const TestRows& orientations, int window)
{
    const int w = binary.w(), h = binary.h();
    TestRows out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int64_t n = 0, m = 0;
            for (int j = std::max(0, 2 * y - window); j <= std::min(2 * h - 2, 2 * y + window); ++j)
                for (int i = std::max(0, 2 * x - window); i <= std::min(2 * w - 2, 2 * x + window); ++i) {
                    const int px = i / 2, py = j / 2;
                    // Sample 0 would need pixel -1. The last sample, 2w - 2, is even and pairs
                    // pixel w - 1 with w - 2, so the upper end needs no such check.
                    if (i < 1 || j < 1 || (orientations.at(px, py) & 0x80)) continue;
                    ++n;
                    // An odd sample leans towards the next pixel and an even one towards the
                    // previous: i = 5 pairs pixel 2 with 3, i = 4 pairs pixel 2 with 1.
                    const int sx = i % 2 ? px + 1 : px - 1, sy = j % 2 ? py + 1 : py - 1;
                    // The weights add up to 9, so the sum has the range of the 3 x 3 sum and the
                    // same bounds apply.
                    const int s = 4 * binary.at(px, py) + 2 * binary.at(sx, py) + 2 * binary.at(px, sy) + binary.at(sx, sy);
                    m += s >= 9 && s <= 2286;
                }
            out.at(x, y) = n == 0 ? 0 : uint8_t((255 * m / n) * RidgeDensityCorrection[orientations.at(x, y) & 0x7F] / 100);
        }
    return out;
}

TEST(GImage, EqualsTheReferenceOnRandomBinaryImages)
{
    uint64_t seed = 1;
    for (const auto& [w, h] : ytest::referenceSizes())
        for (int window : {0, 1, 4, 20}) {
            TestRows binary = TestRows::random(w, h, seed++);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) binary.at(x, y) = binary.at(x, y) < 128 ? 0 : 255;
            TestRows orientations = TestRows::random(w, h, seed++);
            const TestRows expected = naiveGImage(binary, orientations, window);
            ASSERT_EQ(ComputeGImage(w, h, binary.rows(), orientations.rows(), window), 0);
            EXPECT_EQ(binary.pixels(), expected.pixels()) << ytest::sizeName(w, h, window);
        }
}

TEST(GImage, LightEqualsTheReferenceOnRandomBinaryImages)
{
    uint64_t seed = 500;
    for (const auto& [w, h] : ytest::referenceSizes())
        for (int window : {0, 1, 2, 5, 40}) {
            TestRows binary = TestRows::random(w, h, seed++);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) binary.at(x, y) = binary.at(x, y) < 100 ? 0 : 255;
            TestRows orientations = TestRows::random(w, h, seed++);
            const TestRows expected = naiveGImageLight(binary, orientations, window);
            ASSERT_EQ(ComputeGImageLight(w, h, binary.rows(), orientations.rows(), window), 0);
            EXPECT_EQ(binary.pixels(), expected.pixels()) << ytest::sizeName(w, h, window);
        }
}

TEST(GImage, EdgeCases)
{
    // A window of nothing but bad pixels gives 0; all edges at a horizontal orientation 255.
    TestRows checker(9, 9), bad(9, 9, 0x80), good(9, 9, 0);
    // Every 3 x 3 block of the board holds 4 or 5 white pixels, a sum of 1020 or 1275, so each
    // counted pixel is an edge.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) checker.at(x, y) = (x + y) % 2 ? 255 : 0;
    TestRows allBad = checker;
    ASSERT_EQ(ComputeGImage(9, 9, allBad.rows(), bad.rows(), 2), 0);
    EXPECT_EQ(allBad.pixels(), TestRows(9, 9, 0).pixels());
    TestRows allBadLight = checker;
    ASSERT_EQ(ComputeGImageLight(9, 9, allBadLight.rows(), bad.rows(), 3), 0);
    EXPECT_EQ(allBadLight.pixels(), TestRows(9, 9, 0).pixels());
    TestRows allEdges = checker;
    ASSERT_EQ(ComputeGImage(9, 9, allEdges.rows(), good.rows(), 2), 0);
    EXPECT_EQ(allEdges.pixels(), TestRows(9, 9, 255).pixels());

    EXPECT_EQ(ComputeGImage(9, 9, nullptr, good.rows(), 1), -11);
    EXPECT_EQ(ComputeGImage(9, 9, checker.rows(), nullptr, 1), -11);
    EXPECT_EQ(ComputeGImage(9, 9, checker.rows(), good.rows(), -1), -12);
    EXPECT_EQ(ComputeGImageLight(9, 9, nullptr, good.rows(), 1), -11);
    EXPECT_EQ(ComputeGImageLight(9, 9, checker.rows(), good.rows(), -1), -12);
    // Twice this width does not fit a 32-bit int, and the rows hold only 9 pixels, so the call has
    // to give up before it reads them.
    EXPECT_EQ(ComputeGImageLight((1 << 30) + 1, 1, checker.rows(), good.rows(), 1), -4);

    Y_REQUIRE_ALLOCATION_COUNTING();
    // Each pass lets one more allocation succeed, until a run completes without a failed one.
    for (size_t successes = 0; successes < 30; ++successes) {
        TestRows image = checker;
        ytest::AllocationFailure failure(successes);
        const YResult result = ComputeGImage(9, 9, image.rows(), good.rows(), 2);
        if (!failure.failed()) break;
        EXPECT_EQ(result, -4) << successes;
        EXPECT_EQ(image.pixels(), checker.pixels()) << successes;
    }
    for (size_t successes = 0; successes < 40; ++successes) {
        TestRows image = checker;
        // Armed after the copy above, so that only allocations of the tested call can fail.
        ytest::AllocationFailure failure(successes);
        const YResult result = ComputeGImageLight(9, 9, image.rows(), good.rows(), 2);
        if (!failure.failed()) break;
        EXPECT_EQ(result, -4) << successes;
        EXPECT_EQ(image.pixels(), checker.pixels()) << successes;
    }
}

} // namespace
