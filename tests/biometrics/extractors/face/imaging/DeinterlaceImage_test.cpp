/*
 * Checks deinterlacing in place: lines with an even index stay, and an odd line becomes the mean
 * of its two neighbours. The flag selects columns instead of rows.
 */
#include "biometrics/extractors/face/imaging/DeinterlaceImage.h"

#include "gray_images.h"
#include "support/error_assertions.h"

namespace {

using ytest::Rows;

TEST(DeinterlaceImage, WorkedCases)
{
    struct Case {
        const char* name;
        Rows source;
        bool vertically;
        Rows expected;
    };
    // Halves round up, so 0 and 3 give 2, and 10 and 11 give 11. An odd line at the far edge has
    // no second neighbour and keeps its own values.
    const Case cases[] = {
        {"two rows stay", {{1, 2}, {50, 60}}, false, {{1, 2}, {50, 60}}},
        {"three rows: rounded-up mean", {{0, 10, 255}, {99, 99, 99}, {3, 11, 254}}, false,
         {{0, 10, 255}, {2, 11, 255}, {3, 11, 254}}},
        {"a last odd row stays", {{0}, {7}, {4}, {7}}, false, {{0}, {2}, {4}, {7}}},
        {"columns", {{0, 9, 4, 9, 8}, {1, 0, 2, 0, 5}}, true, {{0, 2, 4, 6, 8}, {1, 2, 2, 4, 5}}},
        {"a last odd column stays", {{0, 9, 4, 9}}, true, {{0, 2, 4, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ytest::Image image = ytest::grayImage(c.source);
        ASSERT_EQ(DeinterlaceImage(image.get(), c.vertically), 0);
        EXPECT_EQ(ytest::rowsOf(image), c.expected);
    }
}

TEST(DeinterlaceImage, RefusesImagesItCannotRead)
{
    EXPECT_Y_ERROR(DeinterlaceImage(nullptr, Y_FALSE), -11, L"pImage is NULL", L"pImage");
    // A colour image is refused by its pixel format, with a different code from the null image.
    const ytest::Image rgb = ytest::makeImage(ypfRgb, 3, 3);
    EXPECT_EQ(DeinterlaceImage(rgb.get(), Y_FALSE), -10);
}

} // namespace
