// Capture devices end to end over the scripted V4L2 device: device → the decoder or
// converter the graph inserts → ProxyTransform → null renderer, and the tapping
// filter's preview of the first device.
#include "modules/capture/ProxyTransform.h"
#include "platform/media/capture_interfaces.h"
#include "platform/media/ffmpeg/ffmpeg.h"
#include "platform/media/ffmpeg/ffmpeg_classes.h"
#include "platform/media/pin_helpers.h"
#include "platform/media/v4l2/device_enumerator.h"
#include "platform/media/v4l2/stream_media_types.h"
#include "support/fake_v4l2_device.h"
#include "support/sample_tap.h"
#include "support/media_test_graph.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using namespace media;

namespace {

// The quadrants meet at x = 32 and y = 24. Both sizes are even, as the shared chroma of YUYV and
// 4:2:0 needs, and a BGR row of 64 × 3 = 192 bytes is already a multiple of 4, so the pictures
// need no row padding.
constexpr uint32_t width = 64;
constexpr uint32_t height = 48;
constexpr const char* node = "/dev/video0";

struct Rgb {
    int r, g, b;
};

// The test picture: four flat quadrants, so that chroma subsampling and JPEG blocks keep
// each quadrant's colour.
Rgb patternAt(uint32_t x, uint32_t y) {
    static constexpr Rgb quadrants[] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 220}};
    // The row half picks 0 or 2 and the column half adds 0 or 1: (63, 0) gives entry 1, green, and
    // (0, 47) gives entry 2, blue.
    return quadrants[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
}

uint8_t clampByte(double value) {
    // Adding 0.5 makes the truncating cast round to nearest, so 91.6 becomes 92. The clamp comes
    // before the cast because converting a double outside the range of uint8_t is undefined.
    return static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
}

std::vector<uint8_t> bgrPicture() {
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb c = patternAt(x, y);
            // Blue comes first in memory, and the top row comes first in the picture.
            bytes.insert(bytes.end(), {static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.r)});
        }
    }
    return bytes;
}

// Studio-range BT.601, as uncompressed camera YUV is.
std::vector<uint8_t> yuyvPicture() {
    std::vector<uint8_t> bytes;
    for (uint32_t y = 0; y < height; ++y) {
        // Two neighbouring pixels share one Cb and one Cr. The left pixel can stand for both,
        // since the quadrants meet at an even column and a pair never straddles two colours.
        for (uint32_t x = 0; x < width; x += 2) {
            const Rgb c = patternAt(x, y);
            // Black maps to luma 16 and white to 235. The red quadrant (200, 40, 40) gives luma
            // 91, Cb 104 and Cr 198, so each of its pairs is stored as 91, 104, 91, 198.
            const uint8_t luma = clampByte(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255);
            const uint8_t cb = clampByte(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255);
            const uint8_t cr = clampByte(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255);
            bytes.insert(bytes.end(), {luma, cb, luma, cr});
        }
    }
    return bytes;
}

// A baseline JPEG of the picture, full-range, 4:2:2 as webcams send as a rule (or as
// sampling says).
std::vector<uint8_t> jpegPicture(AVPixelFormat sampling = AV_PIX_FMT_YUVJ422P) {
    // 4:2:0 halves the chroma rows as well as the columns, giving planes of 32 × 24; 4:2:2 keeps
    // all 48 rows. Just these two samplings are laid out correctly by the loop below.
    const int chromaRowShift = sampling == AV_PIX_FMT_YUVJ420P ? 1 : 0;
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (encoder == nullptr)
        return {};
    ffmpeg::CodecContextPtr context(avcodec_alloc_context3(encoder));
    context->width = width;
    context->height = height;
    context->pix_fmt = sampling;
    // The encoder won't open without a time base; the value has no effect on the pixels.
    context->time_base = {1, 30};
    if (avcodec_open2(context.get(), encoder, nullptr) < 0)
        return {};
    ffmpeg::FramePtr frame(av_frame_alloc());
    frame->format = sampling;
    frame->width = width;
    frame->height = height;
    // FFmpeg chooses the line sizes and may pad the rows, so the loop below steps by linesize and
    // not by width.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return {};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb c = patternAt(x, y);
            // Full range has no offset of 16: the red quadrant gives luma 88 here, against 91 in
            // the YUYV picture.
            frame->data[0][y * frame->linesize[0] + x] = clampByte(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
            // One chroma sample is written per block, taken from its top left pixel. With 4:2:0
            // the odd rows are skipped, and y = 46 lands in chroma row 23.
            if (x % 2 == 0 && y % (1u << chromaRowShift) == 0) {
                const uint32_t row = y >> chromaRowShift;
                frame->data[1][row * frame->linesize[1] + x / 2] = clampByte(128 - 0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b);
                frame->data[2][row * frame->linesize[2] + x / 2] = clampByte(128 + 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b);
            }
        }
    }
    frame->pts = 0;
    ffmpeg::PacketPtr packet(av_packet_alloc());
    // The null frame tells the encoder that no more input follows, so it must give out the packet
    // even if it would otherwise hold it back.
    if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0 ||
        avcodec_receive_packet(context.get(), packet.get()) < 0)
        return {};
    // The bytes are copied because the packet frees its own on return. An empty vector stands for
    // failure, which the caller has to check.
    return std::vector<uint8_t>(packet->data, packet->data + packet->size);
}

ytest::FakeV4l2Device cameraSending(uint32_t pixelFormat, std::vector<uint8_t> picture) {
    ytest::FakeV4l2Device device;
    device.card = "Fake camera";
    // The device offers a single size at two frame intervals, 1/30 and 1/15 s, and starts out set
    // to the first.
    device.formats = {{pixelFormat, {{width, height, {{1, 30}, {1, 15}}, {}}}, {}, {}}};
    device.current.pixelformat = pixelFormat;
    device.current.width = width;
    device.current.height = height;
    device.timePerFrame = {1, 30};
    // The lambda owns a copy of the picture, so it outlives the argument. Every frame has the same
    // bytes, whatever its number or the format asked for.
    device.frames = [picture](uint32_t, const v4l2_pix_format&) { return picture; };
    return device;
}

// Samples' start times, seen by an in-place filter after the tapping filter.
class TimeTap final : public SampleTap {
public:
    TimeTap() : SampleTap(L"Time tap", CLSID{0x3e1d92a7, 0x55c0, 0x4b8e, {0x9a, 0x61, 0x0c, 0x7f, 0x21, 0xd4, 0x86, 0x3b}}) {}
    void onSample(IMediaSample* sample) override {
        REFERENCE_TIME start = 0, end = 0;
        std::lock_guard lock(mutex_);
        // A sample without a time is kept as -1, which can't pass the test's check for a start at
        // 0 followed by rising times.
        starts_.push_back(SUCCEEDED(sample->GetTime(&start, &end)) ? start : -1);
    }
    // Returns a copy made under the lock, since samples may still be arriving on the streaming
    // thread.
    std::vector<REFERENCE_TIME> starts() {
        std::lock_guard lock(mutex_);
        return starts_;
    }

private:
    std::mutex mutex_;
    std::vector<REFERENCE_TIME> starts_;
};

// What the tapping filter's callback saw.
struct Frames {
    std::mutex mutex;
    int count = 0;
    BITMAPINFOHEADER header{};
    Rgb centres[4]{};

    // A static function, because the callback is a plain function pointer; userData brings back
    // the Frames object, which must live as long as the callback can be called. The lock is there
    // because the test thread reads the same fields.
    static void record(const SampleRef* sample, intptr_t userData) {
        auto* frames = reinterpret_cast<Frames*>(userData);
        std::lock_guard lock(frames->mutex);
        const BITMAPINFOHEADER& header = sample->format->bmiHeader;
        frames->header = header;
        const int64_t stride = bitmapStride(header);
        const int rows = std::abs(header.biHeight);
        // Sampled at x = 16 and 48, y = 12 and 36, well away from the quadrant edges. A 4:2:0 JPEG
        // codes blocks of 16 × 16 pixels, so the blocks of rows 16 to 31 mix two colours across y
        // = 24, but rows 12 and 36 lie in blocks of one colour.
        const uint32_t xs[] = {width / 4, 3 * width / 4};
        const uint32_t ys[] = {height / 4, 3 * height / 4};
        for (int q = 0; q < 4; ++q) {
            const uint32_t x = xs[q % 2], y = ys[q / 2];
            // Bottom-up bitmaps keep the top row last.
            const int64_t row = header.biHeight > 0 ? rows - 1 - static_cast<int64_t>(y) : y;
            // In a bottom-up picture of 48 rows, y = 12 is read from row 35. The step of 3 bytes
            // holds for 24-bit pixels, which the test checks through the saved header.
            const uint8_t* pixel = sample->pixels + row * stride + x * 3;
            frames->centres[q] = {pixel[2], pixel[1], pixel[0]};
        }
        ++frames->count;
    }
    int seen() {
        std::lock_guard lock(mutex);
        return count;
    }
};

// Polls every 5 ms for about 5 s and then tries one last time. The condition runs on the calling
// thread, so it must do its own locking, as seen() does.
bool waitFor(const std::function<bool()>& condition) {
    for (int wait = 0; wait < 1000; ++wait) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The fake in place of the real devices, and the classes the graphs need.
class CaptureDeviceTest : public ::testing::Test {
protected:
    CaptureDeviceTest() {
        ffmpeg::registerFfmpegMediaClasses();
        v4l2::registerV4l2MediaClasses();
        v4l2::setCaptureDeviceIo(&io);
    }
    // Runs before the member io is destroyed, so the device code isn't left with a pointer to a
    // dead fake.
    ~CaptureDeviceTest() override { v4l2::setCaptureDeviceIo(nullptr); }

    // The first video input device, bound to its filter.
    ComPtr<IBaseFilter> firstDevice() {
        ComPtr<ICreateDevEnum> devices;
        ComPtr<IEnumMoniker> monikers;
        ComPtr<IMoniker> moniker;
        ComPtr<IBaseFilter> filter;
        uint32_t fetched = 0;
        // The enumerator calls are compared with S_OK because S_FALSE also counts as success: it
        // means an empty category, or fewer monikers than asked for. If a step fails, the filter
        // stays null and build reports it.
        if (SUCCEEDED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                       reinterpret_cast<void**>(devices.put()))) &&
            devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.put(), 0) == S_OK &&
            monikers->Next(1, moniker.put(), &fetched) == S_OK)
            moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(filter.put()));
        return filter;
    }

    // device → (whatever Connect inserts) → tapping filter → time tap → null renderer.
    struct Capture {
        ytest::TestGraph graph;
        ComPtr<IBaseFilter> device;
        ComPtr<ProxyTransform> transform;
        ComPtr<TimeTap> times;
        // The transform's callback writes here. Members are destroyed from the last to the first,
        // so frames goes before the transform and the graph: stop the graph before a Capture goes
        // out of scope.
        Frames frames;
    };

    // Returns void because the ASSERT macros leave the function with a plain return.
    void build(Capture& capture) {
        capture.device = firstDevice();
        ASSERT_TRUE(capture.device);
        ProxyTransform* transform = nullptr;
        ASSERT_EQ(ProxyTransform::Create(directShowCaptureProfile, nullptr, &transform), S_OK);
        // Create hands over a reference; adopt takes it without adding another, so the ComPtr's
        // release balances it.
        capture.transform = ComPtr<ProxyTransform>::adopt(transform);
        capture.transform->SetCallback(Frames::record, nullptr, reinterpret_cast<intptr_t>(&capture.frames));
        capture.times = ComPtr<TimeTap>::adopt(new TimeTap);
        IGraphBuilder* builder = capture.graph.builder.get();
        ASSERT_EQ(builder->AddFilter(capture.device.get(), L"Video Source 0"), S_OK);
        ASSERT_EQ(builder->AddFilter(capture.transform.get(), L"Script processing"), S_OK);
        ASSERT_EQ(builder->AddFilter(capture.times.get(), L"Time tap"), S_OK);
        ComPtr<IBaseFilter> renderer = capture.graph.addNullRenderer();
        // Connect, unlike a direct connection, may put decoders and converters between the two
        // pins. All filters have to be in the graph before their pins are connected.
        ASSERT_EQ(builder->Connect(ytest::pinAt(capture.device.get(), 0).get(), ytest::pinAt(capture.transform.get(), 0).get()), S_OK);
        ASSERT_EQ(builder->Connect(ytest::pinAt(capture.transform.get(), 1).get(), ytest::pinAt(capture.times.get(), 0).get()), S_OK);
        ASSERT_EQ(builder->Connect(ytest::pinAt(capture.times.get(), 1).get(), ytest::pinAt(renderer.get(), 0).get()), S_OK);
    }

    ytest::FakeV4l2 io;
};

TEST_F(CaptureDeviceTest, ThePatternArrivesIn24BitRgbWithIncreasingTimesForEveryPixelFormat) {
    const struct {
        const char* name;
        uint32_t pixelFormat;
        std::vector<uint8_t> picture;
        size_t filtersInserted;
    } cases[] = {
        {"YUYV", V4L2_PIX_FMT_YUYV, yuyvPicture(), 1},  // the converter
        {"MJPEG", V4L2_PIX_FMT_MJPEG, jpegPicture(), 2}, // the decoder and the converter
        // The decoder resamples pictures whose sampling is not the 4:2:2 it announced.
        {"MJPEG 4:2:0", V4L2_PIX_FMT_MJPEG, jpegPicture(AV_PIX_FMT_YUVJ420P), 2},
        {"BGR24", V4L2_PIX_FMT_BGR24, bgrPicture(), 0},  // straight through
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_FALSE(entry.picture.empty());
        // A fake of its own for each case, so that the node is the first device every time. It is
        // declared outside the inner block because the capture must be gone before the fake is.
        ytest::FakeV4l2 fresh;
        v4l2::setCaptureDeviceIo(&fresh);
        fresh.addDevice(node, cameraSending(entry.pixelFormat, entry.picture));
        {
            Capture capture;
            build(capture);
            // The four are the device, the tapping filter, the time tap and the renderer; MJPEG
            // therefore makes six.
            EXPECT_EQ(capture.graph.filterNames().size(), 4 + entry.filtersInserted);
            ASSERT_EQ(capture.graph.control->Run(), S_OK);
            EXPECT_TRUE(waitFor([&] { return capture.frames.seen() >= 5; }));
            ASSERT_EQ(capture.graph.control->Stop(), S_OK);

            // Taken after the last call of seen(), which locks the same non-recursive mutex.
            std::lock_guard lock(capture.frames.mutex);
            EXPECT_EQ(capture.frames.header.biBitCount, 24);
            EXPECT_EQ(capture.frames.header.biCompression, BI_RGB);
            EXPECT_EQ(capture.frames.header.biWidth, int32_t{width});
            EXPECT_EQ(std::abs(capture.frames.header.biHeight), int32_t{height});
            for (int q = 0; q < 4; ++q) {
                // The expected colour comes from the picture's corners, (0, 0), (63, 0), (0, 47)
                // and (63, 47), in the order in which record fills the centres.
                const Rgb expected = patternAt(q % 2 == 0 ? 0 : width - 1, q < 2 ? 0 : height - 1);
                const Rgb seen = capture.frames.centres[q];
                // Colour conversion and JPEG coding are lossy, so 12 levels are allowed. That
                // still tells the quadrants apart: swapped channels or a flipped picture would be
                // off by 160 or more in some channel.
                EXPECT_NEAR(seen.r, expected.r, 12) << "quadrant " << q;
                EXPECT_NEAR(seen.g, expected.g, 12) << "quadrant " << q;
                EXPECT_NEAR(seen.b, expected.b, 12) << "quadrant " << q;
            }
            const std::vector<REFERENCE_TIME> starts = capture.times->starts();
            // An ASSERT, since front() on an empty vector is undefined.
            ASSERT_GE(starts.size(), 5u);
            EXPECT_EQ(starts.front(), 0);
            for (size_t i = 1; i < starts.size(); ++i)
                EXPECT_GT(starts[i], starts[i - 1]) << i;
        }
        // The fixture's fake goes back in before fresh is destroyed at the end of this pass.
        v4l2::setCaptureDeviceIo(&io);
    }
}

TEST_F(CaptureDeviceTest, RunAndStopCyclesLeaveTheThreadCountUnchanged) {
    io.addDevice(node, cameraSending(V4L2_PIX_FMT_YUYV, yuyvPicture()));
    Capture capture;
    build(capture);
    // The first run makes whatever threads stay for the process (FFmpeg's, the clock's).
    ASSERT_EQ(capture.graph.control->Run(), S_OK);
    ASSERT_TRUE(waitFor([&] { return capture.frames.seen() >= 1; }));
    ASSERT_EQ(capture.graph.control->Stop(), S_OK);
    // Counted with the graph stopped, as it will be after the cycles. With 200 cycles, even one
    // thread left behind per run would stand out clearly.
    const int threadsBefore = ytest::threadCount();
    for (int cycle = 0; cycle < 200; ++cycle) {
        ASSERT_EQ(capture.graph.control->Run(), S_OK) << cycle;
        ASSERT_EQ(capture.graph.control->Stop(), S_OK) << cycle;
    }
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
    // The graph still exists here, so these two checks show that Stop itself ends the streaming
    // and unmaps the buffers, without waiting for the filter's destruction.
    EXPECT_FALSE(io.streaming(node));
    EXPECT_EQ(io.mappedCount(), 0);
}

TEST_F(CaptureDeviceTest, ADeviceRemovedMidStreamEndsTheStream) {
    io.addDevice(node, cameraSending(V4L2_PIX_FMT_MJPEG, jpegPicture()));
    Capture capture;
    build(capture);
    ASSERT_EQ(capture.graph.control->Run(), S_OK);
    ASSERT_TRUE(waitFor([&] { return capture.frames.seen() >= 3; }));
    // Called from the test thread while the graph is running, after three frames have proved that
    // the stream was flowing.
    io.unplug(node);
    int32_t code = 0;
    intptr_t param1 = 0, param2 = 0;
    // Waits up to 5 s for the graph's event. With EC_ERRORABORT the first parameter carries the
    // HRESULT of the failure.
    ASSERT_EQ(capture.graph.events->GetEvent(&code, &param1, &param2, 5000), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    EXPECT_EQ(static_cast<HRESULT>(param1), E_DEVICE_NOT_CONNECTED);
    const int seen = capture.frames.seen();
    // Longer than the 33 ms between frames at the device's rate of 30 per second, so a stream
    // still alive would have time to raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(capture.frames.seen(), seen);
    EXPECT_EQ(capture.graph.control->Stop(), S_OK);
}

TEST_F(CaptureDeviceTest, StartPreviewBeforeBuildPreviewDoesNothing) {
    io.addDevice(node, cameraSending(V4L2_PIX_FMT_BGR24, bgrPicture()));
    ProxyTransform* made = nullptr;
    ASSERT_EQ(ProxyTransform::Create(directShowCaptureProfile, nullptr, &made), S_OK);
    ComPtr<ProxyTransform> transform = ComPtr<ProxyTransform>::adopt(made);
    // The call reports success although nothing was built, so previewRunning() has to tell the
    // difference. A device is present, and the open count of 0 shows that it wasn't touched.
    EXPECT_EQ(transform->StartPreview(0x1234), S_OK);
    EXPECT_FALSE(transform->previewRunning());
    EXPECT_EQ(transform->StopPreview(), S_OK);
    EXPECT_EQ(io.openCount(), 0);
}

TEST_F(CaptureDeviceTest, BuildPreviewOverTheFirstDeviceMakesAPreviewThatRuns) {
    io.addDevice(node, cameraSending(V4L2_PIX_FMT_YUYV, yuyvPicture()));
    // The second device is there to be left alone: opening it as well would make the open count 2.
    io.addDevice("/dev/video1", cameraSending(V4L2_PIX_FMT_BGR24, bgrPicture()));
    ProxyTransform* made = nullptr;
    ASSERT_EQ(ProxyTransform::Create(directShowCaptureProfile, nullptr, &made), S_OK);
    ComPtr<ProxyTransform> transform = ComPtr<ProxyTransform>::adopt(made);
    ASSERT_EQ(transform->BuildPreview(), S_OK);
    EXPECT_TRUE(transform->previewReady());
    EXPECT_EQ(io.openCount(), 1); // the first device only

    ASSERT_EQ(transform->StartPreview(0x1234), S_OK);
    EXPECT_TRUE(transform->previewRunning());
    // No callback is set on this transform, so progress is read from the number of frames the fake
    // device gave out.
    EXPECT_TRUE(waitFor([&] { return io.framesGiven(node) >= 3; }));
    ASSERT_EQ(transform->StopPreview(), S_OK);
    EXPECT_FALSE(transform->previewRunning());
    EXPECT_FALSE(io.streaming(node));

    // Building again lets the first preview go.
    ASSERT_EQ(transform->BuildPreview(), S_OK);
    EXPECT_TRUE(transform->previewReady());
    // Still 1 and not 2: the device opened for the first preview was closed. Releasing the
    // transform then closes the remaining one.
    EXPECT_EQ(io.openCount(), 1);
    transform.reset();
    EXPECT_EQ(io.openCount(), 0);
}

TEST_F(CaptureDeviceTest, BuildPreviewWithoutADeviceLeavesThePreviewNotReady) {
    ProxyTransform* made = nullptr;
    ASSERT_EQ(ProxyTransform::Create(directShowCaptureProfile, nullptr, &made), S_OK);
    ComPtr<ProxyTransform> transform = ComPtr<ProxyTransform>::adopt(made);
    // No device was added, yet the result is S_OK; callers learn from previewReady() whether there
    // is a preview to start.
    EXPECT_EQ(transform->BuildPreview(), S_OK);
    EXPECT_FALSE(transform->previewReady());
    EXPECT_EQ(transform->StartPreview(0), S_OK);
    EXPECT_FALSE(transform->previewRunning());
}

} // namespace
