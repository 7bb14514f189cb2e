#include "biometrics/extractors/finger_iris/iris/FindIrisCircles.h"

#include "support/synthetic_eyes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace y::iris {
namespace {

ByteImage ImageOf(const ytest::SyntheticEye& eye)
{
    ByteImage image(eye.truth.width, eye.truth.height);
    image.pixels = eye.pixels;
    return image;
}

// Radii in pixels of the image searched (no reduction, no deinterlacing here).
IrisSegmentSettings EyeSettings()
{
    IrisSegmentSettings s;
    s.deinterlace = false;
    s.innerBoundaryFrom = 10;
    s.innerBoundaryTo = 36;
    s.outerBoundaryFrom = 35;
    s.outerBoundaryTo = 80;
    return s;
}

struct CircleError {
    double centre, radius;
};

CircleError ErrorOf(const YIrisCircle& c, double x, double y, double r)
{
    const double cx = c.left + c.width / 2.0, cy = c.top + c.width / 2.0;
    // The centre error is the larger of the two coordinate errors.
    return {std::max(std::fabs(cx - x), std::fabs(cy - y)), std::fabs(c.width / 2.0 - r)};
}

TEST(FindIrisCircles, FindsBothCirclesOfGeneratedEyes)
{
    int within3 = 0, within8 = 0;
    const int eyes = 40;
    for (int seed = 1; seed <= eyes; ++seed) {
        const ytest::SyntheticEye eye = ytest::MakeSyntheticEye(ytest::RandomEyeSpec(uint64_t(seed)));
        YIrisRecord record{};
        ASSERT_EQ(FindIrisCircles(ImageOf(eye), &record, EyeSettings()), 0);
        const auto& t = eye.truth;
        bool ok3 = false, ok8 = false;
        if (record.InnerCircle.found && record.OuterCircle.found) {
            const CircleError inner = ErrorOf(record.InnerCircle, t.pupilX, t.pupilY, t.pupilRadius);
            const CircleError outer = ErrorOf(record.OuterCircle, t.irisX, t.irisY, t.irisRadius);
            const double worst = std::max({inner.centre, inner.radius, outer.centre, outer.radius});
            ok3 = worst <= 3;
            ok8 = worst <= 8;
            std::printf("eye %2d pupil %.1f/%.1f iris %.1f/%.1f (centre/radius error)\n", seed, inner.centre, inner.radius,
                        outer.centre, outer.radius);
        } else {
            std::printf("eye %2d: inner %d outer %d found\n", seed, record.InnerCircle.found, record.OuterCircle.found);
        }
        within3 += ok3;
        within8 += ok8;
    }
    std::printf("within 3 px: %d of %d, within 8 px: %d of %d\n", within3, eyes, within8, eyes);
    EXPECT_GE(within3, 38);
    EXPECT_EQ(within8, eyes);
}

} // namespace
} // namespace y::iris
