/*
 * Pins the mean absolute difference between pixels at equal distances left and right of an axis
 * column, over an inclusive range of rows, and the ranges its arguments must keep. One small table
 * is worked by hand, and the other moves one argument at a time out of range.
 */
#include "biometrics/extractors/face/eyes/MirrorAsymmetry.h"

#include "biometrics/extractors/face/imaging/gray_images.h"
#include "support/error_assertions.h"

namespace {

TEST(MirrorAsymmetry, MeanDifferenceAcrossTheAxis)
{
    const ytest::Image image = ytest::grayImage({{1, 5, 9, 5, 1, 0}, {2, 4, 6, 8, 10, 12}, {0, 0, 0, 0, 0, 200}});
    struct Case {
        YInt32 firstRow, lastRow, axis, reach;
        double value;
    };
    // The axis column itself is not compared, and the sum is divided by rows times reach. The last
    // case has two rows and reach 2, so 212 / 4 = 53.
    const Case cases[] = {
        {0, 0, 2, 2, 0},           // a mirror-symmetric row
        {1, 1, 2, 2, (4 + 8) / 2.0}, // |4 - 8| and |2 - 10|
        {0, 1, 2, 1, (0 + 4) / 2.0},
        {1, 2, 3, 2, (4 + 8 + 0 + 200) / 4.0},
    };
    for (const Case& c : cases) {
        YDouble value = -1;
        EXPECT_EQ(MirrorAsymmetry(image.get(), c.firstRow, c.lastRow, c.axis, c.reach, &value), 0);
        EXPECT_EQ(value, c.value) << c.firstRow << ".." << c.lastRow << " about " << c.axis;
    }
}

TEST(MirrorAsymmetry, RefusesRowsAndColumnsOutsideTheImage)
{
    const ytest::Image image = ytest::uniformImage(6, 3, 1);
    YDouble value = 0;
    struct Case {
        YInt32 firstRow, lastRow, axis, reach;
        const wchar_t* name;
    };
    // The image has columns 0 to 5, and axis - reach and axis + reach must both lie among them.
    // With reach 2 that leaves axes 2 and 3, so 1 and 4 fail just beyond each end.
    const Case cases[] = {
        {-1, 1, 2, 2, L"firstRow"}, {3, 3, 2, 2, L"firstRow"}, {1, 0, 2, 2, L"lastRow"}, {0, 3, 2, 2, L"lastRow"},
        {0, 1, 2, 0, L"reach"},     {0, 1, 1, 2, L"axisColumn"}, {0, 1, 4, 2, L"axisColumn"},
    };
    for (const Case& c : cases) {
        EXPECT_Y_ERROR(MirrorAsymmetry(image.get(), c.firstRow, c.lastRow, c.axis, c.reach, &value), -12,
                       std::wstring(c.name) + L" is out of range", c.name);
    }
    EXPECT_Y_ERROR(MirrorAsymmetry(image.get(), 0, 1, 2, 2, nullptr), -11, L"pValue is NULL", L"pValue");
}

} // namespace
