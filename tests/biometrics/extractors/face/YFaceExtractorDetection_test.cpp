/*
 * Calls the three detection functions of the face extractor and checks how they refuse bad
 * arguments and what they give on uniform grey images. The argument tests start with the shared
 * extractor and image checks while the outputs are NULL, then pass a valid image and supply the
 * pointers one at a time, so that each error names the next one missing. The last two tests use
 * images without a face: detection must succeed and report none, and feature detection must still
 * place the eyes from the box it is given.
 */
#include "face_extractor.h"
#include "images/images.h"
#include "support/error_assertions.h"
#include "support/extractor_image_checks.h"

#include "core/YCheck.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using ytest::Image;
using ytest::makeImage;

// Fills row by row through rowBytes, so nothing is assumed about how far apart the rows lie in
// memory.
Image grayImage(YUInt32 width, YUInt32 height, YByte value)
{
    Image image = makeImage(ypfGrayscale, width, height);
    for (YUInt32 y = 0; y < height; ++y) std::fill_n(ytest::rowBytes(image, y), width, value);
    return image;
}

using ytest::grayImageWithRange;

// One refused call: what it is given, and what the error record must say.
struct RefusedCall {
    const char* what;
    YResult code;
    const wchar_t* message;
    const wchar_t* paramName;
};

class FaceExtractorDetection : public ytest::FaceExtractorTest {
protected:
    // The image checks, in the order every detection function runs them; each case
    // also passes NULL for every output so that only the checks before them may speak.
    void expectImageChecks(const std::function<YResult(HYFaceExtractor, HYImage)>& call)
    {
        ytest::expectExtractorAndImageChecks(extractor, call);
    }
};

TEST_F(FaceExtractorDetection, DetectFacesChecksItsArgumentsInOrder)
{
    expectImageChecks([](HYFaceExtractor e, HYImage i) { return YFaceExtractorDetectFaces(e, i, nullptr, nullptr); });
    const Image image = grayImage(32, 32, 128);
    YInt32 count = 0;
    // Both pointers are NULL here, so an error about the count proves that it is looked at before
    // the array.
    EXPECT_Y_ERROR(YFaceExtractorDetectFaces(extractor, image.get(), nullptr, nullptr), -11, L"pFaceCount is NULL",
                   L"pFaceCount");
    EXPECT_Y_ERROR(YFaceExtractorDetectFaces(extractor, image.get(), &count, nullptr), -11, L"pArFaces is NULL",
                   L"pArFaces");
}

TEST_F(FaceExtractorDetection, DetectFaceChecksItsArgumentsInOrder)
{
    expectImageChecks([](HYFaceExtractor e, HYImage i) { return YFaceExtractorDetectFace(e, i, nullptr, nullptr); });
    const Image image = grayImage(32, 32, 128);
    YBool detected = Y_FALSE;
    EXPECT_Y_ERROR(YFaceExtractorDetectFace(extractor, image.get(), nullptr, nullptr), -11, L"pDetected is NULL",
                   L"pDetected");
    EXPECT_Y_ERROR(YFaceExtractorDetectFace(extractor, image.get(), &detected, nullptr), -11, L"pFace is NULL",
                   L"pFace");
}

TEST_F(FaceExtractorDetection, DetectFacialFeaturesChecksItsArgumentsInOrder)
{
    expectImageChecks(
        [](HYFaceExtractor e, HYImage i) { return YFaceExtractorDetectFacialFeatures(e, i, nullptr, nullptr); });
    const Image image = grayImage(32, 32, 128);
    // A zeroed face is enough, because the expected error is about the details pointer and not
    // about the empty box.
    const YDetectedFace face{};
    EXPECT_Y_ERROR(YFaceExtractorDetectFacialFeatures(extractor, image.get(), nullptr, nullptr), -11,
                   L"pFace is NULL", L"pFace");
    EXPECT_Y_ERROR(YFaceExtractorDetectFacialFeatures(extractor, image.get(), &face, nullptr), -11,
                   L"pDetectionDetails is NULL", L"pDetectionDetails");
}

TEST_F(FaceExtractorDetection, AFaceFreeImageGivesNoFace)
{
    for (const YByte value : {0, 128}) {
        const Image image = grayImage(160, 120, value);
        YInt32 count = -1;
        // A recognisable non-null pointer that is only compared: the NULL expected below must then
        // have been written by the call.
        auto* faces = reinterpret_cast<YDetectedFace*>(&count);
        // Leaves an old error on record, so that the 0 from lastCode() below shows that a
        // successful call clears it.
        y::raise(Y_ERROR_FAILED);
        EXPECT_EQ(YFaceExtractorDetectFaces(extractor, image.get(), &count, &faces), 0);
        EXPECT_EQ(ytest::lastCode(), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(faces, nullptr);

        YBool detected = Y_TRUE;
        YDetectedFace face{};
        // A marker: when nothing is detected the flag is written but the face is not, so 99 must
        // survive.
        face.Rectangle.X = 99;
        EXPECT_EQ(YFaceExtractorDetectFace(extractor, image.get(), &detected, &face), 0);
        EXPECT_EQ(detected, Y_FALSE);
        EXPECT_EQ(face.Rectangle.X, 99);
    }
}

// Without an eye to find, the eyes are estimated from the face box: available, with the
// estimate's confidence; the face's roll stays within the refinement's reach.
TEST_F(FaceExtractorDetection, FacialFeaturesOfABlankFaceAreTheEstimates)
{
    const Image image = grayImage(200, 200, 128);
    YDetectedFace face{};
    face.Rectangle = {50, 50, 100, 100};
    // Non-zero angles go in, yet yaw and pitch must come out as 0: the angles are not carried over
    // as the box and the confidence of 60 are.
    face.Rotation = {7, -4, 0};
    face.Confidence = 60;
    YFaceDetectionDetails details{};
    ASSERT_EQ(YFaceExtractorDetectFacialFeatures(extractor, image.get(), &face, &details), 0);
    EXPECT_EQ(details.FaceAvailable, Y_TRUE);
    EXPECT_EQ(details.Face.Rectangle.X, 50);
    EXPECT_EQ(details.Face.Rectangle.Width, 100);
    EXPECT_EQ(details.Face.Confidence, 60);
    EXPECT_EQ(details.Face.Rotation.Yaw, 0);
    EXPECT_EQ(details.Face.Rotation.Pitch, 0);
    EXPECT_LE(std::abs(details.Face.Rotation.Roll), 20);
    EXPECT_EQ(details.EyesAvailable, Y_TRUE);
    EXPECT_EQ(details.FirstEyeConfidence, 25);
    EXPECT_EQ(details.SecondEyeConfidence, 25);
    // The exact eye positions are left open; what is fixed is that the first eye is the one with
    // the smaller X.
    EXPECT_LT(details.FirstEye.X, details.SecondEye.X);
}

} // namespace
