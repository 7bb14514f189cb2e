// Roll refinement on real faces. The face box is built from the marked eyes, not from
// the detector: side twice the eye distance, centred so that the eyes sit at its upper
// quarter points, with the eye line's angle as its roll. Started 10 degrees off either
// way, the refinement must bring the roll back within 3 degrees of the eye line, with
// the extractor's default settings and with the trained upright cascade as the
// frontal-face classifier.
#include "biometrics/extractors/face/detection/detection_fixtures.h"
#include "biometrics/extractors/face/eyes/RefineFaceRoll.h"
#include "biometrics/extractors/face/eyes/RollStrip.h"
#include "biometrics/extractors/face/eyes/eyes_blocks.h"
#include "data/face_cascades/FaceClassifierTable.h"
#include "support/face_media.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// The upright cascade as the extractor's frontal-face classifier: created for the
// strip's 2993 x 73 pixels.
ytest::Classifier frontalFaceClassifier()
{
    const ClassifierDescriptor& upright = FaceClassifierTable[0];
    CascadeClassifier* raw = nullptr;
    EXPECT_EQ(CascadeClassifierCreate(rollStripWidth, rollTileSize, &raw), 0);
    ytest::Classifier classifier(raw);
    EXPECT_EQ(CascadeClassifierInit(raw, upright.Angle, upright.WindowWidth, upright.WindowHeight,
                                    upright.FeatureCount, upright.StageCount, upright.FeatureCounts,
                                    upright.Thresholds, upright.TotalErrors, upright.CalcFeatures,
                                    upright.HiddenFeatures, upright.Scanner, 0, 0),
              0);
    return classifier;
}

struct MarkedFace {
    YDetectedFace box{};
    double roll = 0; // the eye line's angle, degrees
};

MarkedFace faceFromEyes(const ytest::MarkedEyes& eyes)
{
    const double dx = eyes.secondX - eyes.firstX, dy = eyes.secondY - eyes.firstY;
    const double distance = std::hypot(dx, dy);
    const double t = std::atan2(dy, dx);
    // The box centre lies half an eye distance below the eyes' midpoint, across the eye line.
    const double centerX = (eyes.firstX + eyes.secondX) / 2 - std::sin(t) * distance / 2;
    const double centerY = (eyes.firstY + eyes.secondY) / 2 + std::cos(t) * distance / 2;
    MarkedFace face;
    face.box.Rectangle = {YInt32(std::lround(centerX - distance)), YInt32(std::lround(centerY - distance)),
                          YInt32(std::lround(2 * distance)), YInt32(std::lround(2 * distance))};
    face.roll = t * 180 / std::numbers::pi;
    return face;
}

class RealFace : public ::testing::TestWithParam<const char*> {};

TEST_P(RealFace, RollComesBackToTheEyeLine)
{
    if (!ytest::mediaFetched()) {
        GTEST_SKIP() << "no media in " << ytest::mediaDirectory() << " (scripts/fetch-media.sh fetches them)";
    }
    const ytest::MarkedStill still = ytest::markedStill(GetParam());
    HYImage handle = nullptr;
    ASSERT_EQ(ytest::loadGrayscaleStill(still.image, &handle), 0) << still.image;
    const ytest::Image image(handle);
    const MarkedFace marked = faceFromEyes(still.faces.at(0));
    const ytest::Classifier classifier = frontalFaceClassifier();
    for (const bool withClassifier : {false, true}) {
        EyesBlock eyes = ytest::defaultEyesBlock();
        eyes.UseFrontalFaceClassifier = withClassifier ? Y_TRUE : Y_FALSE;
        eyes.FrontalFaceClassifier = classifier.get();
        for (const int offset : {-10, 10}) {
            SCOPED_TRACE(testing::Message() << (withClassifier ? "with" : "without") << " the classifier, started "
                                            << offset << " degrees off");
            YInt16 yaw = 0, pitch = 0;
            auto roll = YInt16(std::lround(marked.roll) + offset);
            ASSERT_EQ(RefineFaceRoll(image.get(), &marked.box, &eyes, &yaw, &pitch, &roll), 0);
            EXPECT_NEAR(roll, marked.roll, 3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stills, RealFace, ::testing::Values("skimage/astronaut.png", "matplotlib/grace_hopper.jpg"));

} // namespace
