#include "biometrics/extractors/face/eyes/RefineFaceRoll.h"

#include "biometrics/extractors/face/detection/detection_fixtures.h"
#include "biometrics/extractors/face/eyes/RollStrip.h"
#include "biometrics/extractors/face/imaging/allocation_failures.h"
#include "error_cases.h"
#include "eyes_blocks.h"
#include "support/counting_allocator.h"
#include "support/error_assertions.h"
#include "synthetic_faces.h"

namespace {

// A frontal-face classifier bound to a cascade that rejects every window, so that
// every tile is rated 0, and the default Eyes block using it.
struct RejectingFrontalClassifier {
    ytest::HandCascade cascade = [] {
        ytest::HandCascade rejecting;
        rejecting.addStage(0, {ytest::feature(20, 0, 0, {24, 12, 12}, 0, 255, 0, 0)});
        return rejecting;
    }();
    ytest::Classifier classifier = ytest::classifierOf(cascade, rollStripWidth, rollTileSize);

    EyesBlock eyes() const
    {
        EyesBlock block = ytest::defaultEyesBlock();
        block.UseFrontalFaceClassifier = Y_TRUE;
        block.FrontalFaceClassifier = classifier.get();
        return block;
    }
};

struct Angles {
    YInt16 yaw = 7, pitch = -3, roll = 0;
};

Angles refined(const ytest::Image& image, const YDetectedFace& face, const EyesBlock& eyes)
{
    Angles angles;
    angles.roll = face.Rotation.Roll;
    EXPECT_EQ(RefineFaceRoll(image.get(), &face, &eyes, &angles.yaw, &angles.pitch, &angles.roll), 0);
    return angles;
}

TEST(RefineFaceRoll, BringsASymmetricFaceBackUpright)
{
    const EyesBlock eyes = ytest::defaultEyesBlock();
    for (const int roll : {-15, -12, -9, -6, -4, -1, 0, 2, 5, 8, 11, 14, 15}) {
        SCOPED_TRACE(roll);
        const ytest::Image image = ytest::drawnImage(200, 200, 100, 100, roll, ytest::symmetricFace(80));
        const Angles angles = refined(image, ytest::faceBox(60, 60, 80), eyes);
        EXPECT_NEAR(angles.roll, roll, 1);
        EXPECT_EQ(angles.yaw, 0);
        EXPECT_EQ(angles.pitch, 0);
    }
}

TEST(RefineFaceRoll, CorrectsAroundTheDetectedRoll)
{
    const EyesBlock eyes = ytest::defaultEyesBlock();
    struct Case {
        int drawn;
        YInt16 detected;
    };
    for (const Case& c : {Case{40, 30}, Case{-55, -60}, Case{180, 170}, Case{-170, 180}, Case{90, 90}}) {
        SCOPED_TRACE(testing::Message() << "drawn " << c.drawn << " detected " << c.detected);
        const ytest::Image image = ytest::drawnImage(200, 200, 100, 100, c.drawn, ytest::symmetricFace(80));
        const Angles angles = refined(image, ytest::faceBox(60, 60, 80, c.detected), eyes);
        EXPECT_NEAR(angles.roll, c.detected + ((c.drawn - c.detected + 540) % 360 - 180), 1);
    }
}

// A frontal-face cascade that rejects every window rates every tile 0, so that all 41
// angles stay candidates and the choice is the symmetry's alone.
TEST(RefineFaceRoll, AFrontalCascadeRatingEveryTileZeroKeepsAllAngles)
{
    const RejectingFrontalClassifier frontal;
    const EyesBlock withCascade = frontal.eyes();
    for (const int roll : {-19, -7, 0, 13, 19}) {
        SCOPED_TRACE(roll);
        const ytest::Image image = ytest::drawnImage(200, 200, 100, 100, roll, ytest::symmetricFace(80));
        const Angles angles = refined(image, ytest::faceBox(60, 60, 80), withCascade);
        EXPECT_NEAR(angles.roll, roll, 1);
        EXPECT_EQ(angles.roll, refined(image, ytest::faceBox(60, 60, 80), ytest::defaultEyesBlock()).roll);
        EXPECT_EQ(frontal.classifier->Integral, nullptr);
    }
}

TEST(RefineFaceRoll, RefusesBadArgumentsAndLeavesTheAnglesAlone)
{
    const ytest::Image image = ytest::uniformImage(100, 100, 90);
    const ytest::Image rgb = ytest::makeImage(ypfRgb, 100, 100);
    const YDetectedFace face = ytest::faceBox(20, 20, 50, 10);
    YDetectedFace flat = face;
    flat.Rectangle.Width = 0;
    const EyesBlock eyes = ytest::defaultEyesBlock();
    EyesBlock noClassifier = eyes;
    noClassifier.UseFrontalFaceClassifier = Y_TRUE;
    CascadeClassifier* bare = nullptr;
    ASSERT_EQ(CascadeClassifierCreate(rollStripWidth, rollTileSize, &bare), 0);
    const ytest::Classifier uninitialised(bare);
    EyesBlock emptyClassifier = noClassifier;
    emptyClassifier.FrontalFaceClassifier = bare;

    YInt16 yaw = 1, pitch = 2, roll = 10;
    const ytest::ErrorCase cases[] = {
        {[&] { return RefineFaceRoll(nullptr, &face, &eyes, &yaw, &pitch, &roll); }, -11, L"pImage is NULL", L"pImage"},
        {[&] { return RefineFaceRoll(rgb.get(), &face, &eyes, &yaw, &pitch, &roll); }, -10,
         L"pImage type is not the one that is expected", L"pImage"},
        {[&] { return RefineFaceRoll(image.get(), nullptr, &eyes, &yaw, &pitch, &roll); }, -11, L"pFace is NULL",
         L"pFace"},
        {[&] { return RefineFaceRoll(image.get(), &face, nullptr, &yaw, &pitch, &roll); }, -11, L"pEyes is NULL",
         L"pEyes"},
        {[&] { return RefineFaceRoll(image.get(), &face, &eyes, nullptr, &pitch, &roll); }, -11, L"pYaw is NULL",
         L"pYaw"},
        {[&] { return RefineFaceRoll(image.get(), &face, &eyes, &yaw, nullptr, &roll); }, -11, L"pPitch is NULL",
         L"pPitch"},
        {[&] { return RefineFaceRoll(image.get(), &face, &eyes, &yaw, &pitch, nullptr); }, -11, L"pRoll is NULL",
         L"pRoll"},
        {[&] { return RefineFaceRoll(image.get(), &flat, &eyes, &yaw, &pitch, &roll); }, -12,
         L"pFace->Rectangle.Width is out of range", L"pFace->Rectangle.Width"},
        {[&] { return RefineFaceRoll(image.get(), &face, &noClassifier, &yaw, &pitch, &roll); }, -11,
         L"pEyes->FrontalFaceClassifier is NULL", L"pEyes->FrontalFaceClassifier"},
        {[&] { return RefineFaceRoll(image.get(), &face, &emptyClassifier, &yaw, &pitch, &roll); }, -10,
         L"pEyes->FrontalFaceClassifier is invalid", L"pEyes->FrontalFaceClassifier"},
    };
    ytest::expectErrors(cases);
    EXPECT_EQ(yaw, 1);
    EXPECT_EQ(pitch, 2);
    EXPECT_EQ(roll, 10);
}

TEST(RefineFaceRoll, AFailedAllocationLeavesTheAnglesAlone)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::Image image = ytest::drawnImage(120, 120, 60, 60, 6, ytest::symmetricFace(40));
    const RejectingFrontalClassifier frontal;
    const EyesBlock eyes = frontal.eyes();
    const YDetectedFace face = ytest::faceBox(40, 40, 40, 3);
    Angles angles;
    const std::size_t failures = ytest::failEachAllocation(
        [&] {
            angles = Angles{};
            angles.roll = 3;
            return RefineFaceRoll(image.get(), &face, &eyes, &angles.yaw, &angles.pitch, &angles.roll);
        },
        [&](YResult result) {
            EXPECT_EQ(result, -4);
            EXPECT_EQ(angles.yaw, 7);
            EXPECT_EQ(angles.pitch, -3);
            EXPECT_EQ(angles.roll, 3);
            EXPECT_EQ(frontal.classifier->Integral, nullptr);
        });
    EXPECT_GT(failures, 4u);
    EXPECT_NEAR(angles.roll, 6, 1);
}

// A face 2 pixels wide on a 4000 x 3000 frame is enlarged 36 times, which for the whole
// frame would take 15 GB.
TEST(RefineFaceRoll, ATinyFaceOnALargeFrameAllocatesNoLargeBlock)
{
    Y_REQUIRE_ALLOCATION_COUNTING();
    const ytest::Image frame = ytest::uniformImage(4000, 3000, 120);
    const RejectingFrontalClassifier frontal;
    const EyesBlock eyes = frontal.eyes();
    Angles angles;
    ytest::AllocationCounter allocations;
    const YDetectedFace tiny = ytest::faceBox(2000, 1500, 2);
    EXPECT_EQ(RefineFaceRoll(frame.get(), &tiny, &eyes, &angles.yaw, &angles.pitch, &angles.roll), 0);
    EXPECT_LT(allocations.largest(), size_t{1} << 20);
}

} // namespace
