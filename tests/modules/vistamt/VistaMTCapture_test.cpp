// Capture from the scripted Vista MT device: the controls a start and a stop write, the
// frames as the host receives them, and a device that stalls or fails.
#include "modules/vistamt/VistaMTCamera.h"
#include "platform/vendor/vcimt.h"
#include "support/camera_module_host.h"
#include "support/error_assertions.h"
#include "support/fake_vcimt.h"
#include "support/thread_count.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

namespace fake = ytest::fake_vcimt;
using namespace std::chrono_literals;
using ControlWrites = std::vector<std::pair<int32_t, int32_t>>;

class VistaMTCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        threadsBefore = ytest::threadCount();
        fake::plugIn();
        ASSERT_EQ(y::vistamt::initializeModule(host.devices(), ytest::ModuleHost::createCamera), 0);
        camera = host.listed(0);
        ASSERT_NE(camera, nullptr);
        camera->CurrentVideoFormat = VideoFormat{160, 120, -1.0f};
    }

    void TearDown() override
    {
        host.free(camera);
        EXPECT_EQ(fake::openCount(), 0);
        EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
    }

    YResult start() { return camera->StartCapturing(reinterpret_cast<HCamera>(camera)); }
    YResult stop() { return camera->StopCapturing(reinterpret_cast<HCamera>(camera)); }
    YResult frame(HYImage* image) { return camera->GetFrame(reinterpret_cast<HCamera>(camera), image, ytest::ModuleHost::createImage); }
    YResult setAutomatic(YBool value) { return camera->SetAutomaticSettings(camera->ModuleData, &value); }

    // Takes one frame and returns the R, G, B of its pixel (x, y).
    std::array<uint8_t, 3> takePixel(YUInt32 x, YUInt32 y)
    {
        HYImage image = nullptr;
        EXPECT_EQ(frame(&image), 0);
        std::array<uint8_t, 3> pixel{};
        if (image == nullptr) return pixel;
        void* pixels = nullptr;
        YUInt32 stride = 0;
        EXPECT_EQ(YImageGetPixels(image, &pixels), 0);
        EXPECT_EQ(YImageGetStride(image, &stride), 0);
        const auto* p = static_cast<const uint8_t*>(pixels) + y * stride + 3 * x;
        pixel = {p[0], p[1], p[2]};
        YObjectFree(image);
        return pixel;
    }

    int threadsBefore = 0;
    ytest::ModuleHost host;
    Camera* camera = nullptr;
};

const ControlWrites presets = {{8, 0},    {49, 1},  {1, 1},   {4, 0},    {6, 125},  {7, 125},  {10, 75},
                               {11, 125}, {12, 1},  {14, 75}, {18, 0},   {23, 0},   {29, 125}, {38, 125},
                               {41, 125}, {46, 1},  {128, 0}, {134, 0},  {129, 0},  {133, 2}};

ControlWrites joined(std::initializer_list<ControlWrites> parts)
{
    ControlWrites all;
    for (const ControlWrites& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(VistaMTCaptureTest, StartAndStopWriteTheControlsInOrder)
{
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(stop(), 0);
    EXPECT_EQ(fake::controlWrites(),
              joined({{{25, 1}},
                      presets,
                      {{8, 0}, {31, 160}, {32, 120}, {33, 160}, {34, 120}, {2, 0}, {3, 0}},
                      {{13, 2}, {9, 0}, {130, 0}, {128, 0}, {129, 0}, {8, 1}},
                      {{1, 2}},
                      {{8, 0}, {129, 0}, {25, 0}}}));
}

TEST_F(VistaMTCaptureTest, ManualExposureWritesTheBaseOverSixty)
{
    ASSERT_EQ(setAutomatic(0), 0);
    ASSERT_EQ(start(), 0);
    ControlWrites writes = fake::controlWrites();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(ControlWrites(writes.end() - 2, writes.end()), (ControlWrites{{1, 0}, {42, 6000 / 60}}));

    // While capturing the mode goes to the device at once.
    ASSERT_EQ(setAutomatic(1), 0);
    ASSERT_EQ(setAutomatic(0), 0);
    writes = fake::controlWrites();
    EXPECT_EQ(ControlWrites(writes.end() - 3, writes.end()), (ControlWrites{{1, 2}, {1, 0}, {42, 100}}));
    YBool value = 1;
    ASSERT_EQ(camera->GetAutomaticSettings(camera->ModuleData, &value), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(VistaMTCaptureTest, FramesArriveUprightInRgbOrder)
{
    // The device sends the picture bottom row first, so its last row is the picture's
    // top: B, G, R = 10, 20, 30 there.
    fake::setPainter([](uint8_t* pixels, int width, int height, uint32_t) {
        std::fill(pixels, pixels + static_cast<size_t>(width) * height * 3, 0);
        uint8_t* top = pixels + static_cast<size_t>(height - 1) * width * 3;
        for (int x = 0; x < width; ++x) {
            top[3 * x] = 10;
            top[3 * x + 1] = 20;
            top[3 * x + 2] = 30;
        }
    });
    ASSERT_EQ(start(), 0);
    HYImage image = nullptr;
    ASSERT_EQ(frame(&image), 0);
    ASSERT_NE(image, nullptr);
    YPixelFormat format{};
    YUInt32 width = 0, height = 0, stride = 0;
    void* pixels = nullptr;
    ASSERT_EQ(YImageGetPixelFormat(image, &format), 0);
    ASSERT_EQ(YImageGetWidth(image, &width), 0);
    ASSERT_EQ(YImageGetHeight(image, &height), 0);
    ASSERT_EQ(YImageGetStride(image, &stride), 0);
    ASSERT_EQ(YImageGetPixels(image, &pixels), 0);
    EXPECT_EQ(format, ypfRgb);
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 120u);
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    for (YUInt32 x = 0; x < width; x += 53) {
        EXPECT_EQ(bytes[3 * x], 30);
        EXPECT_EQ(bytes[3 * x + 1], 20);
        EXPECT_EQ(bytes[3 * x + 2], 10);
        EXPECT_EQ(bytes[(height - 1) * stride + 3 * x], 0); // the device's first row is at the bottom
    }
    YObjectFree(image);
}

TEST_F(VistaMTCaptureTest, EachRequestTakesTheNextFrame)
{
    ASSERT_EQ(start(), 0);
    // Frame n arrives as R, G, B = n + 2, n + 1, n.
    for (uint8_t n = 0; n < 3; ++n) EXPECT_EQ(takePixel(5, 7), (std::array<uint8_t, 3>{uint8_t(n + 2), uint8_t(n + 1), n}));
}

TEST_F(VistaMTCaptureTest, ACapturingDeviceIsRefused)
{
    fake::Device device;
    device.controls[VC_CONTROL_ACQUISITION] = 1;
    fake::plugIn(device);
    EXPECT_Y_ERROR(start(), -1, L"Device is already capturing");
    EXPECT_EQ(fake::openCount(), 0);
}

TEST_F(VistaMTCaptureTest, ADeviceThatCannotBeOpenedFailsTheStart)
{
    fake::unplug();
    EXPECT_Y_ERROR(start(), -1, L"Failed to open the device for capturing");
}

TEST_F(VistaMTCaptureTest, AStalledDeviceTimesEachRequestOut)
{
    fake::stall(true);
    ASSERT_EQ(start(), 0);
    for (int i = 0; i < 2; ++i) {
        HYImage image = nullptr;
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_Y_ERROR(frame(&image), -14, L"No frame arrived from the device in time");
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 1200ms);
        EXPECT_EQ(image, nullptr);
    }
    fake::stall(false);
    EXPECT_EQ(takePixel(0, 0)[2], 0); // the device's first frame once it answers
    ASSERT_EQ(stop(), 0);
}

TEST_F(VistaMTCaptureTest, AFailedReadEndsTheFramesAtOnce)
{
    fake::failCall("VcGetImage");
    ASSERT_EQ(start(), 0);
    for (int i = 0; i < 2; ++i) {
        HYImage image = nullptr;
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_Y_ERROR(frame(&image), -1, L"The device delivers no more frames");
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
        EXPECT_EQ(image, nullptr);
    }
    ASSERT_EQ(stop(), 0);
}

TEST_F(VistaMTCaptureTest, StoppingWithAFrameWaitingReturnsAtOnce)
{
    ASSERT_EQ(start(), 0);
    while (fake::framesDelivered() == 0) std::this_thread::sleep_for(1ms);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
}

TEST_F(VistaMTCaptureTest, StoppingReleasesARequestWaitingOnAnotherThread)
{
    // After the first frame the device is read again only after a long pause, so the
    // second request waits.
    y::vistamt::dataOf(camera)->captureWait = 5000ms;
    ASSERT_EQ(start(), 0);
    takePixel(0, 0);
    std::atomic<bool> returned{false};
    YResult result = 0;
    std::thread waiting([&] {
        HYImage image = nullptr;
        result = frame(&image);
        returned = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(returned);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(stop(), 0);
    waiting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
    EXPECT_EQ(result, -1);
}

TEST_F(VistaMTCaptureTest, FreeingACapturingCameraStopsIt)
{
    ASSERT_EQ(start(), 0);
    camera->IsCapturing = Y_TRUE;
    host.free(camera);
    camera = nullptr;
    EXPECT_EQ(fake::openCount(), 0);
    ControlWrites writes = fake::controlWrites();
    EXPECT_EQ(ControlWrites(writes.end() - 3, writes.end()), (ControlWrites{{8, 0}, {129, 0}, {25, 0}}));
}

TEST_F(VistaMTCaptureTest, RepeatedCyclesLeaveNothingBehind)
{
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_EQ(start(), 0) << cycle;
        if (cycle % 10 == 0) takePixel(0, 0);
        ASSERT_EQ(stop(), 0) << cycle;
    }
    EXPECT_EQ(fake::openCount(), 0);
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
}

TEST_F(VistaMTCaptureTest, FramesFlowWhileAutomaticSettingsChange)
{
    ASSERT_EQ(start(), 0);
    std::atomic<int> frames{0};
    std::thread reader([&] {
        for (int i = 0; i < 20; ++i) {
            HYImage image = nullptr;
            if (frame(&image) == 0) ++frames;
            YObjectFree(image);
        }
    });
    for (int i = 0; i < 20; ++i) ASSERT_EQ(setAutomatic(i % 2), 0);
    reader.join();
    EXPECT_EQ(frames, 20);
    ASSERT_EQ(stop(), 0);
}

} // namespace
