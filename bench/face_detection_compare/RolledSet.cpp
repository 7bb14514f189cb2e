#include "bench/face_detection_compare/RolledSet.h"

#include "bench/face_detection_compare/CompareStatistics.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace compare {

namespace {

constexpr double turnedAngles[] = {30, -30, 60, -60, 90, -90, 120, -120, 150, -150, 180};
constexpr double pi = 3.14159265358979323846;
// A found face's reported roll counts as right within this many degrees.
constexpr double rollTolerance = 15;

struct Tally {
    int marked = 0, found = 0, falseDetections = 0;
    std::vector<double> rollErrors; // absolute, per found face
    std::vector<double> milliseconds;

    void add(const Tally& other)
    {
        marked += other.marked;
        found += other.found;
        falseDetections += other.falseDetections;
        rollErrors.insert(rollErrors.end(), other.rollErrors.begin(), other.rollErrors.end());
        milliseconds.insert(milliseconds.end(), other.milliseconds.begin(), other.milliseconds.end());
    }
};

void scan(Detector& detect, const cv::Mat& gray, const std::vector<ytest::MarkedEyes>& faces, Tally& tally)
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Box> boxes = detect(gray);
    tally.milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    const FrameScore score = scoreFrame(faces, boxes);
    tally.marked += static_cast<int>(faces.size());
    tally.found += score.found;
    tally.falseDetections += score.unmatched;
    for (const Match& match : score.matches)
        tally.rollErrors.push_back(std::abs(ytest::angleDifference(boxes[match.detection].roll, ytest::rollOf(faces[match.mark]))));
}

double shareWithin(const std::vector<double>& errors, double tolerance)
{
    if (errors.empty()) return 0;
    return static_cast<double>(std::count_if(errors.begin(), errors.end(), [&](double e) { return e <= tolerance; })) /
           static_cast<double>(errors.size());
}

void printRow(const char* label, const Tally& t)
{
    std::printf("%-20s %6.3f %5d %8.3f %9.1f %8.2f\n", label, t.found / std::max(1.0, double(t.marked)), t.found,
                shareWithin(t.rollErrors, rollTolerance), percentile(t.rollErrors, 0.5), mean(t.milliseconds));
    std::fflush(stdout);
}

} // namespace

RolledFrame rolledFrame(const Frame& frame, double angle)
{
    const double c = std::cos(angle * pi / 180), s = std::sin(angle * pi / 180);
    const double w = frame.gray.cols, h = frame.gray.rows;
    // The turned frame's extent; a hair less so that a quarter turn does not grow a pixel.
    const int width = static_cast<int>(std::ceil(w * std::abs(c) + h * std::abs(s) - 1e-6));
    const int height = static_cast<int>(std::ceil(w * std::abs(s) + h * std::abs(c) - 1e-6));
    // p' = R (p - centre) + canvas centre, R turning clockwise on screen (y downward).
    const double cx = w / 2, cy = h / 2, ox = width / 2.0, oy = height / 2.0;
    const cv::Matx23d turn(c, -s, ox - c * cx + s * cy, s, c, oy - s * cx - c * cy);
    RolledFrame rolled;
    cv::warpAffine(frame.gray, rolled.gray, turn, cv::Size(width, height), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    auto moved = [&](double x, double y, double& outX, double& outY) {
        outX = turn(0, 0) * x + turn(0, 1) * y + turn(0, 2);
        outY = turn(1, 0) * x + turn(1, 1) * y + turn(1, 2);
    };
    for (const ytest::MarkedEyes& eyes : frame.faces) {
        ytest::MarkedEyes t{};
        moved(eyes.firstX, eyes.firstY, t.firstX, t.firstY);
        moved(eyes.secondX, eyes.secondY, t.secondX, t.secondY);
        rolled.faces.push_back(t);
    }
    return rolled;
}

void printRolledSet(const std::vector<Frame>& frames, Detector oneRow, Detector twelveRows)
{
    std::printf("\nRolled set: face frames turned onto canvases holding them whole (filled by reflection), twelve rows "
                "(MaxRollAngleDeviation 180)\n");
    std::printf("%-20s %6s %5s %8s %9s %8s\n", "angle", "recall", "found", "roll<=15", "med |err|", "mean ms");
    Tally upright, uprightOneRow, turned, tilesOne, tilesTwelve;
    int tiles = 0;
    oneRow(frames.front().gray);
    twelveRows(frames.front().gray);
    for (const Frame& frame : frames) {
        if (frame.faceFree) {
            scan(oneRow, frame.gray, {}, tilesOne);
            scan(twelveRows, frame.gray, {}, tilesTwelve);
            ++tiles;
            continue;
        }
        scan(oneRow, frame.gray, frame.faces, uprightOneRow);
        scan(twelveRows, frame.gray, frame.faces, upright);
    }
    printRow("0 (one row)", uprightOneRow);
    printRow("0", upright);
    for (double angle : turnedAngles) {
        Tally tally;
        for (const Frame& frame : frames) {
            if (frame.faceFree) continue;
            const RolledFrame rolled = rolledFrame(frame, angle);
            scan(twelveRows, rolled.gray, rolled.faces, tally);
        }
        char label[32];
        std::snprintf(label, sizeof label, "%+.0f", angle);
        printRow(label, tally);
        turned.add(tally);
    }
    printRow("all turned", turned);
    const double megapixels = tiles * double(frameWidth) * frameHeight / 1e6;
    std::printf("face-free tiles (%.1f MP): FP/MP one row %.3f, twelve rows %.3f; mean ms one row %.2f, twelve rows %.2f\n",
                megapixels, tilesOne.falseDetections / megapixels, tilesTwelve.falseDetections / megapixels,
                mean(tilesOne.milliseconds), mean(tilesTwelve.milliseconds));
    std::fflush(stdout);
}

} // namespace compare
