/*
 * Checks an integral image with margins, and the rectangle sums read from it. Creation hands back
 * a block that the caller must free, which the tests wrap in a smart pointer. Sums are compared
 * with direct ones over every small rectangle inside the margins, then over large white frames
 * where the 32-bit cells wrap. The last tests make sure that a refused or failed creation leaves a
 * null pointer.
 */
#include "biometrics/extractors/face/imaging/IntegralImage.h"

#include "allocation_failures.h"
#include "gray_images.h"
#include "support/error_assertions.h"

#include <algorithm>
#include <memory>

namespace {

using ytest::grayImage;

// The block has to go back through IntegralImageFree, so the smart pointer needs this deleter in
// place of the default delete.
struct IntegralFree {
    void operator()(YUInt32* block) const { IntegralImageFree(block); }
};
using Integral = std::unique_ptr<YUInt32, IntegralFree>;

Integral integralOf(const ytest::Image& image, YInt32 px, YInt32 py)
{
    YUInt32* block = nullptr;
    // A fatal assertion cannot be used in a function that returns a value, so a failed creation is
    // reported here and the caller receives whatever pointer was left.
    EXPECT_EQ(IntegralImageCreate(image.get(), px, py, &block), 0);
    return Integral(block);
}

// Splits the flat block into rows, so that a mismatch prints as a table. The caller must pass the
// full width and height with margins, since the block carries no size that is read here.
std::vector<std::vector<YUInt32>> cellsOf(const YUInt32* block, size_t width, size_t height)
{
    std::vector<std::vector<YUInt32>> rows(height);
    for (size_t r = 0; r < height; ++r) rows[r].assign(block + r * width, block + (r + 1) * width);
    return rows;
}

TEST(IntegralImage, MarginsRepeatTheLastColumnAndRow)
{
    const ytest::Image image = grayImage({{1, 2}, {3, 4}});
    const Integral integral = integralOf(image, 1, 1);
    // A side has 2 + 2 x 1 + 1 = 5 cells: the image, a margin on both sides and one extra line of
    // zeros. The first image row gives 1 and 1 + 2 = 3, the second 1 + 3 = 4 and 1 + 2 + 3 + 4 =
    // 10.
    const std::vector<std::vector<YUInt32>> expected = {
        {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 3, 3}, {0, 0, 4, 10, 10}, {0, 0, 4, 10, 10}};
    EXPECT_EQ(cellsOf(integral.get(), 5, 5), expected);
}

TEST(IntegralImage, RectangleSumsCountOnlyPixelsInsideTheImage)
{
    // Pixel (x, y) = x + 10 y on 5 x 4, margins 3 and 2; every rectangle within the
    // margins against a direct sum.
    const YInt32 width = 5, height = 4, px = 3, py = 2;
    const ytest::Image image = grayImage(width, height, [](YUInt32 x, YUInt32 y) { return int(x + 10 * y); });
    const Integral integral = integralOf(image, px, py);
    // The stride counts cells, not bytes, and must match the margins used at creation: 5 + 2 x 3 +
    // 1 = 12.
    const YInt32 stride = width + 2 * px + 1;
    for (YInt32 top = -py; top <= height + py; ++top) {
        // The far edges are exclusive, so starting at bottom = top includes empty rectangles,
        // whose sum must be 0.
        for (YInt32 bottom = top; bottom <= height + py; ++bottom) {
            for (YInt32 left = -px; left <= width + px; ++left) {
                for (YInt32 right = left; right <= width + px; ++right) {
                    YUInt32 expected = 0;
                    for (YInt32 y = std::max(top, 0); y < std::min(bottom, height); ++y) {
                        for (YInt32 x = std::max(left, 0); x < std::min(right, width); ++x) expected += x + 10 * y;
                    }
                    ASSERT_EQ(IntegralImageRectSum(integral.get(), stride, px, py, left, top, right, bottom), expected)
                        << left << "," << top << " " << right << "," << bottom;
                }
            }
        }
    }
}

// A white 3000 x 3000 frame sums to 2.3e9, past int32, and a 4200 x 4200 one to 4.5e9,
// past uint32; rectangles up to 2^32 / 255 pixels still sum exactly through the
// wrapping cells.
TEST(IntegralImage, RectangleSumsOfLargeWhiteFramesAreExact)
{
    struct Rect {
        YInt32 left, top, right, bottom;
    };
    const YInt32 px = 2, py = 2;
    for (const YInt32 side : {3000, 4200}) {
        const ytest::Image image = ytest::uniformImage(side, side, 255);
        const Integral integral = integralOf(image, px, py);
        const YInt32 stride = side + 2 * px + 1;
        const YInt32 end = side + px;
        // Limits the last large square to 4000 a side. For side 4200 it starts at 202 and covers
        // 3998 x 3998 image pixels; for side 3000 it starts at -2 and takes in the whole image.
        const YInt32 far = std::max(end - 4000, -px);
        for (const Rect& r : {Rect{0, 0, 100, 100}, Rect{0, 0, 3000, 3000}, Rect{side - 3000, side - 3000, end, end},
                              Rect{-2, -2, end, 1}, Rect{far, far, end, end}, Rect{-2, 10, 30, end}}) {
            // Margin pixels add nothing, so the rectangle is first cut to the image to count the
            // white pixels behind the expected sum.
            const YUInt64 pixels = YUInt64(std::min(r.right, side) - std::max(r.left, 0)) *
                                   YUInt64(std::min(r.bottom, side) - std::max(r.top, 0));
            // 16843009 x 255 is 2^32 - 1, the largest sum a cell can hold. Beyond it the wrapped
            // difference would no longer equal the true sum.
            ASSERT_LE(pixels, 16843009u);
            EXPECT_EQ(IntegralImageRectSum(integral.get(), stride, px, py, r.left, r.top, r.right, r.bottom),
                      255 * pixels)
                << side << ": " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
        }
    }
}

TEST(IntegralImage, RefusesBadArgumentsAndLeavesNoBlock)
{
    const ytest::Image image = grayImage({{1, 2}, {3, 4}});
    // Starts from a non-null value, so the check below proves that the refused call cleared the
    // pointer.
    YUInt32* block = reinterpret_cast<YUInt32*>(&block);
    EXPECT_Y_ERROR(IntegralImageCreate(nullptr, 1, 1, &block), -11, L"pImage is NULL", L"pImage");
    EXPECT_EQ(block, nullptr);
    EXPECT_Y_ERROR(IntegralImageCreate(image.get(), 1, 1, nullptr), -11, L"ppIntegral is NULL", L"ppIntegral");

    const ytest::Image rgb = ytest::makeImage(ypfRgb, 2, 2);
    EXPECT_EQ(IntegralImageCreate(rgb.get(), 1, 1, &block), -10);
    EXPECT_EQ(IntegralImageCreate(image.get(), -1, 0, &block), -12);
    EXPECT_EQ(IntegralImageCreate(image.get(), 0, -1, &block), -12);
    // 2^29 + 3 cells per row: refused before anything is allocated.
    EXPECT_EQ(IntegralImageCreate(image.get(), 1 << 28, 0, &block), -4);
    EXPECT_EQ(block, nullptr);
}

TEST(IntegralImage, FailedAllocationLeavesNoBlock)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::Image image = grayImage({{1, 2}, {3, 4}});
    YUInt32* block = nullptr;
    const std::size_t failures = ytest::failEachAllocation(
        [&] { return IntegralImageCreate(image.get(), 1, 1, &block); },
        [&](YResult result) {
            EXPECT_EQ(result, -4);
            EXPECT_EQ(block, nullptr);
        });
    EXPECT_EQ(failures, 1u);
    // The block now belongs to the call that succeeded after the failure and has to be freed;
    // freeing null must also be harmless.
    IntegralImageFree(block);
    IntegralImageFree(nullptr);
}

} // namespace
