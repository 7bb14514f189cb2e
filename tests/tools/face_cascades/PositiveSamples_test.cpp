#include "tools/face_cascades/training/PositiveSamples.h"

#include "biometrics/extractors/face/eyes/EyeEstimate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace facecascades;

uint8_t at(const Window& w, int x, int y) { return w[static_cast<size_t>(y * windowSize + x)]; }

// A bright face with two dark eye spots where the source faces' mean eyes are.
Window markedFace()
{
    Window w;
    w.fill(180);
    for (const Point eye : {vecMeanLeftEye, vecMeanRightEye}) {
        for (int y = 0; y < windowSize; ++y)
            for (int x = 0; x < windowSize; ++x)
                if (std::abs(x + 0.5 - eye.x) < 1.01 && std::abs(y + 0.5 - eye.y) < 1.01) w[static_cast<size_t>(y * windowSize + x)] = 20;
    }
    return w;
}

TEST(PositiveSamples, MovesTheMeanEyesOntoTheWindowEyes)
{
    const Window aligned = alignedFace(markedFace(), Augmentation{});
    // The darkest pixels sit around (8, 8) and (16, 8): pixels 7 and 8 across, 7 and 8 down.
    for (const int x : {7, 8, 15, 16}) {
        EXPECT_LT(at(aligned, x, 7), 120) << x;
        EXPECT_LT(at(aligned, x, 8) + 0, 140) << x;
    }
    EXPECT_GT(at(aligned, 12, 8), 170);
    EXPECT_GT(at(aligned, 8, 12), 170);
}

TEST(PositiveSamples, FillsBeyondTheSourceByReflectionNeverBlack)
{
    Window bright;
    bright.fill(200);
    Augmentation far;
    far.scale = 0.5; // the face at half size: most of the window maps outside the source
    far.shiftX = 5;
    const Window shifted = alignedFace(bright, far);
    for (uint8_t p : shifted) EXPECT_EQ(p, 200);
}

TEST(PositiveSamples, ContrastScalesAboutTheMeanAndMirrorSwapsSides)
{
    Window w;
    for (int y = 0; y < windowSize; ++y)
        for (int x = 0; x < windowSize; ++x) w[static_cast<size_t>(y * windowSize + x)] = static_cast<uint8_t>(x < 12 ? 100 : 140);
    Augmentation low;
    low.contrast = 0.25;
    const Window flat = alignedFace(w, low);
    EXPECT_NEAR(at(flat, 2, 12), 115, 1);
    EXPECT_NEAR(at(flat, 21, 12), 125, 1);
    Augmentation mirror;
    mirror.mirror = true;
    const Window mirrored = alignedFace(w, mirror);
    EXPECT_EQ(at(mirrored, 2, 12), 140);
    EXPECT_EQ(at(mirrored, 21, 12), 100);
}

// The centre of darkness (weighted by how far below the face's 180 a pixel lies) within
// 3 pixels of a point.
Point darkCentre(const Window& w, Point near)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < windowSize; ++y)
        for (int x = 0; x < windowSize; ++x) {
            if (std::hypot(x + 0.5 - near.x, y + 0.5 - near.y) > 3) continue;
            const double weight = std::max(0, 180 - int{at(w, x, y)});
            sum += weight;
            sx += weight * (x + 0.5);
            sy += weight * (y + 0.5);
        }
    return sum > 0 ? Point{sx / sum, sy / sum} : Point{-1, -1};
}

// A face turned by 30 degrees has its eyes on the lines from the window centre along
// which the eye estimate of a face of roll 30 puts them: the estimate's quarter points
// scaled to the window's eye geometry (eyes 4 pixels from the centre each way and 4
// up, against the estimate's 6 of 24).
TEST(PositiveSamples, RollTurnsTheEyesWhereTheEstimateForThatRollPutsThem)
{
    constexpr YInt32 size = 2400; // large, so that the estimate's rounding does not show
    const YDetectedFace face{{0, 0, size, size}, {0, 0, 30}, 0};
    YEyePoint first{}, second{};
    ASSERT_EQ(EstimateEyesFromFace(face, 0, 0, 30, &first, &second), 0);
    const double toWindow = (windowRightEye.x - windowLeftEye.x) / 2 / (size / 4.0);
    auto inWindow = [&](const YEyePoint& e) {
        return Point{windowCentre.x + (e.X - size / 2.0) * toWindow, windowCentre.y + (e.Y - size / 2.0) * toWindow};
    };
    Augmentation turned;
    turned.roll = 30;
    const Window rolled = alignedFace(markedFace(), turned);
    for (const auto& [estimate, eye] : {std::pair{inWindow(first), windowLeftEye}, std::pair{inWindow(second), windowRightEye}}) {
        const Point expected = rolledPoint(eye, 30);
        EXPECT_NEAR(expected.x, estimate.x, 0.01);
        EXPECT_NEAR(expected.y, estimate.y, 0.01);
        const Point found = darkCentre(rolled, estimate);
        EXPECT_NEAR(found.x, estimate.x, 0.35);
        EXPECT_NEAR(found.y, estimate.y, 0.35);
    }
    // The turn reaches beyond the source's corners, which come from the reflected face,
    // never black.
    for (uint8_t p : rolled) EXPECT_GT(p, 15);
}

TEST(PositiveSamples, SamplesDependOnlyOnTheSeed)
{
    const std::vector<Window> faces{markedFace()};
    EXPECT_EQ(positiveSamples(faces, 5, 7), positiveSamples(faces, 5, 7));
    EXPECT_NE(positiveSamples(faces, 5, 7), positiveSamples(faces, 5, 8));
    EXPECT_NE(positiveSamples(faces, 5, 7), positiveSamples(faces, 5, 7, 30));
}

} // namespace
