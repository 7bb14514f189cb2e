// Thinning against a plain reference that copies the whole image for every
// sub-iteration and reads each neighbourhood directly, and the frame and pass limits.
#include "biometrics/extractors/finger_iris/ridges/ThinImage.h"
#include "row_images.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace ytest;

const std::set<int> deletedIndexes = {7,   14,  15,  28,  30,  31,  56,  60,  62,  63,  67,  88,
                                      97,  99,  112, 120, 124, 126, 131, 135, 143, 159, 191, 193,
                                      195, 208, 216, 224, 225, 227, 240, 248, 252, 254};

// Neighbour offsets for bits 7 .. 0 of the first sub-iteration; the second uses the
// opposite offsets.
const int offsets[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

void referenceThin(TestRows& image, int maxPasses)
{
    const int w = image.w(), h = image.h();
    std::vector<std::vector<bool>> flags(2, std::vector<bool>(size_t(h), true));
    for (int pass = 0; pass < maxPasses; ++pass) {
        bool removed = false;
        for (int sub = 0; sub < 2; ++sub) {
            const TestRows before = image;
            const int sign = sub == 0 ? 1 : -1;
            for (int y = 1; y < h - 1; ++y) {
                if (!flags[size_t(sub)][size_t(y)]) continue;
                bool rowRemoved = false;
                for (int x = 1; x < w - 1; ++x) {
                    if (before.at(x, y) != 0) continue;
                    int index = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        const int dx = sign * offsets[bit][0], dy = sign * offsets[bit][1];
                        if (before.at(x + dx, y + dy) == 0) index |= 1 << (7 - bit);
                    }
                    if (deletedIndexes.count(index) != 0) {
                        image.at(x, y) = 255;
                        rowRemoved = true;
                    }
                }
                flags[size_t(sub)][size_t(y)] = rowRemoved;
                removed = removed || rowRemoved;
            }
        }
        if (!removed) break;
    }
}

TestRows randomBinary(int w, int h, uint64_t seed, int blackPercent)
{
    TestRows image = TestRows::random(w, h, seed, 0, 99);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.at(x, y) = image.at(x, y) < blackPercent ? 0 : 255;
    return image;
}

TEST(ThinImage, EqualsThePlainReferenceOnRandomBinaries)
{
    const struct {
        int w, h, blackPercent, passes;
    } cases[] = {{40, 30, 50, 6}, {33, 47, 70, 6}, {64, 64, 85, 3}, {25, 25, 95, 20}, {3, 3, 100, 6}, {70, 5, 60, 1}};
    uint64_t seed = 11;
    for (const auto& c : cases) {
        const TestRows original = randomBinary(c.w, c.h, seed++, c.blackPercent);
        TestRows expected = original, actual = original;
        referenceThin(expected, c.passes);
        ASSERT_EQ(y::ridges::ThinImage(c.w, c.h, actual.rows(), c.passes), 0);
        EXPECT_EQ(actual.pixels(), expected.pixels()) << sizeName(c.w, c.h) << " black " << c.blackPercent;
        for (int x = 0; x < c.w; ++x) {
            EXPECT_EQ(actual.at(x, 0), original.at(x, 0));
            EXPECT_EQ(actual.at(x, c.h - 1), original.at(x, c.h - 1));
        }
        for (int y = 0; y < c.h; ++y) {
            EXPECT_EQ(actual.at(0, y), original.at(0, y));
            EXPECT_EQ(actual.at(c.w - 1, y), original.at(c.w - 1, y));
        }
    }
}

// A black square of side 21 needs several passes to thin; one pass leaves it thick, and
// the all-black frame never changes.
TEST(ThinImage, PassLimitLeavesThickRidgesAndTheFrameStays)
{
    TestRows once(25, 25, 255);
    for (int y = 2; y < 23; ++y)
        for (int x = 2; x < 23; ++x) once.at(x, y) = 0;
    for (int i = 0; i < 25; ++i) once.at(i, 0) = once.at(0, i) = once.at(i, 24) = once.at(24, i) = 0;
    TestRows full = once;
    ASSERT_EQ(y::ridges::ThinImage(25, 25, once.rows(), 1), 0);
    ASSERT_EQ(y::ridges::ThinImage(25, 25, full.rows(), 100), 0);
    const auto blackInside = [](const TestRows& image) {
        int count = 0;
        for (int y = 1; y < 24; ++y)
            for (int x = 1; x < 24; ++x) count += image.at(x, y) == 0;
        return count;
    };
    EXPECT_GT(blackInside(once), 200);
    EXPECT_LT(blackInside(full), 60);
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(full.at(i, 0) == 0 && full.at(0, i) == 0 && full.at(i, 24) == 0);
    TestRows untouched = full;
    ASSERT_EQ(y::ridges::ThinImage(25, 25, untouched.rows(), 0), 0);
    EXPECT_EQ(untouched.pixels(), full.pixels());
}

} // namespace
