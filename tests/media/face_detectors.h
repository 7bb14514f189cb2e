// The face detectors as the extractor sets them up, over the trained tables, for tests
// and benchmarks on real faces: the first rows of the rotation table, each with the scale
// range that follows from the interocular distances searched, in one Face block; the
// detection run with its candidates turned into confidences; and the match of a
// detection against marked eyes.
#pragma once

#include "biometrics/extractors/face/detection/DetectFacesCore.h"
#include "data/face_cascades/FaceClassifierTable.h"
#include "support/face_media.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ytest {

// The extractor's defaults.
inline constexpr YInt32 defaultMinIod = 40;
inline constexpr YInt32 defaultMaxIod = 4000;
inline constexpr YSingle defaultImageRatioStep = 1.2599211f;
inline constexpr double defaultConfidenceThreshold = 50;

// A detected face: its rectangle in image pixels, roll and confidence (0 to 100).
struct DetectedFace {
    YInt32 x, y, width, height;
    YInt16 roll;
    double confidence;
};

class FaceDetectors {
public:
    // Rows 0 to count - 1 of the rotation table, created for 640 x 480 images.
    explicit FaceDetectors(int count = 1, YInt32 minIod = defaultMinIod, YInt32 maxIod = defaultMaxIod,
                           YSingle step = defaultImageRatioStep)
    {
        // The window of 24 pixels stands for an interocular distance of 8 at scale 1.
        const double d = 8;
        const double epsilon = 2.220446e-16;
        const auto minScale = static_cast<YSingle>(std::pow(step, std::floor(std::log((minIod + epsilon) / d) / std::log(step))));
        const auto maxScale = static_cast<YSingle>(std::pow(step, std::ceil(std::log((maxIod - epsilon) / d) / std::log(step))));
        for (int i = 0; i < count; ++i) {
            const ClassifierDescriptor& row = FaceClassifierTable[i];
            CascadeClassifier* raw = nullptr;
            check(CascadeClassifierCreate(640, 480, &raw));
            owned_.emplace_back(raw);
            check(CascadeClassifierInit(raw, row.Angle, row.WindowWidth, row.WindowHeight, row.FeatureCount,
                                        row.StageCount, row.FeatureCounts, row.Thresholds, row.TotalErrors,
                                        row.CalcFeatures, row.HiddenFeatures, row.Scanner, 0, 0));
            check(CascadeClassifierSetScaleRange(raw, minScale, step, maxScale));
            classifiers_.push_back(raw);
        }
        block_.MinIod = minIod;
        block_.MaxIod = maxIod;
        block_.ConfidenceThreshold = FaceConfidenceThresholdStored(defaultConfidenceThreshold);
        block_.ClassifierCount = count;
        block_.Classifiers = classifiers_.data();
        block_.MinScale = minScale;
        block_.ImageRatioStep = step;
        block_.MaxScale = maxScale;
    }

    FaceBlock& block() { return block_; }

    // The faces of the image whose confidence is above the block's threshold, in the
    // order found; throws on a failed run.
    std::vector<DetectedFace> detect(HYImage image, bool earlyStop = false)
    {
        YList faces{};
        check(Y_LIST_INIT(faces, FaceCandidate, 16));
        const YResult result = DetectFacesCore(image, &block_, earlyStop ? 1 : 0, &faces);
        std::vector<DetectedFace> passed;
        const FaceCandidate* items = Y_LIST_ITEMS(faces, FaceCandidate);
        for (YInt32 i = 0; result >= 0 && i < faces.Count; ++i) {
            const FaceCandidate& c = items[i];
            const double confidence = std::clamp(2 * (c.Score / 1024.0 - 25), 0.0, 100.0);
            if (confidence > block_.ConfidenceThreshold)
                passed.push_back({c.X, c.Y, c.Width, c.Height, c.Angle3, confidence});
        }
        YListFree(&faces);
        check(result);
        return passed;
    }

private:
    struct ClassifierFree {
        void operator()(CascadeClassifier* classifier) const { CascadeClassifierFree(classifier); }
    };

    static void check(YResult result)
    {
        if (result < 0) throw std::runtime_error("face detector set-up failed: " + std::to_string(result));
    }

    std::vector<std::unique_ptr<CascadeClassifier, ClassifierFree>> owned_;
    std::vector<CascadeClassifier*> classifiers_;
    FaceBlock block_{};
};

// Whether an upright face rectangle puts the eyes where the marks are: the points a
// quarter in from the top, left and right, each within `tolerance` times the eye
// distance of its mark.
inline bool matchesEyes(const DetectedFace& face, const MarkedEyes& eyes, double tolerance = 0.2)
{
    const double distance = std::hypot(eyes.secondX - eyes.firstX, eyes.secondY - eyes.firstY);
    const double top = face.y + face.height / 4.0;
    const double left = face.x + face.width / 4.0;
    const double right = face.x + 3 * face.width / 4.0;
    return std::hypot(left - eyes.firstX, top - eyes.firstY) <= tolerance * distance &&
           std::hypot(right - eyes.secondX, top - eyes.secondY) <= tolerance * distance;
}

} // namespace ytest
