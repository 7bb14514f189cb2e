/*
 * Checks a measure of interlacing: the mean difference between the two lines of a pair, over rows
 * or over columns, within a region of the image. The helper makes the call, requires success and
 * returns the value. The cases concentrate on how a region is fitted to the image, including empty
 * regions and coordinates near the int32 limits.
 */
#include "biometrics/extractors/face/imaging/InterlaceDifference.h"

#include "gray_images.h"
#include "support/error_assertions.h"

namespace {

YInt32 differenceOf(const ytest::Image& image, YInt32 x, YInt32 y, YInt32 width, YInt32 height, bool vertically)
{
    // Starts at a value none of the cases expects, so an output left unwritten shows up.
    YInt32 value = -1;
    EXPECT_EQ(InterlaceDifference(image.get(), x, y, width, height, &value, vertically), 0);
    return value;
}

TEST(InterlaceDifference, WorkedCases)
{
    const ytest::Image rowRamp = ytest::rowRamp(40, 64);
    const ytest::Image columnRamp = ytest::columnRamp(64, 40);
    // A comb in columns 80 and on, with line pairs 100 apart: a region of columns 0..99
    // gives 20 x 100 / 100.
    const ytest::Image comb =
        ytest::grayImage(130, 20, [](YUInt32 x, YUInt32 y) { return x >= 80 && y % 2 == 1 ? 150 : 50; });
    // Column pairs count only while the second column lies before the region's last one.
    const ytest::Image columnPairs = ytest::grayImage({{0, 8, 0, 8, 0, 200}});
    struct Case {
        const char* name;
        const ytest::Image& image;
        YInt32 x, y, width, height;
        bool vertically;
        YInt32 expected;
    };
    // Shifting and cutting give different results: columns 0 to 99 of the comb yield 20, whereas
    // cutting the region to columns 0 to 89 would yield 10 x 100 / 90 = 11. In the dropped pair's
    // case the mean is (8 + 8) / 2 = 8; counting the last pair would raise it to 72.
    const Case cases[] = {
        {"row ramp", rowRamp, 0, 0, 40, 64, false, 2},
        {"column ramp", columnRamp, 0, 0, 64, 40, true, 2},
        {"region from x = -10 is shifted, not cut", comb, -10, 0, 100, 20, false, 20},
        {"region from y = -10 is shifted", comb, 80, -10, 20, 20, false, 100},
        {"region cut at the image's edge", comb, 100, 0, 100, 20, false, 100},
        {"last column pair dropped", columnPairs, 0, 0, 6, 1, true, 8},
        {"no row pair: 0", comb, 80, 0, 20, 1, false, 0},
        {"region beyond the image: 0", comb, 200, 30, 10, 10, false, 0},
        {"negative size: 0", comb, 0, 0, -5, 20, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(differenceOf(c.image, c.x, c.y, c.width, c.height, c.vertically), c.expected);
    }
}

TEST(InterlaceDifference, LargeRegionsNearTheInt32RangeStayInside)
{
    const ytest::Image ramp = ytest::rowRamp(40, 64);
    EXPECT_EQ(differenceOf(ramp, 0x7fffff00, 0x7fffff00, 0x7fffffff, 0x7fffffff, false), 0);
    // Adding start and size gives 0 here, so a region that was cut would be empty and return 0.
    // Shifting the start to 0 covers the ramp and returns 2.
    EXPECT_EQ(differenceOf(ramp, -0x7fffffff, -0x7fffffff, 0x7fffffff, 0x7fffffff, false), 2);
}

TEST(InterlaceDifference, RefusesNullArguments)
{
    YInt32 value = 0;
    EXPECT_Y_ERROR(InterlaceDifference(nullptr, 0, 0, 4, 4, &value, Y_FALSE), -11, L"pImage is NULL", L"pImage");
    const ytest::Image image = ytest::uniformImage(4, 4, 1);
    EXPECT_Y_ERROR(InterlaceDifference(image.get(), 0, 0, 4, 4, nullptr, Y_FALSE), -11, L"pValue is NULL", L"pValue");
}

} // namespace
