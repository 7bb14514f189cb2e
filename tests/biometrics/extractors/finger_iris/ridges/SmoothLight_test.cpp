#include "biometrics/extractors/finger_iris/ridges/SmoothLight.h"

#include "row_images.h"

#include <gtest/gtest.h>

namespace {

using namespace y::ridges;
using ytest::TestRows;

// The weights written out case by case: interior, top and bottom rows, left and right
// columns, corners.
uint8_t referencePixel(const TestRows& p, int x, int y)
{
    const int w = p.w(), h = p.h();
    const auto at = [&](int xx, int yy) { return int(p.at(xx, yy)); };
    const bool top = y == 0, bottom = y == h - 1, left = x == 0, right = x == w - 1;
    if (!top && !bottom && !left && !right) {
        const int diagonals = at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1);
        const int sides = at(x, y - 1) + at(x, y + 1) + at(x - 1, y) + at(x + 1, y);
        return uint8_t((5 * diagonals + 7 * sides + 72 * at(x, y)) / 120);
    }
    if ((top || bottom) && (left || right)) {
        const int inner = left ? x + 1 : x - 1;
        const int other = top ? y + 1 : y - 1;
        return uint8_t((4 * at(x, y) + at(inner, y) + at(x, other) + at(inner, other)) / 7);
    }
    if (top || bottom) {
        const int other = top ? y + 1 : y - 1;
        return uint8_t((at(x - 1, y) + at(x + 1, y) + 4 * at(x, y) + at(x - 1, other) + at(x, other) + at(x + 1, other)) / 9);
    }
    const int inner = left ? x + 1 : x - 1;
    return uint8_t((4 * at(x, y) + at(inner, y) + at(x, y - 1) + at(x, y + 1) + at(inner, y - 1) + at(inner, y + 1)) / 9);
}

TEST(SmoothLight, EqualsTheWeightsCaseByCase)
{
    uint64_t seed = 900;
    for (const auto& [w, h] : {std::pair{2, 2}, std::pair{2, 5}, std::pair{6, 2}, std::pair{3, 3}, std::pair{11, 8}}) {
        const TestRows source = TestRows::random(w, h, seed++);
        TestRows output(w, h);
        SmoothLight(w, h, source.rows(), output.rows());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(output.at(x, y), referencePixel(source, x, y)) << ytest::sizeName(w, h) << " at " << x << ", " << y;
    }
}

// One pixel wide or high: the centre weighs 4 and each neighbour there is 1.
TEST(SmoothLight, ThinImages)
{
    const TestRows single(1, 1, 201);
    TestRows out(1, 1);
    SmoothLight(1, 1, single.rows(), out.rows());
    EXPECT_EQ(out.at(0, 0), 201);

    const TestRows line(3, 1, std::vector<uint8_t>{10, 40, 100});
    TestRows smoothed(3, 1);
    SmoothLight(3, 1, line.rows(), smoothed.rows());
    EXPECT_EQ(smoothed.pixels(), (std::vector<uint8_t>{(4 * 10 + 40) / 5, (4 * 40 + 10 + 100) / 6, (4 * 100 + 40) / 5}));

    const TestRows flat(1, 6, 55);
    TestRows column(1, 6);
    SmoothLight(1, 6, flat.rows(), column.rows());
    EXPECT_EQ(column.pixels(), flat.pixels());
}

} // namespace
