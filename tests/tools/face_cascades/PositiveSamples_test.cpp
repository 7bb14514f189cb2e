#include "tools/face_cascades/training/PositiveSamples.h"

#include <gtest/gtest.h>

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

TEST(PositiveSamples, SamplesDependOnlyOnTheSeed)
{
    const std::vector<Window> faces{markedFace()};
    EXPECT_EQ(positiveSamples(faces, 5, 7), positiveSamples(faces, 5, 7));
    EXPECT_NE(positiveSamples(faces, 5, 7), positiveSamples(faces, 5, 8));
}

} // namespace
