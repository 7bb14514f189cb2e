// Our face detection beside OpenCV's detector, on the same 640 x 480 grayscale frames
// (CompareFrames.h), at two settings: the engine's defaults (an interocular distance of
// 40 pixels and more, scale step 2^(1/3), confidence threshold 52) against OpenCV at its
// smallest window of 96 pixels and scale step 1.26, and a search for small faces (16
// pixels, step 1.1) against OpenCV at 48 pixels and step 1.1. OpenCV runs its
// frontal-face cascade, from which our upright tables were converted, on one thread with
// its usual three neighbours.
//
// Printed per setting and detector: recall over the marked faces; false detections per
// megapixel of the face-free tiles, and detections matching no mark on the face frames;
// mean and 90th-percentile milliseconds per frame; recall with the contrast scaled about
// each frame's mean by 0.25, 0.5 and 2; for ours, the median distance from the box's
// upper quarter points to the marked eyes, in eye distances.
//
// Then the rolled set (RolledSet.h) at the engine's defaults; `bench_face_detection_compare
// rolled` runs only that.
//
// With VIGILUX_COMPARE_SAVE_DIR set, the face-free tiles are written there as PNG
// ("tile-<n>.png"), and every window that our detector accepts on them as a crop
// ("false-<setting>-<tile>-<n>.png"): the pictures to look at when false detections are
// to be cut.
#include "bench/face_detection_compare/CompareFrames.h"
#include "bench/face_detection_compare/CompareScoring.h"
#include "bench/face_detection_compare/CompareStatistics.h"
#include "bench/face_detection_compare/RolledSet.h"
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YMemory.h"
#include "core/YParameters.h"
#include "images/YImage.h"
#include "support/face_media.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

namespace {

using compare::Box;
using compare::Detector;
using compare::Frame;
using compare::mean;
using compare::percentile;

struct Setting {
    const char* ours;
    YInt32 minIod;
    YSingle step;
    const char* theirs;
    int minSize;
    double scale;
};

const Setting settings[] = {
    {"MinIod 40, step 2^(1/3)", 40, 1.2599211f, "minSize 96, scale 1.26", 96, 1.26},
    {"MinIod 16, step 1.1", 16, 1.1f, "minSize 48, scale 1.1", 48, 1.1},
};

// The engine's default confidence threshold.
constexpr double confidenceThreshold = 52;

// Ours through the face extractor, as the engine calls it: defaults but for the setting's
// smallest interocular distance, scale step and the engine's confidence threshold; with
// maxRoll, the rotations the detector set covers.
class OurDetector {
public:
    explicit OurDetector(const Setting& setting, YInt16 maxRoll = 0)
    {
        HYFaceExtractor handle = nullptr;
        if (YFaceExtractorCreate(&handle) < 0) throw std::runtime_error("cannot create a face extractor");
        extractor_.reset(handle);
        const YDouble threshold = confidenceThreshold;
        set(YFEX_PARAMETER_MIN_IOD, &setting.minIod);
        set(YFEX_PARAMETER_IMAGE_RATIO_STEP, &setting.step);
        set(YFEX_PARAMETER_CONFIDENCE_THRESHOLD, &threshold);
        if (maxRoll != 0) set(YFEX_PARAMETER_MAX_ROLL_ANGLE_DEVIATION, &maxRoll);
    }

    std::vector<Box> operator()(const cv::Mat& gray)
    {
        HYImage imageHandle = nullptr;
        if (YImageCreateWrapper(ypfGrayscale, static_cast<YUInt32>(gray.cols), static_cast<YUInt32>(gray.rows),
                                static_cast<YUInt32>(gray.step), 0, 0, gray.data, 0, &imageHandle) < 0)
            throw std::runtime_error("cannot wrap a frame");
        const Object image(imageHandle);
        YInt32 count = 0;
        YDetectedFace* faces = nullptr;
        if (YFaceExtractorDetectFaces(extractor_.get(), image.get(), &count, &faces) < 0)
            throw std::runtime_error("face detection failed");
        const std::unique_ptr<YDetectedFace, decltype(&YMemFree)> facesHolder(faces, YMemFree);
        std::vector<Box> boxes;
        for (YInt32 i = 0; i < count; ++i) {
            const YFaceRectangle& r = faces[i].Rectangle;
            boxes.push_back({double(r.X), double(r.Y), double(r.Width), double(r.Height), double(faces[i].Rotation.Roll)});
        }
        return boxes;
    }

private:
    struct ObjectFree {
        void operator()(YObject* object) const { YObjectFree(object); }
    };
    using Object = std::unique_ptr<YObject, ObjectFree>;

    void set(YParameterId id, const void* value)
    {
        if (YObjectSetParameterW(extractor_.get(), id, value) < 0)
            throw std::runtime_error("cannot set a face extractor parameter");
    }

    Object extractor_;
};

class OpenCvDetector {
public:
    explicit OpenCvDetector(const Setting& setting) : setting_(setting)
    {
        if (!cascade_.load("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml"))
            throw std::runtime_error("no OpenCV frontal-face cascade (opencv-data)");
    }

    std::vector<Box> operator()(const cv::Mat& gray)
    {
        std::vector<cv::Rect> faces;
        cascade_.detectMultiScale(gray, faces, setting_.scale, 3, 0, cv::Size(setting_.minSize, setting_.minSize));
        std::vector<Box> boxes;
        for (const cv::Rect& r : faces) boxes.push_back({double(r.x), double(r.y), double(r.width), double(r.height)});
        return boxes;
    }

private:
    Setting setting_;
    cv::CascadeClassifier cascade_;
};

struct Row {
    int marked = 0;
    int found = 0;
    int falseOnFaceFree = 0;
    int unmatchedOnFaces = 0;
    std::vector<double> milliseconds;
    int contrastFound[3] = {};
    std::vector<double> eyeErrors;
};

constexpr double contrastFactors[3] = {0.25, 0.5, 2};

cv::Mat withContrast(const cv::Mat& gray, double factor)
{
    const double mean = cv::mean(gray)[0];
    cv::Mat scaled;
    gray.convertTo(scaled, CV_8U, factor, (1 - factor) * mean);
    return scaled;
}

// Writes a face-free tile and the crops of the windows accepted on it, when asked to.
void saveFalseDetections(const char* label, int tile, const cv::Mat& gray, const std::vector<Box>& boxes)
{
    const char* dir = std::getenv("VIGILUX_COMPARE_SAVE_DIR");
    if (dir == nullptr || *dir == '\0') return;
    const std::string folder(dir);
    cv::imwrite(folder + "/tile-" + std::to_string(tile) + ".png", gray);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const cv::Rect area = cv::Rect(static_cast<int>(boxes[i].x), static_cast<int>(boxes[i].y), static_cast<int>(boxes[i].width),
                                       static_cast<int>(boxes[i].height)) &
                              cv::Rect(0, 0, gray.cols, gray.rows);
        if (area.empty()) continue;
        cv::imwrite(folder + "/false-" + label + "-" + std::to_string(tile) + "-" + std::to_string(i) + ".png", gray(area));
    }
}

// label names the run in the saved crops; empty: nothing saved.
Row run(Detector detect, const std::vector<Frame>& frames, const std::string& label = "")
{
    Row row;
    detect(frames.front().gray); // the first run builds the scales
    int tile = 0;
    for (const Frame& frame : frames) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<Box> boxes = detect(frame.gray);
        row.milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        const compare::FrameScore score = compare::scoreFrame(frame.faces, boxes);
        if (frame.faceFree) {
            row.falseOnFaceFree += score.unmatched;
            if (!label.empty()) saveFalseDetections(label.c_str(), tile, frame.gray, boxes);
            ++tile;
            continue;
        }
        row.marked += static_cast<int>(frame.faces.size());
        row.found += score.found;
        row.unmatchedOnFaces += score.unmatched;
        row.eyeErrors.insert(row.eyeErrors.end(), score.eyeErrors.begin(), score.eyeErrors.end());
        for (int k = 0; k < 3; ++k)
            row.contrastFound[k] += compare::scoreFrame(frame.faces, detect(withContrast(frame.gray, contrastFactors[k]))).found;
    }
    return row;
}

void print(const char* detector, const char* setting, const Row& row, double faceFreeMegapixels, bool eyes)
{
    const double marked = std::max(row.marked, 1);
    std::printf("%-8s %-24s %6.3f %7.3f %6d %8.2f %8.2f %6.3f %6.3f %6.3f", detector, setting, row.found / marked,
                row.falseOnFaceFree / faceFreeMegapixels, row.unmatchedOnFaces, mean(row.milliseconds),
                percentile(row.milliseconds, 0.9), row.contrastFound[0] / marked, row.contrastFound[1] / marked,
                row.contrastFound[2] / marked);
    if (eyes) {
        std::printf(" %9.3f\n", percentile(row.eyeErrors, 0.5));
    } else {
        std::printf(" %9s\n", "-");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool onlyRolled = argc > 1 && std::string(argv[1]) == "rolled";
    if (!ytest::mediaFetched()) {
        std::printf("bench_face_detection_compare: skipped, no media in %s (scripts/fetch-media.sh)\n",
                    ytest::mediaDirectory().c_str());
        return 0;
    }
    cv::setNumThreads(1);
    try {
        const std::vector<Frame> frames = compare::loadFrames();
        int faceFrames = 0, marked = 0, tiles = 0;
        for (const Frame& frame : frames) {
            faceFrames += frame.faceFree ? 0 : 1;
            tiles += frame.faceFree ? 1 : 0;
            marked += static_cast<int>(frame.faces.size());
        }
        const double faceFreeMegapixels = tiles * compare::frameWidth * compare::frameHeight / 1e6;
        std::printf("Face detection on %dx%d frames, one thread: %d frames with %d marked faces, %d face-free tiles "
                    "(%.1f megapixels)\n",
                    compare::frameWidth, compare::frameHeight, faceFrames, marked, tiles, faceFreeMegapixels);
        std::printf("%-8s %-24s %6s %7s %6s %8s %8s %6s %6s %6s %9s\n", "detector", "setting", "recall", "FP/MP",
                    "extra", "mean ms", "p90 ms", "c 0.25", "c 0.5", "c 2", "eye error");
        for (const Setting& setting : onlyRolled ? std::span<const Setting>() : std::span<const Setting>(settings)) {
            OurDetector ours(setting);
            const std::string label = "miniod" + std::to_string(setting.minIod);
            print("Vigilux", setting.ours, run(std::ref(ours), frames, label), faceFreeMegapixels, true);
            OpenCvDetector theirs(setting);
            print("OpenCV", setting.theirs, run(std::ref(theirs), frames), faceFreeMegapixels, false);
        }
        OurDetector oneRow(settings[0]), twelveRows(settings[0], 180);
        compare::printRolledSet(frames, std::ref(oneRow), std::ref(twelveRows));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_face_detection_compare: %s\n", e.what());
        return 1;
    }
    return 0;
}
