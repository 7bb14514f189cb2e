/*
 * Builds grayscale test frames by resampling marked faces over a background photograph, and
 * derives saved templates and folders of numbered stills from images. Composition copies the
 * background first, then walks the grid cell by cell, mapping each frame pixel back into the
 * source still through the marked eye positions. Images and extractor objects sit in holders, so
 * the early returns need no cleanup of their own; a finished frame is released to the caller.
 */
#include "support/face_frame.h"

#include "biometrics/extractors/face/YFaceExtractor.h"
#include "biometrics/templates/YFaceTemplate.h"
#include "core/YObject.h"
#include "images/YImageInternal.h"
#include "images/formats/png/YPng.h"
#include "support/face_media.h"

#include <algorithm>
#include <stdexcept>
#include <cstdio>
#include <cmath>

namespace ytest {

namespace {

using y::images::ObjectHolder;

ObjectHolder loadStill(const std::string& name)
{
    HYImage hImage = nullptr;
    if (loadGrayscaleStill(name, &hImage) < 0) return nullptr;
    return ObjectHolder(hImage);
}

// Bilinear sample of a grayscale image at (x, y); false outside it.
bool sample(const YImage& image, double x, double y, YByte* pValue)
{
    if (x < 0 || y < 0 || x > image.width - 1.0 || y > image.height - 1.0) return false;
    const YUInt32 x0 = static_cast<YUInt32>(x), y0 = static_cast<YUInt32>(y);
    // On the last column or row the right or lower neighbour is clamped to the same pixel, so the
    // read stays inside the image.
    const YUInt32 x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
    // The fractions weight the neighbours: x = 2.25 takes 0.75 of column 2 and 0.25 of column 3.
    const double fx = x - x0, fy = y - y0;
    auto at = [&](YUInt32 px, YUInt32 py) { return double(y::images::rowOf(image, 0, py)[px]); };
    const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
    const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
    *pValue = static_cast<YByte>(std::lround(top * (1 - fy) + bottom * fy));
    return true;
}

} // namespace

HYImage composeFaceFrame(YUInt32 width, YUInt32 height, const std::vector<std::string>& stills, double eyeDistance,
                         std::string* pError)
{
    const ObjectHolder background = loadStill(kFaceFrameBackground);
    if (!background) {
        *pError = std::string("no ") + kFaceFrameBackground + " (scripts/fetch-media.sh fetches it)";
        return nullptr;
    }
    const YImage& ground = *y::images::imageOf(background.get());
    // The row copy below reads width pixels from height background rows, so the background must
    // cover the whole frame.
    if (ground.width < width || ground.height < height || stills.empty() || stills.size() > 4) {
        *pError = "frame larger than the background, or not one to four stills";
        return nullptr;
    }
    HYImage hFrame = nullptr;
    if (YImageCreate(ypfGrayscale, width, height, 0, 0, 0, &hFrame) < 0) {
        *pError = "no frame image";
        return nullptr;
    }
    ObjectHolder frameHolder(hFrame);
    YImage& frame = *y::images::imageOf(hFrame);
    for (YUInt32 y = 0; y < height; ++y) std::copy_n(y::images::rowOf(ground, 0, y), width, y::images::rowOf(frame, 0, y));

    // Three stills use the same 2 x 2 grid as four, and the last quadrant keeps the background.
    const YUInt32 columns = stills.size() > 1 ? 2 : 1, rows = stills.size() > 2 ? 2 : 1;
    const YUInt32 cellWidth = width / columns, cellHeight = height / rows;
    for (size_t cell = 0; cell < stills.size(); ++cell) {
        // A name that the truth table lacks throws here instead of setting *pError.
        const MarkedStill still = markedStill(stills[cell]);
        const ObjectHolder face = loadStill(still.image);
        if (!face || still.faces.empty()) {
            *pError = "no " + still.image + " (scripts/fetch-media.sh fetches it)";
            return nullptr;
        }
        const YImage& source = *y::images::imageOf(face.get());
        const MarkedEyes& eyes = still.faces[0];
        // Source pixels per frame pixel: eyes 100 apart in the still and an eyeDistance of 50 give
        // 2, which halves the face.
        const double scale = std::hypot(eyes.secondX - eyes.firstX, eyes.secondY - eyes.firstY) / eyeDistance;
        const double eyeX = (eyes.firstX + eyes.secondX) / 2, eyeY = (eyes.firstY + eyes.secondY) / 2;
        // In a 640 x 480 frame with four stills, cell 3 starts at (320, 240) and its eye midpoint
        // lands on (480, 340).
        const YUInt32 left = static_cast<YUInt32>(cell % columns) * cellWidth;
        const YUInt32 top = static_cast<YUInt32>(cell / columns) * cellHeight;
        const double centreX = left + cellWidth / 2.0, centreY = top + cellHeight / 2.0 - 20;
        for (YUInt32 y = top; y < top + cellHeight; ++y) {
            YByte* row = y::images::rowOf(frame, 0, y);
            for (YUInt32 x = left; x < left + cellWidth; ++x) {
                YByte value = 0;
                // Frame pixels that map outside the still keep the background.
                if (sample(source, eyeX + (x - centreX) * scale, eyeY + (y - centreY) * scale, &value)) row[x] = value;
            }
        }
    }
    return frameHolder.release();
}

std::vector<YByte> savedFaceTemplateOf(HYImage image)
{
    HYFaceExtractor extractor = nullptr;
    if (YFaceExtractorCreate(&extractor) < 0) return {};
    ObjectHolder extractorHolder(extractor);
    YFaceDetectionDetails details{};
    YInt32 status = 0;
    HYFaceTemplate faceTemplate = nullptr;
    // A call that succeeds with a status other than 1 also counts as no template.
    if (YFaceExtractorDetectAndExtract(extractor, image, &details, &status, &faceTemplate) < 0 || status != 1) return {};
    ObjectHolder templateHolder(faceTemplate);
    YSizeType size = 0;
    // The first save has no buffer and only asks for the size; the second fills the bytes.
    if (YFaceTemplateSaveToMemory(faceTemplate, nullptr, 0, 0, &size) < 0) return {};
    std::vector<YByte> bytes(size);
    if (YFaceTemplateSaveToMemory(faceTemplate, bytes.data(), size, 0, &size) < 0) return {};
    return bytes;
}

void writeFaceStills(const std::filesystem::path& folder, const std::string& still, int count)
{
    std::string error;
    HYImage frame = composeFaceFrame(640, 480, {still}, 50, &error);
    if (!frame) throw std::runtime_error("no face frame: " + error);
    const std::filesystem::path first = folder / "still000.png";
    const YResult saved = YPngSaveImageToFileW(frame, 1, first.wstring().c_str());
    // Freed before the result is checked, so the throw below does not leak the frame.
    YObjectFree(frame);
    if (saved < 0) throw std::runtime_error("cannot write " + first.string());
    for (int i = 1; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "still%03d.png", i);
        std::filesystem::create_symlink(first, folder / name);
    }
}

} // namespace ytest
