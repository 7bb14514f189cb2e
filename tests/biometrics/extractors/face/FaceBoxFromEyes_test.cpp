#include "biometrics/extractors/face/FaceBoxFromEyes.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FaceBoxFromEyes, IsASquareOfTwiceTheEyeDistanceAroundTheLeftEye)
{
    const struct {
        const char* what;
        YEyePoint first, second;
        YFaceRectangle expected;
    } cases[] = {
        {"level eyes", {100, 50}, {140, 50}, {80, 30, 80, 80}},
        {"second eye further left", {140, 60}, {100, 50}, {79, 29, 82, 82}}, // D = sqrt(1700)
        {"equal x: the second eye", {100, 50}, {100, 90}, {80, 70, 80, 80}},
        // D = 5: 2.5 truncated toward zero on both sides of 0.
        {"near the origin", {1, 1}, {4, 5}, {-1, -1, 10, 10}},
        {"at the int32 ends", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
        {"far right", {INT32_MAX, 0}, {INT32_MAX - 3, 4}, {INT32_MAX - 6, 1, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const YDetectedFace face = FaceBoxFromEyes(c.first, c.second);
        EXPECT_EQ(face.Rectangle.X, c.expected.X);
        EXPECT_EQ(face.Rectangle.Y, c.expected.Y);
        EXPECT_EQ(face.Rectangle.Width, c.expected.Width);
        EXPECT_EQ(face.Rectangle.Height, c.expected.Height);
        EXPECT_EQ(face.Confidence, 60);
        EXPECT_EQ(face.Rotation.Roll, 0);
    }
}

} // namespace
