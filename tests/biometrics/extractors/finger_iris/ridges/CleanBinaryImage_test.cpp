// The light binary clean-up against a plain reference that copies the whole image
// before every row and spells out the four corner cases.
#include "biometrics/extractors/finger_iris/ridges/CleanBinaryImage.h"
#include "biometrics/extractors/finger_iris/ridges/ThinImage.h"
#include "row_images.h"

#include <gtest/gtest.h>

namespace {

using namespace ytest;

bool black(const TestRows& image, int x, int y) { return image.at(x, y) == 0; }
int white(const TestRows& image, int x, int y) { return image.at(x, y) != 0 ? 1 : 0; }

int bits(std::initializer_list<int> values)
{
    int index = 0;
    for (int v : values) index = index << 1 | v;
    return index;
}

void referenceClean(TestRows& image)
{
    const int w = image.w(), h = image.h();
    const YByte* table = y::ridges::thinningTable();
    for (int y = 1; y < h - 1; ++y) {
        const TestRows s = image; // P's tests read the image as it was before this row
        for (int x = 1; x < w - 1; ++x) {
            if (!black(s, x, y)) continue;
            int blackNeighbours = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) blackNeighbours += (dx != 0 || dy != 0) && black(s, x + dx, y + dy);
            if (blackNeighbours <= 3) continue;
            const int AL = white(s, x - 1, y - 1), L = white(s, x - 1, y), BL = white(s, x - 1, y + 1),
                      B = white(s, x, y + 1), BR = white(s, x + 1, y + 1), R = white(s, x + 1, y),
                      AR = white(s, x + 1, y - 1), A = white(s, x, y - 1);
            int qx = 0, qy = 0, index = -1;
            bool excluded = false;
            if (!AL && L && A) {
                qx = x - 1, qy = y - 1, excluded = y == 1 || x == 1;
                index = bits({1, 1, BL, B, BR, R, AR, 1});
            } else if (!AR && A && R) {
                qx = x + 1, qy = y - 1, excluded = y == 1 || x == w - 2;
                index = bits({AL, L, BL, B, BR, 1, 1, 1});
            } else if (!BR && R && B) {
                qx = x + 1, qy = y + 1, excluded = y == h - 2 || x == w - 2;
                index = bits({AL, L, BL, 1, 1, 1, AR, A});
            } else if (!BL && B && L) {
                qx = x - 1, qy = y + 1, excluded = y == h - 2 || x == 1;
                index = bits({AL, 1, 1, 1, BR, R, AR, A});
            }
            if (index < 0 || excluded || table[index] == 0) continue;
            image.at(x, y) = 255;
            const TestRows& c = image;
            const int qIndex = bits({black(c, qx - 1, qy - 1), black(c, qx - 1, qy), black(c, qx - 1, qy + 1),
                                     black(c, qx, qy + 1), black(c, qx + 1, qy + 1), black(c, qx + 1, qy),
                                     black(c, qx + 1, qy - 1), black(c, qx, qy - 1)});
            int qBlack = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) qBlack += (dx != 0 || dy != 0) && black(c, qx + dx, qy + dy);
            if (table[qIndex] == 0 && qBlack == 1) image.at(x, y) = 0;
        }
    }
}

TEST(CleanBinaryImage, EqualsThePlainReferenceOnRandomBinaries)
{
    const struct {
        int w, h, blackPercent;
    } cases[] = {{40, 30, 50}, {31, 45, 65}, {50, 50, 80}, {3, 3, 100}, {60, 4, 55}};
    uint64_t seed = 21;
    int changedSomewhere = 0;
    for (const auto& c : cases) {
        TestRows original = TestRows::random(c.w, c.h, seed++, 0, 99);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) original.at(x, y) = original.at(x, y) < c.blackPercent ? 0 : 255;
        TestRows expected = original, actual = original;
        referenceClean(expected);
        ASSERT_EQ(y::ridges::CleanBinaryImage(c.w, c.h, actual.rows()), 0);
        EXPECT_EQ(actual.pixels(), expected.pixels()) << sizeName(c.w, c.h);
        changedSomewhere += actual.pixels() != original.pixels();
    }
    EXPECT_GT(changedSomewhere, 0);
}

} // namespace
