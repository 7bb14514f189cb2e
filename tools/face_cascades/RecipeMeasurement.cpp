// OpenCV's detections of the marked faces, measured.
#include "RecipeMeasurement.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace facecascades {

namespace {

struct MarkedFace {
    std::string image;
    cv::Point2d first, second;
};

std::vector<MarkedFace> markedFaces(const std::string& truthPath)
{
    std::ifstream file(truthPath);
    if (!file) throw std::runtime_error("cannot read " + truthPath);
    std::vector<MarkedFace> faces;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        MarkedFace face;
        std::string status;
        fields >> face.image >> status;
        if (status != "face") continue;
        fields >> face.first.x >> face.first.y >> face.second.x >> face.second.y;
        faces.push_back(face);
    }
    return faces;
}

double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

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
    const int border = (window.width + 23) / 24;
    const cv::Rect inner(window.x + border, window.y + border, window.width - 2 * border, window.height - 2 * border);
    cv::Scalar mean, deviation;
    cv::meanStdDev(gray(inner & cv::Rect(0, 0, gray.cols, gray.rows)), mean, deviation);
    return deviation[0];
}

} // namespace

RecipeMeasurement measureRecipe(const std::string& cascadePath, const std::string& mediaDir,
                                const std::string& truthPath)
{
    cv::CascadeClassifier detector(cascadePath);
    if (detector.empty()) throw std::runtime_error("cannot read " + cascadePath);
    RecipeMeasurement measurement;
    std::vector<double> deviations, midX, midY, distances;
    for (const MarkedFace& face : markedFaces(truthPath)) {
        ++measurement.marked;
        const cv::Mat gray = cv::imread(mediaDir + "/" + face.image, cv::IMREAD_GRAYSCALE);
        if (gray.empty()) throw std::runtime_error("cannot read " + face.image + " (run scripts/fetch-media.sh)");
        std::vector<cv::Rect> windows;
        detector.detectMultiScale(gray, windows, 1.1, 3, 0, cv::Size(24, 24));
        const cv::Point2d mid = (face.first + face.second) / 2;
        const cv::Rect* best = nullptr;
        for (const cv::Rect& w : windows) {
            if (!w.contains(face.first) || !w.contains(face.second)) continue;
            const cv::Point2d centre(w.x + w.width / 2.0, w.y + w.height / 2.0);
            if (best == nullptr || cv::norm(centre - mid) < cv::norm(cv::Point2d(best->x + best->width / 2.0,
                                                                                 best->y + best->height / 2.0) - mid))
                best = &w;
        }
        if (best == nullptr) continue;
        ++measurement.faces;
        const double unit = best->width / 24.0;
        deviations.push_back(innerDeviation(gray, *best));
        midX.push_back((mid.x - best->x) / unit);
        midY.push_back((mid.y - best->y) / unit);
        distances.push_back(cv::norm(face.second - face.first) / unit);
    }
    measurement.deviation = median(deviations);
    measurement.eyeMidpointX = mean(midX);
    measurement.eyeMidpointY = mean(midY);
    measurement.eyeDistance = mean(distances);
    return measurement;
}

} // namespace facecascades
