#include "biometrics/extractors/finger_iris/ridges/Binarize.h"

#include "support/counting_allocator.h"
#include "window_reference.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace y::ridges;
using ytest::TestRows;

uint8_t whiteWhenAtLeast(int value, int threshold) { return value >= threshold ? 255 : 0; }

const std::vector<std::pair<int, int>> binarizeSizes = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {13, 17}, {32, 3}};

TEST(Binarize, LocalMeanAndTwoMeansEqualTheReference)
{
    uint64_t seed = 1;
    const std::vector<std::pair<int, int>> radiusPairs = {{3, 7}, {7, 3}, {0, 0}, {0, 20}, {20, 1}, {2, 2}};
    for (const auto& [w, h] : binarizeSizes)
        for (const auto& [r1, r3] : radiusPairs) {
            const std::string name = ytest::sizeName(w, h) + " r1 " + std::to_string(r1) + " r3 " + std::to_string(r3);
            const TestRows grey = TestRows::random(w, h, seed++);
            const TestRows mean1 = ytest::naiveBoxMean(grey, r1), mean3 = ytest::naiveBoxMean(grey, r3);
            TestRows expectedLocal(w, h), expectedTwo(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    expectedLocal.at(x, y) = whiteWhenAtLeast(grey.at(x, y), mean1.at(x, y));
                    expectedTwo.at(x, y) = whiteWhenAtLeast(grey.at(x, y), (mean1.at(x, y) + mean3.at(x, y)) >> 1);
                }
            TestRows local = grey;
            ASSERT_EQ(BinarizeByLocalMean(w, h, local.rows(), r1), 0);
            EXPECT_EQ(local.pixels(), expectedLocal.pixels()) << name;
            TestRows two(w, h, 7);
            ASSERT_EQ(BinarizeByTwoMeans(w, h, grey.rows(), two.rows(), r1, r3), 0);
            EXPECT_EQ(two.pixels(), expectedTwo.pixels()) << name;
            TestRows inPlace = grey;
            ASSERT_EQ(BinarizeByTwoMeans(w, h, inPlace.rows(), inPlace.rows(), r1, r3), 0);
            EXPECT_EQ(inPlace.pixels(), expectedTwo.pixels()) << name;
        }
}

TEST(Binarize, GImagePicksTheWindowByDensity)
{
    uint64_t seed = 50;
    const int t1 = 130, t2 = 115;
    for (const auto& [w, h] : binarizeSizes) {
        const TestRows grey = TestRows::random(w, h, seed++);
        TestRows g = TestRows::random(w, h, seed++);
        // The thresholds themselves and their neighbours appear in every image.
        const uint8_t telling[] = {uint8_t(t1), uint8_t(t1 - 1), uint8_t(t2), uint8_t(t2 - 1), 0, 255};
        for (size_t i = 0; i < g.pixels().size() && i < 6; ++i) g.at(int(i % size_t(w)), int(i / size_t(w))) = telling[i];
        const TestRows m1 = ytest::naiveBoxMean(grey, 3), m2 = ytest::naiveBoxMean(grey, 5), m3 = ytest::naiveBoxMean(grey, 7);
        TestRows expected(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int gv = g.at(x, y);
                const TestRows& mean = gv >= t1 ? m1 : gv >= t2 ? m2 : m3;
                expected.at(x, y) = whiteWhenAtLeast(grey.at(x, y), mean.at(x, y));
            }
        TestRows image = grey;
        ASSERT_EQ(BinarizeByGImage(w, h, image.rows(), g.rows(), t1, t2, 3, 5, 7), 0);
        EXPECT_EQ(image.pixels(), expected.pixels()) << ytest::sizeName(w, h);
    }
}

TEST(Binarize, GAtExactlyT1UsesR1AndAtExactlyT2UsesR2)
{
    // The last pixel, 60, is white against its own mean (radius 0) and black against the
    // radius-1 mean (100 + 60) / 2 = 80: each case gives radius 0 to one window only.
    const TestRows grey(5, 1, std::vector<uint8_t>{0, 0, 0, 100, 60});
    const struct {
        uint8_t g;
        int r1, r2, r3;
        uint8_t expected;
    } cases[] = {
        {130, 0, 1, 1, 255}, // g = t1 takes r1
        {129, 1, 0, 1, 255}, // just below t1 takes r2
        {115, 1, 0, 1, 255}, // g = t2 takes r2
        {114, 1, 1, 0, 255}, // just below t2 takes r3
        {130, 1, 0, 0, 0},
        {115, 0, 1, 0, 0},
        {114, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        TestRows image = grey, g(5, 1, c.g);
        ASSERT_EQ(BinarizeByGImage(5, 1, image.rows(), g.rows(), 130, 115, c.r1, c.r2, c.r3), 0);
        EXPECT_EQ(image.at(4, 0), c.expected) << int(c.g) << " " << c.r1 << c.r2 << c.r3;
    }
}

TestRows naiveMajority(const TestRows& input)
{
    TestRows out(input.w(), input.h());
    for (int y = 0; y < input.h(); ++y)
        for (int x = 0; x < input.w(); ++x) {
            if (x == 0 || y == 0 || x == input.w() - 1 || y == input.h() - 1) {
                out.at(x, y) = 255;
                continue;
            }
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += input.at(x + dx, y + dy);
            out.at(x, y) = whiteWhenAtLeast(sum, 1152);
        }
    return out;
}

TEST(Binarize, MajorityFilter)
{
    uint64_t seed = 90;
    for (const auto& [w, h] : binarizeSizes) {
        TestRows image = TestRows::random(w, h, seed++);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.at(x, y) = image.at(x, y) < 128 ? 0 : 255;
        const TestRows binary = image;
        ASSERT_EQ(MajorityFilter(w, h, image.rows()), 0);
        EXPECT_EQ(image.pixels(), naiveMajority(binary).pixels()) << ytest::sizeName(w, h);
    }

    TestRows isolatedBlack(5, 5, 255);
    isolatedBlack.at(2, 2) = 0;
    ASSERT_EQ(MajorityFilter(5, 5, isolatedBlack.rows()), 0);
    EXPECT_EQ(isolatedBlack.pixels(), TestRows(5, 5, 255).pixels());

    TestRows isolatedWhite(5, 5, 0);
    isolatedWhite.at(2, 2) = 255;
    ASSERT_EQ(MajorityFilter(5, 5, isolatedWhite.rows()), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool frame = x == 0 || y == 0 || x == 4 || y == 4;
            EXPECT_EQ(isolatedWhite.at(x, y), frame ? 255 : 0) << x << "," << y;
        }
}

// The light path's smoothed binarisation as its four cases read, for images of at least
// 2 x 2.
TestRows naiveBinarizeSmoothed(const TestRows& p)
{
    const int w = p.w(), h = p.h();
    TestRows out(w, h);
    const auto at = [&](int x, int y) { return int(p.at(x, y)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool leftOrRight = x == 0 || x == w - 1, topOrBottom = y == 0 || y == h - 1;
            const int ax = x == 0 ? 1 : x - 1; // the adjacent column (on an edge) or the left one
            const int ay = y == 0 ? 1 : y - 1;
            if (leftOrRight && topOrBottom) {
                out.at(x, y) = whiteWhenAtLeast(4 * (at(ax, y) + 4 * at(x, y) + at(x, ay)) + at(ax, ay), 3200);
            } else if (topOrBottom) {
                const int v = (at(x - 1, ay) + at(x + 1, ay)) / 2 + 2 * (at(x - 1, y) + at(x + 1, y) + 4 * at(x, y) + at(x, ay));
                out.at(x, y) = whiteWhenAtLeast(v, 1920);
            } else if (leftOrRight) {
                const int v = (at(ax, y - 1) + at(ax, y + 1)) / 2 + 2 * (at(x, y - 1) + at(x, y + 1) + 4 * at(x, y) + at(ax, y));
                out.at(x, y) = whiteWhenAtLeast(v, 1920);
            } else {
                const int diagonals = at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
                const int sides = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
                out.at(x, y) = whiteWhenAtLeast(diagonals / 4 + 4 * at(x, y) + sides, 1152);
            }
        }
    return out;
}

TEST(Binarize, SmoothedEqualsItsFourCases)
{
    uint64_t seed = 300;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{2, 2}, {2, 7}, {6, 2}, {3, 3}, {17, 12}}) {
        for (const auto& [low, high] : std::vector<std::pair<int, int>>{{0, 255}, {100, 156}, {120, 136}}) {
            const TestRows grey = TestRows::random(w, h, seed++, low, high);
            TestRows binary(w, h, 7);
            BinarizeSmoothed(w, h, grey.rows(), binary.rows());
            EXPECT_EQ(binary.pixels(), naiveBinarizeSmoothed(grey).pixels()) << ytest::sizeName(w, h) << " " << low;
        }
    }
    // One pixel wide or high: the same weights over the neighbours there are.
    const TestRows row(4, 1, std::vector<uint8_t>{0, 200, 129, 127});
    TestRows out(4, 1);
    BinarizeSmoothed(4, 1, row.rows(), out.rows());
    // Means (0 + 200) / 5, (800 + 0 + 129) / 6, (516 + 200 + 127) / 6 and (508 + 129) / 5 against 128.
    EXPECT_EQ(out.pixels(), (std::vector<uint8_t>{0, 255, 255, 0}));
    const TestRows single(1, 1, 128);
    BinarizeSmoothed(1, 1, single.rows(), out.rows());
    EXPECT_EQ(out.at(0, 0), 255);
}

TEST(Binarize, ArgumentsAndMemory)
{
    TestRows image(4, 4), g(4, 4);
    EXPECT_EQ(BinarizeByLocalMean(4, 4, nullptr, 1), -11);
    EXPECT_EQ(BinarizeByLocalMean(4, 4, image.rows(), -1), -12);
    EXPECT_EQ(BinarizeByTwoMeans(4, 4, image.rows(), nullptr, 1, 1), -11);
    EXPECT_EQ(BinarizeByTwoMeans(4, 4, image.rows(), image.rows(), 1, -1), -12);
    EXPECT_EQ(BinarizeByGImage(4, 4, image.rows(), nullptr, 1, 1, 1, 1, 1), -11);
    EXPECT_EQ(BinarizeByGImage(4, 4, image.rows(), g.rows(), 1, 1, 1, -1, 1), -12);
    EXPECT_EQ(MajorityFilter(4, 4, nullptr), -11);
    EXPECT_EQ(MajorityFilter(0, 0, image.rows()), 0);

    Y_REQUIRE_ALLOCATION_COUNTING();
    const TestRows original = TestRows::random(9, 8, 3), density = TestRows::random(9, 8, 4);
    const std::vector<std::function<YResult(RowArray)>> operations = {
        [](RowArray rows) { return BinarizeByLocalMean(9, 8, rows, 2); },
        [](RowArray rows) { return BinarizeByTwoMeans(9, 8, rows, rows, 3, 1); },
        [&](RowArray rows) { return BinarizeByGImage(9, 8, rows, density.rows(), 130, 115, 1, 2, 3); },
        [](RowArray rows) { return MajorityFilter(9, 8, rows); },
    };
    for (size_t op = 0; op < operations.size(); ++op)
        for (size_t successes = 0; successes < 100; ++successes) {
            TestRows changed = original;
            ytest::AllocationFailure failure(successes);
            const YResult result = operations[op](changed.rows());
            if (!failure.failed()) break;
            EXPECT_EQ(result, -4) << op << " " << successes;
            EXPECT_EQ(changed.pixels(), original.pixels()) << op << " " << successes;
        }
}

} // namespace
