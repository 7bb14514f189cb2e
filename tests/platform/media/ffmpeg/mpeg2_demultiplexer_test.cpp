/*
 * Plays a recorded HDV transport stream through the MPEG-2 demultiplexer and checks which pictures
 * come out. A test source cuts the file into pieces and pushes them into the demultiplexer, whose
 * video pin feeds the FFmpeg decoder, then a counting tap and a null renderer. The order of setup
 * matters: DemultiplexerGraph makes the pin, decodeVideo connects what follows it, and mapPid
 * chooses the packets before the graph runs. The remaining tests cover refused arguments and how
 * the pin's media type is read.
 */
#include "platform/media/ffmpeg/mpeg2_demultiplexer.h"

#include "platform/media/ffmpeg/ffmpeg_classes.h"
#include "platform/media/ffmpeg/stream_types.h"
#include "platform/media/source.h"
#include "support/media_file_fixtures.h"
#include "support/media_test_graph.h"
#include "support/sample_tap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

using namespace media;
using namespace media::ffmpeg;

namespace {

// These values describe the recorded stream: the PID carrying its video, the number of pictures in
// it and their size. They must change together with the fixture.
constexpr uint32_t videoPid = 0x810;
constexpr int streamFrames = 4;
constexpr int hdvWidth = 1440;
constexpr int hdvHeight = 1080;

std::vector<uint8_t> hdvStreamBytes()
{
    // A file that cannot be opened gives an empty vector, which the source below treats as a
    // stream that has already ended.
    std::ifstream file(ytest::hdvTransportStream(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The type of an HDV camcorder's MPEG-2 video as a capture graph asks the demultiplexer
// for it.
CMediaType hdvVideoType()
{
    MPEG2VIDEOINFO info{};
    info.hdr.rcSource = {0, 0, hdvWidth, hdvHeight};
    info.hdr.rcTarget = {0, 0, hdvWidth, hdvHeight};
    info.hdr.dwBitRate = 4000000;
    // Counted in units of 100 ns: 33.3667 ms per picture, or about 29.97 pictures a second.
    info.hdr.AvgTimePerFrame = 333667;
    info.hdr.dwPictAspectRatioX = 4;
    info.hdr.dwPictAspectRatioY = 3;
    info.hdr.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.hdr.bmiHeader.biWidth = hdvWidth;
    info.hdr.bmiHeader.biHeight = hdvHeight;
    info.cbSequenceHeader = 86;
    info.dwProfile = 2;
    info.dwLevel = 3;
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_MPEG2_VIDEO;
    type.formattype = FORMAT_MPEG2Video;
    type.bFixedSizeSamples = true;
    // Only the structure itself is stored, so the 86 header bytes announced above are not in the
    // block. The last test depends on that mismatch.
    type.SetFormat(&info, sizeof info);
    return type;
}

constexpr CLSID transportSourceClass{0x5be1c0a2, 0x93d4, 0x4f61, {0x8a, 0x0e, 0x27, 0xc4, 0x6b, 0x19, 0xd3, 0x58}};
constexpr CLSID pictureTapClass{0x0c7d52e9, 0x41a8, 0x4b3f, {0xb6, 0x72, 0xe8, 0x15, 0x9d, 0x30, 0xa4, 0x6c}};

// Plays a transport stream's bytes in pieces of seven transport packets, the whole
// stream repeats times (negative: for ever), then ends the stream.
class TransportSource final : public CSource {
public:
    TransportSource(std::vector<uint8_t> bytes, int repeats) : CSource(L"Transport Source", transportSourceClass)
    {
        AddPin(std::make_unique<Stream>(this, std::move(bytes), repeats));
    }
    IPin* output() { return GetPin(0); }

private:
    class Stream final : public CSourceStream {
    public:
        Stream(CSource* source, std::vector<uint8_t> bytes, int repeats)
            : CSourceStream(source, L"Output"), bytes_(std::move(bytes)), repeats_(repeats)
        {
        }
        HRESULT CheckMediaType(const CMediaType* type) override
        {
            // Only the major type is compared, so the choice of subtype is left to the other side
            // of the connection.
            return type->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
        }
        HRESULT GetMediaType(int position, CMediaType* type) override
        {
            if (position > 0) return VFW_S_NO_MORE_ITEMS;
            *type = CMediaType();
            type->majortype = MEDIATYPE_Stream;
            type->subtype = MEDIASUBTYPE_MPEG2_TRANSPORT_STRIDE;
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES* properties) override
        {
            // A larger number of buffers asked for by the other side is kept; a smaller one is
            // raised to two.
            properties->cBuffers = std::max(properties->cBuffers, 2);
            properties->cbBuffer = pieceSize;
            return S_OK;
        }
        HRESULT Active() override
        {
            // Rewinds before the base class starts streaming. Otherwise a second run would find
            // played_ still at its limit and end at once.
            offset_ = 0;
            played_ = 0;
            return CSourceStream::Active();
        }
        HRESULT FillBuffer(IMediaSample* sample) override
        {
            // The end of a pass is noticed on the call after its last piece. With repeats 1, that
            // call sets played_ to 1, and the check below then returns S_FALSE, which ends the
            // stream.
            if (offset_ == bytes_.size()) {
                offset_ = 0;
                ++played_;
            }
            // The test for no bytes comes first, because with a negative repeat count an empty
            // stream would otherwise produce empty samples for ever.
            if (bytes_.empty() || (repeats_ >= 0 && played_ >= repeats_)) return S_FALSE;
            // The last piece of a pass may be shorter than the buffer, which is why the actual
            // length is set below.
            size_t piece = std::min<size_t>(pieceSize, bytes_.size() - offset_);
            uint8_t* data = nullptr;
            sample->GetPointer(&data);
            std::copy_n(bytes_.data() + offset_, piece, data);
            sample->SetActualDataLength(static_cast<int32_t>(piece));
            offset_ += piece;
            return S_OK;
        }

    private:
        // 7 × 188 = 1316 bytes. Whole packets per piece mean that each piece starts on a packet
        // boundary if the stream does.
        static constexpr int32_t pieceSize = 7 * 188;
        std::vector<uint8_t> bytes_;
        int repeats_;
        size_t offset_ = 0;
        int played_ = 0;
    };
};

// Counts the decoded pictures that pass and keeps the first one's luma byte.
class PictureTap final : public SampleTap {
public:
    PictureTap() : SampleTap(L"Picture Tap", pictureTapClass) {}
    // Atomic because the streaming thread writes these while a test may be polling them.
    std::atomic<int> pictures{0};
    std::atomic<int> firstLuma{-1};
    std::atomic<int> wrongSizes{0};

protected:
    void onSample(IMediaSample* sample) override
    {
        uint8_t* data = nullptr;
        sample->GetPointer(&data);
        // A 4:2:0 picture has a full luma plane and two chroma planes of a quarter the size: 1440
        // × 1080 × 3 / 2 = 2,332,800 bytes.
        if (sample->GetActualDataLength() != hdvWidth * hdvHeight * 3 / 2) ++wrongSizes;
        // The exchange succeeds only while firstLuma is still -1, so later pictures leave it
        // alone. A failed exchange overwrites none, hence a new local for each sample.
        int none = -1;
        firstLuma.compare_exchange_strong(none, data[0]);
        // Counted last, so whoever sees the new count also finds the size and luma results of that
        // picture.
        ++pictures;
    }
};

struct DemultiplexerGraph {
    explicit DemultiplexerGraph(int repeats)
    {
        registerFfmpegMediaClasses();
        // With no clock the graph does not pace samples by their times, so the stream runs as fast
        // as it can be decoded.
        EXPECT_EQ(graph.clock->SetSyncSource(nullptr), S_OK);
        source = ComPtr<TransportSource>::adopt(new TransportSource(hdvStreamBytes(), repeats));
        EXPECT_EQ(CoCreateInstance(CLSID_MPEG2Demultiplexer, nullptr, 1, IBaseFilter::iid,
                                   reinterpret_cast<void**>(demultiplexer.put())),
                  S_OK);
        EXPECT_EQ(graph.builder->AddFilter(source.get(), L"Source"), S_OK);
        EXPECT_EQ(graph.builder->AddFilter(demultiplexer.get(), L"Demux"), S_OK);
        EXPECT_EQ(graph.builder->Connect(source->output(), ytest::pinAt(demultiplexer.get(), 0).get()), S_OK);
        control = demultiplexer.as<IMpeg2Demultiplexer>();
        CMediaType type = hdvVideoType();
        // The pin is created without a PID; tests that want pictures choose one with mapPid.
        EXPECT_EQ(control->CreateOutputPin(&type, L"video", video.put()), S_OK);
    }

    // The video pin through the FFmpeg video decoder into the tap and a null renderer.
    void decodeVideo()
    {
        // A failed ASSERT leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ComPtr<IBaseFilter> decoder;
        ASSERT_EQ(CoCreateInstance(CLSID_VideoDecoder, nullptr, 1, IBaseFilter::iid,
                                   reinterpret_cast<void**>(decoder.put())),
                  S_OK);
        tap = ComPtr<PictureTap>::adopt(new PictureTap);
        ComPtr<IBaseFilter> renderer = graph.addNullRenderer();
        ASSERT_EQ(graph.builder->AddFilter(decoder.get(), L"Decoder"), S_OK);
        ASSERT_EQ(graph.builder->AddFilter(tap.get(), L"Tap"), S_OK);
        // ConnectDirect joins exactly these two pins, whereas Connect may put other filters in
        // between. This way the demultiplexer's own type has to satisfy the decoder.
        ASSERT_EQ(graph.builder->ConnectDirect(video.get(), ytest::pinAt(decoder.get(), 0).get(), nullptr), S_OK);
        ASSERT_EQ(graph.builder->Connect(ytest::pinAt(decoder.get(), 1).get(), ytest::pinAt(tap.get(), 0).get()), S_OK);
        ASSERT_EQ(graph.builder->Connect(ytest::pinAt(tap.get(), 1).get(), ytest::pinAt(renderer.get(), 0).get()), S_OK);
    }

    HRESULT mapPid(uint32_t pid)
    {
        return video.as<IMPEG2PIDMap>()->MapPID(1, &pid, MEDIA_ELEMENTARY_STREAM);
    }

    // Declared first and so destroyed last, after the filter and pin references below have been
    // released.
    ytest::TestGraph graph;
    ComPtr<TransportSource> source;
    ComPtr<IBaseFilter> demultiplexer;
    ComPtr<IMpeg2Demultiplexer> control;
    ComPtr<IPin> video;
    ComPtr<PictureTap> tap;
};

int32_t runToCompletion(DemultiplexerGraph& setup)
{
    EXPECT_EQ(setup.graph.control->Run(), S_OK);
    int32_t code = 0;
    // Waits at most 10,000 ms, so a stream whose end never arrives fails the test instead of
    // hanging it. Stop follows either way, leaving the graph ready for another run.
    EXPECT_EQ(setup.graph.events->WaitForCompletion(10000, &code), S_OK);
    setup.graph.control->Stop();
    return code;
}

} // namespace

TEST(Mpeg2Demultiplexer, PassesTheMappedPidsPicturesToTheVideoDecoder)
{
    DemultiplexerGraph setup(1);
    ASSERT_NO_FATAL_FAILURE(setup.decodeVideo());
    ASSERT_EQ(setup.mapPid(videoPid), S_OK);
    EXPECT_EQ(runToCompletion(setup), EC_COMPLETE);
    EXPECT_EQ(setup.tap->pictures.load(), streamFrames);
    EXPECT_EQ(setup.tap->wrongSizes.load(), 0);
    EXPECT_NEAR(setup.tap->firstLuma.load(), 126, 4) << "mid-grey in limited range";

    // A second run starts the demuxer afresh.
    EXPECT_EQ(runToCompletion(setup), EC_COMPLETE);
    // The tap keeps its count between runs, so 4 + 4 = 8 shows that the second run delivered the
    // whole stream again.
    EXPECT_EQ(setup.tap->pictures.load(), 2 * streamFrames);
}

TEST(Mpeg2Demultiplexer, AnUnmappedPidPassesNothingButTheEndOfTheStream)
{
    DemultiplexerGraph setup(1);
    ASSERT_NO_FATAL_FAILURE(setup.decodeVideo());
    // The next PID up carries no pictures. The end of the stream must still pass through the
    // decoder to the renderer, or the run would not complete.
    ASSERT_EQ(setup.mapPid(videoPid + 1), S_OK);
    EXPECT_EQ(runToCompletion(setup), EC_COMPLETE);
    EXPECT_EQ(setup.tap->pictures.load(), 0);
}

TEST(Mpeg2Demultiplexer, StopEndsAStreamThatNeverEnds)
{
    // A negative count makes the source start over each time it reaches the end, so only Stop can
    // finish this run.
    DemultiplexerGraph setup(-1);
    ASSERT_NO_FATAL_FAILURE(setup.decodeVideo());
    ASSERT_EQ(setup.mapPid(videoPid), S_OK);
    ASSERT_EQ(setup.graph.control->Run(), S_OK);
    // Polls for up to 1000 × 10 ms = 10 s. Eight pictures are more than one pass can supply, so
    // the source has wrapped round by then.
    for (int wait = 0; wait < 1000 && setup.tap->pictures.load() < 2 * streamFrames; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(setup.tap->pictures.load(), 2 * streamFrames);
    EXPECT_EQ(setup.graph.control->Stop(), S_OK);
}

TEST(Mpeg2Demultiplexer, RefusesBadPinsAndPidMaps)
{
    DemultiplexerGraph setup(1);
    CMediaType type = hdvVideoType();
    // The constructor of DemultiplexerGraph has already made a pin called video. Asking for no pin
    // back is allowed, so the null last argument is not the cause.
    EXPECT_EQ(setup.control->CreateOutputPin(&type, L"video", nullptr), E_INVALIDARG) << "name taken";
    CMediaType partial;
    // Only the major type is filled in, which is too little to describe a stream.
    partial.majortype = MEDIATYPE_Video;
    EXPECT_EQ(setup.control->CreateOutputPin(&partial, L"other", nullptr), E_INVALIDARG);
    EXPECT_EQ(setup.control->CreateOutputPin(nullptr, L"other", nullptr), E_POINTER);

    auto map = setup.video.as<IMPEG2PIDMap>();
    ASSERT_TRUE(map);
    // Thirteen bits reach 0x1FFF, so 0x2000 is the first value out of range. The call with both
    // entries is refused although the first one is valid.
    uint32_t pids[] = {videoPid, 0x2000};
    EXPECT_EQ(map->MapPID(0, pids, MEDIA_ELEMENTARY_STREAM), E_INVALIDARG);
    EXPECT_EQ(map->MapPID(2, pids, MEDIA_ELEMENTARY_STREAM), E_INVALIDARG) << "PIDs are 13 bits";
    EXPECT_EQ(map->MapPID(1, pids, MEDIA_MPEG2_PSI), E_NOTIMPL);

    ASSERT_NO_FATAL_FAILURE(setup.decodeVideo());
    ASSERT_EQ(setup.mapPid(videoPid), S_OK);
    // A paused graph is already active, so adding a pin is refused as it would be while running.
    ASSERT_EQ(setup.graph.control->Pause(), S_OK);
    EXPECT_EQ(setup.control->CreateOutputPin(&type, L"late", nullptr), VFW_E_NOT_STOPPED);
    setup.graph.control->Stop();
}

TEST(Mpeg2Demultiplexer, TheVideoTypeReadsAsAnMpeg2StreamWithoutExtradataItDoesNotHold)
{
    StreamFormat format{};
    // Starts as a made-up non-null address, so the null at the end proves that the reader wrote
    // it. It must never be dereferenced.
    const uint8_t* extradata = reinterpret_cast<const uint8_t*>(1);
    ASSERT_TRUE(readStreamFormat(hdvVideoType(), &format, &extradata));
    EXPECT_EQ(format.codecId, AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_EQ(format.width, hdvWidth);
    EXPECT_EQ(format.height, hdvHeight);
    EXPECT_EQ(format.format, AV_PIX_FMT_YUV420P);
    // Carried over unchanged from AvgTimePerFrame, in the same 100 ns units.
    EXPECT_EQ(format.frameDuration, 333667);
    EXPECT_EQ(format.extradataSize, 0u) << "the 86-byte header is announced but not in the block";
    EXPECT_EQ(extradata, nullptr);
}
