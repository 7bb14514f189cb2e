// The detection run with the trained upright tables on real photographs: marked faces
// are found where their eyes are, face-free textures give no face, and most of the
// marked stills' faces are found at full and at reduced contrast.
#include "media/face_detectors.h"

#include "images/YImageInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct ImageFree {
    void operator()(YObject* image) const { YObjectFree(image); }
};
using Image = std::unique_ptr<YObject, ImageFree>;

// The still as a grayscale image; skips the test when the media were never fetched.
#define LOAD_STILL(name, image)                                                                        \
    if (!ytest::mediaFetched()) GTEST_SKIP() << "no media in " << ytest::mediaDirectory()             \
                                             << " (scripts/fetch-media.sh fetches them)";             \
    HYImage image##Handle = nullptr;                                                                   \
    ASSERT_EQ(ytest::loadGrayscaleStill(name, &image##Handle), 0) << name;                             \
    const Image image(image##Handle)

// Every pixel p becomes 128 + factor (p - 128), rounded: the same scene at lower contrast.
void scaleContrast(HYImage image, double factor)
{
    const YImage& fields = *y::images::imageOf(image);
    for (YUInt32 y = 0; y < fields.height; ++y) {
        YByte* row = static_cast<YByte*>(fields.planes[0]) + size_t{y} * fields.stride;
        for (YUInt32 x = 0; x < fields.width; ++x) row[x] = static_cast<YByte>(std::lround(128 + factor * (row[x] - 128)));
    }
}

class MarkedFace : public ::testing::TestWithParam<const char*> {};

TEST_P(MarkedFace, IsTheOneFaceFoundWhereItsEyesAre)
{
    const ytest::MarkedStill still = ytest::markedStill(GetParam());
    LOAD_STILL(still.image, image);
    ytest::FaceDetectors detectors;
    const std::vector<ytest::DetectedFace> faces = detectors.detect(image.get());
    ASSERT_EQ(faces.size(), 1u);
    const ytest::DetectedFace& face = faces[0];
    EXPECT_GT(face.confidence, 50);
    EXPECT_EQ(face.roll, 0);
    EXPECT_TRUE(ytest::matchesEyes(face, still.faces.at(0)))
        << "face " << face.x << ", " << face.y << ", " << face.width << " x " << face.height;
}

INSTANTIATE_TEST_SUITE_P(Stills, MarkedFace,
                         ::testing::Values("skimage/astronaut.png", "matplotlib/grace_hopper.jpg"));

class FaceFree : public ::testing::TestWithParam<const char*> {};

TEST_P(FaceFree, GivesNoFace)
{
    LOAD_STILL(GetParam(), image);
    ytest::FaceDetectors detectors;
    EXPECT_TRUE(detectors.detect(image.get()).empty());
}

INSTANTIATE_TEST_SUITE_P(Textures, FaceFree, ::testing::Values("skimage/brick.png", "skimage/grass.png",
                                                              "skimage/gravel.png"));

// The marked faces that the run finds where their eyes are, over the stills of the
// truth table that hold marked faces, and the detections that match none of them.
struct Recall {
    int marked = 0;
    int found = 0;
    int unmatched = 0;
};

Recall recallAt(double contrast)
{
    Recall recall;
    ytest::FaceDetectors detectors;
    for (const ytest::MarkedStill& still : ytest::markedStills()) {
        if (still.kind != ytest::StillKind::faces) continue;
        HYImage handle = nullptr;
        EXPECT_EQ(ytest::loadGrayscaleStill(still.image, &handle), 0) << still.image;
        const Image image(handle);
        if (handle == nullptr) continue;
        if (contrast != 1) scaleContrast(handle, contrast);
        const std::vector<ytest::DetectedFace> faces = detectors.detect(handle);
        std::vector<bool> matched(faces.size(), false);
        for (const ytest::MarkedEyes& eyes : still.faces) {
            ++recall.marked;
            bool found = false;
            for (size_t i = 0; i < faces.size(); ++i) {
                if (ytest::matchesEyes(faces[i], eyes)) found = matched[i] = true;
            }
            recall.found += found;
        }
        recall.unmatched += static_cast<int>(std::count(matched.begin(), matched.end(), false));
    }
    return recall;
}

// Contrast factor and the least share of the marked faces found at it: the recall the
// tables reached when they were made (29 and 18 of 35), less a margin.
class MarkedStills : public ::testing::TestWithParam<std::pair<double, double>> {};

TEST_P(MarkedStills, MostFacesAreFound)
{
    if (!ytest::mediaFetched()) GTEST_SKIP() << "no media in " << ytest::mediaDirectory();
    const auto [contrast, leastRecall] = GetParam();
    const Recall recall = recallAt(contrast);
    std::printf("contrast x%.1f: %d of %d marked faces found, %d detections elsewhere\n", contrast, recall.found,
                recall.marked, recall.unmatched);
    EXPECT_GE(recall.found, leastRecall * recall.marked);
}

INSTANTIATE_TEST_SUITE_P(Contrasts, MarkedStills,
                         ::testing::Values(std::pair{1.0, 0.75}, std::pair{0.4, 0.4}));

} // namespace
