// The capture-device cameras called in-process over the scripted V4L2 devices: which
// devices become cameras with which ids and formats, capture, the camera parameters over
// the device's controls, and a device that falls silent.
#include "modules/directshow/DirectShowCamera.h"

#include "core/YList.h"
#include "modules/capture/device/device_fixture.h"
#include "support/camera_module_host.h"
#include "support/error_assertions.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using ytest::fakeCamera;
using ytest::FakeMode;

// Formats compare field by field (for the comparisons of format lists below).
// Rates come from whole 100 ns frame times, so 15 frames a second reads 15.000015.
static bool operator==(const VideoFormat& a, const VideoFormat& b)
{
    return a.Width == b.Width && a.Height == b.Height && std::abs(a.FrameRate - b.FrameRate) < 0.001f;
}

namespace {

HCamera handleOf(Camera* camera)
{
    return reinterpret_cast<HCamera>(camera);
}

std::vector<VideoFormat> formatsOf(const Camera* camera)
{
    const auto* items = static_cast<const VideoFormat*>(camera->VideoFormats.Items);
    return {items, items + camera->VideoFormats.Count};
}

// A camera with picture and (unless told otherwise) camera controls, each with its
// automatic switch on.
ytest::FakeV4l2Device controlledCamera(bool cameraControls = true)
{
    ytest::FakeV4l2Device device = fakeCamera("Desk Camera", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}});
    device.controls = {{V4L2_CID_BRIGHTNESS, 0, 255, 1, 128, 128},
                       {V4L2_CID_AUTOBRIGHTNESS, 0, 1, 1, 1, 1},
                       {V4L2_CID_GAIN, 0, 100, 1, 10, 10},
                       {V4L2_CID_AUTOGAIN, 0, 1, 1, 1, 1},
                       {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 2800, 6500, 10, 4600, 4600},
                       {V4L2_CID_AUTO_WHITE_BALANCE, 0, 1, 1, 1, 1}};
    if (cameraControls) {
        device.controls.push_back({V4L2_CID_EXPOSURE_ABSOLUTE, 1, 5000, 1, 150, 150});
        device.controls.push_back({V4L2_CID_EXPOSURE_AUTO, 0, 3, 1, V4L2_EXPOSURE_APERTURE_PRIORITY,
                                   V4L2_EXPOSURE_APERTURE_PRIORITY});
    }
    return device;
}

class DirectShowCameraTest : public ytest::CaptureDeviceFixture {
protected:
    void TearDown() override
    {
        host.reset();
        directshow::uninitializeModule();
        directshow::setFramePollingForTesting({});
        EXPECT_EQ(io.openCount(), 0);
        EXPECT_TRUE(ytest::threadCountReturnsTo(threads));
    }

    // Puts a camera of another module into the host's list first.
    void listAnotherCamera()
    {
        HCamera other = nullptr;
        ASSERT_EQ(ytest::ModuleHost::createCamera(&other), 0);
        ASSERT_EQ(YListAdd(host->devices(), sizeof(HCamera), &other, L"Count"), 0);
    }

    Camera* initializeWith(int cameraCount)
    {
        EXPECT_EQ(directshow::initializeModule(host->devices(), ytest::ModuleHost::createCamera), 0);
        EXPECT_EQ(host->devices()->Count, cameraCount);
        return host->devices()->Count > 0 ? host->listed(host->devices()->Count - 1) : nullptr;
    }

    static std::wstring idOf(const Camera* camera) { return camera->Id; }

    // As the host does: the flag follows a successful start and precedes a stop.
    static void start(Camera* camera)
    {
        ASSERT_EQ(camera->StartCapturing(handleOf(camera)), 0);
        camera->IsCapturing = Y_TRUE;
    }
    static void stop(Camera* camera)
    {
        camera->IsCapturing = Y_FALSE;
        ASSERT_EQ(camera->StopCapturing(handleOf(camera)), 0);
    }

    // The next frame, an RGB image of the size (the caller frees it).
    static HYImage expectFrame(Camera* camera, YUInt32 width, YUInt32 height)
    {
        HYImage image = nullptr;
        EXPECT_EQ(camera->GetFrame(handleOf(camera), &image, ytest::ModuleHost::createImage), 0) << ytest::lastMessage();
        if (image == nullptr) return nullptr;
        YPixelFormat format{};
        YUInt32 actualWidth = 0, actualHeight = 0;
        EXPECT_EQ(YImageGetPixelFormat(image, &format), 0);
        EXPECT_EQ(YImageGetWidth(image, &actualWidth), 0);
        EXPECT_EQ(YImageGetHeight(image, &actualHeight), 0);
        EXPECT_EQ(format, ypfRgb);
        EXPECT_EQ(actualWidth, width);
        EXPECT_EQ(actualHeight, height);
        return image;
    }

    const int threads = ytest::threadCount();
    std::unique_ptr<ytest::ModuleHost> host = std::make_unique<ytest::ModuleHost>();
};

TEST_F(DirectShowCameraTest, OffersACameraForEachDeviceWithAFormatNumberedAfterTheListedCameras)
{
    io.addDevice("/dev/video0", fakeCamera("Studio", {{V4L2_PIX_FMT_YUYV, 1280, 720, {30}},
                                                     {V4L2_PIX_FMT_YUYV, 640, 480, {30, 15}},
                                                     {V4L2_PIX_FMT_MJPEG, 640, 480, {30}}}));
    io.addDevice("/dev/video1", fakeCamera("No formats", {}));
    io.addDevice("/dev/video2", fakeCamera("Document", {{V4L2_PIX_FMT_BGR24, 320, 240, {15, 30}},
                                                       {V4L2_PIX_FMT_BGR24, 160, 120, {30}}}));
    listAnotherCamera();
    initializeWith(3);

    const Camera* studio = host->listed(1);
    EXPECT_EQ(idOf(studio), L"[1] Studio");
    EXPECT_EQ(formatsOf(studio), (std::vector<VideoFormat>{{1280, 720, 30}, {640, 480, 30}, {640, 480, 15}}));
    EXPECT_TRUE(studio->CurrentVideoFormat == (VideoFormat{640, 480, 15}));
    EXPECT_EQ(studio->IsCapturing, Y_FALSE);
    EXPECT_EQ(studio->RefreshCurrentVideoFormat, nullptr);
    EXPECT_EQ(studio->CurrentVideoFormatChanged, nullptr);

    const Camera* document = host->listed(2);
    EXPECT_EQ(idOf(document), L"[2] Document");
    EXPECT_TRUE(document->CurrentVideoFormat == (VideoFormat{320, 240, 30}));
    EXPECT_EQ(static_cast<const directshow::DirectShowCameraData*>(document->ModuleData)->deviceIndex, 2);
}

TEST_F(DirectShowCameraTest, DevicesBeyondTheHostListsRoomAreLeftOut)
{
    io.addDevice("/dev/video0", fakeCamera("First", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}}));
    io.addDevice("/dev/video1", fakeCamera("Second", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}}));
    for (int i = 0; i < 15; ++i) listAnotherCamera();
    EXPECT_EQ(idOf(initializeWith(16)), L"[15] First");
}

TEST_F(DirectShowCameraTest, WithoutDevicesNoCameraIsOffered)
{
    EXPECT_EQ(initializeWith(0), nullptr);
    EXPECT_EQ(host->createdCount(), 0u);
}

TEST_F(DirectShowCameraTest, CapturesRgbFramesOfTheDefaultSizeAcrossStops)
{
    // Blue-ish upper half (B, G, R = 200, 100, 50), red lower half.
    ytest::FakeV4l2Device device = fakeCamera("Desk Camera", {{V4L2_PIX_FMT_BGR24, 32, 24, {30}},
                                                             {V4L2_PIX_FMT_BGR24, 64, 48, {30}}});
    device.frames = [](uint32_t, const v4l2_pix_format& format) {
        const uint32_t stride = format.bytesperline != 0 ? format.bytesperline : format.width * 3;
        std::vector<uint8_t> bytes(static_cast<size_t>(stride) * format.height);
        for (uint32_t y = 0; y < format.height; ++y)
            for (uint32_t x = 0; x < format.width; ++x) {
                const uint8_t bgr[2][3] = {{200, 100, 50}, {0, 0, 255}};
                std::copy_n(bgr[y >= format.height / 2], 3, &bytes[y * stride + x * 3]);
            }
        return bytes;
    };
    io.addDevice("/dev/video0", device);
    Camera* camera = initializeWith(1);
    ASSERT_NE(camera, nullptr);
    for (int round = 0; round < 2; ++round) {
        start(camera);
        for (int frame = 0; frame < 2; ++frame) {
            HYImage image = expectFrame(camera, 64, 48);
            void* pixels = nullptr;
            YUInt32 stride = 0;
            ASSERT_EQ(YImageGetPixels(image, &pixels), 0);
            ASSERT_EQ(YImageGetStride(image, &stride), 0);
            const auto* bytes = static_cast<const uint8_t*>(pixels);
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{50, 100, 200}));
            const uint8_t* last = bytes + 47 * stride + 63 * 3;
            EXPECT_EQ(std::vector<uint8_t>(last, last + 3), (std::vector<uint8_t>{255, 0, 0}));
            YObjectFree(image);
        }
        stop(camera);
    }
    EXPECT_FALSE(io.streaming("/dev/video0"));
}

TEST_F(DirectShowCameraTest, GainAndExposureNeedCaptureAndReachTheDevice)
{
    io.addDevice("/dev/video0", controlledCamera());
    Camera* camera = initializeWith(1);
    ASSERT_NE(camera, nullptr);
    YUInt32 value = 40;
    for (CameraUInt32Proc slot : {camera->SetGain, camera->GetGain, camera->GetGainMax, camera->SetExposure,
                                  camera->GetExposure, camera->GetExposureMin}) {
        EXPECT_EQ(slot(camera->ModuleData, &value), -7);
        EXPECT_EQ(ytest::lastMessage(), L"Camera must be capturing in order to perform this operation");
    }

    start(camera);
    value = 40;
    // The control mode stays as it is: under automatic gain the value does not take.
    EXPECT_EQ(camera->SetGain(camera->ModuleData, &value), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_GAIN), 10);
    YBool automatic = Y_FALSE;
    ASSERT_EQ(camera->SetAutomaticSettings(camera->ModuleData, &automatic), 0);
    EXPECT_EQ(camera->SetGain(camera->ModuleData, &value), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_GAIN), 40);
    value = 300;
    EXPECT_EQ(camera->SetExposure(camera->ModuleData, &value), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_EXPOSURE_ABSOLUTE), 300);
    const struct {
        CameraUInt32Proc slot;
        YUInt32 expected;
    } readings[] = {{camera->GetGain, 40},    {camera->GetGainMin, 0},      {camera->GetGainMax, 100},
                    {camera->GetExposure, 300}, {camera->GetExposureMin, 1}, {camera->GetExposureMax, 5000}};
    for (const auto& reading : readings) {
        value = 12345;
        EXPECT_EQ(reading.slot(camera->ModuleData, &value), 0);
        EXPECT_EQ(value, reading.expected);
    }
    stop(camera);
}

TEST_F(DirectShowCameraTest, AutomaticSettingsReachTheFourSwitchesAtTheNextStart)
{
    io.addDevice("/dev/video0", controlledCamera());
    Camera* camera = initializeWith(1);
    ASSERT_NE(camera, nullptr);
    YBool automatic = Y_TRUE;
    EXPECT_EQ(camera->GetAutomaticSettings(camera->ModuleData, &automatic), 0);
    EXPECT_EQ(automatic, Y_TRUE);

    automatic = Y_FALSE;
    EXPECT_EQ(camera->SetAutomaticSettings(camera->ModuleData, &automatic), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_AUTOGAIN), 1); // stored only
    start(camera);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_AUTOGAIN), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_AUTOBRIGHTNESS), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_AUTO_WHITE_BALANCE), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_GAIN), 10); // values kept

    automatic = Y_TRUE;
    EXPECT_EQ(camera->SetAutomaticSettings(camera->ModuleData, &automatic), 0); // at once while capturing
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_AUTOGAIN), 1);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_AUTO_WHITE_BALANCE), 1);
    stop(camera);
}

TEST_F(DirectShowCameraTest, WithoutCameraControlsTheSettingsFailWhileCaptureRuns)
{
    io.addDevice("/dev/video0", controlledCamera(false));
    Camera* camera = initializeWith(1);
    ASSERT_NE(camera, nullptr);
    start(camera);
    YBool automatic = Y_FALSE;
    EXPECT_EQ(camera->SetAutomaticSettings(camera->ModuleData, &automatic), -1);
    EXPECT_EQ(ytest::lastMessage(), L"Could not get quality props");
    EXPECT_EQ(camera->GetAutomaticSettings(camera->ModuleData, &automatic), 0);
    EXPECT_EQ(automatic, Y_TRUE); // unchanged
    YUInt32 exposure = 77;
    EXPECT_EQ(camera->GetExposure(camera->ModuleData, &exposure), 0); // not checked
    EXPECT_EQ(exposure, 0u);
    YObjectFree(expectFrame(camera, 64, 48));
    stop(camera);
}

TEST_F(DirectShowCameraTest, ADeviceThatFallsSilentFailsAfterTheLastTry)
{
    ytest::FakeV4l2Device silent = fakeCamera("Silent", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}});
    silent.frameLimit = 0;
    io.addDevice("/dev/video0", silent);
    directshow::setFramePollingForTesting({1, 3});
    Camera* camera = initializeWith(1);
    ASSERT_NE(camera, nullptr);
    start(camera);
    HYImage image = nullptr;
    EXPECT_EQ(camera->GetFrame(handleOf(camera), &image, ytest::ModuleHost::createImage), -1);
    EXPECT_EQ(ytest::lastMessage(), L"Failed to retrieve a frame after 100 tries");
    EXPECT_EQ(image, nullptr);
    stop(camera);
}

TEST_F(DirectShowCameraTest, FreeingACapturingCameraStopsItsDevice)
{
    io.addDevice("/dev/video0", fakeCamera("Desk Camera", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}}));
    Camera* camera = initializeWith(1);
    ASSERT_NE(camera, nullptr);
    start(camera);
    YObjectFree(expectFrame(camera, 64, 48));
    host->free(camera);
    EXPECT_FALSE(io.streaming("/dev/video0"));
}

} // namespace
