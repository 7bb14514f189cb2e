// Faces rolled far from upright, through the face extractor with MaxRollAngleDeviation
// raised to 180 so that every row of the rotation table runs. A marked portrait is
// turned about its centre onto a canvas that holds the whole turned picture, the space
// outside the picture filled by reflection (no dark corners for the detector to see),
// and its marked eyes are turned with it. A face must be found whose box holds both
// turned eyes and whose roll is the eye line's within 15 degrees.
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YMemory.h"
#include "core/YParameters.h"
#include "images/YImageInternal.h"
#include "support/face_media.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

struct ObjectFree {
    void operator()(YObject* object) const { YObjectFree(object); }
};
using Object = std::unique_ptr<YObject, ObjectFree>;

// A reported roll counts as right within this many degrees of the eye line's.
constexpr double rollTolerance = 15;

// The index i mirrored into 0 .. n - 1 about the edge pixels, which are not repeated.
int reflected(int i, int n)
{
    if (n == 1) return 0;
    const int period = 2 * (n - 1);
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - i;
}

// A picture turned clockwise as seen on screen (y downward) by `degrees` about its
// centre: p' = R (p - centre) + canvas centre. The canvas is just large enough for the
// whole turned picture; every canvas pixel is sampled bilinearly from the picture
// reflected without end. Points move by `moved`.
class Turn {
public:
    Turn(const YImage& source, double degrees)
        : c_(std::cos(degrees * std::numbers::pi / 180)), s_(std::sin(degrees * std::numbers::pi / 180)),
          sourceCenterX_(source.width / 2.0), sourceCenterY_(source.height / 2.0)
    {
        const double w = source.width, h = source.height;
        // A hair less, so that a quarter turn does not grow a pixel.
        width_ = static_cast<YUInt32>(std::ceil(w * std::abs(c_) + h * std::abs(s_) - 1e-6));
        height_ = static_cast<YUInt32>(std::ceil(w * std::abs(s_) + h * std::abs(c_) - 1e-6));
        canvasCenterX_ = width_ / 2.0;
        canvasCenterY_ = height_ / 2.0;
    }

    ytest::MarkedEyes moved(const ytest::MarkedEyes& eyes) const
    {
        ytest::MarkedEyes turned{};
        moved(eyes.firstX, eyes.firstY, turned.firstX, turned.firstY);
        moved(eyes.secondX, eyes.secondY, turned.secondX, turned.secondY);
        return turned;
    }

    // The turned picture as a new grayscale image, or null when it cannot be created.
    Object apply(const YImage& source) const
    {
        HYImage handle = nullptr;
        if (YImageCreate(ypfGrayscale, width_, height_, 0, 0, 0, &handle) < 0) return nullptr;
        Object canvas(handle);
        const YImage& target = *y::images::imageOf(handle);
        const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
        for (YUInt32 y = 0; y < height_; ++y) {
            YByte* row = y::images::rowOf(target, 0, y);
            for (YUInt32 x = 0; x < width_; ++x) {
                // The inverse turn: p = R^T (p' - canvas centre) + centre.
                const double dx = x - canvasCenterX_, dy = y - canvasCenterY_;
                const double sx = c_ * dx + s_ * dy + sourceCenterX_;
                const double sy = -s_ * dx + c_ * dy + sourceCenterY_;
                const double fx = std::floor(sx), fy = std::floor(sy);
                const double ax = sx - fx, ay = sy - fy;
                const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
                auto at = [&](int px, int py) {
                    return double(y::images::rowOf(source, 0, YUInt32(reflected(py, h)))[reflected(px, w)]);
                };
                const double top = (1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0);
                const double bottom = (1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1);
                row[x] = static_cast<YByte>(std::lround((1 - ay) * top + ay * bottom));
            }
        }
        return canvas;
    }

private:
    void moved(double x, double y, double& outX, double& outY) const
    {
        const double dx = x - sourceCenterX_, dy = y - sourceCenterY_;
        outX = c_ * dx - s_ * dy + canvasCenterX_;
        outY = s_ * dx + c_ * dy + canvasCenterY_;
    }

    double c_, s_;
    double sourceCenterX_, sourceCenterY_;
    double canvasCenterX_ = 0, canvasCenterY_ = 0;
    YUInt32 width_ = 0, height_ = 0;
};

// Whether the point lies inside the box.
bool holds(const YFaceRectangle& box, double x, double y)
{
    return x >= box.X && x < box.X + box.Width && y >= box.Y && y < box.Y + box.Height;
}

// The turns cover the tilted family's rows on both sides (30, -60, 120, -120) and the
// upright family's quarter and half turns (90, 180).
class RolledFace : public ::testing::TestWithParam<double> {};

TEST_P(RolledFace, IsFoundWithItsRollAtFullRollDeviation)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "runs in the optimised build";
#endif
    if (!ytest::mediaFetched()) {
        GTEST_SKIP() << "no media in " << ytest::mediaDirectory() << " (scripts/fetch-media.sh fetches them)";
    }
    HYFaceExtractor extractorHandle = nullptr;
    ASSERT_EQ(YFaceExtractorCreate(&extractorHandle), 0);
    const Object extractor(extractorHandle);
    const YInt16 maxRoll = 180;
    ASSERT_EQ(YObjectSetParameterW(extractor.get(), YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, &maxRoll), 0);

    for (const char* name : {"skimage/astronaut.png", "matplotlib/grace_hopper.jpg"}) {
        SCOPED_TRACE(name);
        const ytest::MarkedStill still = ytest::markedStill(name);
        HYImage stillHandle = nullptr;
        ASSERT_EQ(ytest::loadGrayscaleStill(still.image, &stillHandle), 0) << still.image;
        const Object picture(stillHandle);
        const YImage& source = *y::images::imageOf(stillHandle);
        const Turn turn(source, GetParam());
        const Object turned = turn.apply(source);
        ASSERT_NE(turned, nullptr);
        const ytest::MarkedEyes eyes = turn.moved(still.faces.at(0));
        const double trueRoll = ytest::rollOf(eyes);

        YInt32 count = 0;
        YDetectedFace* faces = nullptr;
        ASSERT_EQ(YFaceExtractorDetectFaces(extractor.get(), turned.get(), &count, &faces), 0);
        const std::unique_ptr<YDetectedFace, decltype(&YMemFree)> facesHolder(faces, YMemFree);
        bool found = false;
        testing::Message seen;
        for (YInt32 i = 0; i < count; ++i) {
            const YDetectedFace& face = faces[i];
            const YFaceRectangle& box = face.Rectangle;
            seen << "\n  " << box.X << ", " << box.Y << ", " << box.Width << " x " << box.Height << " roll "
                 << face.Rotation.Roll;
            if (holds(box, eyes.firstX, eyes.firstY) && holds(box, eyes.secondX, eyes.secondY) &&
                std::abs(ytest::angleDifference(face.Rotation.Roll, trueRoll)) <= rollTolerance)
                found = true;
        }
        EXPECT_TRUE(found) << "eyes at " << eyes.firstX << ", " << eyes.firstY << " and " << eyes.secondX << ", "
                           << eyes.secondY << ", roll " << trueRoll << "; faces found:" << seen;
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, RolledFace, ::testing::Values(30.0, -60.0, 90.0, 120.0, -120.0, 180.0));

} // namespace
