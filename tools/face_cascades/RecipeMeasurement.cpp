// OpenCV's detections of the marked faces, measured.
#include "RecipeMeasurement.h"

#include "support/face_media.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace facecascades {

namespace {

// No values give 0 instead of a division by zero.
double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// Takes its own copy, because sorting would otherwise reorder the caller's samples. An even count
// averages the middle two: 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The standard deviation of the window's inner pixels, one window pixel in from each
// side, as OpenCV normalises it.
double innerDeviation(const cv::Mat& gray, const cv::Rect& window)
{
    // One twenty-fourth of the width, rounded up: a window of 24 gives 1, one of 25 gives 2 and
    // one of 60 gives 3.
    const int border = (window.width + 23) / 24;
    const cv::Rect inner(window.x + border, window.y + border, window.width - 2 * border, window.height - 2 * border);
    cv::Scalar mean, deviation;
    // The intersection keeps the region inside the picture; cv::Mat refuses one that reaches
    // outside.
    cv::meanStdDev(gray(inner & cv::Rect(0, 0, gray.cols, gray.rows)), mean, deviation);
    return deviation[0];
}

// What each found face adds to the measurement.
struct Samples {
    // The four lists grow together, one entry per found face.
    std::vector<double> deviations, midX, midY, distances;
};

// The detection whose centre lies nearest the eyes' midpoint among those that hold both
// eyes, measured in its own 24 x 24 units; false when OpenCV did not find the face.
bool measureFace(const std::vector<cv::Rect>& windows, const cv::Mat& gray, const ytest::MarkedEyes& eyes,
                 Samples& samples)
{
    const cv::Point2d first(eyes.firstX, eyes.firstY), second(eyes.secondX, eyes.secondY);
    const cv::Point2d mid = (first + second) / 2;
    auto offCentre = [&](const cv::Rect& w) { return cv::norm(cv::Point2d(w.x + w.width / 2.0, w.y + w.height / 2.0) - mid); };
    const cv::Rect* best = nullptr;
    for (const cv::Rect& w : windows) {
        // Both eyes must lie inside, so a window over only part of the face is not taken, however
        // near its centre is.
        if (!w.contains(first) || !w.contains(second)) continue;
        // On a tie the earlier detection stays.
        if (best == nullptr || offCentre(w) < offCentre(*best)) best = &w;
    }
    if (best == nullptr) return false;
    // Picture pixels per window pixel. In a window 48 wide at x = 100 the unit is 2, so an eye
    // midpoint at x = 124 is stored as 12.
    const double unit = best->width / 24.0;
    samples.deviations.push_back(innerDeviation(gray, *best));
    samples.midX.push_back((mid.x - best->x) / unit);
    samples.midY.push_back((mid.y - best->y) / unit);
    samples.distances.push_back(cv::norm(second - first) / unit);
    return true;
}

} // namespace

// Throws if the cascade or any needed picture cannot be read, so a measurement never quietly rests
// on a part of the stills. If no face is found, the median and the means stay 0.
RecipeMeasurement measureRecipe(const std::string& cascadePath, const std::string& mediaDir,
                                const std::string& truthPath)
{
    cv::CascadeClassifier detector(cascadePath);
    if (detector.empty()) throw std::runtime_error("cannot read " + cascadePath);
    RecipeMeasurement measurement;
    Samples samples;
    for (const ytest::MarkedStill& still : ytest::markedStillsFrom(truthPath)) {
        // Skipped before loading, so a still without marked faces need not be present on disk.
        if (still.faces.empty()) continue;
        const cv::Mat gray = cv::imread(mediaDir + "/" + still.image, cv::IMREAD_GRAYSCALE);
        if (gray.empty()) throw std::runtime_error("cannot read " + still.image + " (run scripts/fetch-media.sh)");
        std::vector<cv::Rect> windows;
        // Scale step 1.1, at least 3 neighbouring hits, and no window smaller than 24 x 24. One
        // run serves all faces of the still.
        detector.detectMultiScale(gray, windows, 1.1, 3, 0, cv::Size(24, 24));
        for (const ytest::MarkedEyes& eyes : still.faces) {
            ++measurement.marked;
            // The bool adds 1 for a found face and 0 for a missed one, which still counts in
            // marked.
            measurement.faces += measureFace(windows, gray, eyes, samples);
        }
    }
    measurement.deviation = median(samples.deviations);
    measurement.eyeMidpointX = mean(samples.midX);
    measurement.eyeMidpointY = mean(samples.midY);
    measurement.eyeDistance = mean(samples.distances);
    return measurement;
}

} // namespace facecascades
