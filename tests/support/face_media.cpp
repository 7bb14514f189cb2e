// The media folder, the truth table and the loader.
#include "support/face_media.h"

#include "images/YImageCopy.h"
#include "images/formats/YImageFormat.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace ytest {

namespace {

// Throws on any other word, quoting the whole line so that the bad row can be found.
StillKind kindOf(const std::string& word, const std::string& line)
{
    if (word == "face") return StillKind::faces;
    if (word == "none") return StillKind::none;
    if (word == "ignore") return StillKind::ignore;
    throw std::runtime_error("face_truth.tsv: unknown kind in \"" + line + "\"");
}

} // namespace

std::string mediaDirectory()
{
    const char* configured = std::getenv("VIGILUX_MEDIA_DIR");
    // A variable that is set but empty counts as unset.
    if (configured != nullptr && *configured != '\0') return configured;
    return std::string(VIGILUX_SOURCE_DIR) + "/build-media";
}

bool mediaFetched() { return std::filesystem::is_directory(mediaDirectory()); }

std::vector<MarkedStill> markedStills()
{
    return markedStillsFrom(std::string(VIGILUX_SOURCE_DIR) + "/tests/media/face_truth.tsv");
}

std::vector<MarkedStill> markedStillsFrom(const std::string& path)
{
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<MarkedStill> stills;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string image, word;
        fields >> image >> word;
        const StillKind kind = kindOf(word, line);
        // Adjacent rows with the same image share one entry: two face rows for one picture give
        // one still with two pairs of eyes.
        if (stills.empty() || stills.back().image != image) stills.push_back({image, kind, {}});
        MarkedStill& still = stills.back();
        if (still.kind != kind) throw std::runtime_error("face_truth.tsv: mixed kinds for " + image);
        // Only face rows carry coordinates; the other kinds keep an empty faces list.
        if (kind != StillKind::faces) continue;
        MarkedEyes eyes{};
        if (!(fields >> eyes.firstX >> eyes.firstY >> eyes.secondX >> eyes.secondY))
            throw std::runtime_error("face_truth.tsv: no eye centres in \"" + line + "\"");
        still.faces.push_back(eyes);
    }
    return stills;
}

// Reads the whole table again on each call and returns a copy of the entry.
MarkedStill markedStill(const std::string& image)
{
    for (MarkedStill& still : markedStills()) {
        if (still.image == image) return still;
    }
    throw std::runtime_error("face_truth.tsv has no " + image);
}

YResult loadGrayscaleStill(const std::string& image, HYImage* pImage)
{
    *pImage = nullptr;
    const std::string path = mediaDirectory() + "/" + image;
    HYImage decoded = nullptr;
    YResult result = YImageCreateFromFileA(path.c_str(), nullptr, &decoded);
    if (result < 0) return result;
    result = YImageCreateFromImage(ypfGrayscale, 0, decoded, pImage);
    // The decoded image is only an intermediate, so it is freed whether or not the conversion
    // succeeded.
    YObjectFree(decoded);
    return result;
}

double rollOf(const MarkedEyes& eyes)
{
    // Image y grows downwards, which makes positive angles clockwise: eyes at (10, 10) and (20,
    // 20) give 45.
    return std::atan2(eyes.secondY - eyes.firstY, eyes.secondX - eyes.firstX) * 180 / std::numbers::pi;
}

double angleDifference(double a, double b)
{
    // The remainder lies strictly between -360 and 360, so one correction is enough: 170 and -170
    // give 340, then -20.
    double d = std::fmod(a - b, 360);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

} // namespace ytest
