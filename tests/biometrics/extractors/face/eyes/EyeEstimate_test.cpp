/*
 * Checks two mappings that involve a turned face: from a face box and roll to the estimated eye
 * points, and from a point in a rotated patch back to the image it was sampled from. The first
 * test compares with a table worked out by hand. The second needs no table: it samples images
 * whose levels are their own coordinates, then asks the mapping for the position each sampled
 * level names.
 */
#include "biometrics/extractors/face/eyes/EyeEstimate.h"

#include "biometrics/extractors/face/imaging/SampleRotatedPatch.h"
#include "synthetic_faces.h"

#include <cmath>
#include <cstdint>

namespace {

TEST(EstimateEyesFromFace, EyesSitAtTheUpperQuarterPointsTurnedByRoll)
{
    struct Case {
        YFaceRectangle box;
        YInt16 roll;
        YEyePoint first, second;
    };
    // The eyes start a quarter and three quarters across and a quarter down, then turn about the
    // box centre. At roll 90 the centre is (140, 140), the first offset (-20, -20) becomes (20,
    // -20), and the eye lands on (160, 120).
    const Case cases[] = {
        {{100, 100, 80, 80}, 0, {120, 120}, {160, 120}},
        {{100, 100, 80, 80}, 90, {160, 120}, {160, 160}},
        {{100, 100, 80, 80}, 180, {160, 160}, {120, 160}},
        {{100, 100, 80, 80}, -90, {120, 160}, {120, 120}},
        {{0, 0, 3, 5}, 0, {1, 1}, {2, 1}}, // (0.75, 1.25) and (2.25, 1.25), halves away from zero
        {{-10, -10, 4, 4}, 0, {-9, -9}, {-7, -9}},
        // Near the int32 limits the coordinates saturate instead of wrapping.
        {{INT32_MAX - 40, 0, 80, 80}, 0, {INT32_MAX, 20}, {INT32_MAX, 20}},
        {{INT32_MIN, INT32_MIN, 40, 40}, 0, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.X << "," << c.box.Y << " roll " << c.roll);
        YDetectedFace face{};
        face.Rectangle = c.box;
        YEyePoint first{}, second{};
        EXPECT_EQ(EstimateEyesFromFace(face, 5, 5, c.roll, &first, &second), 0);
        EXPECT_EQ(first.X, c.first.X);
        EXPECT_EQ(first.Y, c.first.Y);
        EXPECT_EQ(second.X, c.second.X);
        EXPECT_EQ(second.Y, c.second.Y);
    }
}

// Sampled from images whose level is the column (or the row), a patch pixel holds the
// floor of the position it was sampled at: the mapped point must lie in that pixel.
TEST(PatchPointToImage, InvertsTheRotatedSampling)
{
    // With sides of 250 the largest level is 249, so every column and row number still fits a
    // byte.
    const ytest::Image columns = ytest::grayImage(250, 250, [](YUInt32 x, YUInt32) { return int(x); });
    const ytest::Image rows = ytest::grayImage(250, 250, [](YUInt32, YUInt32 y) { return int(y); });
    // Each patch stays inside the images, so border handling plays no part: the largest, with half
    // sizes 50 and 30, reaches about 58 pixels from its centre.
    const RotatedPatch patches[] = {
        {120, 130, 0, 20, 13, 63, 42},   {120, 130, 17, 20, 13, 63, 42}, {100, 90, -33, 31, 21, 63, 42},
        {125, 125, 90, 40, 40, 73, 73},  {125, 125, 180, 25, 10, 20, 9}, {131, 117, -120, 50, 30, 41, 29},
    };
    for (const RotatedPatch& patch : patches) {
        SCOPED_TRACE(testing::Message() << "angle " << patch.Angle);
        const ytest::Image alongX = ytest::makeImage(ypfGrayscale, patch.Width, patch.Height);
        const ytest::Image alongY = ytest::makeImage(ypfGrayscale, patch.Width, patch.Height);
        ASSERT_EQ(SampleRotatedPatchFrom({&ytest::fieldsOf(columns), 0, 0, 250, 250}, patch, alongX.get()), 0);
        ASSERT_EQ(SampleRotatedPatchFrom({&ytest::fieldsOf(rows), 0, 0, 250, 250}, patch, alongY.get()), 0);
        for (YUInt32 i = 0; i < patch.Height; ++i) {
            for (YUInt32 j = 0; j < patch.Width; ++j) {
                const PatchPoint mapped =
                    PatchPointToImage({float(j), float(i)}, {patch.CenterX, patch.CenterY}, patch.Angle,
                                      patch.HalfWidth, patch.HalfHeight, YInt32(patch.Width), YInt32(patch.Height));
                // Level L stands for positions from L to L + 1, hence the middle L + 0.5 and the
                // tolerance 0.5; the extra 1e-3 allows for float rounding.
                ASSERT_NEAR(mapped.X, ytest::rowBytes(alongX, i)[j] + 0.5, 0.5 + 1e-3) << j << "," << i;
                ASSERT_NEAR(mapped.Y, ytest::rowBytes(alongY, i)[j] + 0.5, 0.5 + 1e-3) << j << "," << i;
            }
        }
    }
}

} // namespace
