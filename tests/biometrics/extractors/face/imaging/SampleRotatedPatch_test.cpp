#include "biometrics/extractors/face/imaging/SampleRotatedPatch.h"

#include "gray_images.h"
#include "support/error_assertions.h"

#include <cstdint>

namespace {

using ytest::Rows;

// Samples into a destination of the size given, first filled with 77 so that every
// write shows.
Rows patchOf(const ytest::Image& source, YInt32 centerX, YInt32 centerY, YInt16 angle, YInt32 halfWidth,
             YInt32 halfHeight, YUInt32 width, YUInt32 height)
{
    const ytest::Image destination = ytest::uniformImage(width, height, 77);
    EXPECT_EQ(SampleRotatedPatch(source.get(), centerX, centerY, angle, halfWidth, halfHeight, destination.get()), 0);
    return ytest::rowsOf(destination);
}

// The source pixels at (x0 + j x stepX.x + i x stepY.x, y0 + j x stepX.y + i x stepY.y).
Rows sourceWalk(const ytest::Image& source, int x0, int y0, int columnDx, int columnDy, int rowDx, int rowDy,
                YUInt32 width, YUInt32 height)
{
    const Rows pixels = ytest::rowsOf(source);
    Rows out(height, std::vector<int>(width));
    for (YUInt32 i = 0; i < height; ++i) {
        for (YUInt32 j = 0; j < width; ++j) {
            out[i][j] = pixels[y0 + int(j) * columnDy + int(i) * rowDy][x0 + int(j) * columnDx + int(i) * rowDx];
        }
    }
    return out;
}

TEST(SampleRotatedPatch, AngleZeroCopiesTheWindowExactly)
{
    const ytest::Image source = ytest::randomGrayImage(20, 20, 1);
    // Centre (8, 9), half sizes 3 and 2: the window from (5, 7), 6 x 4.
    EXPECT_EQ(patchOf(source, 8, 9, 0, 3, 2, 6, 4), sourceWalk(source, 5, 7, 1, 0, 0, 1, 6, 4));
}

TEST(SampleRotatedPatch, AngleNinetyRunsTheFirstRowDownTheSource)
{
    const ytest::Image source = ytest::randomGrayImage(20, 20, 2);
    // Half sizes 2 along the rows and 3 across: row i is source column 13 - i from row 8 down.
    EXPECT_EQ(patchOf(source, 10, 10, 90, 2, 3, 4, 6), sourceWalk(source, 13, 8, 0, 1, -1, 0, 4, 6));
}

TEST(SampleRotatedPatch, HalfPixelStepsInterpolate)
{
    // p(x, y) = 100 x + 20 y is linear, so the bilinear samples are exact.
    const ytest::Image source = ytest::grayImage(3, 3, [](YUInt32 x, YUInt32 y) { return int(100 * x + 20 * y); });
    EXPECT_EQ(patchOf(source, 1, 1, 0, 1, 1, 4, 4),
              (Rows{{0, 50, 100, 150}, {10, 60, 110, 160}, {20, 70, 120, 170}, {30, 80, 130, 180}}));
}

TEST(SampleRotatedPatch, SamplesOnTheLastColumnOrRowOrOutsideAreZero)
{
    const ytest::Image source = ytest::uniformImage(10, 10, 200);
    // Columns 6..9 and rows 6..9: the last column and row of the source give 0.
    EXPECT_EQ(patchOf(source, 8, 8, 0, 2, 2, 4, 4),
              (Rows{{200, 200, 200, 0}, {200, 200, 200, 0}, {200, 200, 200, 0}, {0, 0, 0, 0}}));
    // Columns -2..1 and rows -1..0: left of and above the image.
    EXPECT_EQ(patchOf(source, 0, 0, 0, 2, 1, 4, 2), (Rows{{0, 0, 0, 0}, {0, 0, 200, 200}}));
}

// Positions beyond the int32 range lie outside the image; they are never converted.
TEST(SampleRotatedPatch, CentresAndHalfSizesNearTheInt32LimitsGiveZeros)
{
    const ytest::Image source = ytest::uniformImage(16, 16, 255);
    struct Case {
        YInt32 centerX, centerY;
        YInt16 angle;
        YInt32 halfWidth, halfHeight;
    };
    const Case cases[] = {
        {INT32_MAX, INT32_MAX, 180, INT32_MAX, INT32_MAX}, // from (2^32, 2^32) back toward the centre
        {INT32_MIN, INT32_MIN, 0, INT32_MAX, INT32_MAX},   // from (-2^32, -2^32)
        {INT32_MAX, INT32_MAX, 0, 1000, 1000},             // around 2^31, just past the range
        {INT32_MIN, 4, 0, 5, 5},                           // just below it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centerX << "," << c.centerY << " angle " << c.angle);
        EXPECT_EQ(patchOf(source, c.centerX, c.centerY, c.angle, c.halfWidth, c.halfHeight, 7, 5),
                  Rows(5, std::vector<int>(7, 0)));
    }
}

TEST(SampleRotatedPatch, RefusesASourceWithoutPixelsAndNullImages)
{
    const ytest::Image source = ytest::uniformImage(8, 8, 9);
    const ytest::Image destination = ytest::uniformImage(3, 3, 77);
    // The eye views change a wrapper's width in place; a width of 0 leaves nothing to sample.
    ytest::fieldsOf(source).width = 0;
    EXPECT_Y_ERROR(SampleRotatedPatch(source.get(), 4, 4, 0, 1, 1, destination.get()), -10, L"pImage is invalid",
                   L"pImage");
    ytest::fieldsOf(source).width = 8;
    EXPECT_EQ(ytest::rowsOf(destination), Rows(3, std::vector<int>(3, 77)));

    EXPECT_Y_ERROR(SampleRotatedPatch(nullptr, 4, 4, 0, 1, 1, destination.get()), -11, L"pImage is NULL", L"pImage");
    EXPECT_Y_ERROR(SampleRotatedPatch(source.get(), 4, 4, 0, 1, 1, nullptr), -11, L"pDestination is NULL",
                   L"pDestination");
}

} // namespace
