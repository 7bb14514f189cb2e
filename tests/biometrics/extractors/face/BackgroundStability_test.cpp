#include "biometrics/extractors/face/BackgroundStability.h"
#include "images/images.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ytest::Image;

TEST(BlockAverages, TruncatedMeansOfTheWholeBlocksInRowOrder)
{
    // 9 x 6: two whole blocks side by side; the last column and rows fall outside.
    Image image = ytest::makeImage(ypfGrayscale, 9, 6);
    for (YUInt32 y = 0; y < 6; ++y) {
        for (YUInt32 x = 0; x < 9; ++x) {
            YByte value = 255;
            if (x < 4 && y < 4) value = static_cast<YByte>(y * 4 + x); // 0..15: mean 7.5
            if (x >= 4 && x < 8 && y < 4) value = static_cast<YByte>(x == 4 && y == 0 ? 30 : 20); // 20.625
            ytest::rowBytes(image, y)[x] = value;
        }
    }
    const BlockAverages grid = BlockAveragesOf(image.get());
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.rows, 1);
    EXPECT_EQ(grid.means, (std::vector<YInt32>{7, 20}));
}

TEST(BackgroundRegion, SpansBothRectanglesWithTruncatedMargins)
{
    const struct {
        const char* name;
        YFaceRectangle first, second;
        BackgroundRegion region;
    } cases[] = {
        // 0.3 x 15 = 4.5 and 1.3 x 15 = 19.5 truncate; 0.3 x 10 = 3, 1.3 x 25 = 32.5.
        {"first further left and lower", {10, 20, 15, 25}, {12, 18, 10, 10}, {6, 15, 29, 52}},
        {"second further left and right", {10, 20, 10, 10}, {5, 22, 30, 9}, {-4, 17, 44, 33}},
        // Equal x and y: the margins of the second (3, not 6); the first reaches further.
        {"equal near edges go to the second", {0, 0, 20, 20}, {0, 0, 10, 10}, {-3, -3, 26, 26}},
        // Equal right and bottom edges: the second's 10 + 13, not the first's 0 + 26.
        {"equal far edges go to the second", {0, 0, 20, 20}, {10, 10, 10, 10}, {-6, -6, 23, 23}},
        // -0.3 x 7 = -2.1 truncates toward zero.
        {"margins at the origin", {0, 0, 7, 7}, {0, 0, 7, 7}, {-2, -2, 9, 9}},
    };
    for (const auto& c : cases) {
        const BackgroundRegion region = BackgroundRegionOf(c.first, c.second);
        EXPECT_EQ(region.left, c.region.left) << c.name;
        EXPECT_EQ(region.top, c.region.top) << c.name;
        EXPECT_EQ(region.right, c.region.right) << c.name;
        EXPECT_EQ(region.bottom, c.region.bottom) << c.name;
    }
}

TEST(BackgroundDifference, CountsTheBlocksAboveBelowAndBesideTheRegion)
{
    // 5 x 5 blocks (pixels 0..19): only the top-left block differs, by 1200, so the result
    // is 1200 divided by the number of blocks counted.
    BlockAverages current{5, 5, std::vector<YInt32>(25, 100)};
    const BlockAverages earlier{5, 5, std::vector<YInt32>(25, 100)};
    current.means[0] = 1300;
    const struct {
        const char* name;
        BackgroundRegion region;
        YInt32 difference;
    } cases[] = {
        // Rows 0 and 4 wholly outside, columns 0 and 4 beside it in rows 1-3: 16 blocks.
        {"a ring of blocks", {6, 6, 13, 13}, 1200 / 16},
        // A block touching the region counts for nothing: y + 3 = 7 is not above 7, but
        // above 8, which adds row 1.
        {"row 1 touches a top of 7", {6, 7, 13, 13}, 1200 / 16},
        {"row 1 lies wholly above a top of 8", {6, 8, 13, 13}, 1200 / 19},
        // x + 3 = 7 < 8: column 1 lies wholly left; x = 16 > 15 for the right.
        {"wholly left of it", {8, 6, 15, 13}, 1200 / 19},
        {"the region covers every block", {-5, -5, 30, 30}, 0},
        {"the region covers the differing block", {0, 0, 13, 13}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackgroundDifference(current, earlier, c.region), c.difference) << c.name;
    }
}

// Frames whose every pixel is base + step x index, with one face rectangle in all.
struct Frames {
    std::vector<Image> images;
    std::vector<HYImage> handles;
    std::vector<YFaceRectangle> rectangles;

    Frames(int n, int step, YUInt32 width = 40, YUInt32 height = 40)
    {
        for (int j = 0; j < n; ++j) {
            images.push_back(ytest::makeImage(ypfGrayscale, width, height));
            for (YUInt32 y = 0; y < height; ++y) {
                std::fill_n(ytest::rowBytes(images.back(), y), width, static_cast<YByte>(20 + step * j));
            }
            handles.push_back(images.back().get());
            rectangles.push_back({14, 14, 10, 10});
        }
    }
    YInt32 stability() const { return BackgroundStability(handles.data(), rectangles.data(), static_cast<YInt32>(handles.size())); }
};

TEST(BackgroundStability, ThirtyLessTheMeanChangeAroundTheFace)
{
    EXPECT_EQ(Frames(10, 0).stability(), 30);
    // 9 comparisons with the frame before (10 each) and 5 with the frame five back (50
    // each): 340 / 14 = 24. The frame four back would give 290 / 14 = 20.
    EXPECT_EQ(Frames(10, 10).stability(), 30 - 24);
    EXPECT_EQ(Frames(9, 10).stability(), 0) << "fewer than 10 frames";
    Frames resized(10, 10);
    resized.images[6] = ytest::makeImage(ypfGrayscale, 40, 44);
    resized.handles[6] = resized.images[6].get();
    EXPECT_EQ(resized.stability(), 0) << "frames of differing sizes";
}

} // namespace
