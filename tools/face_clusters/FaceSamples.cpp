/*
 * Turns the lines of a labels file into grayscale faces with known eye positions. readLabels
 * yields the labelled sources, and facesOf sends each one to the still or the video path,
 * depending on whether it has a frame step. Both paths take the eyes from the detector or from the
 * recorded marks, drop faces whose eyes are too close together, and build the result through
 * faceFrom. Each face keeps a pointer to its label, so the labels must stay alive and unmoved for
 * as long as the faces are used. Unreadable input ends in an exception, while a source without a
 * usable face just gives an empty list.
 */
#include "tools/face_clusters/FaceSamples.h"

#include "core/YMemory.h"
#include "core/YParameters.h"
#include "images/YImageCopy.h"
#include "support/face_media.h"
#include "support/ffmpeg_decode.h"
#include "support/video_frames.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace faces {

namespace {

// The match is exact and case-sensitive. The whole line is passed in only so that the error can
// quote it.
Split splitNamed(const std::string& word, const std::string& line)
{
    if (word == "train") return Split::train;
    if (word == "heldout") return Split::heldOut;
    throw std::runtime_error("labels: unknown set in \"" + line + "\"");
}

// The value travels as an untyped pointer, so the variable behind it must have exactly the type
// the parameter expects; the compiler cannot check this.
void setParameter(HYFaceExtractor hExtractor, YParameterId id, const void* value)
{
    check(YObjectSetParameterW(hExtractor, id, value), "YObjectSetParameterW");
}

// Ownership of the image moves from the single-owner handle to a shared one with the same deleter,
// so copies of a face share one image. The address of the label is stored, not a copy.
Face faceFrom(const std::string& name, const LabelledSource& label, Object image, const YFaceDetectionDetails& details)
{
    return Face{name, &label, SharedObject(image.release(), ObjectFree{}), details};
}

// Fills in only the eye fields; everything else, including the face itself, stays zero.
// Coordinates are rounded to the nearest pixel, so 100.6 becomes 101.
YFaceDetectionDetails markedDetails(const ytest::MarkedEyes& marks)
{
    YFaceDetectionDetails details{};
    details.EyesAvailable = Y_TRUE;
    details.FirstEye = {static_cast<YInt32>(std::lround(marks.firstX)), static_cast<YInt32>(std::lround(marks.firstY))};
    details.SecondEye = {static_cast<YInt32>(std::lround(marks.secondX)),
                         static_cast<YInt32>(std::lround(marks.secondY))};
    details.FirstEyeConfidence = details.SecondEyeConfidence = 100;
    return details;
}

double distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// How far a detected pair of eyes lies from the marked pair: the larger of the two eyes'
// distances, whichever way round the detector named them.
double eyesDeviation(const YFaceDetectionDetails& details, const ytest::MarkedEyes& marks)
{
    // With marks at (100,100) and (160,100) and detected eyes at (158,100) and (103,100), the
    // straight pairing gives max(58, 57) = 58 and the crossed one max(2, 3) = 3, so the result is
    // 3.
    const YEyePoint& a = details.FirstEye;
    const YEyePoint& b = details.SecondEye;
    const double straight = std::max(distance(a.X, a.Y, marks.firstX, marks.firstY),
                                     distance(b.X, b.Y, marks.secondX, marks.secondY));
    const double crossed = std::max(distance(a.X, a.Y, marks.secondX, marks.secondY),
                                    distance(b.X, b.Y, marks.firstX, marks.firstY));
    return std::min(straight, crossed);
}

std::vector<YFaceDetectionDetails> detectedFaces(HYFaceExtractor hExtractor, HYImage hImage)
{
    YInt32 count = 0;
    YDetectedFace* detected = nullptr;
    check(YFaceExtractorDetectFaces(hExtractor, hImage, &count, &detected), "YFaceExtractorDetectFaces");
    // The holder owns the array before the loop starts, so it is freed even when a later check
    // throws.
    const std::unique_ptr<YDetectedFace, decltype(&YMemFree)> holder(detected, YMemFree);
    std::vector<YFaceDetectionDetails> all;
    for (YInt32 i = 0; i < count; ++i) {
        YFaceDetectionDetails details{};
        check(YFaceExtractorDetectFacialFeatures(hExtractor, hImage, &detected[i], &details),
              "YFaceExtractorDetectFacialFeatures");
        // Callers measure and compare eye positions, so a face without located eyes is of no use
        // to them.
        if (details.EyesAvailable) all.push_back(details);
    }
    return all;
}

Object loadStill(const std::string& source)
{
    HYImage hImage = nullptr;
    check(ytest::loadGrayscaleStill(source, &hImage), "loading a still");
    return Object(hImage);
}

// The frame as an 8-bit grayscale image, converted by the image library.
Object grayscaleFrame(const ytest::BgrFrame& frame)
{
    HYImage hGray = nullptr;
    check(ytest::grayscaleImageOf(frame, &hGray), "ytest::grayscaleImageOf");
    return Object(hGray);
}

bool largeEnough(const YFaceDetectionDetails& details) { return eyeDistance(details) >= minimumEyeDistance; }

std::vector<Face> stillFaces(HYFaceExtractor hExtractor, const LabelledSource& label, EyeSource eyes)
{
    const ytest::MarkedStill still = ytest::markedStill(label.source);
    // The label names one person, so a still with several marked faces would leave open whose face
    // it is.
    if (still.faces.size() != 1) throw std::runtime_error(label.source + ": not one marked face");
    const ytest::MarkedEyes& marks = still.faces.front();
    Object image = loadStill(label.source);
    YFaceDetectionDetails chosen{};
    if (eyes == EyeSource::marked) {
        chosen = markedDetails(marks);
    } else {
        // Marked eyes 60 pixels apart allow a deviation of up to 30, which keeps a detection
        // elsewhere in the picture from being taken for the labelled face.
        const double allowed = distance(marks.firstX, marks.firstY, marks.secondX, marks.secondY) / 2;
        double best = std::numeric_limits<double>::infinity();
        for (const YFaceDetectionDetails& details : detectedFaces(hExtractor, image.get())) {
            const double deviation = eyesDeviation(details, marks);
            // The strict comparison keeps the earlier detection when two deviate equally.
            if (deviation < best && deviation <= allowed) {
                best = deviation;
                chosen = details;
            }
        }
        // chosen started out zeroed and detectedFaces returns only faces with eyes, so a false
        // flag here means that no detection was close enough.
        if (!chosen.EyesAvailable) return {};
    }
    if (!largeEnough(chosen)) return {};
    std::vector<Face> found;
    found.push_back(faceFrom(label.source, label, std::move(image), chosen));
    return found;
}

// The marked frames of the video on its frame step, by frame number.
std::vector<std::pair<int64_t, ytest::MarkedEyes>> markedFrames(const LabelledSource& label)
{
    const std::string truth = std::string(VIGILUX_SOURCE_DIR) + "/tests/media/face_video_truth.tsv";
    std::vector<std::pair<int64_t, ytest::MarkedEyes>> frames;
    const std::string prefix = label.source + "@";
    for (const ytest::MarkedStill& still : ytest::markedStillsFrom(truth)) {
        // For the source a.mp4 the prefix is "a.mp4@", so the entry "a.mp4@50" gives frame 50.
        // Comparing the "@" as well keeps out sources whose names merely begin the same way.
        if (still.image.rfind(prefix, 0) != 0 || still.faces.size() != 1) continue;
        const int64_t number = std::stoll(still.image.substr(prefix.size()));
        // Only videos get here, so the step is at least 1 and the remainder is defined. With a
        // step of 25, frame 50 is kept and frame 60 is not.
        if (number % label.frameStep == 0) frames.emplace_back(number, still.faces.front());
    }
    return frames;
}

std::vector<Face> videoFaces(HYFaceExtractor hExtractor, const LabelledSource& label, EyeSource eyes)
{
    // The truth file is read only when marks are wanted; detection works without it.
    const auto marked = eyes == EyeSource::marked ? markedFrames(label) : decltype(markedFrames(label)){};
    std::vector<Face> found;
    // The limit counts faces kept, not frames looked at, and a limit of 0 never fills up.
    const auto full = [&] { return label.frameLimit > 0 && found.size() >= static_cast<size_t>(label.frameLimit); };
    const std::string path = ytest::mediaDirectory() + "/" + label.source;
    const int64_t decoded = ytest::decodeToBgr(path, [&](const ytest::BgrFrame& frame) {
        // The callback's result tells the decoder whether to go on, so a skipped frame returns
        // true. A step of 25 uses frames 0, 25, 50 and so on.
        if (frame.number % label.frameStep != 0) return true;
        YFaceDetectionDetails chosen{};
        Object image;
        if (eyes == EyeSource::marked) {
            auto mark = std::find_if(marked.begin(), marked.end(), [&](const auto& m) { return m.first == frame.number; });
            // Looking up the mark before converting spares the conversion of frames that have
            // none.
            if (mark == marked.end()) return true;
            image = grayscaleFrame(frame);
            chosen = markedDetails(mark->second);
        } else {
            image = grayscaleFrame(frame);
            YBool detected = Y_FALSE;
            YDetectedFace face{};
            check(YFaceExtractorDetectFace(hExtractor, image.get(), &detected, &face), "YFaceExtractorDetectFace");
            if (!detected) return true;
            check(YFaceExtractorDetectFacialFeatures(hExtractor, image.get(), &face, &chosen),
                  "YFaceExtractorDetectFacialFeatures");
            if (!chosen.EyesAvailable) return true;
        }
        if (largeEnough(chosen)) {
            found.push_back(faceFrom(label.source + "@" + std::to_string(frame.number), label, std::move(image), chosen));
        }
        // Decoding stops as soon as the limit is reached, so the rest of a long video is not read.
        return !full();
    });
    // A negative count means failure, and the faces gathered so far are then discarded with the
    // exception.
    if (decoded < 0) throw std::runtime_error("cannot decode " + path);
    return found;
}

} // namespace

std::vector<LabelledSource> readLabels(const std::string& path)
{
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<LabelledSource> labels;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        LabelledSource label;
        std::string set;
        if (!(fields >> label.source >> label.person >> label.photograph >> set))
            throw std::runtime_error("labels: too few fields in \"" + line + "\"");
        label.split = splitNamed(set, line);
        // A line of four fields leaves the step at 0, which makes the source a still. Once a step
        // is given, a limit must follow: "a.mp4 p07 s1 train 25 40" takes every 25th frame until
        // 40 faces are kept.
        if (fields >> label.frameStep) {
            if (!(fields >> label.frameLimit) || label.frameStep < 1 || label.frameLimit < 0)
                throw std::runtime_error("labels: bad frame step or count in \"" + line + "\"");
        }
        labels.push_back(label);
    }
    return labels;
}

std::string defaultLabelsPath() { return std::string(VIGILUX_SOURCE_DIR) + "/tests/media/face_identities.tsv"; }

Object createEngineExtractor(YInt32 templateSize)
{
    HYFaceExtractor hExtractor = nullptr;
    check(YFaceExtractorCreate(&hExtractor), "YFaceExtractorCreate");
    // Wrapped before the parameters are set, so that the extractor is released if one of those
    // calls fails.
    Object extractor(hExtractor);
    const YInt32 minIod = 40;
    const YDouble confidenceThreshold = 52;
    const YByte qualityThreshold = 128;
    setParameter(hExtractor, YFEX_PARAMETER_MIN_IOD, &minIod);
    setParameter(hExtractor, YFEX_PARAMETER_CONFIDENCE_THRESHOLD, &confidenceThreshold);
    setParameter(hExtractor, YFEX_PARAMETER_FACE_QUALITY_THRESHOLD, &qualityThreshold);
    setParameter(hExtractor, YFEX_PARAMETER_TEMPLATE_SIZE, &templateSize);
    return extractor;
}

// Pass a label that outlives the result, not a temporary or an element of a vector that may still
// grow.
std::vector<Face> facesOf(HYFaceExtractor hExtractor, const LabelledSource& label, EyeSource eyes)
{
    return label.isVideo() ? videoFaces(hExtractor, label, eyes) : stillFaces(hExtractor, label, eyes);
}

// The order of the two eyes does not matter. Offsets of 24 and 32 pixels give exactly 40, which
// largeEnough still accepts.
double eyeDistance(const YFaceDetectionDetails& details)
{
    return distance(details.FirstEye.X, details.FirstEye.Y, details.SecondEye.X, details.SecondEye.Y);
}

} // namespace faces
