#include "bench/face_detection_compare/CompareFrames.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "images/YImageInternal.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace compare {

namespace {

cv::Mat grayStill(const std::string& image)
{
    HYImage loaded = nullptr;
    if (ytest::loadGrayscaleStill(image, &loaded) < 0) throw std::runtime_error("cannot read " + image);
    const YImage& fields = *y::images::imageOf(loaded);
    const cv::Mat view(static_cast<int>(fields.height), static_cast<int>(fields.width), CV_8UC1, fields.planes[0],
                       fields.stride);
    cv::Mat copy = view.clone();
    YObjectFree(loaded);
    return copy;
}

// A picture scaled to cover the frame and centre-cropped, with its marks moved along
// (pixel centres map to pixel centres); marks whose eyes leave the frame are dropped.
Frame coveringFrame(const std::string& source, const cv::Mat& gray, const std::vector<ytest::MarkedEyes>& marks)
{
    const double scale = std::max(double{frameWidth} / gray.cols, double{frameHeight} / gray.rows);
    cv::Mat scaled;
    const cv::Size size(std::max(frameWidth, static_cast<int>(std::lround(gray.cols * scale))),
                        std::max(frameHeight, static_cast<int>(std::lround(gray.rows * scale))));
    cv::resize(gray, scaled, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    const int left = (scaled.cols - frameWidth) / 2;
    const int top = (scaled.rows - frameHeight) / 2;
    Frame frame{source, scaled(cv::Rect(left, top, frameWidth, frameHeight)).clone(), false, {}, 0};
    const double sx = static_cast<double>(size.width) / gray.cols;
    const double sy = static_cast<double>(size.height) / gray.rows;
    auto inside = [](double x, double y) { return x >= 0 && y >= 0 && x < frameWidth && y < frameHeight; };
    for (const ytest::MarkedEyes& m : marks) {
        const ytest::MarkedEyes moved{(m.firstX + 0.5) * sx - 0.5 - left, (m.firstY + 0.5) * sy - 0.5 - top,
                                      (m.secondX + 0.5) * sx - 0.5 - left, (m.secondY + 0.5) * sy - 0.5 - top};
        if (inside(moved.firstX, moved.firstY) && inside(moved.secondX, moved.secondY)) {
            frame.faces.push_back(moved);
        } else {
            ++frame.ignoredFaces;
        }
    }
    return frame;
}

void addStills(std::vector<Frame>& frames)
{
    for (const ytest::MarkedStill& still : ytest::markedStills()) {
        if (still.kind == ytest::StillKind::faces) frames.push_back(coveringFrame(still.image, grayStill(still.image), still.faces));
    }
}

// "<video>@<frame number>" of the video truth table.
void addVideoFrames(std::vector<Frame>& frames)
{
    const auto marked = ytest::markedStillsFrom(std::string(VIGILUX_SOURCE_DIR) + "/tests/media/face_video_truth.tsv");
    std::map<std::string, std::map<int, const ytest::MarkedStill*>> byVideo;
    for (const ytest::MarkedStill& still : marked) {
        const size_t at = still.image.rfind('@');
        if (at == std::string::npos) throw std::runtime_error("face_video_truth.tsv: no frame number in " + still.image);
        byVideo[still.image.substr(0, at)][std::stoi(still.image.substr(at + 1))] = &still;
    }
    for (const auto& [video, wanted] : byVideo) {
        cv::VideoCapture capture(ytest::mediaDirectory() + "/" + video);
        if (!capture.isOpened()) throw std::runtime_error("cannot open " + video);
        cv::Mat picture;
        const int last = wanted.rbegin()->first;
        for (int index = 0; index <= last && capture.read(picture); ++index) {
            const auto found = wanted.find(index);
            if (found == wanted.end()) continue;
            cv::Mat gray;
            cv::cvtColor(picture, gray, cv::COLOR_BGR2GRAY);
            frames.push_back(coveringFrame(found->second->image, gray, found->second->faces));
        }
    }
}

// Photographs at least as large as a frame give every whole tile of a grid centred on
// them; smaller ones give one covering frame.
void addFaceFreeTiles(std::vector<Frame>& frames)
{
    for (const ytest::MarkedStill& still : ytest::markedStills()) {
        if (still.kind != ytest::StillKind::none) continue;
        const cv::Mat gray = grayStill(still.image);
        const int columns = gray.cols / frameWidth;
        const int rows = gray.rows / frameHeight;
        if (columns == 0 || rows == 0) {
            frames.push_back(coveringFrame(still.image, gray, {}));
            frames.back().faceFree = true;
            continue;
        }
        const int left = (gray.cols - columns * frameWidth) / 2;
        const int top = (gray.rows - rows * frameHeight) / 2;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const cv::Rect tile(left + c * frameWidth, top + r * frameHeight, frameWidth, frameHeight);
                frames.push_back({still.image + " tile " + std::to_string(r * columns + c), gray(tile).clone(), true, {}, 0});
            }
        }
    }
}

} // namespace

std::vector<Frame> loadFrames()
{
    std::vector<Frame> frames;
    addStills(frames);
    addVideoFrames(frames);
    addFaceFreeTiles(frames);
    return frames;
}

} // namespace compare
