// face_extract: finds the faces of a PNG or JPEG image (or takes the eyes given on the
// command line), extracts a face template from each and prints what every step found.
//
//   face_extract [--size small|medium|large|verylarge] [--min-iod N] [--eyes x1,y1,x2,y2]
//                [--out FILE] [--overlay FILE.png] <image>
//
// --out writes the saved template of the first face that gave one; --overlay writes the
// frame with each face's box and eyes drawn on it. Exit status: 0 when the image was
// processed (whether or not a face was found), 1 on a failure, 2 on a usage error.
#include "biometrics/extractors/face/YFaceExtractor.h"
#include "core/YCore.h"
#include "core/YErrors.h"
#include "core/YObject.h"
#include "core/YMemory.h"
#include "core/YParameters.h"
#include "images/YImageCopy.h"
#include "images/YImagePixels.h"
#include "images/formats/YImageFormat.h"
#include "tools/support/LibraryCalls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tools::check;
using tools::Object;
using tools::savedTemplate;

struct Options {
    std::string image;
    YInt32 templateSize = YFEX_TEMPLATE_SIZE_LARGE;
    std::optional<YInt32> minIod;
    std::optional<YFaceDetectionDetails> eyes;
    std::string out;
    std::string overlay;
};

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

const char* const usage =
    "usage: face_extract [--size small|medium|large|verylarge] [--min-iod N] [--eyes x1,y1,x2,y2]\n"
    "                    [--out FILE] [--overlay FILE.png] <image>\n";

YInt32 templateSizeNamed(const std::string& name)
{
    if (name == "small") return YFEX_TEMPLATE_SIZE_SMALL;
    if (name == "medium") return YFEX_TEMPLATE_SIZE_MEDIUM;
    if (name == "large") return YFEX_TEMPLATE_SIZE_LARGE;
    if (name == "verylarge") return YFEX_TEMPLATE_SIZE_VERY_LARGE;
    throw UsageError("unknown template size: " + name);
}

long integerNamed(const std::string& text, const char* what)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        throw UsageError(std::string("not an integer for ") + what + ": " + text);
    }
    return value;
}

YFaceDetectionDetails eyesNamed(const std::string& text)
{
    std::vector<YInt32> values;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        values.push_back(static_cast<YInt32>(integerNamed(text.substr(start, comma - start), "--eyes")));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (values.size() != 4) throw UsageError("--eyes takes x1,y1,x2,y2");
    YFaceDetectionDetails details{};
    details.EyesAvailable = Y_TRUE;
    details.FirstEye = {values[0], values[1]};
    details.SecondEye = {values[2], values[3]};
    details.FirstEyeConfidence = details.SecondEyeConfidence = 100;
    return details;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--size") {
            options.templateSize = templateSizeNamed(value());
        } else if (arg == "--min-iod") {
            options.minIod = static_cast<YInt32>(integerNamed(value(), "--min-iod"));
        } else if (arg == "--eyes") {
            options.eyes = eyesNamed(value());
        } else if (arg == "--out") {
            options.out = value();
        } else if (arg == "--overlay") {
            options.overlay = value();
        } else if (arg == "--help" || arg == "-h") {
            throw UsageError("");
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError("unknown option: " + arg);
        } else if (options.image.empty()) {
            options.image = arg;
        } else {
            throw UsageError("more than one image given");
        }
    }
    if (options.image.empty()) throw UsageError("no image given");
    return options;
}

const char* statusName(YInt32 status)
{
    switch (status) {
    case yesNone: return "none";
    case yesTemplateExtracted: return "template extracted";
    case yesFaceNotDetected: return "face not detected";
    case yesEyesNotDetected: return "eyes not detected";
    case yesFaceTooCloseToImageBorder: return "face too close to image border";
    case yesPoorQuality1: return "poor quality (grey levels)";
    case yesPoorQuality2: return "poor quality (flatness)";
    case yesPoorQuality3: return "poor quality (sharpness)";
    case yesLivenessCheckFailed: return "liveness check failed";
    case yesNoTemplateFromStream: return "no template from stream";
    default: return "unknown";
    }
}

Object loadGrayscale(const std::string& path)
{
    HYImage hDecoded = nullptr;
    check(YImageCreateFromFileA(path.c_str(), nullptr, &hDecoded), "YImageCreateFromFileA");
    const Object decoded(hDecoded);
    HYImage hGray = nullptr;
    check(YImageCreateFromImage(ypfGrayscale, 0, decoded.get(), &hGray), "YImageCreateFromImage");
    return Object(hGray);
}

Object createExtractor(const Options& options)
{
    HYFaceExtractor hExtractor = nullptr;
    check(YFaceExtractorCreate(&hExtractor), "YFaceExtractorCreate");
    Object extractor(hExtractor);
    check(YObjectSetParameterA(hExtractor, YFEX_PARAMETER_TEMPLATE_SIZE, &options.templateSize),
          "setting TemplateSize");
    if (options.minIod) {
        check(YObjectSetParameterA(hExtractor, YFEX_PARAMETER_MIN_IOD, &*options.minIod), "setting MinIod");
    }
    return extractor;
}

// The detection details of every face to extract: the given eyes, or each detected face
// with its located facial features.
std::vector<YFaceDetectionDetails> facesOf(HYFaceExtractor hExtractor, HYImage hImage, const Options& options)
{
    if (options.eyes) return {*options.eyes};
    YInt32 count = 0;
    YDetectedFace* faces = nullptr;
    check(YFaceExtractorDetectFaces(hExtractor, hImage, &count, &faces), "YFaceExtractorDetectFaces");
    std::vector<YFaceDetectionDetails> all;
    for (YInt32 i = 0; i < count; ++i) {
        YFaceDetectionDetails details{};
        const YResult result = YFaceExtractorDetectFacialFeatures(hExtractor, hImage, &faces[i], &details);
        if (result < 0) {
            YMemFree(faces);
            check(result, "YFaceExtractorDetectFacialFeatures");
        }
        all.push_back(details);
    }
    YMemFree(faces);
    return all;
}

void printFace(int index, const YFaceDetectionDetails& details, YInt32 status, HYFaceTemplate hTemplate)
{
    std::printf("face %d:\n", index);
    if (details.FaceAvailable) {
        const YDetectedFace& face = details.Face;
        std::printf("  rectangle %d,%d %dx%d  roll %d  confidence %.2f\n", face.Rectangle.X, face.Rectangle.Y,
                    face.Rectangle.Width, face.Rectangle.Height, face.Rotation.Roll, face.Confidence);
    }
    if (details.EyesAvailable) {
        std::printf("  first eye %d,%d (confidence %.2f)  second eye %d,%d (confidence %.2f)\n", details.FirstEye.X,
                    details.FirstEye.Y, details.FirstEyeConfidence, details.SecondEye.X, details.SecondEye.Y,
                    details.SecondEyeConfidence);
    } else {
        std::printf("  eyes not located\n");
    }
    std::printf("  status %d: %s\n", status, statusName(status));
    if (hTemplate == nullptr) return;
    YInt32 records = 0;
    check(YFaceTemplateGetRecordCount(hTemplate, &records), "YFaceTemplateGetRecordCount");
    HYFaceRecord hRecord = nullptr;
    check(YFaceTemplateGetRecord(hTemplate, 0, &hRecord), "YFaceTemplateGetRecord");
    YByte quality = 0;
    check(YFaceRecordGetQuality(hRecord, &quality), "YFaceRecordGetQuality");
    const YFaceRecord* pRecord = reinterpret_cast<const YFaceRecord*>(hRecord);
    const std::vector<YByte> bytes = savedTemplate(hTemplate);
    std::printf("  quality %u  records %d  blocks %d of %d bytes  template bytes %zu\n", quality, records,
                pRecord->Subrecords.Count, pRecord->blockSize, bytes.size());
}

// The frame in colour with each face's box (green) and eyes (red crosses) drawn on it.
class Overlay {
public:
    explicit Overlay(HYImage hGray)
    {
        HYImage hRgb = nullptr;
        check(YImageCreateFromImage(ypfRgb, 0, hGray, &hRgb), "YImageCreateFromImage");
        image_.reset(hRgb);
        check(YImageGetWidth(hRgb, &width_), "YImageGetWidth");
        check(YImageGetHeight(hRgb, &height_), "YImageGetHeight");
        check(YImageGetStride(hRgb, &stride_), "YImageGetStride");
        void* pixels = nullptr;
        check(YImageGetPixels(hRgb, &pixels), "YImageGetPixels");
        pixels_ = static_cast<YByte*>(pixels);
    }

    void draw(const YFaceDetectionDetails& details)
    {
        if (details.FaceAvailable) drawBox(details.Face.Rectangle, details.Face.Rotation.Roll);
        if (details.EyesAvailable) {
            drawCross(details.FirstEye);
            drawCross(details.SecondEye);
        }
    }

    void save(const std::string& path)
    {
        HYImageFormat hPng = nullptr;
        check(YImageFormatGetPng(&hPng), "YImageFormatGetPng");
        check(YImageSaveToFileA(image_.get(), path.c_str(), hPng), "YImageSaveToFileA");
    }

private:
    void plot(double x, double y, YByte r, YByte g, YByte b)
    {
        const long px = std::lround(x), py = std::lround(y);
        if (px < 0 || py < 0 || px >= static_cast<long>(width_) || py >= static_cast<long>(height_)) return;
        YByte* pixel = pixels_ + static_cast<size_t>(py) * stride_ + static_cast<size_t>(px) * 3;
        pixel[0] = r;
        pixel[1] = g;
        pixel[2] = b;
    }

    void line(double x0, double y0, double x1, double y1, YByte r, YByte g, YByte b)
    {
        const double steps = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
        // Faces far outside the frame would take forever to walk: a line longer than the
        // frame's perimeter is not drawn.
        if (!(steps <= 4.0 * (width_ + height_))) return;
        for (double s = 0; s <= steps; ++s) {
            const double t = steps > 0 ? s / steps : 0;
            plot(x0 + t * (x1 - x0), y0 + t * (y1 - y0), r, g, b);
        }
    }

    // The box turned by roll about its centre, as the detector reports it.
    void drawBox(const YFaceRectangle& box, YInt16 roll)
    {
        const double cx = box.X + box.Width / 2.0, cy = box.Y + box.Height / 2.0;
        const double t = roll * 3.14159265358979323846 / 180;
        const double c = std::cos(t), s = std::sin(t);
        const double hx[4] = {-1, 1, 1, -1}, hy[4] = {-1, -1, 1, 1};
        double px[4], py[4];
        for (int k = 0; k < 4; ++k) {
            const double u = hx[k] * box.Width / 2.0, v = hy[k] * box.Height / 2.0;
            px[k] = cx + c * u - s * v;
            py[k] = cy + s * u + c * v;
        }
        for (int k = 0; k < 4; ++k) line(px[k], py[k], px[(k + 1) % 4], py[(k + 1) % 4], 0, 255, 0);
    }

    void drawCross(const YEyePoint& eye)
    {
        line(eye.X - 4.0, eye.Y, eye.X + 4.0, eye.Y, 255, 0, 0);
        line(eye.X, eye.Y - 4.0, eye.X, eye.Y + 4.0, 255, 0, 0);
    }

    Object image_;
    YUInt32 width_ = 0, height_ = 0, stride_ = 0;
    YByte* pixels_ = nullptr;
};

void writeFile(const std::string& path, const std::vector<YByte>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

int run(const Options& options)
{
    const Object image = loadGrayscale(options.image);
    const Object extractor = createExtractor(options);
    const std::vector<YFaceDetectionDetails> faces = facesOf(extractor.get(), image.get(), options);
    std::printf("%s: %zu face%s\n", options.image.c_str(), faces.size(), faces.size() == 1 ? "" : "s");
    std::optional<Overlay> overlay;
    if (!options.overlay.empty()) overlay.emplace(image.get());
    bool saved = false;
    for (size_t i = 0; i < faces.size(); ++i) {
        const YFaceDetectionDetails& details = faces[i];
        YInt32 status = yesNone;
        HYFaceTemplate hTemplate = nullptr;
        // As YFaceExtractorDetectAndExtract: a face without located eyes is not extracted.
        if (details.EyesAvailable) {
            check(YFaceExtractorExtract(extractor.get(), image.get(), &details, &status, &hTemplate),
                  "YFaceExtractorExtract");
        } else {
            status = yesEyesNotDetected;
        }
        const Object extracted(hTemplate);
        printFace(static_cast<int>(i + 1), details, status, hTemplate);
        if (overlay) overlay->draw(details);
        if (hTemplate != nullptr && !options.out.empty() && !saved) {
            writeFile(options.out, savedTemplate(hTemplate));
            saved = true;
        }
    }
    if (overlay) overlay->save(options.overlay);
    if (!options.out.empty() && !saved) std::fprintf(stderr, "face_extract: no template to write to %s\n", options.out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& e) {
        if (e.what()[0] != '\0') std::fprintf(stderr, "face_extract: %s\n", e.what());
        std::fputs(usage, stderr);
        return 2;
    }
    YCoreStartup();
    int status = 1;
    try {
        status = run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "face_extract: %s\n", e.what());
    }
    YCoreShutdown();
    return status;
}
