/*
 * Checks that a pool of non-face windows hands back the pixels of the pictures it was built from.
 * Pictures become levels, one for each variant, and a window is named by its level and corner. The
 * tests compare windows with the source pixel by pixel, count levels and windows, and draw at
 * random to see that every level is reached and no window leaves its level.
 */
#include "tools/face_cascades/training/NegativePool.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using namespace facecascades;

// A 30 x 26 picture of distinct-looking pixels: one pyramid level each (26 / 1.25 < 24).
GrayImage numberedPicture()
{
    GrayImage picture{30, 26, {}};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(static_cast<uint8_t>((x * 7 + y * 13) % 251));
    return picture;
}

TEST(NegativePoolTest, WindowsAreReadBackFromTheIntegralsUprightAndMirrored)
{
    const GrayImage picture = numberedPicture();
    const NegativePool pool({picture});
    // Three contrasts, each upright and mirrored.
    ASSERT_EQ(pool.levels().size(), 6u);
    // A level has 30 - 24 + 1 = 7 places across and 26 - 24 + 1 = 3 down, so the six hold 6 x 21 =
    // 126 windows.
    EXPECT_EQ(pool.windowCount(), 6u * 7u * 3u);

    const int x = 4, y = 2;
    const Window upright = pool.windowAt({0, x, y});
    // Level 3 is the mirrored partner of level 0 at the same contrast. Its column 4 is column 30 -
    // 1 - 4 = 25 of the picture.
    const Window mirrored = pool.windowAt({3, x, y});
    for (int wy = 0; wy < windowSize; ++wy) {
        for (int wx = 0; wx < windowSize; ++wx) {
            const auto at = static_cast<size_t>(wy * windowSize + wx);
            ASSERT_EQ(upright[at], picture.at(x + wx, y + wy)) << wx << "," << wy;
            ASSERT_EQ(mirrored[at], picture.at(picture.width - 1 - (x + wx), y + wy)) << wx << "," << wy;
        }
    }
}

TEST(NegativePoolTest, WithoutVariantsThePictureIsTakenAsItIs)
{
    const GrayImage picture = numberedPicture();
    const NegativePool pool({picture}, NegativePool::Variants::none);
    ASSERT_EQ(pool.levels().size(), 1u);
    EXPECT_EQ(pool.windowCount(), 7u * 3u);
    // The last window of the level: 6 + 24 = 30 and 2 + 24 = 26 touch the right and bottom edges,
    // so an offset too large by one would show here.
    const Window w = pool.windowAt({0, 6, 2});
    for (int wy = 0; wy < windowSize; ++wy)
        for (int wx = 0; wx < windowSize; ++wx)
            ASSERT_EQ(w[static_cast<size_t>(wy * windowSize + wx)], picture.at(6 + wx, 2 + wy)) << wx << "," << wy;
}

TEST(NegativePoolTest, PicturesAsTheyAreKeepTheirContrastUprightAndMirrored)
{
    const GrayImage picture = numberedPicture();
    GrayImage faint = picture;
    // Squeezes the values into 100 to 115. Any contrast change made by the pool would alter them
    // and fail the exact comparison below.
    for (uint8_t& p : faint.pixels) p = static_cast<uint8_t>(100 + p / 16);
    const NegativePool pool({picture}, NegativePool::Variants::all, {faint});
    // Six levels of the picture's variants, then the faint copy upright and mirrored only.
    ASSERT_EQ(pool.levels().size(), 8u);
    const Window upright = pool.windowAt({6, 3, 1});
    const Window mirrored = pool.windowAt({7, 3, 1});
    for (int wy = 0; wy < windowSize; ++wy) {
        for (int wx = 0; wx < windowSize; ++wx) {
            const auto at = static_cast<size_t>(wy * windowSize + wx);
            ASSERT_EQ(upright[at], faint.at(3 + wx, 1 + wy)) << wx << "," << wy;
            ASSERT_EQ(mirrored[at], faint.at(faint.width - 1 - (3 + wx), 1 + wy)) << wx << "," << wy;
        }
    }
    // Without variants the faint picture adds one upright level and no mirrored one, hence two.
    EXPECT_EQ(NegativePool({picture}, NegativePool::Variants::none, {faint}).levels().size(), 2u);
}

TEST(NegativePoolTest, DrawsReachEveryLevelAndStayInside)
{
    const NegativePool pool({numberedPicture()});
    TrainingRandom random(5);
    std::set<size_t> levels;
    for (int i = 0; i < 2000; ++i) {
        const PoolWindow at = pool.draw(random);
        ASSERT_LT(at.level, pool.levels().size());
        const PoolLevel& level = pool.levels()[at.level];
        ASSERT_GE(at.x, 0);
        ASSERT_GE(at.y, 0);
        // Equality is allowed because x + windowSize is one past the last column: in a level 30
        // wide, x may be 6 at most.
        ASSERT_LE(at.x + windowSize, level.width);
        ASSERT_LE(at.y + windowSize, level.height);
        levels.insert(at.level);
    }
    EXPECT_EQ(levels.size(), pool.levels().size());
}

TEST(NegativePoolTest, PicturesSmallerThanAWindowAreRefused)
{
    // Only the width is short, by one pixel. The height and the number of pixels are in order, so
    // nothing else can cause the refusal.
    EXPECT_THROW(NegativePool({GrayImage{23, 40, std::vector<uint8_t>(23 * 40, 9)}}), std::invalid_argument);
}

} // namespace
