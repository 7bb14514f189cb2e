// vidmod_probe saving 20 frames through the Axis module from rtsp_test_server, which
// streams franck.mp4 as H.264: the PNGs show the video's pictures, taken at the file's
// rate of about 24 a second.
#include "images/YImage.h"
#include "images/formats/png/YPng.h"
#include "media/videofile/franck.h"
#include "support/ffmpeg_decode.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// rtsp_test_server in the background, its URL read from its first line.
class TestServer {
public:
    explicit TestServer(const std::string& video)
    {
        int output[2];
        if (pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        std::string program = VIGILUX_RTSP_TEST_SERVER;
        char* argv[] = {program.data(), const_cast<char*>(video.c_str()), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        std::FILE* lines = fdopen(output[0], "r");
        char line[256] = {};
        if (lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr) url_ = line;
        if (!url_.empty() && url_.back() == '\n') url_.pop_back();
        if (lines != nullptr) std::fclose(lines);
    }
    ~TestServer()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    const std::string& url() const { return url_; }

private:
    pid_t pid_ = -1;
    std::string url_;
};

std::string run(const std::string& command)
{
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

// Mean absolute difference of an RGB image from a BGR frame of the same size, over
// every other row and column.
double difference(HYImage image, const std::vector<uint8_t>& bgr, int width, int height)
{
    void* pixels = nullptr;
    YUInt32 stride = 0;
    YImageGetPixels(image, &pixels);
    YImageGetStride(image, &stride);
    const auto* rgb = static_cast<const uint8_t*>(pixels);
    double sum = 0;
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
            for (int c = 0; c < 3; ++c)
                sum += std::abs(rgb[static_cast<size_t>(y) * stride + x * 3 + c] -
                                bgr[(static_cast<size_t>(y) * width + x) * 3 + (2 - c)]);
        }
    }
    return sum / (static_cast<double>((width + 1) / 2) * ((height + 1) / 2) * 3);
}

TEST(VidmodProbe, TimingSavesTwentyFramesOfTheStreamedVideo)
{
    SKIP_WITHOUT_FRANCK();
    const fs::path root = fs::path(VIGILUX_TEST_TMP_DIR) / "media_ipcamera";
    fs::remove_all(root);
    fs::create_directories(root / "Vidmod");
    fs::copy_file(VIGILUX_AXIS_MODULE, root / "Vidmod" / "VidmodAxis.so");
    fs::permissions(root, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    fs::permissions(root / "Vidmod", fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    fs::permissions(root / "Vidmod" / "VidmodAxis.so", fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    TestServer server(ytest::franckPath());
    ASSERT_EQ(server.url().rfind("rtsp://127.0.0.1:", 0), 0u) << server.url();
    std::ofstream(root / "Vidmod" / "VidmodAxisIpCameras.ini") << server.url() << " viewer secret\n";

    // Unloading the module unloads the FFmpeg libraries that only it uses, and with them
    // the references to what they allocated at load: the probe runs without the leak
    // check (the capture suite checks the modules' own code for leaks).
    std::string output = run("ASAN_OPTIONS=detect_leaks=0 " + std::string(VIGILUX_PROBE) + " --modules " +
                             (root / "Vidmod").string() + " --camera 0 --frames 20 --out " + (root / "out").string() +
                             " 2>&1");
    EXPECT_NE(output.find("camera 0: [0] Axis " + server.url()), std::string::npos) << output;
    EXPECT_NE(output.find("format -1 x -1 at -1.00 (current)"), std::string::npos) << output;
    EXPECT_NE(output.find("saved 20 frames"), std::string::npos) << output;
    size_t rateAt = output.find("frame rate: ");
    ASSERT_NE(rateAt, std::string::npos) << output;
    double rate = std::atof(output.c_str() + rateAt + 12);
    // Each frame is a picture completed after its request, so the rate is the file's
    // only when saving a PNG takes less than a frame interval: not in the sanitizer build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const double lowest = 8.0;
#else
    const double lowest = 20.0;
#endif
    EXPECT_GT(rate, lowest) << output;
    EXPECT_LT(rate, 28.0) << output;

    // The server streams the file from its first frame and the probe starts at once:
    // every PNG is close to one of the file's first frames.
    std::vector<std::vector<uint8_t>> frames;
    ytest::decodeToBgr(ytest::franckPath(), [&](const ytest::BgrFrame& frame) {
        std::vector<uint8_t> rows(static_cast<size_t>(frame.width) * frame.height * 3);
        for (int y = 0; y < frame.height; ++y)
            std::copy_n(frame.rows + static_cast<size_t>(y) * frame.stride, static_cast<size_t>(frame.width) * 3,
                        rows.begin() + static_cast<ptrdiff_t>(y) * frame.width * 3);
        frames.push_back(std::move(rows));
        return frames.size() < 60;
    });
    ASSERT_EQ(frames.size(), 60u);
    for (int i = 0; i < 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", i);
        HYImage image = nullptr;
        ASSERT_EQ(YPngLoadImageFromFileA((root / "out" / name).string().c_str(), &image), 0) << name;
        YUInt32 width = 0, height = 0;
        YImageGetWidth(image, &width);
        YImageGetHeight(image, &height);
        EXPECT_EQ(width, static_cast<YUInt32>(ytest::franckWidth));
        EXPECT_EQ(height, static_cast<YUInt32>(ytest::franckHeight));
        double nearest = 1e9;
        for (const std::vector<uint8_t>& frame : frames)
            nearest = std::min(nearest, difference(image, frame, ytest::franckWidth, ytest::franckHeight));
        EXPECT_LT(nearest, 4.0) << name << "\n" << output;
        YObjectFree(image);
    }
    fs::remove_all(root);
}

} // namespace
