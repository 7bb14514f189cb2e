#include "biometrics/extractors/finger_iris/iris/IrisBoundaryEnergy.h"
#include "biometrics/extractors/finger_iris/iris/IrisSmoothing.h"

#include "support/synthetic_eyes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace y::iris {
namespace {

constexpr PassWeights firstPass{17, 4, 2, 0.8, 6, 0, 8, 0.5, 0.25};

struct EyeEnergy {
    ytest::SyntheticEye eye;
    FloatImage strength;
    GradientDirections directions;
    ByteImage mask;

    explicit EyeEnergy(const ytest::SyntheticEyeSpec& spec) : eye(ytest::MakeSyntheticEye(spec))
    {
        ByteImage image(spec.width, spec.height);
        image.pixels = eye.pixels;
        mask = RefinementMask(image);
        strength = EdgeStrength(SmoothAtScale(image, 4), 4, firstPass.margin, 4, true, directions);
    }

    std::array<float, YIRISR_BOUNDARY_VALUE_COUNT> Circles(double dx, double dr) const
    {
        const auto& t = eye.truth;
        std::array<float, YIRISR_BOUNDARY_VALUE_COUNT> b{};
        b[centreX] = float(t.irisX + dx);
        b[centreY] = float(t.irisY);
        b[innerSeries] = float(t.pupilRadius + dr);
        b[outerSeries] = float(t.irisRadius + dr);
        b[secondPairOffset] = float(t.height);
        return b;
    }

    Energy Evaluate(const float* b, SampleFlags& flags) const
    {
        return EvaluateBoundaries(b, {strength, directions, mask, firstPass}, flags);
    }
};

ytest::SyntheticEyeSpec CentredEye()
{
    ytest::SyntheticEyeSpec spec;
    spec.pupilX = spec.irisX;
    spec.pupilY = spec.irisY;
    return spec;
}

TEST(IrisBoundaryEnergy, ExcludedSectorsNeverCount)
{
    const SampleFlags flags = InitialSampleFlags();
    for (int i = 0; i < boundaryAngles; ++i) {
        EXPECT_EQ(flags.inner[size_t(i)], i >= 32 && i <= 96) << i;
        EXPECT_EQ(flags.outer[size_t(i)], (i >= 32 && i <= 96) || (i >= 160 && i <= 224)) << i;
    }
    const EyeEnergy eye(CentredEye());
    SampleFlags used = InitialSampleFlags();
    const auto b = eye.Circles(0, 0);
    const Energy e = eye.Evaluate(b.data(), used);
    ASSERT_FALSE(e.failed);
    EXPECT_LE(e.innerCount, 256 - 65);
    EXPECT_LE(e.outerCount, 256 - 130);
    for (int i = 32; i <= 96; ++i)
        EXPECT_TRUE(used.inner[size_t(i)] && used.outer[size_t(i)]);
}

TEST(IrisBoundaryEnergy, TrueCirclesScoreAboveShiftedOnes)
{
    const EyeEnergy eye(CentredEye());
    SampleFlags flags = InitialSampleFlags();
    const auto truth = eye.Circles(0, 0), shifted = eye.Circles(6, 4);
    const Energy atTruth = eye.Evaluate(truth.data(), flags);
    SampleFlags flags2 = InitialSampleFlags();
    const Energy off = eye.Evaluate(shifted.data(), flags2);
    ASSERT_FALSE(atTruth.failed);
    ASSERT_FALSE(off.failed);
    EXPECT_GT(atTruth.score, off.score);
}

TEST(IrisBoundaryEnergy, FailingStates)
{
    const EyeEnergy eye(CentredEye());
    struct Case {
        const char* what;
        int field;
        float value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case c : {Case{"inner a0 of 1", innerSeries, 1.0f}, Case{"outer within 12.5 %", outerSeries, 20 * 1.125f},
                         Case{"lambda below -0.75", stretchAmount, -0.8f}, Case{"lambda above 3", stretchAmount, 3.1f},
                         Case{"a NaN coefficient", innerSeries + 3, nan}, Case{"centre off the image", centreX, -500.0f}}) {
        auto b = eye.Circles(0, 0);
        b[size_t(c.field)] = c.value;
        SampleFlags flags = InitialSampleFlags();
        EXPECT_TRUE(eye.Evaluate(b.data(), flags).failed) << c.what;
    }
}

} // namespace
} // namespace y::iris
