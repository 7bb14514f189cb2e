// The video-file camera module loaded by the camera manager: its one camera, playing
// the counting video frame by frame and in real time, and its failures.
#include "devices/CameraMan.h"
#include "devices/DeviceModuleInternal.h"

#include "support/media_file_fixtures.h"

#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto folderMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;

// A program folder whose Vidmod folder holds the built module, with the camera manager
// referenced while the fixture lives.
class VideoFileCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(VIGILUX_TEST_TMP_DIR) / "videofile" / info->name();
        fs::remove_all(root);
        fs::create_directories(root / "Vidmod");
        fs::permissions(root / "Vidmod", folderMode);
        fs::copy_file(VIGILUX_VIDEOFILE_MODULE, root / "Vidmod" / "VidmodVideoFile.so");
        fs::permissions(root / "Vidmod" / "VidmodVideoFile.so", folderMode);
        y::devices::setProgramDirectoryForTesting(root.string());
        ASSERT_EQ(CameraManInitialize(), 0);
        YInt32 count = 0;
        ASSERT_EQ(CameraManGetCameraCount(&count), 0);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(CameraManGetCamera(0, &camera), 0);
    }
    void TearDown() override
    {
        CameraManUninitialize();
        y::devices::setProgramDirectoryForTesting({});
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void play(const std::string& file, bool dropFrames)
    {
        std::wstring name(file.begin(), file.end());
        ASSERT_EQ(YObjectSetParameterW(camera, CAMERA_PARAMETER_VIDEO_FILE_NAME, name.c_str()), 0);
        YBool drop = dropFrames ? Y_TRUE : Y_FALSE;
        ASSERT_EQ(YObjectSetParameterW(camera, CAMERA_PARAMETER_VIDEO_DROP_FRAMES, &drop), 0);
    }

    std::vector<VideoFormat> formats()
    {
        YInt32 count = CameraGetVideoFormats(camera, nullptr);
        std::vector<VideoFormat> list(static_cast<size_t>(count > 0 ? count : 0));
        CameraGetVideoFormats(camera, list.data());
        return list;
    }

    fs::path root;
    HCamera camera = nullptr;
};

void expectOnlyTheUnknownFormat(const std::vector<VideoFormat>& formats)
{
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].Width, -1);
    EXPECT_EQ(formats[0].Height, -1);
    EXPECT_EQ(formats[0].FrameRate, -1.0f);
}

TEST_F(VideoFileCameraTest, OffersOneVirtualCameraWithTheUnknownFormat)
{
    wchar_t id[128] = {};
    ASSERT_GT(CameraGetIdW(camera, id), 0);
    EXPECT_STREQ(id, L"[0] Video File Virtual Camera");
    expectOnlyTheUnknownFormat(formats());
    VideoFormat current{};
    ASSERT_EQ(CameraGetCurrentVideoFormat(camera, &current), 0);
    EXPECT_EQ(current.Width, -1);
}

TEST_F(VideoFileCameraTest, AMissingFileFailsToStart)
{
    play("/nonexistent/video.mp4", false);
    EXPECT_EQ(CameraStartCapturing(camera), -21);
    YBool capturing = Y_TRUE;
    ASSERT_EQ(CameraIsCapturing(camera, &capturing), 0);
    EXPECT_FALSE(capturing);
}

TEST_F(VideoFileCameraTest, FrameByFrameDeliversEveryFrameThenEndsTheStream)
{
    play(ytest::countingVideo(), false);
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_EQ(CameraStartCapturing(camera), 0);
        int frames = 0;
        YResult result = 0;
        for (;;) {
            HYImage image = nullptr;
            result = CameraGetFrame(camera, &image);
            if (result < 0) break;
            ASSERT_NE(image, nullptr);
            YUInt32 width = 0, height = 0;
            YPixelFormat format{};
            ASSERT_EQ(YImageGetWidth(image, &width), 0);
            ASSERT_EQ(YImageGetHeight(image, &height), 0);
            ASSERT_EQ(YImageGetPixelFormat(image, &format), 0);
            EXPECT_EQ(width, static_cast<YUInt32>(ytest::countingWidth));
            EXPECT_EQ(height, static_cast<YUInt32>(ytest::countingHeight));
            EXPECT_EQ(format, ypfRgb);
            YObjectFree(image);
            ++frames;
        }
        EXPECT_EQ(result, -15);
        EXPECT_EQ(frames, ytest::countingFrames);
        ASSERT_EQ(CameraStopCapturing(camera), 0);
    }
    expectOnlyTheUnknownFormat(formats());
}

TEST_F(VideoFileCameraTest, TimingRealTimeWaitsForTheFirstFrameAndEndsTheStream)
{
    play(ytest::countingVideo(), true);
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    int frames = 0;
    YResult result = 0;
    auto started = std::chrono::steady_clock::now();
    auto firstFrame = started, lastFrame = started;
    int failuresSinceLastFrame = 0;
    while (std::chrono::steady_clock::now() - started < 10s) {
        HYImage image = nullptr;
        result = CameraGetFrame(camera, &image);
        if (result == -15) break;
        if (result < 0) ++failuresSinceLastFrame;
        // Success always carries an image: before the first frame the module asks
        // for a retry instead of an empty success that would end the stream.
        if (result == 0) {
            EXPECT_NE(image, nullptr);
            lastFrame = std::chrono::steady_clock::now();
            failuresSinceLastFrame = 0;
            if (frames++ == 0) firstFrame = lastFrame;
        }
        YObjectFree(image);
    }
    EXPECT_EQ(result, -15);
    EXPECT_GE(frames, ytest::countingFrames * 9 / 10);
    // No faster than the file's 25 frames per second.
    EXPECT_GE(lastFrame - firstFrame, 40ms * (frames - 1) * 9 / 10);
    // The first read that finds no frame after the last one tells the end.
    EXPECT_EQ(failuresSinceLastFrame, 0);
    EXPECT_EQ(CameraStopCapturing(camera), 0);
}

TEST_F(VideoFileCameraTest, ManyStartStopCyclesLeaveNoThreadBehind)
{
    play(ytest::countingVideo(), true);
    const int threads = ytest::threadCount();
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_EQ(CameraStartCapturing(camera), 0) << cycle;
        ASSERT_EQ(CameraStopCapturing(camera), 0) << cycle;
    }
    EXPECT_TRUE(ytest::threadCountReturnsTo(threads));
    // Freed by the manager while capturing: its threads end before the manager returns.
    ASSERT_EQ(CameraStartCapturing(camera), 0);
    CameraManUninitialize();
    EXPECT_TRUE(ytest::threadCountReturnsTo(threads));
}

} // namespace
