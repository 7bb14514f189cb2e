/*
 * Checks how frames are streamed from a V4L2 device through mapped buffers: start maps and queues
 * them, next waits for a filled one, release gives it back, and stop or the destructor undoes it
 * all. The tests run on a fake that produces numbered frames, counts mappings and can make a
 * chosen ioctl fail; the last one uses a real device if there is one. Device file and stream are
 * declared in that order, after any fake, because each depends on the one before and destruction
 * runs backwards.
 */
#include "platform/media/v4l2/capture_stream.h"

#include "platform/media/v4l2/device_list.h"
#include "support/fake_v4l2_device.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace media::v4l2 {
namespace {

constexpr const char* node = "/dev/video0";

// Offers a single format, size and interval, and is already set to them, so the tests can start
// streaming without choosing a format.
ytest::FakeV4l2Device camera(uint32_t pixelFormat, uint32_t width, uint32_t height) {
    ytest::FakeV4l2Device device;
    device.card = "Camera";
    device.formats = {{pixelFormat, {{width, height, {{1, 30}}, {}}}, {}, {}}};
    device.current.pixelformat = pixelFormat;
    device.current.width = width;
    device.current.height = height;
    device.timePerFrame = {1, 30};
    return device;
}

// Frames of size bytes each, except the ones listed, which are short by one.
auto framesOf(size_t size, std::vector<uint32_t> shortOnes) {
    // Captures by value, because the function is kept by the fake device and called after framesOf
    // has returned.
    return [size, shortOnes](uint32_t sequence, const v4l2_pix_format&) {
        const bool isShort = std::find(shortOnes.begin(), shortOnes.end(), sequence) != shortOnes.end();
        std::vector<uint8_t> bytes(isShort ? size - 1 : size);
        for (size_t offset = 0; offset < bytes.size(); ++offset)
            bytes[offset] = ytest::fakeFrameByte(sequence, offset);
        return bytes;
    };
}

TEST(CaptureStream, MapsQueuesAndGivesFramesInOrderThenLetsEverythingGo) {
    ytest::FakeV4l2 io;
    io.addDevice(node, camera(V4L2_PIX_FMT_YUYV, 64, 48));
    const DeviceFile device = DeviceFile::open(io, node);
    {
        // The inner scope ends the stream without a call to stop, so the checks after it show what
        // the destructor does while the device file is still open.
        CaptureStream stream(device);
        ASSERT_EQ(stream.start(4), 0);
        EXPECT_EQ(io.mappedCount(), 4);
        EXPECT_TRUE(io.streaming(node));
        // YUYV takes two bytes per pixel, so a full frame is 64 * 48 * 2 = 6144 bytes.
        EXPECT_EQ(stream.imageSize(), 64 * 48 * 2);
        // Below any time a stream can start with, so a first timestamp of 0 passes too.
        REFERENCE_TIME last = -1;
        for (uint32_t sequence = 0; sequence < 10; ++sequence) {
            CapturedFrame frame;
            ASSERT_EQ(stream.next(1000, &frame), FrameWait::frame);
            EXPECT_EQ(frame.sequence, sequence);
            ASSERT_EQ(frame.length, 64u * 48 * 2);
            EXPECT_EQ(frame.data[0], ytest::fakeFrameByte(sequence, 0));
            EXPECT_EQ(frame.data[frame.length - 1], ytest::fakeFrameByte(sequence, frame.length - 1));
            EXPECT_GT(frame.timestamp, last);
            last = frame.timestamp;
            // Ten frames come out of four buffers, so release has to queue each one again or the
            // device would run out after the fourth.
            stream.release(frame);
        }
    }
    EXPECT_EQ(io.mappedCount(), 0);
    EXPECT_FALSE(io.streaming(node));
}

TEST(CaptureStream, DropsShortRawFramesAndPassesCompressedOnesAsFilled) {
    ytest::FakeV4l2 io;
    ytest::FakeV4l2Device raw = camera(V4L2_PIX_FMT_YUYV, 32, 16);
    // A full frame is 1024 bytes; frames 1 and 2 have 1023.
    raw.frames = framesOf(32 * 16 * 2, {1, 2});
    io.addDevice(node, raw);
    ytest::FakeV4l2Device compressed = camera(V4L2_PIX_FMT_MJPEG, 32, 16);
    compressed.frames = [](uint32_t sequence, const v4l2_pix_format&) { return std::vector<uint8_t>(100 + sequence, 1); };
    io.addDevice("/dev/video1", compressed);

    const DeviceFile rawDevice = DeviceFile::open(io, node);
    CaptureStream rawStream(rawDevice);
    ASSERT_EQ(rawStream.start(2), 0);
    std::vector<uint32_t> delivered;
    // A dropped frame uses up one call of next: the six calls give frame 0, nothing, nothing, then
    // 3, 4 and 5. There are two buffers and two short frames, so dropped buffers must be queued
    // again for the stream to go on.
    for (int wait = 0; wait < 6; ++wait) {
        CapturedFrame frame;
        if (rawStream.next(100, &frame) != FrameWait::frame)
            continue;
        delivered.push_back(frame.sequence);
        rawStream.release(frame);
    }
    EXPECT_EQ(delivered, (std::vector<uint32_t>{0, 3, 4, 5}));

    const DeviceFile compressedDevice = DeviceFile::open(io, "/dev/video1");
    CaptureStream compressedStream(compressedDevice);
    ASSERT_EQ(compressedStream.start(2), 0);
    // Compressed frames have no fixed size, which 0 stands for, so the lengths of 100, 101 and 102
    // bytes all pass.
    EXPECT_EQ(compressedStream.imageSize(), 0);
    for (uint32_t sequence = 0; sequence < 3; ++sequence) {
        CapturedFrame frame;
        ASSERT_EQ(compressedStream.next(100, &frame), FrameWait::frame);
        EXPECT_EQ(frame.length, 100 + sequence);
        compressedStream.release(frame);
    }
}

TEST(CaptureStream, TimesOutWhileTheDeviceIsSilentAndRetriesInterruptions) {
    ytest::FakeV4l2 io;
    ytest::FakeV4l2Device device = camera(V4L2_PIX_FMT_YUYV, 16, 16);
    device.frameLimit = 1;
    io.addDevice(node, device);
    const DeviceFile file = DeviceFile::open(io, node);
    CaptureStream stream(file);
    ASSERT_EQ(stream.start(2), 0);
    // The first two dequeues are interrupted, and the single call below must still come back with
    // the frame.
    io.failIoctl(VIDIOC_DQBUF, EINTR, 2);
    CapturedFrame frame;
    ASSERT_EQ(stream.next(100, &frame), FrameWait::frame);
    stream.release(frame);
    // The device has given its one frame. Silence is a timeout and no error, so the caller may go
    // on waiting.
    EXPECT_EQ(stream.next(20, &frame), FrameWait::timedOut);
    EXPECT_EQ(stream.error(), 0);
}

TEST(CaptureStream, AnUnpluggedDeviceEndsTheStreamWithItsError) {
    ytest::FakeV4l2 io;
    io.addDevice(node, camera(V4L2_PIX_FMT_YUYV, 16, 16));
    const DeviceFile file = DeviceFile::open(io, node);
    CaptureStream stream(file);
    ASSERT_EQ(stream.start(2), 0);
    CapturedFrame frame;
    ASSERT_EQ(stream.next(100, &frame), FrameWait::frame);
    io.unplug(node);
    EXPECT_EQ(stream.next(100, &frame), FrameWait::ended);
    EXPECT_EQ(stream.error(), ENODEV);
    // Ended stays ended, at once.
    EXPECT_EQ(stream.next(1000, &frame), FrameWait::ended);
    // The end of the stream does not replace stop: the buffers must still be unmapped, even with
    // the device gone.
    stream.stop();
    EXPECT_EQ(io.mappedCount(), 0);
}

TEST(CaptureStream, ADequeueFailingWithENODEVEndsTheStream) {
    ytest::FakeV4l2 io;
    io.addDevice(node, camera(V4L2_PIX_FMT_YUYV, 16, 16));
    const DeviceFile file = DeviceFile::open(io, node);
    CaptureStream stream(file);
    ASSERT_EQ(stream.start(2), 0);
    // Here the device stays plugged in and just the dequeue fails, so the error has to be
    // recognised from that call.
    io.failIoctl(VIDIOC_DQBUF, ENODEV);
    CapturedFrame frame;
    EXPECT_EQ(stream.next(100, &frame), FrameWait::ended);
    EXPECT_EQ(stream.error(), ENODEV);
}

TEST(CaptureStream, AFailedStartLeavesNothingMapped) {
    // Start goes through these requests in this order, so a later failure has more to undo:
    // buffers already mapped, then also queued.
    for (const unsigned long request : {VIDIOC_REQBUFS, VIDIOC_QUERYBUF, VIDIOC_QBUF, VIDIOC_STREAMON}) {
        ytest::FakeV4l2 io;
        io.addDevice(node, camera(V4L2_PIX_FMT_YUYV, 16, 16));
        const DeviceFile file = DeviceFile::open(io, node);
        CaptureStream stream(file);
        // The failure applies once, which is why the second start below succeeds on the same
        // stream object.
        io.failIoctl(request, EIO);
        // The result is the errno value itself, with 0 for success.
        EXPECT_EQ(stream.start(3), EIO) << request;
        EXPECT_FALSE(stream.streaming());
        EXPECT_EQ(io.mappedCount(), 0) << request;
        EXPECT_FALSE(io.streaming(node));
        // The device can start again.
        EXPECT_EQ(stream.start(3), 0) << request;
    }
}

TEST(CaptureStream, RealDevices) {
    struct stat status {};
    // A machine without a camera, or with a busy one, skips the test and does not fail it.
    if (::stat("/dev/video0", &status) != 0)
        GTEST_SKIP() << "no /dev/video0 on this machine: the real V4L2 calls need a capture device";
    const std::vector<CaptureDevice> devices = enumerateCaptureDevices(systemV4l2Io());
    if (devices.empty())
        GTEST_SKIP() << "no video node offers video capture";
    const DeviceFile device = DeviceFile::open(systemV4l2Io(), devices.front().path);
    ASSERT_TRUE(device.valid()) << devices.front().path;
    CaptureStream stream(device);
    const int error = stream.start(4);
    if (error == EBUSY)
        GTEST_SKIP() << devices.front().path << " is streaming for another program";
    ASSERT_EQ(error, 0) << devices.front().path;
    // A camera may take a moment to deliver its first frame.
    FrameWait wait = FrameWait::timedOut;
    CapturedFrame frame;
    // Up to 40 waits of 100 ms give the camera about 4 seconds. The loop goes on only after a
    // timeout, so a stream that has ended fails the check below at once.
    for (int attempt = 0; attempt < 40 && wait == FrameWait::timedOut; ++attempt)
        wait = stream.next(100, &frame);
    ASSERT_EQ(wait, FrameWait::frame);
    EXPECT_GT(frame.length, 0u);
    // The length comes from the device, and a reader of the frame must not go past the mapped
    // buffer.
    EXPECT_LE(frame.length, stream.bufferLength());
    stream.release(frame);
}

} // namespace
} // namespace media::v4l2
