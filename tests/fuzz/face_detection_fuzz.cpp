// A camera frame is outside input to the detector. This target turns bytes into a frame
// and a Face block over detectors of a small hand-made cascade, runs the detection, and
// checks that the run succeeds whenever the frame holds at least one shrink block, never
// changes the frame, repeats itself exactly, and returns faces whose overlapping pairs
// survived the final merge only with equal scores.
//
// Bytes: width - 1, height - 1 (1 to 256 each), flags (bit 0 Deinterlace, bit 1
// StretchContrast, bit 2 the early stop), the minimum scale (1 + byte / 16), the scale
// step (1.05 + byte x 0.95 / 255), then the pixels row by row (missing ones are 0).
#include "biometrics/extractors/face/detection/DetectFacesCore.h"
#include "biometrics/extractors/face/detection/FaceMerging.h"
#include "biometrics/extractors/face/detection/hand_cascades.h" // the tests' cascade builder
#include "core/YList.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "images/YImage.h"
#include "images/YImagePixels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using yfuzz::require;

constexpr size_t headerSize = 5;

// Bands, a checkerboard, a centre-surround and separated rectangles: windows of a
// textured frame pass some stages and fail others.
ytest::HandCascade makeCascade()
{
    using ytest::feature;
    ytest::HandCascade cascade;
    cascade.addStage(0, {feature(30, 5, 7, {14, 3, 3, 3}, -6, 12, 0, 5000)});
    cascade.addStage(5000, {feature(21, 2, 2, {10, 10, 20}, -40, 80, 4000, 0),
                            feature(50, 4, 4, {4, 8, 4, 4, 8, 4}, -200, 230, 0, 2500)});
    cascade.addStage(6000, {feature(40, 4, 4, {8, 8, 8, 8}, -30, 60, 3000, 0),
                            feature(122, 2, 3, {6, 4, 1, 6, 8}, -50, 100, 2500, 0),
                            feature(141, 1, 2, {5, 4, 2, 3, 2, 3}, -60, 120, 1500, 0)});
    return cascade;
}

struct Detector {
    CascadeClassifier* classifier = nullptr;
    ~Detector() { CascadeClassifierFree(classifier); }
};

struct Frame {
    HYImage image = nullptr;
    ~Frame() { YObjectFree(image); }
};

struct Faces {
    YList list{};
    Faces() { require(Y_LIST_INIT(list, FaceCandidate, 16) >= 0); }
    ~Faces() { YListFree(&list); }
    std::vector<FaceCandidate> items() const
    {
        const FaceCandidate* first = Y_LIST_ITEMS(list, FaceCandidate);
        return std::vector<FaceCandidate>(first, first + list.Count);
    }
};

std::vector<YByte> pixelsOf(HYImage image, YUInt32 width, YUInt32 height)
{
    void* pixels = nullptr;
    YUInt32 stride = 0;
    require(YImageGetPixels(image, &pixels) >= 0 && YImageGetStride(image, &stride) >= 0);
    std::vector<YByte> copy;
    for (YUInt32 y = 0; y < height; ++y) {
        const YByte* row = static_cast<const YByte*>(pixels) + size_t{y} * stride;
        copy.insert(copy.end(), row, row + width);
    }
    return copy;
}

// Field by field: the record has padding bytes, which nobody writes.
bool sameFace(const FaceCandidate& a, const FaceCandidate& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.Angle1 == b.Angle1 &&
           a.Angle2 == b.Angle2 && a.Angle3 == b.Angle3 && a.Score == b.Score;
}

bool sameFaces(const std::vector<FaceCandidate>& a, const std::vector<FaceCandidate>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameFace);
}

void checkFaces(const std::vector<FaceCandidate>& faces)
{
    for (size_t i = 0; i < faces.size(); ++i) {
        const FaceCandidate& face = faces[i];
        require(face.Width > 0 && face.Height > 0 && face.Angle1 == 0 && face.Angle2 == 0);
        require(face.Angle3 >= -180 && face.Angle3 <= 180);
        for (size_t j = i + 1; j < faces.size(); ++j) require(!FacesOverlap(face, faces[j]) || face.Score == faces[j].Score);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || size < headerSize) return 0;
    static const ytest::HandCascade cascade = makeCascade();

    const YUInt32 width = data[0] + 1u;
    const YUInt32 height = data[1] + 1u;
    Frame frame;
    require(YImageCreate(ypfGrayscale, width, height, 0, 0, 0, &frame.image) >= 0);
    void* pixels = nullptr;
    YUInt32 stride = 0;
    require(YImageGetPixels(frame.image, &pixels) >= 0 && YImageGetStride(frame.image, &stride) >= 0);
    for (size_t i = 0; i < size_t{width} * height && headerSize + i < size; ++i)
        static_cast<YByte*>(pixels)[i / width * stride + i % width] = data[headerSize + i];
    const std::vector<YByte> before = pixelsOf(frame.image, width, height);

    const YSingle minScale = 1 + data[3] / 16.0f;
    const YSingle step = 1.05f + data[4] * (0.95f / 255);
    Detector detectors[3];
    CascadeClassifier* classifiers[3];
    const YInt16 angles[3] = {0, 30, 180};
    for (int i = 0; i < 3; ++i) {
        require(CascadeClassifierCreate(640, 480, &detectors[i].classifier) >= 0);
        classifiers[i] = detectors[i].classifier;
        require(CascadeClassifierInit(classifiers[i], angles[i], cascade.windowSize, cascade.windowSize,
                                      cascade.featureCount(), cascade.stageCount(), cascade.featureCounts.data(),
                                      cascade.thresholds.data(), cascade.totalErrors.data(), cascade.calc.data(),
                                      cascade.hidden.data(), nullptr, 0, 0) >= 0);
        require(CascadeClassifierSetScaleRange(classifiers[i], minScale, step, 1000) >= 0);
    }
    FaceBlock block{};
    block.ConfidenceThreshold = FaceConfidenceThresholdStored(50);
    block.Deinterlace = data[2] & 1;
    block.StretchContrast = (data[2] >> 1) & 1;
    block.ClassifierCount = 3;
    block.Classifiers = classifiers;
    block.MinScale = minScale;
    block.ImageRatioStep = step;
    block.MaxScale = 1000;
    const YBool earlyStop = (data[2] >> 2) & 1;

    const YUInt32 f = DetectionShrinkFactor(minScale);
    Faces first;
    const YResult result = DetectFacesCore(frame.image, &block, earlyStop, &first.list);
    require(width >= f && height >= f ? result == 0 : result == -12);
    require(pixelsOf(frame.image, width, height) == before);
    if (result < 0) return 0;
    checkFaces(first.items());

    // The second run of a frame of the same size reuses the scales.
    Faces second;
    require(DetectFacesCore(frame.image, &block, earlyStop, &second.list) == 0);
    require(sameFaces(first.items(), second.items()));
    return 0;
}
