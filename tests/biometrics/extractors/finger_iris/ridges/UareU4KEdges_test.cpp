// The bright sensor borders: the rows whose margins drop into the print take a
// percentile of the print's first pixels, carried out to the image edge; the scan ends
// at the first row without a bright margin.
#include "biometrics/extractors/finger_iris/ridges/UareU4KEdges.h"
#include "row_images.h"

#include <gtest/gtest.h>

namespace {

using namespace ytest;

TestRows bordered()
{
    // Rows 0-2: margins 250 in columns 0-3 and 8-11 around print values 100, 110, 120;
    // row 3 has no margin, which ends both scans; rows 4-5 have margins again.
    TestRows image(12, 6, 250);
    const int inner[6] = {100, 110, 120, 90, 60, 70};
    for (int y = 0; y < 6; ++y)
        for (int x = 4; x < 8; ++x) image.at(x, y) = uint8_t(inner[y]);
    for (int x = 0; x < 12; ++x) image.at(x, 3) = 90;
    return image;
}

TEST(FillUareU4KEdges, MarginsTakeAPercentileOfThePrintEdge)
{
    const struct {
        int percent;
        int expected;
    } cases[] = {{30, 110}, {0, 120}, {100, 100}};
    for (const auto& c : cases) {
        TestRows image = bordered();
        const TestRows original = image;
        y::ridges::UareU4KEdgeSettings settings;
        settings.percent = c.percent;
        ASSERT_EQ(y::ridges::FillUareU4KEdges(12, 6, image.rows(), settings), 0);
        for (int y = 0; y < 3; ++y)
            for (int x : {0, 1, 2, 3, 8, 9, 10, 11})
                EXPECT_EQ(image.at(x, y), c.expected) << "percent " << c.percent << " at " << x << "," << y;
        for (int y = 3; y < 6; ++y)
            for (int x = 0; x < 12; ++x) EXPECT_EQ(image.at(x, y), original.at(x, y)) << x << "," << y;
    }
}

TEST(FillUareU4KEdges, RefusesBadSettings)
{
    TestRows image = bordered();
    y::ridges::UareU4KEdgeSettings settings;
    settings.percent = 101;
    EXPECT_EQ(y::ridges::FillUareU4KEdges(12, 6, image.rows(), settings), -12);
    settings.percent = 30;
    settings.window = -1;
    EXPECT_EQ(y::ridges::FillUareU4KEdges(12, 6, image.rows(), settings), -12);
}

} // namespace
