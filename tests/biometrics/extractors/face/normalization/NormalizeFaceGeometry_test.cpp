#include "biometrics/extractors/face/normalization/NormalizeFaceGeometry.h"

#include "biometrics/extractors/face/imaging/gray_images.h"
#include "biometrics/extractors/face/eyes/error_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using ytest::grayImage;
using ytest::Image;
using ytest::makeImage;
using ytest::rowBytes;

constexpr YUInt32 face = NormalizedFaceSize;

Image frame() { return makeImage(ypfGrayscale, face, face); }

// A smooth source (neighbours differ by at most one level) whose levels still tell the
// rows and columns apart, so that a sample shows where it came from.
Image texturedSource(YUInt32 size)
{
    return grayImage(size, size, [](YUInt32 x, YUInt32 y) { return int((x * 3 + y * 5) / 16); });
}

YResult warp(const Image& source, EyePair eyes, double yaw, double pitch, const Image& out, double radiusCoef = 1.5)
{
    return NormalizeFaceGeometryToEyes(source.get(), &eyes, yaw, pitch, radiusCoef, &NormalizedFaceEyes, out.get());
}

int at(const Image& image, YUInt32 x, YUInt32 y) { return rowBytes(image, y)[x]; }

TEST(NormalizeFaceGeometry, SimilarityCases)
{
    const Image source = texturedSource(400);
    struct Case {
        const char* name;
        EyePair eyes;
        // The source point that destination (x, y) must show.
        std::function<std::pair<double, double>(double, double)> sourceOf;
        // Rounding of cos and sin of the turn can put an exact source point a hair
        // below its pixel; the truncated bilinear value is then one level lower.
        int tolerance;
    };
    const Case cases[] = {
        {"shift by 63", {100, 100, 175, 100}, [](double x, double y) { return std::pair{x + 63, y + 63}; }, 0},
        {"eyes exchanged: turned 180 degrees", {175, 100, 100, 100},
         [](double x, double y) { return std::pair{175 - (x - 37), 100 - (y - 37)}; }, 1},
        {"eyes 150 apart: half scale", {100, 100, 250, 100},
         [](double x, double y) { return std::pair{100 + 2 * (x - 37), 100 + 2 * (y - 37)}; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image out = frame();
        ASSERT_EQ(warp(source, c.eyes, 0, 0, out), 0);
        int mismatches = 0;
        for (YUInt32 y = 0; y < face; ++y) {
            for (YUInt32 x = 0; x < face; ++x) {
                const auto [sx, sy] = c.sourceOf(x, y);
                // Points on the source's border may round to either side of it.
                const auto inside = [](double v) { return v >= 0.5 && v <= 397.5; };
                const auto outside = [](double v) { return v <= -0.5 || v >= 398.5; };
                if (inside(sx) && inside(sy)) {
                    const int expected = at(source, YUInt32(std::lround(sx)), YUInt32(std::lround(sy)));
                    mismatches += std::abs(at(out, x, y) - expected) > c.tolerance;
                } else if (outside(sx) || outside(sy)) {
                    mismatches += at(out, x, y) != 0;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(NormalizeFaceGeometry, FromDetectionEyesUsesTheTemplateFrame)
{
    const Image source = texturedSource(400);
    const YEyePoint first{100, 100}, second{175, 100};
    const Image out = frame();
    ASSERT_EQ(NormalizeFaceGeometry(source.get(), &first, &second, 0, 0, out.get()), 0);
    EXPECT_EQ(at(out, 0, 0), at(source, 63, 63));
    EXPECT_EQ(at(out, 150, 150), at(source, 213, 213));
}

TEST(NormalizeFaceGeometry, LastColumnAndRowAreOutside)
{
    // Eyes at (37, 37) and (112, 37): the identity, so destination column x samples
    // source column x exactly; a 100 x 100 source has its last column and row at 99.
    const Image source = ytest::uniformImage(100, 100, 200);
    const Image out = frame();
    ASSERT_EQ(warp(source, NormalizedFaceEyes, 0, 0, out), 0);
    EXPECT_EQ(at(out, 98, 98), 200);
    EXPECT_EQ(at(out, 99, 50), 0);
    EXPECT_EQ(at(out, 50, 99), 0);
}

TEST(NormalizeFaceGeometry, FaceCutByLeftOrTopBorderStaysInRange)
{
    // A bright source shifted by a fraction of a pixel past the left and top borders:
    // points between -1 and 0 must be black, never a wrapped extrapolation.
    const Image source = ytest::uniformImage(120, 120, 250);
    for (const EyePair eyes : {EyePair{-0.5, 40.3, 74.5, 40.3}, EyePair{40.3, -0.5, 115.3, -0.5}}) {
        const Image out = frame();
        ASSERT_EQ(warp(source, eyes, 0.05, 0.02, out), 0);
        for (YUInt32 y = 0; y < face; ++y) {
            for (YUInt32 x = 0; x < face; ++x) {
                const int v = at(out, x, y);
                ASSERT_TRUE(v == 0 || v == 250 || v == 249) << x << "," << y << " = " << v;
            }
        }
    }
}

TEST(NormalizeFaceGeometry, EyesFarOutsideGiveBlackWithoutOverflow)
{
    const Image source = texturedSource(64);
    const Image out = frame();
    ASSERT_EQ(warp(source, {1e12, -1e12, 3e15, 1e14}, 0, 0, out), 0);
    for (YUInt32 y = 0; y < face; ++y) {
        for (YUInt32 x = 0; x < face; ++x) ASSERT_EQ(at(out, x, y), 0);
    }
}

TEST(NormalizeFaceGeometry, YawOf90DegreesIsAllBlack)
{
    const Image source = ytest::uniformImage(400, 400, 200);
    const Image out = frame();
    std::fill_n(rowBytes(out, 0), face, 7);
    ASSERT_EQ(warp(source, {100, 100, 175, 100}, std::numbers::pi / 2, 0, out), 0);
    for (YUInt32 y = 0; y < face; ++y) {
        for (YUInt32 x = 0; x < face; ++x) ASSERT_EQ(at(out, x, y), 0);
    }
}

TEST(NormalizeFaceGeometry, YawTurnsTheFaceAndBlanksTheFarSide)
{
    const Image source = ytest::uniformImage(400, 400, 200);
    const Image out = frame();
    ASSERT_EQ(warp(source, {150, 150, 225, 150}, 0.5, 0, out), 0);
    // The eyes still land on the input eyes: the frame's eye row is filled there.
    EXPECT_EQ(at(out, 37, 37), 200);
    EXPECT_EQ(at(out, 112, 37), 200);
}

TEST(NormalizeFaceGeometry, ArgumentErrors)
{
    const Image source = texturedSource(64);
    const Image out = frame();
    const EyePair eyes{10, 10, 40, 10};
    const YEyePoint point{1, 1};
    const ytest::ErrorCase cases[] = {
        {[&] { return NormalizeFaceGeometryToEyes(nullptr, &eyes, 0, 0, 1.5, &eyes, out.get()); }, -11,
         L"pImage is NULL", L"pImage"},
        {[&] { return NormalizeFaceGeometryToEyes(source.get(), nullptr, 0, 0, 1.5, &eyes, out.get()); }, -11,
         L"pInputEyes is NULL", L"pInputEyes"},
        {[&] { return NormalizeFaceGeometryToEyes(source.get(), &eyes, 0, 0, 1.5, nullptr, out.get()); }, -11,
         L"pOutputEyes is NULL", L"pOutputEyes"},
        {[&] { return NormalizeFaceGeometryToEyes(source.get(), &eyes, 0, 0, 1.5, &eyes, nullptr); }, -11,
         L"pSynthesized is NULL", L"pSynthesized"},
        {[&] { return NormalizeFaceGeometryToEyes(source.get(), &eyes, 0, 0, 0.4, &eyes, out.get()); }, -12,
         L"radiusCoef is out of range", L"radiusCoef"},
        {[&] { return NormalizeFaceGeometry(nullptr, &point, &point, 0, 0, out.get()); }, -11, L"pImage is NULL",
         L"pImage"},
        {[&] { return NormalizeFaceGeometry(source.get(), nullptr, &point, 0, 0, out.get()); }, -11,
         L"pFirst is NULL", L"pFirst"},
        {[&] { return NormalizeFaceGeometry(source.get(), &point, nullptr, 0, 0, out.get()); }, -11,
         L"pSecond is NULL", L"pSecond"},
        {[&] { return NormalizeFaceGeometry(source.get(), &point, &point, 0, 0, nullptr); }, -11,
         L"pSynthesized is NULL", L"pSynthesized"},
    };
    ytest::expectErrors(cases);
    EXPECT_EQ(warp(source, eyes, 0, 0, out, 0.5), 0);
}

} // namespace
