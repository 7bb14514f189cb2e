// Capture from the scripted Prosilica cameras: pixel formats, frames, each PvAPI call
// failing once, the frame buffer's life while PvAPI holds it, and a stalled camera.
#include "prosilica_fixture.h"
#include "support/thread_count.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

namespace fake = ytest::fake_pvapi;
using namespace std::chrono_literals;
using ProsilicaCaptureTest = ytest::ProsilicaTest;

// Drives the Prosilica module's start, frame and stop slots over scripted cameras, then checks
// results, error texts and what the fake PvAPI holds afterwards. cameraIn scripts one camera with
// a chosen pixel format; the fixture's initializeOne resets the fake to it and lists it, and
// start, frame and stop then run on the listed camera. factsOf copies what a test needs out of an
// image, so the image can be freed before the checks. Tests that walk a case table build a new
// ModuleHost and reset the fake for each case, which keeps a switched format or an armed failure
// out of the next one.
fake::Camera cameraIn(const std::string& pixelFormat)
{
    fake::Camera camera = fake::standardCamera(1);
    camera.enums["PixelFormat"] = pixelFormat;
    return camera;
}

// Holds copies only, so it stays valid after the image it came from is freed.
struct FrameFacts {
    YPixelFormat format = 0;
    YUInt32 width = 0, height = 0, stride = 0;
    std::vector<uint8_t> firstRow;
    uint8_t lastByte = 0;
};

// Uses EXPECT throughout because gtest's ASSERT macros need a function that returns void. The
// image stays the caller's to free.
FrameFacts factsOf(HYImage image)
{
    FrameFacts facts;
    void* pixels = nullptr;
    EXPECT_EQ(YImageGetPixelFormat(image, &facts.format), 0);
    EXPECT_EQ(YImageGetWidth(image, &facts.width), 0);
    EXPECT_EQ(YImageGetHeight(image, &facts.height), 0);
    EXPECT_EQ(YImageGetStride(image, &facts.stride), 0);
    EXPECT_EQ(YImageGetPixels(image, &pixels), 0);
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    // Three bytes a pixel for RGB and one otherwise: a row of 64 pixels is 192 or 64 bytes,
    // without any stride padding.
    const YUInt32 rowBytes = facts.width * (facts.format == ypfRgb ? 3 : 1);
    facts.firstRow.assign(bytes, bytes + rowBytes);
    // The last pixel byte of the last row, found through the stride. For 64 x 48 grayscale with a
    // stride of 64 that is byte 47 * 64 + 63 = 3071, the far end of the picture.
    facts.lastByte = bytes[(facts.height - 1) * facts.stride + rowBytes - 1];
    return facts;
}

// Each row gives the camera's own format, the image format the host sees and the attribute while
// capturing. Mono8 is matched whatever its case and left as spelled, Mono16 is switched down to
// Mono8, and the colour formats all run as Rgb24.
TEST_F(ProsilicaCaptureTest, PixelFormatsAreMappedAndRestoredAtFree)
{
    struct Case {
        const char* camera;
        YPixelFormat format;
        const char* whileCapturing;
    } cases[] = {{"Mono8", ypfGrayscale, "Mono8"}, {"mono8", ypfGrayscale, "mono8"}, {"Mono16", ypfGrayscale, "Mono8"},
                 {"Rgb24", ypfRgb, "Rgb24"},       {"Bgr24", ypfRgb, "Rgb24"},       {"Bayer8", ypfRgb, "Rgb24"},
                 {"Rgba32", ypfRgb, "Rgb24"},      {"YUV422", ypfRgb, "Rgb24"}};
    for (const Case& c : cases) {
        ytest::ModuleHost local;
        fake::reset({cameraIn(c.camera)});
        ASSERT_EQ(y::prosilica::initializeModule(local.devices(), ytest::ModuleHost::createCamera, 0ms), 0);
        Camera* camera = local.listed(0);
        ASSERT_EQ(start(camera), 0) << c.camera;
        EXPECT_EQ(fake::camera(1).enums.at("PixelFormat"), c.whileCapturing);
        HYImage image = nullptr;
        ASSERT_EQ(frame(camera, &image), 0) << c.camera;
        const FrameFacts facts = factsOf(image);
        YObjectFree(image);
        EXPECT_EQ(facts.format, c.format) << c.camera;
        EXPECT_EQ(facts.width, 64u);
        EXPECT_EQ(facts.height, 48u);
        // Freed without a stop before it, so the free alone has to end the capture, put the format
        // back and close the camera.
        local.free(camera);
        EXPECT_EQ(fake::camera(1).enums.at("PixelFormat"), c.camera);
        EXPECT_EQ(fake::openAccess(1), 0u);
    }
}

// A second start finds the format the first one switched to; the free still restores
// the camera's own.
TEST_F(ProsilicaCaptureTest, TheCamerasOwnPixelFormatSurvivesRestarts)
{
    Camera* camera = initializeOne(cameraIn("Mono16"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(start(camera), 0);
        ASSERT_EQ(stop(camera), 0);
    }
    host.free(camera);
    // Mono8 here would mean that the second start had saved the switched format over the camera's
    // own.
    EXPECT_EQ(fake::camera(1).enums.at("PixelFormat"), "Mono16");
}

// There is no fallback format: a name outside the mapping ends the start with the module's own
// text instead of a PvAPI call's.
TEST_F(ProsilicaCaptureTest, AnUnknownPixelFormatFailsTheStart)
{
    Camera* camera = initializeOne(cameraIn("Raw12"));
    EXPECT_Y_ERROR(start(camera), -1, L"Unsupported pixel format");
}

TEST_F(ProsilicaCaptureTest, FramesAreTheBufferPvApiFilled)
{
    Camera* camera = initializeOne(cameraIn("Mono8"));
    ASSERT_EQ(start(camera), 0);
    EXPECT_EQ(fake::openAccess(1), uint32_t(PvAccessMaster));
    // Two frames from one capture: the second can only arrive if the first request gave the buffer
    // back to PvAPI.
    for (uint8_t n = 0; n < 2; ++n) {
        HYImage image = nullptr;
        ASSERT_EQ(frame(camera, &image), 0);
        const FrameFacts facts = factsOf(image);
        YObjectFree(image);
        // Byte i of frame n is n + i.
        EXPECT_EQ(facts.firstRow[0], n);
        EXPECT_EQ(facts.firstRow[63], uint8_t(n + 63));
        // The pattern wraps at 256: byte 3071 is 255 in frame 0 and 0 in frame 1, so a stale first
        // frame would not pass as the second.
        EXPECT_EQ(facts.lastByte, uint8_t(n + 64 * 48 - 1));
        EXPECT_TRUE(fake::frameQueued(1));
    }
    ASSERT_EQ(stop(camera), 0);
    EXPECT_FALSE(fake::frameQueued(1));
    EXPECT_EQ(fake::openAccess(1), uint32_t(PvAccessMaster)); // stays open until freed
}

// Bayer8 sends one byte a pixel until the camera is switched to Rgb24: the buffer is
// sized after the switch, so the host's copy of 3 bytes a pixel stays inside it.
TEST_F(ProsilicaCaptureTest, ABayerCamerasFramesStayInsideTheBuffer)
{
    Camera* camera = initializeOne(cameraIn("Bayer8"));
    ASSERT_EQ(start(camera), 0);
    // 9216 bytes. Sized before the switch, at one byte a pixel, the buffer would hold only 3072.
    EXPECT_EQ(y::prosilica::dataOf(camera)->frame.ImageBufferSize, 64u * 48u * 3u);
    HYImage image = nullptr;
    ASSERT_EQ(frame(camera, &image), 0);
    const FrameFacts facts = factsOf(image);
    YObjectFree(image);
    EXPECT_EQ(facts.format, ypfRgb);
    EXPECT_EQ(facts.lastByte, uint8_t(64 * 48 * 3 - 1));
}

TEST_F(ProsilicaCaptureTest, AFrameLargerThanTheBufferIsRefused)
{
    Camera* camera = initializeOne(cameraIn("Mono8"));
    ASSERT_EQ(start(camera), 0);
    // The width grows after the start has sized the buffer: 65 * 48 = 3120 bytes no longer fit
    // into 3072.
    fake::setUint32(1, "Width", 65);
    HYImage image = nullptr;
    EXPECT_Y_ERROR(frame(camera, &image), -1, L"The frame does not fit the frame buffer");
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(fake::frameQueued(1)); // given back for the next frame
}

TEST_F(ProsilicaCaptureTest, AStalledCameraTimesTheRequestOutWithTheFrameQueued)
{
    Camera* camera = initializeOne(cameraIn("Mono8"));
    ASSERT_EQ(start(camera), 0);
    fake::stall(true);
    HYImage image = nullptr;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_Y_ERROR(frame(camera, &image), -1, L"Prosilica SDK > PvCaptureWaitForFrameDone() call failed");
    // Bounds the wait: with no frame coming, the request has to give up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1200ms);
    // A timeout does not take the buffer back from PvAPI. That same queued frame serves the next
    // request once the stall ends, without a restart.
    EXPECT_TRUE(fake::frameQueued(1));
    fake::stall(false);
    ASSERT_EQ(frame(camera, &image), 0);
    YObjectFree(image);
}

TEST_F(ProsilicaCaptureTest, StoppingReleasesARequestWaitingOnAnotherThread)
{
    Camera* camera = initializeOne(cameraIn("Mono8"));
    ASSERT_EQ(start(camera), 0);
    fake::stall(true);
    // Starts as success, so the -1 checked below can only come from the request. The thread writes
    // it and the test reads it after the join, which is why it needs no lock.
    YResult result = 0;
    std::thread waiting([&] {
        HYImage image = nullptr;
        result = frame(camera, &image);
    });
    // Gives the other thread time to get into its wait; a stop that came earlier would not test
    // the release.
    std::this_thread::sleep_for(50ms);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(stop(camera), 0);
    waiting.join();
    // Kept well under the 1200 ms allowed for a timeout above, so that a request that merely ran
    // out of time is told apart from one released by the stop.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 500ms);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(fake::frameQueued(1));
}

// Each call of a start failing once: its message, the buffer and capture undone (the
// camera can start again at once), nothing left queued.
TEST_F(ProsilicaCaptureTest, EachFailingStartCallGivesItsMessage)
{
    struct Case {
        const char* call;
        const wchar_t* message;
    } cases[] = {
        {"PvCameraClose", L"Prosilica SDK > PvCameraClose() call failed"},
        {"PvCameraOpen", L"Prosilica SDK > PvCameraOpen() call failed"},
        {"PvAttrUint32Get(PacketSize)", L"Prosilica SDK > PvAttrUint32Get(PacketSize) call failed"},
        {"PvCaptureAdjustPacketSize", L"Prosilica SDK > PvCaptureAdjustPacketSize() call failed"},
        {"PvAttrEnumSet(AcquisitionMode)", L"Prosilica SDK > PvAttrEnumSet(AcquisitionMode, Continuous) call failed"},
        {"PvAttrEnumSet(FrameStartTriggerMode)",
         L"Prosilica SDK > PvAttrEnumSet(FrameStartTriggerMode, Freerun) call failed"},
        {"PvAttrEnumSet(ExposureMode)", L"Prosilica SDK > PvAttrEnumSet(ExposureMode, Auto) call failed"},
        {"PvAttrUint32Get(Width)", L"Prosilica SDK > PvAttrUint32Get(Width) call failed"},
        {"PvAttrUint32Get(Height)", L"Prosilica SDK > PvAttrUint32Get(Height) call failed"},
        {"PvAttrFloat32Get(FrameRate)", L"Prosilica SDK > PvAttrFloat32Get(FrameRate) call failed"},
        {"PvAttrEnumGet(FrameStartTriggerMode)", L"Prosilica SDK > PvAttrEnumGet(FrameStartTriggerMode) call failed"},
        {"PvAttrEnumGet(PixelFormat)", L"Prosilica SDK > PvAttrEnumGet(PixelFormat) call failed"},
        {"PvAttrEnumSet(PixelFormat)", L"Prosilica SDK > PvAttrEnumSet(PixelFormat) call failed"},
        {"PvAttrUint32Get(TotalBytesPerFrame)", L"Prosilica SDK > PvAttrUint32Get(TotalBytesPerFrame) call failed"},
        {"PvCaptureStart", L"Prosilica SDK > PvCaptureStart() call failed"},
        {"PvCaptureQueueFrame", L"Prosilica SDK > PvCaptureQueueFrame() call failed"},
        {"PvCommandRun(AcquisitionStart)", L"Prosilica SDK > PvCommandRun(AcquisitionStart) call failed"},
    };
    for (const Case& c : cases) {
        ytest::ModuleHost local;
        // Mono16 has to be switched to Mono8, so the start also reaches the PixelFormat set that
        // the table lists.
        fake::reset({cameraIn("Mono16")});
        ASSERT_EQ(y::prosilica::initializeModule(local.devices(), ytest::ModuleHost::createCamera, 0ms), 0);
        Camera* camera = local.listed(0);
        // Armed only after the module is initialized, so that the failure falls on a call made by
        // the start.
        fake::failCall(c.call);
        EXPECT_Y_ERROR(start(camera), -1, c.message);
        EXPECT_FALSE(fake::frameQueued(1)) << c.call;
        // The failure is used up, so this start must succeed; a buffer or capture left over from
        // the failed one would get in its way.
        ASSERT_EQ(start(camera), 0) << c.call;
        HYImage image = nullptr;
        EXPECT_EQ(frame(camera, &image), 0) << c.call;
        YObjectFree(image);
        local.free(camera);
        // Holds for failures before and after the format switch: a failed start must not lose the
        // format to restore.
        EXPECT_EQ(fake::camera(1).enums.at("PixelFormat"), "Mono16") << c.call;
    }
}

// Each call of a stop failing once: its message, and the buffer kept while PvAPI holds
// it (the fake writes into a buffer still queued when the camera closes).
TEST_F(ProsilicaCaptureTest, EachFailingStopCallGivesItsMessage)
{
    // Only a failing queue clear leaves the buffer with PvAPI; in the other two cases the clear
    // has worked and the buffer is back. The two spaces in the AcquisitionStop text are part of
    // the expected message.
    struct Case {
        const char* call;
        const wchar_t* message;
        bool stillQueued;
    } cases[] = {
        {"PvCaptureQueueClear", L"Prosilica SDK > PvCaptureQueueClear() call failed", true},
        {"PvCommandRun(AcquisitionStop)", L"Prosilica SDK  > PvCommandRun(AcquisitionStop) call failed", false},
        {"PvCaptureEnd", L"Prosilica SDK > PvCaptureEnd() call failed", false},
    };
    for (const Case& c : cases) {
        ytest::ModuleHost local;
        fake::reset({cameraIn("Mono8")});
        ASSERT_EQ(y::prosilica::initializeModule(local.devices(), ytest::ModuleHost::createCamera, 0ms), 0);
        Camera* camera = local.listed(0);
        ASSERT_EQ(start(camera), 0);
        fake::failCall(c.call);
        EXPECT_Y_ERROR(stop(camera), -1, c.message);
        EXPECT_EQ(fake::frameQueued(1), c.stillQueued) << c.call;
        // A new start closes the camera first, which gives the buffer back.
        ASSERT_EQ(start(camera), 0) << c.call;
        ASSERT_EQ(stop(camera), 0) << c.call;
        ASSERT_EQ(start(camera), 0) << c.call;
        // Fails the clear again, this time with the free right behind it: the camera is freed
        // while PvAPI still holds the buffer, so the buffer must outlive the closing of the
        // camera.
        fake::failCall("PvCaptureQueueClear");
        EXPECT_EQ(stop(camera), -1);
        local.free(camera);
    }
}

TEST_F(ProsilicaCaptureTest, AFailingRequeueFailsTheRequest)
{
    Camera* camera = initializeOne(cameraIn("Mono8"));
    ASSERT_EQ(start(camera), 0);
    // Armed after the start, which queues a frame itself, so the failure hits the request's
    // attempt to give the buffer back.
    fake::failCall("PvCaptureQueueFrame");
    HYImage image = nullptr;
    EXPECT_EQ(frame(camera, &image), -1);
    EXPECT_TRUE(ytest::hasError(-1, L"Prosilica SDK > PvCaptureQueueFrame() call failed"));
    YObjectFree(image); // the host frees what came with a failure
    EXPECT_FALSE(fake::frameQueued(1));
}

TEST_F(ProsilicaCaptureTest, RepeatedCyclesLeaveNothingBehind)
{
    // Counted before the module is initialized, so any thread it starts shows up in the
    // difference.
    const int threadsBefore = ytest::threadCount();
    Camera* camera = initializeOne(cameraIn("Bayer8"));
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_EQ(start(camera), 0) << cycle;
        HYImage image = nullptr;
        ASSERT_EQ(frame(camera, &image), 0) << cycle;
        YObjectFree(image);
        ASSERT_EQ(stop(camera), 0) << cycle;
    }
    EXPECT_FALSE(fake::frameQueued(1));
    // Checked with the camera still listed and not freed: the stops alone must have ended whatever
    // threads the cycles used.
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
}

} // namespace
