/*
 * Exercises the eye search from first estimate to accepted result. LocateEyes writes the points
 * estimated from the face box with confidence 25, and a search for dark round spots replaces them,
 * with confidence 50, when its pair agrees well enough with the estimates. The tests draw two
 * discs at a chosen shift and tilt from the estimates and read the confidences to tell which
 * answer was kept. Others cover refused arguments, failed allocations, and the resampling of just
 * the part of the image that the eye patches read.
 */
#include "biometrics/extractors/face/eyes/LocateEyes.h"

#include "biometrics/extractors/face/imaging/ResampledRegion.h"
#include "biometrics/extractors/face/imaging/allocation_failures.h"
#include "error_cases.h"
#include "eyes_blocks.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"
#include "synthetic_faces.h"

#include <cmath>
#include <cstdint>

namespace {

// The points and confidences start at -1, which no case here expects, so an output left unwritten
// fails the checks.
struct Located {
    YEyePoint first{-1, -1}, second{-1, -1};
    YDouble firstConfidence = -1, secondConfidence = -1;
    YResult result = 0;
};

Located locate(const ytest::Image& image, const YDetectedFace& face, const EyesBlock& eyes)
{
    // Each call fills a fresh Located, so values from an earlier run cannot pass for outputs of
    // this one.
    Located out;
    out.result = LocateEyes(image.get(), &face, 0, 0, face.Rotation.Roll, &eyes, &out.first, &out.second,
                            &out.firstConfidence, &out.secondConfidence);
    return out;
}

// The estimates with confidence 25.
void expectEstimates(const Located& out, YEyePoint first, YEyePoint second)
{
    EXPECT_EQ(out.first.X, first.X);
    EXPECT_EQ(out.first.Y, first.Y);
    EXPECT_EQ(out.second.X, second.X);
    EXPECT_EQ(out.second.Y, second.Y);
    EXPECT_EQ(out.firstConfidence, 25);
    EXPECT_EQ(out.secondConfidence, 25);
}

// Dark discs of radius 3.5 on a grey ground, their centres on a line through (140, 120)
// turned by tilt degrees, as far apart as the estimates of the face box (100, 100, 80).
struct DiscPair {
    double firstX, firstY, secondX, secondY;
};

DiscPair discsAround(double shiftX, double shiftY, double tilt)
{
    // Image y grows downward, so a positive tilt lowers the second disc. At tilt 8, dy is 20 *
    // sin(8) = 2.8, which puts the centres at y 117.2 and 122.8, still 40 apart.
    const double t = tilt * std::numbers::pi / 180;
    const double dx = 20 * std::cos(t), dy = 20 * std::sin(t);
    return {140 + shiftX - dx, 120 + shiftY - dy, 140 + shiftX + dx, 120 + shiftY + dy};
}

ytest::Image discImage(const DiscPair& discs)
{
    // With the origin at (0, 0) and no turn, the shape is drawn in image pixels and the disc
    // centres need no conversion.
    return ytest::drawnImage(240, 240, 0, 0, 0,
                             ytest::twoDiscs(discs.firstX, discs.firstY, discs.secondX, discs.secondY, 3.5));
}

TEST(LocateEyes, FindsDarkDiscsNearTheEstimates)
{
    const EyesBlock eyes = ytest::defaultEyesBlock();
    struct Case {
        double shiftX, shiftY, tilt;
    };
    // Shifted and tilted pairs that stay within the agreement limits (8 degrees is under
    // pi / 20, a shift of 4.5 pixels is 0.11 eye distances).
    const Case cases[] = {{0, 0, 0}, {2, -1, 0}, {-3, 2, 4}, {4.5, 0, 0}, {1, 1, -8}, {0, 0, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shiftX << "," << c.shiftY << " tilt " << c.tilt);
        const DiscPair discs = discsAround(c.shiftX, c.shiftY, c.tilt);
        const Located out = locate(discImage(discs), ytest::faceBox(100, 100, 80), eyes);
        ASSERT_EQ(out.result, 0);
        // One pixel leaves room for centres that fall between pixels. The confidences are needed
        // as well: for the unshifted pair, the estimates alone would pass these position checks.
        EXPECT_NEAR(out.first.X, discs.firstX, 1);
        EXPECT_NEAR(out.first.Y, discs.firstY, 1);
        EXPECT_NEAR(out.second.X, discs.secondX, 1);
        EXPECT_NEAR(out.second.Y, discs.secondY, 1);
        EXPECT_EQ(out.firstConfidence, 50);
        EXPECT_EQ(out.secondConfidence, 50);
    }
}

TEST(LocateEyes, KeepsTheEstimatesWhenTheSearchDisagreesOrIsOff)
{
    const YEyePoint first{120, 120}, second{160, 120};
    struct Case {
        const char* name;
        DiscPair discs;
        EyesBlock eyes;
    };
    // The three altered blocks below go with discs shifted by (2, 2). That is 2.8 / 40 = 0.07 eye
    // distances, within the agreement limit, so it is the changed setting that keeps the
    // estimates.
    EyesBlock noSearch = ytest::defaultEyesBlock();
    noSearch.UseRadialSymmetry = Y_FALSE;
    EyesBlock noVotes = ytest::defaultEyesBlock();
    noVotes.MinRadius = 13; // above MaxRadius: no pixel votes, both peaks are 0
    EyesBlock strongPeaksOnly = ytest::defaultEyesBlock();
    strongPeaksOnly.RsvThreshold = INT32_MAX;
    // The first three pairs can be found but disagree: 10 degrees is over pi / 20, which is 9
    // degrees, and a shift of 6 over an eye distance of 40 is 0.15. Both signs of tilt are tried
    // so that a comparison without an absolute value would fail.
    const Case cases[] = {
        {"eye line 10 degrees off", discsAround(0, 0, 10), ytest::defaultEyesBlock()},
        {"eye line -10 degrees off", discsAround(0, 0, -10), ytest::defaultEyesBlock()},
        {"midpoint shifted by 0.15 eye distances", discsAround(6, 0, 0), ytest::defaultEyesBlock()},
        {"UseRadialSymmetry off", discsAround(2, 2, 0), noSearch},
        {"MinRadius above MaxRadius", discsAround(2, 2, 0), noVotes},
        {"peaks not above RsvThreshold", discsAround(2, 2, 0), strongPeaksOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Located out = locate(discImage(c.discs), ytest::faceBox(100, 100, 80), c.eyes);
        ASSERT_EQ(out.result, 0);
        expectEstimates(out, first, second);
    }
}

// Faces whose estimates leave nothing to search or lie beyond the image keep them.
TEST(LocateEyes, EstimatesStayForDegenerateAndFarFaces)
{
    const ytest::Image image = ytest::uniformImage(100, 100, 150);
    const EyesBlock eyes = ytest::defaultEyesBlock();
    // A box of size 0 puts both estimates on its corner, so the eye distance is 0 and offers no
    // scale to resample by.
    const Located point = locate(image, ytest::faceBox(30, 30, 0), eyes);
    EXPECT_EQ(point.result, 0);
    expectEstimates(point, {30, 30}, {30, 30});
    // Both x coordinates saturate at INT32_MAX, so these estimates coincide too; y is 20 + 80 / 4
    // = 40.
    const Located far = locate(image, ytest::faceBox(INT32_MAX - 40, 20, 80), eyes);
    EXPECT_EQ(far.result, 0);
    expectEstimates(far, {INT32_MAX, 40}, {INT32_MAX, 40});
}

TEST(LocateEyes, RefusesBadArgumentsAfterWritingWhatItCan)
{
    const ytest::Image image = ytest::uniformImage(100, 100, 150);
    const ytest::Image rgb = ytest::makeImage(ypfRgb, 10, 10);
    const YDetectedFace face = ytest::faceBox(10, 10, 40);
    const EyesBlock eyes = ytest::defaultEyesBlock();
    EyesBlock narrow = eyes;
    narrow.ObserveX = 0;
    EyesBlock flat = eyes;
    flat.ObserveY = -1;
    // These start at 0 and are shared by the cases. As every call is refused, the estimates (20,
    // 20) and (40, 20) of the box can reach them only from a refused call.
    YEyePoint first{}, second{};
    YDouble c1 = 0, c2 = 0;
    // Each row spoils one argument and keeps the others valid, so that the expected error has a
    // single cause.
    const ytest::ErrorCase cases[] = {
        {[&] { return LocateEyes(nullptr, &face, 0, 0, 0, &eyes, &first, &second, &c1, &c2); }, -11, L"pImage is NULL",
         L"pImage"},
        {[&] { return LocateEyes(rgb.get(), &face, 0, 0, 0, &eyes, &first, &second, &c1, &c2); }, -10,
         L"pImage type is not the one that is expected", L"pImage"},
        {[&] { return LocateEyes(image.get(), nullptr, 0, 0, 0, &eyes, &first, &second, &c1, &c2); }, -11,
         L"pFace is NULL", L"pFace"},
        {[&] { return LocateEyes(image.get(), &face, 0, 0, 0, nullptr, &first, &second, &c1, &c2); }, -11,
         L"pEyes is NULL", L"pEyes"},
        {[&] { return LocateEyes(image.get(), &face, 0, 0, 0, &eyes, nullptr, &second, &c1, &c2); }, -11,
         L"pFirstEye is NULL", L"pFirstEye"},
        {[&] { return LocateEyes(image.get(), &face, 0, 0, 0, &eyes, &first, nullptr, &c1, &c2); }, -11,
         L"pSecondEye is NULL", L"pSecondEye"},
        {[&] { return LocateEyes(image.get(), &face, 0, 0, 0, &eyes, &first, &second, nullptr, &c2); }, -11,
         L"pFirstConfidence is NULL", L"pFirstConfidence"},
        {[&] { return LocateEyes(image.get(), &face, 0, 0, 0, &eyes, &first, &second, &c1, nullptr); }, -11,
         L"pSecondConfidence is NULL", L"pSecondConfidence"},
        {[&] { return LocateEyes(image.get(), &face, 0, 0, 0, &narrow, &first, &second, &c1, &c2); }, -12,
         L"pEyes->ObserveX is out of range", L"pEyes->ObserveX"},
        {[&] { return LocateEyes(image.get(), &face, 0, 0, 0, &flat, &first, &second, &c1, &c2); }, -12,
         L"pEyes->ObserveY is out of range", L"pEyes->ObserveY"},
    };
    ytest::expectErrors(cases);
    // The estimates were written before the search was refused.
    EXPECT_EQ(first.X, 20);
    EXPECT_EQ(second.X, 40);
    EXPECT_EQ(c1, 25);
    EXPECT_EQ(c2, 25);
}

TEST(LocateEyes, AFailedSearchLeavesTheEstimates)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const DiscPair discs = discsAround(2, 1, 0);
    const ytest::Image image = discImage(discs);
    const EyesBlock eyes = ytest::defaultEyesBlock();
    // Declared outside the lambdas because the first fills it and the second checks it after each
    // failure; afterwards it holds the last run.
    Located out;
    const std::size_t failures = ytest::failEachAllocation(
        [&] {
            out = locate(image, ytest::faceBox(100, 100, 80), eyes);
            return out.result;
        },
        [&](YResult result) {
            EXPECT_EQ(result, -4);
            expectEstimates(out, {120, 120}, {160, 120});
        });
    // Guards against a loop that passes because nothing was made to fail: at least four
    // allocations must have failed.
    EXPECT_GT(failures, 3u);
    // The last run completes and finds the discs, so the earlier failures do not hinder a later
    // search.
    EXPECT_EQ(out.firstConfidence, 50);
}

// The eye patches sampled from the part of the image they read are those sampled from
// the whole image resampled as ResampleByIntegerFactor does.
TEST(LocateEyes, EyePatchesEqualThoseOfTheWholeResampledImage)
{
    const ytest::Image image = ytest::randomGrayImage(200, 150, 21);
    const EyesBlock eyes = ytest::defaultEyesBlock();
    struct Case {
        YEyePoint first, second;
        YInt16 roll;
    };
    // The pairs lie in the middle, at two corners of the image and wholly to the left of it, with
    // distances from under 3 to 100 pixels. The roll is given separately and need not match the
    // line through the eyes.
    const Case cases[] = {{{50, 60}, {90, 60}, 0},    {{20, 30}, {28, 25}, -30}, {{150, 140}, {190, 148}, 11},
                          {{0, 0}, {100, 0}, 0},      {{60, 70}, {62, 72}, 45},  {{-30, 10}, {-10, 14}, 170}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.X << "," << c.first.Y << " roll " << c.roll);
        const double dx = c.second.X - c.first.X, dy = c.second.Y - c.first.Y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        HYImage whole = nullptr;
        double factor = 0;
        // Both resamplers must get the same length and target, three eye distances to be brought
        // near 4 * ObserveX, or their factors could not be compared.
        ASSERT_EQ(ResampleByIntegerFactor(image.get(), 3 * distance, 4.0 * eyes.ObserveX, &whole, &factor), 0);
        const ytest::Image wholeHolder(whole);
        ResampledRegion region;
        // The patches depend on the factor, so they are handed over as a function of it. Both eyes
        // are added, so that one region serves the two of them.
        const auto layout = [&](double f, auto add) {
            add(EyePatch(c.first, distance, c.roll, f, eyes));
            add(EyePatch(c.second, distance, c.roll, f, eyes));
        };
        ASSERT_EQ(ResampleForPatches(image.get(), 3 * distance, 4.0 * eyes.ObserveX, layout, &region), 0);
        // Checked before any pixels: one patch, built from factor, is read from both images below,
        // which makes sense only if they share a scale.
        ASSERT_EQ(region.Factor, factor);
        for (const YEyePoint eye : {c.first, c.second}) {
            const RotatedPatch patch = EyePatch(eye, distance, c.roll, factor, eyes);
            const ytest::Image fromPart = ytest::makeImage(ypfGrayscale, patch.Width, patch.Height);
            const ytest::Image fromWhole = ytest::makeImage(ypfGrayscale, patch.Width, patch.Height);
            ASSERT_EQ(SampleRotatedPatchFromRegion(region, patch, fromPart.get()), 0);
            ASSERT_EQ(SampleRotatedPatch(whole, patch.CenterX, patch.CenterY, patch.Angle, patch.HalfWidth,
                                         patch.HalfHeight, fromWhole.get()),
                      0);
            EXPECT_EQ(ytest::rowsOf(fromPart), ytest::rowsOf(fromWhole));
        }
    }
}

// A face 2 pixels wide has eye estimates a pixel apart: three eye distances are brought
// near 252 pixels, 84 times the frame.
TEST(LocateEyes, ATinyFaceOnALargeFrameAllocatesNoLargeBlock)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::Image frame = ytest::uniformImage(4000, 3000, 120);
    const EyesBlock eyes = ytest::defaultEyesBlock();
    // Made after the frame, so that the frame's own 12,000,000 pixels do not count toward the
    // largest block.
    ytest::AllocationCounter allocations;
    const Located out = locate(frame, ytest::faceBox(2000, 1500, 2), eyes);
    EXPECT_EQ(out.result, 0);
    // The limit of 1 MiB is below even an unscaled copy of the frame; enlarged 84 times, the whole
    // frame would be 336000 x 252000 pixels.
    EXPECT_LT(allocations.largest(), size_t{1} << 20);
}

} // namespace
