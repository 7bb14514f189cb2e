/*
 * Checks the capture filter against a fake V4L2 device, so no camera is needed. webcam() describes
 * a device, captureFilter() makes a filter on it, and the tests reach the filter's pin 0 for its
 * formats and connections. Tests that stream put the filter into a graph, poll with waitFor until
 * the fake has given out frames, and then compare what the graph reports with the fake's own
 * record of streaming, mappings and open files. Each test declares the fake first, so that it
 * outlives the filters made from it.
 */
#include "platform/media/v4l2/capture_filter.h"

#include "platform/media/pin_helpers.h"
#include "platform/media/transform.h"
#include "platform/media/v4l2/device_enumerator.h"
#include "platform/media/v4l2/stream_media_types.h"
#include "support/fake_v4l2_device.h"
#include "support/media_test_graph.h"
#include "support/sample_tap.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace media::v4l2 {
namespace {

constexpr const char* node = "/dev/video0";

// Three combinations come out of this: YUYV at 64x48 with intervals of 1/30 and 1/15 second, and
// BGR24 at 32x24 with 1/30. The device starts in YUYV, so a test that chooses BGR24 can see the
// change.
ytest::FakeV4l2Device webcam() {
    ytest::FakeV4l2Device device;
    device.card = "Webcam";
    device.formats = {
        {V4L2_PIX_FMT_YUYV, {{64, 48, {{1, 30}, {1, 15}}, {}}}, {}, {}},
        {V4L2_PIX_FMT_BGR24, {{32, 24, {{1, 30}}, {}}}, {}, {}},
    };
    device.current.pixelformat = V4L2_PIX_FMT_YUYV;
    device.current.width = 64;
    device.current.height = 48;
    device.timePerFrame = {1, 30};
    // Brightness is the single control, so the device has a picture group but no camera group.
    device.controls = {{V4L2_CID_BRIGHTNESS, 0, 255, 1, 128, 100}};
    return device;
}

// Uses EXPECT because ASSERT cannot leave a function that returns a value; after a failure the
// caller may get an empty pointer.
ComPtr<IBaseFilter> captureFilter(ytest::FakeV4l2& io, const char* path = node) {
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(createCaptureFilter(io, path, filter.put()), S_OK);
    return filter;
}

ComPtr<IAMStreamConfig> streamConfigOf(IBaseFilter* filter) {
    return ytest::pinAt(filter, 0).as<IAMStreamConfig>();
}

// The reference points into the type's format block, so it ends with DeleteMediaType. The format
// type is not checked: the block must hold a VIDEOINFOHEADER.
const VIDEOINFOHEADER& videoInfo(const AM_MEDIA_TYPE& type) {
    return *reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

TEST(CaptureFilter, OffersOneStreamCapabilityPerFormatSizeAndInterval) {
    ytest::FakeV4l2 io;
    io.addDevice(node, webcam());
    ComPtr<IBaseFilter> filter = captureFilter(io);
    ComPtr<IAMStreamConfig> config = streamConfigOf(filter.get());
    ASSERT_TRUE(config);
    int32_t count = 0, size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(size, int32_t{sizeof(VIDEO_STREAM_CONFIG_CAPS)});

    // Intervals are in units of 100 ns, rounded to the nearest: 1/30 second is 333333 and 1/15 is
    // 666667. The BGR height is negative, which in a bitmap header means that the top row comes
    // first.
    const struct {
        int32_t width, height;
        REFERENCE_TIME interval;
        uint16_t bitCount;
    } expected[] = {{64, 48, 333333, 16}, {64, 48, 666667, 16}, {32, -24, 333333, 24}};
    for (int32_t index = 0; index < count; ++index) {
        AM_MEDIA_TYPE* type = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps{};
        ASSERT_EQ(config->GetStreamCaps(index, &type, reinterpret_cast<uint8_t*>(&caps)), S_OK);
        EXPECT_EQ(videoInfo(*type).bmiHeader.biWidth, expected[index].width) << index;
        EXPECT_EQ(videoInfo(*type).bmiHeader.biHeight, expected[index].height) << index;
        EXPECT_EQ(videoInfo(*type).AvgTimePerFrame, expected[index].interval) << index;
        EXPECT_EQ(videoInfo(*type).bmiHeader.biBitCount, expected[index].bitCount) << index;
        EXPECT_EQ(caps.MinFrameInterval, expected[index].interval) << index;
        EXPECT_EQ(caps.MaxOutputSize[0], expected[index].width) << index;
        // GetStreamCaps allocates the type for the caller, so each pass of the loop has to free
        // its own.
        DeleteMediaType(type);
    }
    AM_MEDIA_TYPE* type = nullptr;
    uint8_t caps[sizeof(VIDEO_STREAM_CONFIG_CAPS)];
    // Asking one past the last index gives S_FALSE, which is no error code. A caller that tests
    // only for failure would go on to use a type it never got.
    EXPECT_EQ(config->GetStreamCaps(count, &type, caps), S_FALSE);

    // The pin says it is a capture pin.
    ComPtr<IKsPropertySet> properties = ytest::pinAt(filter.get(), 0).as<IKsPropertySet>();
    GUID category{};
    uint32_t returned = 0;
    ASSERT_EQ(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category, &returned), S_OK);
    EXPECT_EQ(category, PIN_CATEGORY_CAPTURE);
}

TEST(CaptureFilter, SetFormatSetsTheDeviceAndNarrowsThePinToThatType) {
    ytest::FakeV4l2 io;
    io.addDevice(node, webcam());
    ComPtr<IBaseFilter> filter = captureFilter(io);
    ComPtr<IAMStreamConfig> config = streamConfigOf(filter.get());
    AM_MEDIA_TYPE* offered = nullptr;
    uint8_t caps[sizeof(VIDEO_STREAM_CONFIG_CAPS)];
    // Index 2 is the BGR24 entry, which differs from the format the device starts in.
    ASSERT_EQ(config->GetStreamCaps(2, &offered, caps), S_OK);
    ASSERT_EQ(config->SetFormat(offered), S_OK);
    DeleteMediaType(offered);

    AM_MEDIA_TYPE* current = nullptr;
    ASSERT_EQ(config->GetFormat(&current), S_OK);
    EXPECT_EQ(pixelFormatOfMediaType(*current), uint32_t{V4L2_PIX_FMT_BGR24});
    EXPECT_EQ(videoInfo(*current).bmiHeader.biWidth, 32);
    DeleteMediaType(current);

    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(ytest::pinAt(filter.get(), 0)->EnumMediaTypes(types.put()), S_OK);
    AM_MEDIA_TYPE* listed[2] = {};
    uint32_t fetched = 0;
    // Two types are asked for and one comes back, which S_FALSE reports. Before SetFormat the pin
    // had three capabilities to offer.
    EXPECT_EQ(types->Next(2, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(pixelFormatOfMediaType(*listed[0]), uint32_t{V4L2_PIX_FMT_BGR24});
    DeleteMediaType(listed[0]);

    // A type the device does not offer is refused.
    CMediaType mjpeg;
    ASSERT_EQ(streamMediaType({V4L2_PIX_FMT_MJPEG, 64, 48, 64, 48, 0, 0}, &mjpeg), S_OK);
    EXPECT_EQ(config->SetFormat(&mjpeg), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(CaptureFilter, AnswersPropertyInterfacesOnlyForGroupsTheDeviceHas) {
    ytest::FakeV4l2 io;
    io.addDevice(node, webcam());
    // The same device without controls, so a missing interface below can only come from the
    // missing controls.
    ytest::FakeV4l2Device bare = webcam();
    bare.controls.clear();
    io.addDevice("/dev/video1", bare);

    ComPtr<IBaseFilter> filter = captureFilter(io);
    ComPtr<IAMVideoProcAmp> picture = filter.as<IAMVideoProcAmp>();
    ASSERT_TRUE(picture);
    EXPECT_FALSE(filter.as<IAMCameraControl>());
    int32_t value = 0, flags = 0, minimum = 0, maximum = 0, step = 0, defaultValue = 0, capsFlags = 0;
    // Property 0 is brightness, so its range comes from the one control that webcam() lists.
    ASSERT_EQ(picture->GetRange(0, &minimum, &maximum, &step, &defaultValue, &capsFlags), S_OK);
    EXPECT_EQ(maximum, 255);
    EXPECT_EQ(capsFlags, VideoProcAmp_Flags_Manual);
    ASSERT_EQ(picture->Set(0, 42, VideoProcAmp_Flags_Manual), S_OK);
    ASSERT_EQ(picture->Get(0, &value, &flags), S_OK);
    EXPECT_EQ(value, 42);
    // Reads the fake directly, to show that Set reached the device and was not just remembered by
    // the filter.
    EXPECT_EQ(io.controlValue(node, V4L2_CID_BRIGHTNESS), 42);
    // Property 1 is contrast. The interface is there because the group has one member, but each
    // property still has to be backed by a control of its own.
    EXPECT_EQ(picture->Get(1, &value, &flags), E_PROP_ID_UNSUPPORTED);
    // The part counts on the filter and hands its identity back.
    ComPtr<IUnknown> identity = picture.as<IUnknown>();
    EXPECT_EQ(identity.get(), filter.as<IUnknown>().get());

    ComPtr<IBaseFilter> plain = captureFilter(io, "/dev/video1");
    EXPECT_FALSE(plain.as<IAMVideoProcAmp>());
    EXPECT_FALSE(plain.as<IAMCameraControl>());
}

TEST(CaptureFilter, RefusesNodesThatCannotCapture) {
    ytest::FakeV4l2 io;
    ytest::FakeV4l2Device output = webcam();
    // This node exists but can only put video out, so it gets a different error from /dev/video7,
    // which was never added.
    output.deviceCaps = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING;
    io.addDevice("/dev/video1", output);
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(createCaptureFilter(io, "/dev/video1", filter.put()), VFW_E_CANNOT_CONNECT);
    EXPECT_EQ(createCaptureFilter(io, "/dev/video7", filter.put()), VFW_E_NOT_FOUND);
    EXPECT_FALSE(filter);
    // A refused node must be closed again, although it had to be examined first.
    EXPECT_EQ(io.openCount(), 0);
}

// Capture filter → null renderer over the fake device.
struct CaptureGraph {
    explicit CaptureGraph(ytest::FakeV4l2& io) : filter(captureFilter(io)) {
        graph.builder->AddFilter(filter.get(), L"Video Source 0");
        renderer = graph.addNullRenderer();
        EXPECT_EQ(graph.builder->Connect(ytest::pinAt(filter.get(), 0).get(), ytest::pinAt(renderer.get(), 0).get()), S_OK);
    }
    // Declared first and so destroyed last: the references to the renderer and the filter go
    // before the graph lets go of its own.
    ytest::TestGraph graph;
    ComPtr<IBaseFilter> filter;
    ComPtr<IBaseFilter> renderer;
};

// Looks every 10 ms, up to 500 times, so it gives up after about 5 seconds with one last look. The
// condition runs on the test's thread while frames arrive on another, so whatever it reads must
// allow for that.
bool waitFor(const std::function<bool()>& condition) {
    for (int wait = 0; wait < 500; ++wait) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

TEST(CaptureFilter, StreamsWhileRunningAndLetsTheDeviceGoOnStop) {
    ytest::FakeV4l2 io;
    io.addDevice(node, webcam());
    // Counted before the graph exists, so that a streaming thread left behind shows up at the end.
    const int threadsBefore = ytest::threadCount();
    {
        CaptureGraph capture(io);
        for (int cycle = 0; cycle < 3; ++cycle) {
            // Taken anew in each cycle, so that frames from an earlier run do not satisfy the
            // wait.
            const uint32_t given = io.framesGiven(node);
            ASSERT_EQ(capture.graph.control->Run(), S_OK);
            EXPECT_TRUE(io.streaming(node));
            EXPECT_TRUE(waitFor([&] { return io.framesGiven(node) >= given + 5; }));
            ASSERT_EQ(capture.graph.control->Stop(), S_OK);
            // Stop alone has to end streaming and unmap the buffers, with the filter still alive
            // and ready for the next cycle. The open file is checked only after the graph has
            // gone.
            EXPECT_FALSE(io.streaming(node));
            EXPECT_EQ(io.mappedCount(), 0);
        }
    }
    EXPECT_EQ(io.openCount(), 0);
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
}

TEST(CaptureFilter, AnUnpluggedDeviceEndsTheStreamWithAnErrorEvent) {
    ytest::FakeV4l2 io;
    io.addDevice(node, webcam());
    CaptureGraph capture(io);
    ASSERT_EQ(capture.graph.control->Run(), S_OK);
    // Waits for three frames, so the device disappears from a stream that is already flowing.
    ASSERT_TRUE(waitFor([&] { return io.framesGiven(node) >= 3; }));
    io.unplug(node);
    int32_t code = 0;
    intptr_t param1 = 0, param2 = 0;
    ASSERT_EQ(capture.graph.events->GetEvent(&code, &param1, &param2, 5000), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    // The parameter is as wide as a pointer; narrowing it to HRESULT makes the comparison
    // independent of how the upper bits were filled.
    EXPECT_EQ(static_cast<HRESULT>(param1), E_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(capture.graph.control->Stop(), S_OK);
}

TEST(CaptureFilter, ConnectingSetsTheDeviceToTheConnectionsFormat) {
    ytest::FakeV4l2 io;
    io.addDevice(node, webcam());
    ComPtr<IBaseFilter> filter = captureFilter(io);
    ytest::TestGraph graph;
    graph.builder->AddFilter(filter.get(), L"Video Source 0");
    ComPtr<IBaseFilter> renderer = graph.addNullRenderer();
    CMediaType bgr;
    ASSERT_EQ(streamMediaType({V4L2_PIX_FMT_BGR24, 32, 24, 32, 24, 333333, 333333}, &bgr), S_OK);
    // Nothing calls SetFormat here: the type agreed for the connection alone has to move the
    // device from YUYV to BGR24, as GetFormat then reports.
    ASSERT_EQ(graph.builder->ConnectDirect(ytest::pinAt(filter.get(), 0).get(), ytest::pinAt(renderer.get(), 0).get(), &bgr), S_OK);
    AM_MEDIA_TYPE* current = nullptr;
    ASSERT_EQ(streamConfigOf(filter.get())->GetFormat(&current), S_OK);
    EXPECT_EQ(pixelFormatOfMediaType(*current), uint32_t{V4L2_PIX_FMT_BGR24});
    DeleteMediaType(current);
}

// Keeps the bytes of the first sample that passes.
class FirstSample final : public SampleTap {
public:
    FirstSample() : SampleTap(L"First sample", CLSID{0x6d2c81f0, 0x3a97, 0x4e1b, {0x8c, 0x54, 0x1f, 0xa0, 0x6e, 0x29, 0xb7, 0x3d}}) {}
    void onSample(IMediaSample* sample) override {
        uint8_t* data = nullptr;
        sample->GetPointer(&data);
        // Samples arrive on the streaming thread while the test polls bytes(), so both sides take
        // the lock.
        std::lock_guard lock(mutex_);
        // Later samples are ignored, so the content stays that of frame 0, which the comparison at
        // the end relies on.
        if (bytes_.empty())
            bytes_.assign(data, data + sample->GetActualDataLength());
    }
    // Hands out a copy made under the lock, so the caller can read it while samples go on
    // arriving.
    std::vector<uint8_t> bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    std::mutex mutex_;
    std::vector<uint8_t> bytes_;
};

TEST(CaptureFilter, RoundsBgrRowsUpToWholeWordsAsBitmapsHaveThem) {
    ytest::FakeV4l2 io;
    ytest::FakeV4l2Device device = webcam();
    // A width of 30 gives rows of 90 bytes, which is no multiple of 4. The 32 pixels of webcam()
    // would make 96 and need no padding.
    device.formats = {{V4L2_PIX_FMT_BGR24, {{30, 4, {{1, 30}}, {}}}, {}, {}}};
    device.current = {};
    device.current.pixelformat = V4L2_PIX_FMT_BGR24;
    device.current.width = 30;
    device.current.height = 4;
    io.addDevice(node, device);
    ComPtr<IBaseFilter> filter = captureFilter(io);
    ComPtr<FirstSample> tap = ComPtr<FirstSample>::adopt(new FirstSample);
    ytest::TestGraph graph;
    graph.builder->AddFilter(filter.get(), L"Video Source 0");
    graph.builder->AddFilter(tap.get(), L"Tap");
    ComPtr<IBaseFilter> renderer = graph.addNullRenderer();
    // The tap sits between the filter and the renderer, with pin 0 as its input and pin 1 as its
    // output, and so sees the samples as the filter delivers them.
    ASSERT_EQ(graph.builder->Connect(ytest::pinAt(filter.get(), 0).get(), ytest::pinAt(tap.get(), 0).get()), S_OK);
    ASSERT_EQ(graph.builder->Connect(ytest::pinAt(tap.get(), 1).get(), ytest::pinAt(renderer.get(), 0).get()), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);
    ASSERT_TRUE(waitFor([&] { return !tap->bytes().empty(); }));
    ASSERT_EQ(graph.control->Stop(), S_OK);

    // 90 bytes of each 90-byte device row, then two bytes of 0, for a 92-byte bitmap row.
    const std::vector<uint8_t> bytes = tap->bytes();
    ASSERT_EQ(bytes.size(), 92u * 4);
    for (size_t row = 0; row < 4; ++row) {
        // Rows start 92 bytes apart in the sample but 90 apart in the device's frame: the first
        // byte of row 1 is byte 92 here and byte 90 there.
        for (size_t column = 0; column < 90; ++column)
            ASSERT_EQ(bytes[row * 92 + column], ytest::fakeFrameByte(0, row * 90 + column)) << row << ", " << column;
        EXPECT_EQ(bytes[row * 92 + 90], 0);
        EXPECT_EQ(bytes[row * 92 + 91], 0);
    }
}

} // namespace
} // namespace media::v4l2
