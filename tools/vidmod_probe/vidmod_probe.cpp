// vidmod_probe [--modules DIR] [--camera N] [--frames K] [--out DIR]
//
// Loads the camera modules as the program does, lists every camera with its video
// formats, and with --frames K > 0 captures K frames of camera N (default 0) through the
// camera functions, saves them as DIR/frame-0000.png and on (--out, default the current
// folder), and prints the frame rate between the first and the last frame.
//
// --modules names the modules folder ("Vidmod", taken from its parent) or a folder that
// holds one; without it the Vidmod folder beside this program is used.
#include "core/YCore.h"
#include "core/YErrors.h"
#include "devices/CameraMan.h"
#include "devices/DeviceModuleInternal.h"
#include "images/formats/png/YPng.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A frame request fails after about a second without a picture; this many failures in
// a row end the capture.
constexpr int maxFailuresInARow = 10;

struct Options {
    std::string modules;
    int camera = 0;
    int frames = 0;
    std::string out = ".";
};

void usage()
{
    std::fprintf(stderr, "usage: vidmod_probe [--modules DIR] [--camera N] [--frames K] [--out DIR]\n");
}

bool parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        char* end = nullptr;
        if (name == "--modules") {
            options->modules = value;
        } else if (name == "--out") {
            options->out = value;
        } else if (name == "--camera" || name == "--frames") {
            long number = std::strtol(value, &end, 10);
            if (*value == '\0' || *end != '\0' || number < 0 || number > 1000000) return false;
            (name == "--camera" ? options->camera : options->frames) = static_cast<int>(number);
        } else {
            return false;
        }
    }
    return true;
}

std::string lastMessage()
{
    const YErrorRecord* record = YErrorGetLast();
    char text[1024] = {};
    if (record == nullptr || YErrorGetMessageA(record, nullptr) <= 0 ||
        YErrorGetMessageA(record, nullptr) >= static_cast<YResult>(sizeof text))
        return "no message";
    YErrorGetMessageA(record, text);
    return text;
}

int fail(const char* what, YResult result)
{
    std::fprintf(stderr, "vidmod_probe: %s failed: %d (%s)\n", what, static_cast<int>(result), lastMessage().c_str());
    return 1;
}

void listCamera(YInt32 index, HCamera camera)
{
    std::vector<char> id(static_cast<size_t>(std::max<YResult>(CameraGetIdA(camera, nullptr), 0)) + 1);
    CameraGetIdA(camera, id.data());
    std::printf("camera %d: %s\n", static_cast<int>(index), id.data());
    YResult count = CameraGetVideoFormats(camera, nullptr);
    std::vector<VideoFormat> formats(static_cast<size_t>(std::max<YResult>(count, 0)));
    if (count > 0) CameraGetVideoFormats(camera, formats.data());
    VideoFormat current{};
    CameraGetCurrentVideoFormat(camera, &current);
    for (const VideoFormat& format : formats) {
        bool isCurrent = std::memcmp(&format, &current, sizeof format) == 0;
        std::printf("  format %d x %d at %.2f%s\n", static_cast<int>(format.Width), static_cast<int>(format.Height),
                    static_cast<double>(format.FrameRate), isCurrent ? " (current)" : "");
    }
}

int capture(HCamera camera, const Options& options)
{
    std::error_code error;
    std::filesystem::create_directories(options.out, error);
    YResult result = CameraStartCapturing(camera);
    if (result < 0) return fail("CameraStartCapturing", result);
    int saved = 0, failures = 0;
    std::chrono::steady_clock::time_point first, last;
    while (saved < options.frames && failures < maxFailuresInARow) {
        HYImage image = nullptr;
        result = CameraGetFrame(camera, &image);
        if (result < 0) {
            ++failures;
            std::fprintf(stderr, "vidmod_probe: no frame: %d (%s)\n", static_cast<int>(result), lastMessage().c_str());
            continue;
        }
        if (image == nullptr) break; // the end of the stream
        failures = 0;
        last = std::chrono::steady_clock::now();
        if (saved == 0) first = last;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", saved);
        std::string path = (std::filesystem::path(options.out) / name).string();
        result = YPngSaveImageToFileA(image, 6, path.c_str());
        YObjectFree(image);
        if (result < 0) {
            CameraStopCapturing(camera);
            return fail(path.c_str(), result);
        }
        ++saved;
    }
    CameraStopCapturing(camera);
    std::printf("saved %d frames in %s\n", saved, options.out.c_str());
    double seconds = std::chrono::duration<double>(last - first).count();
    if (saved > 1 && seconds > 0) std::printf("frame rate: %.2f frames per second\n", (saved - 1) / seconds);
    return saved == options.frames ? 0 : 1;
}

int probe(const Options& options)
{
    if (!options.modules.empty()) {
        std::filesystem::path folder = std::filesystem::absolute(options.modules).lexically_normal();
        if (folder.filename().empty()) folder = folder.parent_path();
        // The manager looks for "Vidmod" in the program's folder: given the modules
        // folder itself, that is its parent.
        y::devices::setProgramDirectoryForTesting(
            (folder.filename() == "Vidmod" ? folder.parent_path() : folder).string());
    }
    YResult result = CameraManInitialize();
    if (result < 0) return fail("CameraManInitialize", result);
    YInt32 count = 0;
    CameraManGetCameraCount(&count);
    std::printf("%d camera(s)\n", static_cast<int>(count));
    for (YInt32 i = 0; i < count; ++i) {
        HCamera camera = nullptr;
        if (CameraManGetCamera(i, &camera) >= 0) listCamera(i, camera);
    }
    int status = 0;
    if (options.frames > 0) {
        HCamera camera = nullptr;
        if (options.camera >= count || CameraManGetCamera(options.camera, &camera) < 0) {
            std::fprintf(stderr, "vidmod_probe: there is no camera %d\n", options.camera);
            status = 1;
        } else {
            status = capture(camera, options);
        }
    }
    CameraManUninitialize();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        usage();
        return 2;
    }
    YCoreStartup();
    int status = probe(options);
    YCoreShutdown();
    return status;
}
