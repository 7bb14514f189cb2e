// The capturer pulled by its caller: setup, start and stop, frame sets and their frames,
// with grabbers that deliver scripted frames from their own threads.
#include "capturer_fixture.h"

#include "images/YImageInternal.h"
#include "modules/capture/FrameConversion.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace captest;
using namespace std::chrono_literals;

TEST_F(CapturerTest, RefusalsInTheWrongState)
{
    EXPECT_TRUE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_TRUE(capturer->Stop());
    EXPECT_EQ(capturer->GetLastError(), 4);

    setUpCameras(1, 25);
    EXPECT_EQ(capturer->GetCameraCount(), 1);
    EXPECT_TRUE(capturer->GrabFrameSet()) << "set up, not started";
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_TRUE(capturer->ReleaseFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_EQ(capturer->GetFrameFormat(0, 0), nullptr);
    EXPECT_EQ(capturer->GetLastError(), 4);

    ASSERT_FALSE(capturer->Start());
    EXPECT_TRUE(capturer->Start());
    EXPECT_EQ(capturer->GetLastError(), 6);
    EXPECT_TRUE(capturer->ReleaseFrameSet()) << "no set held";
    EXPECT_EQ(capturer->GetLastError(), 4);
    EXPECT_TRUE(capturer->ReleaseFrameSetQuietly());
    EXPECT_EQ(capturer->GetLastError(), 4) << "the quiet form leaves the last result";
    EXPECT_FALSE(capturer->Stop());
    EXPECT_EQ(capturer->GetLastError(), 0);
}

// A second GrabFrameSet without ReleaseFrameSet fails with 6 and keeps the held set.
TEST_F(CapturerTest, OneFrameSetAtATime)
{
    startCameras(1, 25);
    script.grabber(0)->deliverAndWait(ScriptedFrame::untimed(5));
    ASSERT_FALSE(capturer->GrabFrameSet()) << capturer->GetLastError();
    EXPECT_EQ(capturer->GetLastError(), 0);
    EXPECT_TRUE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 6);
    EXPECT_EQ(heldTag(0), 5);
    EXPECT_FALSE(capturer->ReleaseFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 0);
    EXPECT_TRUE(capturer->ReleaseFrameSet());
}

// The held frame is converted: top-down RGB with an image of its own size.
TEST_F(CapturerTest, HeldFramesAreConverted)
{
    startCameras(1, 25);
    script.grabber(0)->deliverAndWait(ScriptedFrame::untimed(9));
    ASSERT_FALSE(capturer->GrabFrameSet());
    FramePlaneFormat* format = capturer->GetFrameFormat(0, 0);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->width, 4);
    EXPECT_EQ(format->height, 2);
    EXPECT_EQ(format->stride, 12);
    HYImage image = capturer->GetFrameImage(0, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(y::images::imageOf(image)->planes[0], capturer->GetFramePlane(0, 0));
    EXPECT_NEAR(y::images::imageOf(image)->horzResolution, 96.0f, 0.1f);
}

// Frames without time are taken at once, the newest first; the older ones go with it.
TEST_F(CapturerTest, UntimedFramesAreTakenNewestFirst)
{
    startCameras(1, 25);
    ScriptedGrabber* grabber = script.grabber(0);
    for (uint8_t tag : {1, 2, 3}) grabber->deliver(ScriptedFrame::untimed(tag));
    grabber->waitDelivered();
    ASSERT_FALSE(capturer->GrabFrameSet());
    EXPECT_EQ(heldTag(0), 3);
    ASSERT_FALSE(capturer->ReleaseFrameSet());
    EXPECT_TRUE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 1000) << "the older frames were dropped";
}

// Two cameras at 25 frames per second: a set is formed only from frames within 80 ms of
// the instant of the attempt.
TEST_F(CapturerTest, TwoCamerasFormASetWithin80Milliseconds)
{
    startCameras(2, 25);
    script.grabber(0)->deliverAndWait(ScriptedFrame::at(1, 10));
    script.grabber(1)->deliverAndWait(ScriptedFrame::at(2, 40));
    ASSERT_FALSE(capturer->GrabFrameSet()) << capturer->GetLastError();
    EXPECT_EQ(heldTag(0), 1);
    EXPECT_EQ(heldTag(1), 2);
}

// When one camera has no frame near the instant, the capturer waits 160 ms for further
// frames and ends with 1000.
TEST_F(CapturerTest, ACameraWithoutANearFrameEndsWith1000)
{
    startCameras(2, 25);
    script.grabber(0)->deliverAndWait(ScriptedFrame::at(1, 0));
    script.grabber(1)->deliverAndWait(ScriptedFrame::at(2, -200));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 1000);
    EXPECT_GE(elapsedSince(start), 160ms);
    EXPECT_TRUE(capturer->ReleaseFrameSet());
}

// A frame that arrives during the wait completes the set (at 10 frames per second the
// wait lasts 400 ms and the frames may lie 200 ms apart).
TEST_F(CapturerTest, AFrameArrivingDuringTheWaitCompletesTheSet)
{
    startCameras(2, 10);
    script.grabber(0)->deliverAndWait(ScriptedFrame::at(1, 30));
    std::thread late([this] {
        std::this_thread::sleep_for(40ms);
        script.grabber(1)->deliver(ScriptedFrame::at(2, 0));
    });
    bool failed = capturer->GrabFrameSet();
    late.join();
    ASSERT_FALSE(failed) << capturer->GetLastError();
    EXPECT_EQ(heldTag(0), 1);
    EXPECT_EQ(heldTag(1), 2);
}

// A time stamp whose ticks × 1,000,000 exceed 64 bits is converted without wrapping.
TEST_F(CapturerTest, FramesWithLargeCountsAreSelected)
{
    const int64_t nowMicroseconds = ticksToMicroseconds(performanceCounter(), performanceFrequency);
    const int64_t frequency = 1000000000000; // 1e12 ticks per second
    if (nowMicroseconds > std::numeric_limits<int64_t>::max() / 1000000) GTEST_SKIP() << "uptime too long";
    if (static_cast<double>(nowMicroseconds) * 1e6 * 1e6 < 2e19) GTEST_SKIP() << "uptime too short to overflow";
    startCameras(1, 25);
    ScriptedFrame frame;
    frame.tag = 4;
    frame.time = ScriptedFrame::Time::fixed;
    frame.timestamp = nowMicroseconds * 1000000;
    frame.frequency = frequency;
    script.grabber(0)->deliverAndWait(frame);
    ASSERT_FALSE(capturer->GrabFrameSet()) << capturer->GetLastError();
    EXPECT_EQ(heldTag(0), 4);
}

// Plane 1 of a two-plane frame lies beyond its data (-3); plane 2 is not a plane (2).
TEST_F(CapturerTest, PlaneErrors)
{
    startCameras(1, 25);
    ScriptedFrame frame = ScriptedFrame::untimed(6);
    frame.planeCount = 2;
    frame.dataSize = 20; // plane 1 would start at stride 12 × height 2 = 24
    script.grabber(0)->deliverAndWait(frame);
    ASSERT_FALSE(capturer->GrabFrameSet());
    struct Case {
        int camera;
        int plane;
        int lastError;
    };
    const Case cases[] = {{0, 0, 0}, {0, 1, -3}, {0, 2, 2}, {0, -1, 2}, {0, 16, 2}, {1, 0, 2}, {-1, 0, 2}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << entry.camera << ", plane " << entry.plane);
        uint8_t* plane = capturer->GetFramePlane(entry.camera, entry.plane);
        EXPECT_EQ(capturer->GetLastError(), entry.lastError);
        EXPECT_EQ(plane != nullptr, entry.lastError == 0);
        capturer->GetFrameImage(entry.camera, entry.plane);
        EXPECT_EQ(capturer->GetLastError(), entry.lastError);
    }
    EXPECT_EQ(capturer->GetFrameImage(0, 0), nullptr) << "copied unchanged: no image";
    EXPECT_NE(capturer->GetFrameFormat(0, 15), nullptr);
    EXPECT_EQ(capturer->GetFrameFormat(0, 16), nullptr);
    EXPECT_EQ(capturer->GetLastError(), 2);
}

namespace {

// The capturer's own processing, counting Begin and End.
struct CountingProcessor final : ICameraFrameProcessor {
    bool ProcessFrame(IFrameImageData* destination, IFrameImageData* source) override
    {
        return convertGrabbedFrame(destination, source);
    }
    bool Begin(int, int) override { return ++begun, false; }
    bool End() override { return ++ended, false; }
    int begun = 0;
    int ended = 0;
};

} // namespace

// When the second of three grabbers fails to start, the first is stopped, every
// processor that began ends, and capture stays off.
TEST_F(CapturerTest, StartWhenTheSecondOfThreeGrabbersFails)
{
    script.failStartAt = 1;
    CountingProcessor processors[3];
    ICameraFrameProcessor* installed[3] = {&processors[0], &processors[1], &processors[2]};
    const int deviceIds[3] = {0, 1, 2}, widths[3] = {4, 4, 4}, heights[3] = {2, 2, 2};
    capturer->Setup(3, deviceIds, 25, widths, heights, installed);
    EXPECT_TRUE(capturer->Start());
    EXPECT_EQ(capturer->GetLastError(), 2);
    EXPECT_EQ(script.grabber(0)->startCount, 1);
    EXPECT_EQ(script.grabber(0)->stopCount, 1);
    EXPECT_EQ(script.grabber(2)->startCount, 0);
    EXPECT_EQ(processors[0].begun, 1);
    EXPECT_EQ(processors[0].ended, 1);
    EXPECT_EQ(processors[1].ended, 1);
    EXPECT_EQ(processors[2].begun, 0);
    EXPECT_TRUE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 4);

    script.failStartAt = -1;
    ASSERT_FALSE(capturer->Start());
    script.grabber(2)->deliverAndWait(ScriptedFrame::untimed(3));
    EXPECT_FALSE(capturer->Stop());
    EXPECT_EQ(processors[2].ended, 1);
}

// Stop releases a held set; capture can start again and the next set comes.
TEST_F(CapturerTest, StopWithAHeldSet)
{
    startCameras(1, 25);
    script.grabber(0)->deliverAndWait(ScriptedFrame::untimed(1));
    ASSERT_FALSE(capturer->GrabFrameSet());
    ASSERT_FALSE(capturer->Stop());
    EXPECT_EQ(script.grabber(0)->stopCount, 1);
    EXPECT_EQ(capturer->GetFrameFormat(0, 0), nullptr);
    ASSERT_FALSE(capturer->Start());
    script.grabber(0)->deliverAndWait(ScriptedFrame::untimed(2));
    ASSERT_FALSE(capturer->GrabFrameSet()) << capturer->GetLastError();
    EXPECT_EQ(heldTag(0), 2);
}

// Frames whose source maps to no camera are dropped.
TEST_F(CapturerTest, FramesFromUnknownSourcesAreDropped)
{
    const int deviceIds[1] = {5};
    capturer->Setup(1, deviceIds, 25, 4, 2);
    ASSERT_FALSE(capturer->Start());
    for (int64_t source : {int64_t{6}, int64_t{64}, int64_t{-7}, int64_t{0x7FFFFFFF}}) {
        ScriptedFrame frame = ScriptedFrame::untimed(1);
        frame.source = source;
        script.grabber(0)->deliverAndWait(frame);
    }
    EXPECT_TRUE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 1000);

    // Only the low 32 bits name the device.
    ScriptedFrame frame = ScriptedFrame::untimed(8);
    frame.source = (int64_t{3} << 32) | 5;
    script.grabber(0)->deliverAndWait(frame);
    ASSERT_FALSE(capturer->GrabFrameSet());
    EXPECT_EQ(heldTag(0), 8);
}

// Rates whose half-period units truncate to 0 use 15 frames per second for the waits.
TEST_F(CapturerTest, RatesWithoutAPeriodWaitAsFor15FramesPerSecond)
{
    for (float rate : {0.0f, -25.0f, std::nanf(""), 0.001f}) {
        SCOPED_TRACE(rate);
        startCameras(1, rate);
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(capturer->GrabFrameSet());
        EXPECT_EQ(capturer->GetLastError(), 1000);
        EXPECT_GE(elapsedSince(start), 266ms); // 2,000,000 / 7500
        capturer->Teardown();
    }
}

TEST_F(CapturerTest, SetupFailuresAreUndone)
{
    struct Case {
        const char* name;
        std::vector<int> deviceIds;
        int failOpenAt;
        bool makeOthers;
        bool factoryThrows;
        std::vector<int32_t> status;
    };
    const Case cases[] = {
        {"second open fails", {0, 1}, 1, false, false, {0, -1}},
        {"device id 64", {0, 64}, -1, false, false, {0, -1}},
        {"negative device id", {-1, 1}, -1, false, false, {-1, 0}},
        {"no grabbers", {0}, -1, true, false, {-1}},
        {"factory raises", {0, 1}, -1, false, true, {-1, -1}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        script.failOpenAt = entry.failOpenAt;
        script.makeOthers = entry.makeOthers;
        script.factoryThrows = entry.factoryThrows;
        int count = static_cast<int>(entry.deviceIds.size());
        try {
            capturer->Setup(count, entry.deviceIds.data(), 25, 4, 2);
            ADD_FAILURE() << "setup succeeded";
        } catch (const Capturer2SetupError& error) {
            EXPECT_EQ(error.result, -1);
            for (int i = 0; i < count; ++i) EXPECT_EQ(error.cameraStatus[i], entry.status[i]) << i;
        }
        EXPECT_EQ(capturer->GetLastError(), -1);
        EXPECT_EQ(capturer->GetCameraCount(), 0);
        EXPECT_EQ(script.live(), 0) << "every grabber released";
    }
}

TEST_F(CapturerTest, SetupRefusals)
{
    const int deviceIds[2] = {0, 1};
    auto refusal = [&](auto&& setup) {
        try {
            setup();
        } catch (const Capturer2SetupError& error) {
            EXPECT_EQ(capturer->GetLastError(), error.result);
            return error.result;
        }
        return 0;
    };
    EXPECT_EQ(refusal([&] { capturer->Setup(-1); }), 2);
    EXPECT_EQ(refusal([&] { capturer->Setup(65); }), 2);
    EXPECT_EQ(refusal([&] { capturer->Setup(2, nullptr, 25, 4, 2); }), 2);
    EXPECT_EQ(script.made(), 0u);
    EXPECT_EQ(refusal([&] { capturer->Setup(2, deviceIds, 25, 4, 2); }), 0);
    EXPECT_EQ(refusal([&] { capturer->Setup(1); }), 4) << "already set up";
    EXPECT_EQ(capturer->GetCameraCount(), 2);
    capturer->Teardown();
    EXPECT_EQ(capturer->GetLastError(), 0);
    EXPECT_EQ(refusal([&] { capturer->Setup(64); }), 0) << "64 cameras is the limit";
    EXPECT_EQ(capturer->GetCameraCount(), 64);
}

TEST_F(CapturerTest, DefaultSetupOpensDevices0ToCountWith320By240)
{
    capturer->Setup(2);
    ASSERT_EQ(script.made(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ScriptedGrabber* grabber = script.grabber(i);
        EXPECT_EQ(grabber->deviceId, static_cast<int>(i));
        EXPECT_EQ(grabber->width, 320);
        EXPECT_EQ(grabber->height, 240);
        EXPECT_EQ(grabber->rate, 1.0f);
    }
}

// Setup by format choice opens each grabber with its format's size and rate.
TEST_F(CapturerTest, SetupWithFormats)
{
    script.formats = {{640, 480, 25.0f, 24, 0, 1}, {320, 240, 0.0f, 24, 0, 1}};
    const int deviceIds[2] = {1, 0}, rows[2] = {0, 0}, formats[2] = {1, 0};
    capturer->SetupWithFormats(2, deviceIds, rows, formats, nullptr);
    ASSERT_EQ(script.made(), 3u) << "the device queries' grabber and one per camera";
    ScriptedGrabber* first = script.grabber(1);
    EXPECT_EQ(first->deviceId, 1);
    EXPECT_EQ(first->formatIndex, 1);
    EXPECT_EQ(first->width, 320);
    EXPECT_EQ(first->rate, 0.0f);
    ScriptedGrabber* second = script.grabber(2);
    EXPECT_EQ(second->deviceId, 0);
    EXPECT_EQ(second->formatIndex, 0);
    EXPECT_EQ(second->height, 480);
    EXPECT_EQ(second->rate, 25.0f);
    ASSERT_FALSE(capturer->Start());
    script.grabber(2)->deliverAndWait(ScriptedFrame::untimed(2));
    script.grabber(1)->deliverAndWait(ScriptedFrame::untimed(1));
    ASSERT_FALSE(capturer->GrabFrameSet());
    EXPECT_EQ(heldTag(0), 1);
    EXPECT_EQ(heldTag(1), 2);
}

// The capture rate is the lowest known format rate: an unknown rate (0) does not count,
// so with rates 10 and 0 the waits are those of 10 frames per second (400 ms), not the
// 266 ms used when no rate is known.
TEST_F(CapturerTest, SetupWithFormatsLeavesUnknownRatesOut)
{
    script.formats = {{640, 480, 10.0f, 24, 0, 1}, {320, 240, 0.0f, 24, 0, 1}};
    const int deviceIds[2] = {0, 1}, rows[2] = {0, 0}, formats[2] = {0, 1};
    capturer->SetupWithFormats(2, deviceIds, rows, formats, nullptr);
    ASSERT_FALSE(capturer->Start());
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetLastError(), 1000);
    EXPECT_GE(elapsedSince(start), 400ms);
}

TEST_F(CapturerTest, SetupWithFormatsOutsideTheCapabilities)
{
    struct Case {
        const char* name;
        int deviceId;
        int row;
        int format;
    };
    const Case cases[] = {{"no such device", 2, 0, 0}, {"row 1", 0, 1, 0}, {"format 1", 0, 0, 1},
                          {"negative row", 0, -1, 0}, {"negative format", 0, 0, -1}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        try {
            capturer->SetupWithFormats(1, &entry.deviceId, &entry.row, &entry.format, nullptr);
            ADD_FAILURE() << "setup succeeded";
        } catch (const Capturer2SetupError& error) {
            EXPECT_EQ(error.cameraStatus[0], -1);
        }
        EXPECT_EQ(capturer->GetLastError(), -1);
        EXPECT_EQ(capturer->GetCameraCount(), 0);
        EXPECT_EQ(script.live(), 0);
    }
}

TEST_F(CapturerTest, PropertiesPassToTheCamerasGrabber)
{
    setUpCameras(2, 25);
    int value = 0, flags = 0;
    EXPECT_EQ(capturer->SetProperty(0, 0, 10, 5, 2), -1);
    EXPECT_EQ(capturer->GetLastError(), 4) << "only while capturing";
    ASSERT_FALSE(capturer->Start());
    EXPECT_EQ(capturer->GetProperty(2, 0, 10, &value, &flags), -1);
    EXPECT_EQ(capturer->GetLastError(), 2);

    EXPECT_EQ(capturer->SetProperty(1, 7, 4100, 50, 1), 0);
    EXPECT_EQ(script.grabber(1)->lastProperty, (std::vector<int>{7, 4100, 50, 1}));
    EXPECT_TRUE(script.grabber(0)->lastProperty.empty());
    EXPECT_EQ(capturer->GetProperty(0, 0, 10, &value, &flags), 0);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(flags, 2);

    script.propertyResult = -2;
    int minimum = 0, maximum = 0, step = 0, defaultValue = 0, capability = 0;
    EXPECT_EQ(capturer->GetPropertyRange(0, 0, 1, &minimum, &maximum, &step, &defaultValue, &capability), -2);
    EXPECT_EQ(capturer->GetLastError(), -2) << "the grabber's result becomes the last result";
    EXPECT_EQ(maximum, 1);
}

// Device queries go through one grabber made on demand and kept until teardown.
TEST_F(CapturerTest, DeviceQueries)
{
    EXPECT_EQ(capturer->GetDeviceCount(), 2);
    IMultipletCapabilities* caps = capturer->GetDeviceCapabilities(1);
    ASSERT_NE(caps, nullptr);
    wchar_t name[32];
    caps->GetRowNameW(0, name);
    EXPECT_STREQ(name, L"Scripted camera 1");
    caps->Release();
    EXPECT_EQ(capturer->GetDeviceCapabilities(2), nullptr);
    EXPECT_EQ(capturer->InitializeCom(), 0);
    EXPECT_EQ(script.grabber(0)->comCalls, 1);
    EXPECT_EQ(capturer->UninitializeCom(), 0);
    EXPECT_EQ(script.made(), 1u);
    capturer->Teardown();
    EXPECT_EQ(script.live(), 0);
}

TEST_F(CapturerTest, DeviceQueriesWithoutAGrabber)
{
    script.makeOthers = true;
    EXPECT_EQ(capturer->GetDeviceCount(), -1);
    EXPECT_EQ(capturer->GetDeviceCapabilities(0), nullptr);
    EXPECT_EQ(capturer->InitializeCom(), -1);
    script.makeOthers = false;
    script.factoryThrows = true;
    EXPECT_EQ(capturer->GetDeviceCount(), 0);
    EXPECT_EQ(capturer->UninitializeCom(), 0);
    EXPECT_EQ(capturer->GetDeviceCapabilities(0), nullptr);

    // Without a factory no grabber is made.
    capturer->SetGrabberFactory(nullptr, nullptr);
    EXPECT_EQ(capturer->GetDeviceCount(), -1);
}

namespace {

std::atomic<int> callbackCalls{0};

// A frame without time that describes the source's plane and owns no pixels; fails
// when given user data.
int describeFrame(IFrameImageData* destination, IFrameImageData* source, void* userData)
{
    ++callbackCalls;
    if (userData != nullptr) return 1;
    destination->SetPlaneFormat(source->GetPlaneFormat(0), 0);
    destination->SetTimestamp(noFrameTime);
    destination->SetTimestampFrequency(noFrameTime);
    return 0;
}

} // namespace

// A camera without a processor goes through its frame callback; a failing callback
// drops the frame. The callbacks' frames own no pixels: dropping them frees the frame
// objects all the same (LeakSanitizer would report them).
TEST_F(CapturerTest, FrameCallbacks)
{
    const FrameCallback callbacks[2] = {describeFrame, describeFrame};
    void* const userData[2] = {nullptr, &callbackCalls};
    ASSERT_FALSE(capturer->SetFrameCallbacks(2, callbacks, userData));
    EXPECT_TRUE(capturer->SetFrameCallbacks(2, callbacks, userData));
    EXPECT_EQ(capturer->GetLastError(), 2) << "already installed";

    ICameraFrameProcessor* const noProcessors[2] = {nullptr, nullptr};
    const int deviceIds[2] = {0, 1}, sizes[2] = {4, 4};
    capturer->Setup(2, deviceIds, 25, sizes, sizes, noProcessors);
    ASSERT_FALSE(capturer->Start());
    EXPECT_TRUE(capturer->SetFrameCallbacks(2, callbacks, userData));
    EXPECT_EQ(capturer->GetLastError(), 4) << "capturing";
    EXPECT_TRUE(capturer->SetFrameProcessors(2, nullptr));
    EXPECT_EQ(capturer->GetLastError(), 4);

    callbackCalls = 0;
    script.grabber(0)->deliverAndWait(ScriptedFrame::untimed(7));
    script.grabber(1)->deliverAndWait(ScriptedFrame::untimed(8));
    EXPECT_EQ(callbackCalls, 2);
    EXPECT_TRUE(capturer->GrabFrameSet()) << "camera 1's frame was dropped";
    EXPECT_FALSE(capturer->Stop());
    capturer->Teardown();

    // Teardown uninstalls both arrays; processors now win over callbacks.
    ASSERT_FALSE(capturer->SetFrameCallbacks(1, callbacks, nullptr));
    setUpCameras(1, 25);
    ASSERT_FALSE(capturer->Start());
    callbackCalls = 0;
    script.grabber(2)->deliverAndWait(ScriptedFrame::untimed(9));
    EXPECT_EQ(callbackCalls, 0);
    ASSERT_FALSE(capturer->GrabFrameSet());
    EXPECT_EQ(heldTag(0), 9);
}

TEST_F(CapturerTest, FrameCallbackFramesAreHeld)
{
    const FrameCallback callbacks[1] = {describeFrame};
    ASSERT_FALSE(capturer->SetFrameCallbacks(1, callbacks, nullptr));
    ICameraFrameProcessor* const noProcessors[1] = {nullptr};
    const int deviceIds[1] = {0}, sizes[1] = {4};
    capturer->Setup(1, deviceIds, 25, sizes, sizes, noProcessors);
    ASSERT_FALSE(capturer->Start());
    script.grabber(0)->deliverAndWait(ScriptedFrame::untimed(7));
    ASSERT_FALSE(capturer->GrabFrameSet());
    EXPECT_EQ(capturer->GetFrameFormat(0, 0)->width, 4);
    EXPECT_EQ(capturer->GetFramePlane(0, 0), nullptr) << "the callback left no planes";
    EXPECT_EQ(capturer->GetLastError(), 2);
}
