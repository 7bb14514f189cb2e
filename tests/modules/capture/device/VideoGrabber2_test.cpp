/*
 * Drives VideoGrabber2 from opening a device to delivering its frames, with fake V4L2 devices
 * behind the fixture. A grabber picks a device by its list index, opens it by size and rate or by
 * format index, and builds a graph whose samples reach a FrameCollector on the streaming thread.
 * The order of calls matters: starting needs an open device, and the device's controls answer only
 * between start and stop. The DeviceList is shared by all grabbers, which is how one grabber
 * learns that another holds a device. Several tests also check that no thread, open device or
 * mapped buffer remains.
 */
#include "modules/capture/VideoGrabber2.h"

#include "device_fixture.h"
#include "support/media_file_fixtures.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace capture;
using ytest::fakeCamera;
using ytest::FakeMode;

namespace {

// Collects what the grabber hands over, on the streaming thread.
class FrameCollector final : public IVideoCallback {
public:
    // Runs on the streaming thread while the test thread reads the same fields, so everything is
    // copied out under the lock. The plane format is kept by value, as the frame is not held
    // beyond this call.
    void OnFrame(IFrameImageData* frame) override
    {
        std::lock_guard lock(mutex_);
        ++count_;
        if (const FramePlaneFormat* plane = frame->GetPlaneFormat(0)) plane_ = *plane;
        source_ = frame->GetSource();
        arrived_.notify_all();
    }

    // Whether count frames in all have arrived within a few seconds.
    bool waitFor(int count)
    {
        // The count is a total since the collector was made, so waiting for new frames means
        // asking for the earlier count plus some. The condition is also checked before sleeping,
        // so frames that came earlier are not missed.
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return count_ >= count; });
    }
    int count()
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    FramePlaneFormat plane()
    {
        std::lock_guard lock(mutex_);
        return plane_;
    }
    int64_t source()
    {
        std::lock_guard lock(mutex_);
        return source_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    int count_ = 0;
    FramePlaneFormat plane_{};
    // Stays -1 until the first frame, a value that no device index has.
    int64_t source_ = -1;
};

struct Releaser {
    void operator()(VideoGrabber2* grabber) const { grabber->Release(); }
};
using Grabber = std::unique_ptr<VideoGrabber2, Releaser>;

struct MultipletReleaser {
    void operator()(IMultipletCapabilities* multiplet) const { multiplet->Release(); }
};

// All three share size and rate, so only the pixel format can decide between them. The RGB mode
// stands in the middle, so taking the first or the last match would give the wrong index.
const std::vector<FakeMode> threeFormats{
    {V4L2_PIX_FMT_YUYV, 640, 480, {30}},
    {V4L2_PIX_FMT_BGR24, 640, 480, {30}},
    {V4L2_PIX_FMT_MJPEG, 640, 480, {30}},
};

// Brightness and gain form the picture group, exposure the camera group. Leaving exposure out
// gives a device with one group only. The numbers after each control's name are its minimum,
// maximum, step, default and current value.
ytest::FakeV4l2Device cameraWithControls(const std::string& card, bool cameraControls)
{
    ytest::FakeV4l2Device device = fakeCamera(card, {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}});
    device.controls.push_back({V4L2_CID_BRIGHTNESS, 0, 255, 1, 128, 128});
    device.controls.push_back({V4L2_CID_GAIN, 0, 100, 1, 10, 10});
    if (cameraControls) device.controls.push_back({V4L2_CID_EXPOSURE_ABSOLUTE, 1, 5000, 1, 150, 150});
    return device;
}

class VideoGrabber2Test : public ytest::CaptureDeviceFixture {
protected:
    static Grabber newGrabber() { return Grabber(VideoGrabber2::create()); }

    // The open device's current format as its description marks it.
    static int currentFormat(VideoGrabber2& grabber, int device)
    {
        // Gives -2 when the device has no description and -1 when it has one but no format is
        // marked, so a test can tell a free device from one that cannot be described.
        std::unique_ptr<IMultipletCapabilities, MultipletReleaser> multiplet(grabber.GetDeviceCapabilities(device));
        if (!multiplet) return -2;
        for (int format = 0; format < multiplet->GetFormatCount(0); ++format)
            if (multiplet->IsCurrentFormat(0, format)) return format;
        return -1;
    }
};

TEST_F(VideoGrabber2Test, OpenPrefersUncompressedRgbAmongTheFormatsOfTheSize)
{
    io.addDevice("/dev/video0", fakeCamera("Webcam", threeFormats));
    Grabber grabber = newGrabber();
    ASSERT_TRUE(grabber);
    FrameCollector frames;
    ASSERT_EQ(grabber->Open(0, 0, 30, 640, 480, &frames), 0);
    EXPECT_EQ(currentFormat(*grabber, 0), 1);
    int bitCount = 0, planes = 0;
    // Starts as 1 so that the 0 expected below must have been written by the call.
    uint32_t compression = 1;
    std::unique_ptr<IMultipletCapabilities, MultipletReleaser> multiplet(grabber->GetDeviceCapabilities(0));
    ASSERT_TRUE(multiplet);
    EXPECT_TRUE(multiplet->IsRowInUse(0));
    multiplet->GetFormatPixelFormat(0, 1, &bitCount, &planes, &compression);
    EXPECT_EQ(bitCount, 24);
    EXPECT_EQ(compression, 0u);
}

// A device is one grabber's at a time; a refused open leaves it free.
TEST_F(VideoGrabber2Test, OpenRefusesADeviceInUseOrASizeTheDeviceChanges)
{
    io.addDevice("/dev/video0", fakeCamera("Webcam", threeFormats));
    Grabber first = newGrabber();
    Grabber second = newGrabber();
    ASSERT_TRUE(first && second);
    FrameCollector frames;

    // None of the modes has this size, so the device would have to change it. The -1 on the next
    // line shows that the device is described and free after the refusal.
    EXPECT_EQ(first->Open(0, 0, 30, 800, 600, &frames), -1);
    EXPECT_EQ(currentFormat(*first, 0), -1);
    EXPECT_EQ(first->Open(5, 0, 30, 640, 480, &frames), -1);
    EXPECT_EQ(first->Open(-1, 0, 30, 640, 480, &frames), -1);

    ASSERT_EQ(first->Open(0, 0, 30, 640, 480, &frames), 0);
    EXPECT_EQ(second->Open(0, 0, 30, 640, 480, &frames), -1);
    // The grabber that holds the device is refused as well; a second open does not replace the
    // first.
    EXPECT_EQ(first->Open(0, 0, 30, 640, 480, &frames), -1);
    // Releasing the grabber is what frees the device, without any separate closing call.
    first.reset();
    EXPECT_EQ(second->Open(0, 0, 30, 640, 480, &frames), 0);
}

TEST_F(VideoGrabber2Test, OpenFormatTakesTheFormatByIndexAndNeedsItsRate)
{
    io.addDevice("/dev/video0", fakeCamera("Webcam", {{V4L2_PIX_FMT_BGR24, 320, 240, {30, 15}}}));
    Grabber grabber = newGrabber();
    ASSERT_TRUE(grabber);
    std::unique_ptr<IMultipletCapabilities, MultipletReleaser> multiplet(grabber->GetDeviceCapabilities(0));
    ASSERT_TRUE(multiplet);
    float rate = 0;
    ASSERT_EQ(multiplet->GetFormatFrameRate(0, 1, &rate), 0);
    FrameCollector frames;
    // Index and size are right here and the rate alone is off by one, so the rate must be checked
    // even though the index already names the format.
    EXPECT_EQ(grabber->OpenFormat(0, 0, 1, rate + 1, 320, 240, &frames), -1);
    ASSERT_EQ(grabber->OpenFormat(0, 0, 1, rate, 320, 240, &frames), 0);
    EXPECT_EQ(currentFormat(*grabber, 0), 1);
}

// The video-file module's build: devices are listed without being opened (one that
// cannot stream too), each is opened only while used, Open needs the rate as well, and
// property calls answer 0 whatever the device says.
TEST_F(VideoGrabber2Test, TheVideoFileBuildOpensDevicesOnlyWhileUsed)
{
    ytest::FakeV4l2Device stillCamera = fakeCamera("No streaming", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}});
    // Reports video capture but not V4L2_CAP_STREAMING, which is what makes the device one that
    // cannot stream.
    stillCamera.deviceCaps = V4L2_CAP_VIDEO_CAPTURE;
    io.addDevice("/dev/video0", stillCamera);
    io.addDevice("/dev/video1", cameraWithControls("Full", true));
    ytest::FakeV4l2Device unknownRate = fakeCamera("Unknown rate", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}});
    // An empty frame interval leaves the rate of this device unknown.
    unknownRate.timePerFrame = {};
    io.addDevice("/dev/video2", unknownRate);
    Grabber grabber(VideoGrabber2::create(videoFileCaptureProfile));
    ASSERT_TRUE(grabber);
    EXPECT_EQ(io.openCount(), 0);
    EXPECT_EQ(grabber->GetDeviceCount(), 3);
    // The first device is counted but has no description, while the second one below is described
    // without being opened, as the open count of 0 confirms.
    EXPECT_EQ(grabber->GetDeviceCapabilities(0), nullptr);
    EXPECT_EQ(currentFormat(*grabber, 1), -1);
    EXPECT_EQ(io.openCount(), 0);

    FrameCollector frames;
    // The two failures differ: -2 for the device that cannot stream and -1 for the one whose rate
    // cannot be matched with 30. Neither leaves a device open.
    EXPECT_EQ(grabber->Open(0, 0, 30, 64, 48, &frames), -2);
    EXPECT_EQ(grabber->Open(2, 0, 30, 64, 48, &frames), -1);
    EXPECT_EQ(io.openCount(), 0);
    ASSERT_EQ(grabber->Open(1, 0, 30, 64, 48, &frames), 0);
    EXPECT_EQ(currentFormat(*grabber, 1), 0);
    ASSERT_GE(grabber->StartGrabbing(), 0);
    EXPECT_EQ(grabber->SetProperty(1, 2, 1, 2), 0); // no contrast control: not told
    EXPECT_TRUE(frames.waitFor(1));
    EXPECT_EQ(grabber->StopGrabbing(), 0);
    grabber.reset();
    EXPECT_EQ(io.openCount(), 0);

    // The capture-device build leaves the device that cannot stream out.
    Grabber shared(VideoGrabber2::create(directShowCaptureProfile));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->GetDeviceCount(), 2);
    FrameCollector more;
    // Index 1 is another device than above: with the first one left out, "Full" moves to index 0
    // and "Unknown rate" to index 1. This profile does not insist on the rate, so the same request
    // now succeeds.
    EXPECT_EQ(shared->Open(1, 0, 30, 64, 48, &more), 0); // the unknown rate passes
}

// Frames come as 24-bit RGB of the chosen size, with the device index as their source,
// for as long as the grabber runs, and again after a restart; no thread outlives it.
TEST_F(VideoGrabber2Test, DeliversFramesBetweenStartAndStopAndLeavesNoThreadBehind)
{
    const int threadsBefore = ytest::threadCount();
    // Takes index 0, so that the source index 1 expected below can come only from the device that
    // was opened.
    io.addDevice("/dev/video0", fakeCamera("Other", {{V4L2_PIX_FMT_BGR24, 32, 32, {30}}}));
    io.addDevice("/dev/video1", fakeCamera("Webcam", {{V4L2_PIX_FMT_YUYV, 64, 48, {30}}}));
    {
        Grabber grabber = newGrabber();
        ASSERT_TRUE(grabber);
        FrameCollector frames;
        // Nothing is open yet, so there is no graph to start and the call answers -2.
        EXPECT_EQ(grabber->StartGrabbing(), -2);
        ASSERT_EQ(grabber->Open(1, 0, 30, 64, 48, &frames), 0);
        ASSERT_GE(grabber->StartGrabbing(), 0);
        ASSERT_TRUE(frames.waitFor(3));
        // The collector is declared after the grabber and is destroyed before it, so grabbing has
        // to be stopped before the block ends, or a frame could reach a collector that is gone.
        EXPECT_EQ(grabber->StopGrabbing(), 0);
        const FramePlaneFormat plane = frames.plane();
        EXPECT_EQ(plane.width, 64);
        EXPECT_EQ(plane.height, 48);
        EXPECT_EQ(plane.bitCount, 24);
        // 64 pixels of 3 bytes make 192, already a multiple of four, so no padding is needed. The
        // image takes 192 * 48 = 9216 bytes, although the device itself delivers YUYV with 2 bytes
        // a pixel.
        EXPECT_EQ(plane.stride, 192);
        EXPECT_EQ(plane.padding, 0);
        EXPECT_EQ(plane.imageSize, 192u * 48u);
        EXPECT_EQ(frames.source(), 1);

        // Stop returned after the last frame: none comes while stopped.
        const int afterStop = frames.count();
        // Longer than one frame at 30 frames per second, so a stream that was still running would
        // be likely to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(frames.count(), afterStop);
        ASSERT_GE(grabber->ResumeGrabbing(), 0);
        // The collector's count goes on from before the stop, so this asks for three new frames.
        EXPECT_TRUE(frames.waitFor(afterStop + 3));
        EXPECT_EQ(grabber->StopGrabbing(), 0);
    }
    // Waits for the count to come back instead of comparing at once, since a thread that is ending
    // may still be counted for a moment.
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
    EXPECT_EQ(io.openCount(), 0);
    EXPECT_EQ(io.mappedCount(), 0);
}

// An HDV camcorder: every buffer the device fills holds the whole transport stream
// again.
ytest::FakeV4l2Device hdvCamcorder()
{
    std::ifstream file(ytest::hdvTransportStream(), std::ios::binary);
    // Held by a shared pointer so that copies of the frame function below share one stream in
    // memory; each call returns its own copy of the bytes.
    auto stream = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(file),
                                                         std::istreambuf_iterator<char>());
    ytest::FakeV4l2Device device = fakeCamera("HDV camcorder", {{V4L2_PIX_FMT_MPEG, 1440, 1080, {25}}});
    device.formats[0].sizes.clear(); // an encoder lists no sizes
    // Gives the buffers 1,048,576 bytes each, since one buffer has to hold the whole stream.
    device.current.sizeimage = 1 << 20;
    device.frames = [stream](uint32_t, const v4l2_pix_format&) { return *stream; };
    return device;
}

TEST_F(VideoGrabber2Test, AnHdvCamcordersVideoArrivesThroughTheDemultiplexer)
{
    const int threadsBefore = ytest::threadCount();
    io.addDevice("/dev/video0", hdvCamcorder());
    {
        Grabber grabber = newGrabber();
        ASSERT_TRUE(grabber);
        FrameCollector frames;
        // The device lists no sizes of its own; 1440 x 1080 at 24.9 is how a transport stream is
        // described in the format list, and Open has to be asked for exactly that picture.
        ASSERT_EQ(grabber->Open(0, 0, 24.9f, 1440, 1080, &frames), 0);
        ASSERT_GE(grabber->StartGrabbing(), 0);
        EXPECT_TRUE(frames.waitFor(3));
        EXPECT_EQ(grabber->StopGrabbing(), 0);
        const FramePlaneFormat plane = frames.plane();
        EXPECT_EQ(plane.width, 1440);
        EXPECT_EQ(plane.height, 1080);
        EXPECT_EQ(plane.bitCount, 24);
    }
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore)) << "the demultiplexer's thread ends with the graph";
    EXPECT_EQ(io.openCount(), 0);
}

// The device's controls are reached only while grabbing, and only when it has both
// groups of them.
TEST_F(VideoGrabber2Test, PropertiesNeedBothControlGroupsOfARunningDevice)
{
    io.addDevice("/dev/video0", cameraWithControls("Full", true));
    io.addDevice("/dev/video1", cameraWithControls("Picture only", false));
    Grabber full = newGrabber();
    Grabber pictureOnly = newGrabber();
    ASSERT_TRUE(full && pictureOnly);
    FrameCollector frames;
    int value = 0, flags = 0;

    ASSERT_EQ(full->Open(0, 0, 30, 64, 48, &frames), 0);
    EXPECT_EQ(full->SetProperty(0, 10, 50, 2), -1); // not grabbing yet
    ASSERT_GE(full->StartGrabbing(), 0);
    // Property 10 reaches the gain control, which the next line confirms on the fake device itself
    // and not through the grabber.
    EXPECT_EQ(full->SetProperty(0, 10, 50, 2), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_GAIN), 50);
    // Numbers from 4096 on address the camera group: 4096 + 4 arrives at the exposure control,
    // with its value unchanged.
    EXPECT_EQ(full->SetProperty(0, 4096 + 4, 300, 2), 0);
    EXPECT_EQ(io.controlValue("/dev/video0", V4L2_CID_EXPOSURE_ABSOLUTE), 300);
    EXPECT_EQ(full->GetProperty(0, 1, &value, &flags), 0);
    EXPECT_EQ(value, 128);
    int minimum = 0, maximum = 0, step = 0, defaultValue = 0, capsFlags = 0;
    EXPECT_EQ(full->GetPropertyRange(0, 10, &minimum, &maximum, &step, &defaultValue, &capsFlags), 0);
    EXPECT_EQ(maximum, 100);
    // Neither 11 nor 5000 names one of this camera's three controls, yet both calls answer 0.
    // Property 2 below is different: it is a known property the device lacks, and gives -2.
    EXPECT_EQ(full->SetProperty(0, 11, 1, 2), 0);
    EXPECT_EQ(full->SetProperty(0, 5000, 1, 2), 0);
    EXPECT_EQ(full->SetProperty(0, 2, 1, 2), -2); // no contrast control
    // Gain runs from 0 to 100, so the device refuses 500 and the grabber reports -2, not the -1
    // used when the controls cannot be reached.
    EXPECT_EQ(full->SetProperty(0, 10, 500, 2), -2); // out of range
    EXPECT_EQ(full->StopGrabbing(), 0);
    EXPECT_EQ(full->GetProperty(0, 10, &value, &flags), -1);

    ASSERT_EQ(pictureOnly->Open(1, 0, 30, 64, 48, &frames), 0);
    ASSERT_GE(pictureOnly->StartGrabbing(), 0);
    // This device does have a gain control, but without the camera group the grabber reaches
    // neither, so the answer is the same as for a device that is not running.
    EXPECT_EQ(pictureOnly->SetProperty(1, 10, 50, 2), -1);
    EXPECT_EQ(pictureOnly->StopGrabbing(), 0);
}

TEST_F(VideoGrabber2Test, AnswersItsInterfacesAndDescribesOnlyListedDevices)
{
    io.addDevice("/dev/video0", fakeCamera("Webcam", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}}));
    Grabber grabber = newGrabber();
    ASSERT_TRUE(grabber);
    EXPECT_EQ(grabber->GetDeviceCount(), 1);
    EXPECT_EQ(grabber->GetDeviceCapabilities(1), nullptr);
    EXPECT_EQ(grabber->GetDeviceCapabilities(-1), nullptr);
    EXPECT_NE(grabber->QueryInterface("Enumerator"), nullptr);
    EXPECT_NE(grabber->QueryInterface("IVideoGrabber2Utilities"), nullptr);
    // Interfaces are asked for by name, and a name the grabber does not serve gives a null
    // pointer.
    EXPECT_EQ(grabber->QueryInterface("IFileGrabber"), nullptr);
}

// The sample callback that the open installs drops samples other than 24-bit ones, and
// samples too large for a frame description, before any work.
TEST_F(VideoGrabber2Test, OnlyDescribableTwentyFourBitSamplesBecomeFrames)
{
    io.addDevice("/dev/video0", fakeCamera("Webcam", {{V4L2_PIX_FMT_BGR24, 64, 48, {30}}}));
    Grabber grabber = newGrabber();
    ASSERT_TRUE(grabber);
    FrameCollector frames;
    ASSERT_EQ(grabber->Open(0, 0, 30, 64, 48, &frames), 0);
    ProxySampleCallback callback = nullptr;
    intptr_t context = 0;
    {
        // Takes the callback and its context from the device's record under the list's mutex, then
        // calls them directly from the test thread. The grabber is never started here, so every
        // counted frame comes from these calls.
        DeviceList& list = DeviceList::instance();
        std::lock_guard lock(list.mutex());
        callback = list.device(0)->record.sampleCallback;
        context = list.device(0)->record.callbackContext;
    }
    ASSERT_NE(callback, nullptr);
    // Large enough for the 32-bit case of 64 x 48. The case 30000 pixels wide would need 30000 * 3
    // * 48 = 4,320,000 bytes, so it has to be dropped before any pixel is read.
    std::vector<uint8_t> pixels(64 * 48 * 4);
    struct Case {
        uint16_t bitCount;
        int32_t width;
        int frames;
    };
    const Case cases[] = {{16, 64, 0}, {32, 64, 0}, {24, 64, 1}, {24, 30000, 0}};
    int expected = 0;
    for (const Case& test : cases) {
        media::VIDEOINFOHEADER info{};
        info.bmiHeader.biWidth = test.width;
        info.bmiHeader.biHeight = 48;
        info.bmiHeader.biBitCount = test.bitCount;
        info.bmiHeader.biPlanes = 1;
        const SampleRef sample{pixels.data(), &info};
        callback(&sample, context);
        // The same sample without a context must produce nothing: for the accepted case the count
        // grows by one, not by two.
        callback(&sample, 0);
        expected += test.frames;
        EXPECT_EQ(frames.count(), expected) << test.bitCount << " bits, width " << test.width;
    }
    // A positive biHeight means that the rows are stored from the bottom up, and the frame passes
    // this on. The plane seen here is that of the one accepted sample.
    EXPECT_EQ(frames.plane().bottomUp, 1);
}

} // namespace
