// The face extractor on real photographs with its default parameters: the one face of
// each portrait is detected, and its facial features put both eyes on the marked pupils.
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YMemory.h"
#include "support/face_media.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// One deleter serves both the image and the extractor, since each handle is released through
// YObjectFree; unique_ptr skips it for a null handle.
struct ObjectFree {
    void operator()(YObject* object) const { YObjectFree(object); }
};
using Object = std::unique_ptr<YObject, ObjectFree>;

// The largest distance of an eye from its mark, as a share of the marked eye distance.
constexpr double eyeTolerance = 0.15;

// Dividing by the marked eye distance makes the result independent of the photograph's size: with
// marks 100 pixels apart, an eye 6 pixels right of and 8 below its mark gives 10 / 100 = 0.1,
// within the tolerance.
double distanceShare(const YEyePoint& eye, double markX, double markY, double eyeDistance)
{
    return std::hypot(eye.X - markX, eye.Y - markY) / eyeDistance;
}

class Portrait : public ::testing::TestWithParam<const char*> {};

TEST_P(Portrait, HasOneFaceWhoseEyesAreFoundOnThePupils)
{
    if (!ytest::mediaFetched()) {
        GTEST_SKIP() << "no media in " << ytest::mediaDirectory() << " (scripts/fetch-media.sh fetches them)";
    }
    const ytest::MarkedStill still = ytest::markedStill(GetParam());
    HYImage imageHandle = nullptr;
    ASSERT_EQ(ytest::loadGrayscaleStill(still.image, &imageHandle), 0) << still.image;
    // Owned from here on, because a failing ASSERT returns from the test at once and would
    // otherwise leak the handle.
    const Object image(imageHandle);
    HYFaceExtractor extractorHandle = nullptr;
    ASSERT_EQ(YFaceExtractorCreate(&extractorHandle), 0);
    const Object extractor(extractorHandle);

    YInt32 count = 0;
    YDetectedFace* faces = nullptr;
    ASSERT_EQ(YFaceExtractorDetectFaces(extractor.get(), image.get(), &count, &faces), 0);
    // The array is released with YMemFree, not YObjectFree, and is held before the count is
    // checked so that a wrong count still frees it.
    const std::unique_ptr<YDetectedFace, decltype(&YMemFree)> facesHolder(faces, YMemFree);
    // Fatal, because faces[0] is read from here on.
    ASSERT_EQ(count, 1);
    EXPECT_GT(faces[0].Confidence, 50);

    // The single-face call must agree with the list call on the same image.
    YBool detected = Y_FALSE;
    YDetectedFace best{};
    ASSERT_EQ(YFaceExtractorDetectFace(extractor.get(), image.get(), &detected, &best), 0);
    ASSERT_EQ(detected, Y_TRUE);
    EXPECT_EQ(best.Rectangle.X, faces[0].Rectangle.X);
    EXPECT_EQ(best.Rectangle.Width, faces[0].Rectangle.Width);

    YFaceDetectionDetails details{};
    ASSERT_EQ(YFaceExtractorDetectFacialFeatures(extractor.get(), image.get(), &faces[0], &details), 0);
    EXPECT_EQ(details.FaceAvailable, Y_TRUE);
    ASSERT_EQ(details.EyesAvailable, Y_TRUE);
    const ytest::MarkedEyes& marks = still.faces.at(0);
    const double eyeDistance = std::hypot(marks.secondX - marks.firstX, marks.secondY - marks.firstY);
    // Eyes are compared in order, so swapped eyes fail: each would be about one whole eye distance
    // off, a share near 1.
    EXPECT_LE(distanceShare(details.FirstEye, marks.firstX, marks.firstY, eyeDistance), eyeTolerance)
        << details.FirstEye.X << ", " << details.FirstEye.Y;
    EXPECT_LE(distanceShare(details.SecondEye, marks.secondX, marks.secondY, eyeDistance), eyeTolerance)
        << details.SecondEye.X << ", " << details.SecondEye.Y;
}

INSTANTIATE_TEST_SUITE_P(Stills, Portrait, ::testing::Values("skimage/astronaut.png", "matplotlib/grace_hopper.jpg"));

} // namespace
