// RTP payloads of a 640 × 480 stream to 24-bit RGB images: the payload decoders (H.264
// access units rebuilt from single NAL unit, STAP-A and FU-A packets; RTP/JPEG frames
// rebuilt with their headers) beside FFmpeg decoding the same pictures straight from
// the encoder's output and converting them with the same scaler. The goal is the
// payload path within 10 % of the straight path's frames per second.
#include "core/YObject.h"
#include "modules/rtsp/H264Decoder.h"
#include "modules/rtsp/MjpegDecoder.h"
#include "support/payload_fixtures.h"
#include "platform/media/ffmpeg/ffmpeg.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace media::ffmpeg;

namespace {

constexpr int width = 640;
constexpr int height = 480;
constexpr int pictureCount = 50;

struct Fixture {
    payloadtest::CodedStream coded;
    payloadtest::RtpStream rtp;
};

const Fixture& h264Stream()
{
    static const Fixture fixture = [] {
        Fixture made;
        made.coded = payloadtest::encodeH264({{width, height}}, pictureCount);
        made.rtp = payloadtest::muxRtp(made.coded, true, 1400);
        return made;
    }();
    return fixture;
}

const Fixture& jpegStream()
{
    static const Fixture fixture = [] {
        Fixture made;
        made.coded = payloadtest::encodeMjpeg(width, height, pictureCount, 1);
        made.rtp = payloadtest::muxRtp(made.coded, false, 1400);
        return made;
    }();
    return fixture;
}

// Feeds every packet; returns the pictures made.
template <typename Decode>
int64_t decodePackets(const payloadtest::RtpStream& rtp, Decode&& decode)
{
    HYImage image = nullptr;
    int64_t pictures = 0;
    for (const std::vector<uint8_t>& packet : rtp.packets) {
        YInt32 ready = 0;
        decode(static_cast<YInt32>(packet.size()), packet.data(), &image, &ready);
        if (ready != 0) ++pictures;
    }
    YObjectFree(image);
    return pictures;
}

// FFmpeg straight: each encoded unit decoded and converted into RGB rows.
int64_t decodeStraight(const payloadtest::CodedStream& coded, AVCodecID codecId)
{
    const AVCodec* codec = avcodec_find_decoder(codecId);
    CodecContextPtr context(avcodec_alloc_context3(codec));
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return -1;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> rgb(static_cast<size_t>(stride) * height);
    SwsContext* scaler = nullptr;
    int64_t pictures = 0;
    for (const std::vector<uint8_t>& unit : coded.units) {
        packet->data = const_cast<uint8_t*>(unit.data());
        packet->size = static_cast<int>(unit.size());
        avcodec_send_packet(context.get(), packet.get());
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                          frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                          nullptr);
            uint8_t* rows[4] = {rgb.data()};
            int strides[4] = {stride};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rows, strides);
            av_frame_unref(frame.get());
            ++pictures;
        }
    }
    sws_freeContext(scaler);
    return pictures;
}

void report(benchmark::State& state, int64_t pictures)
{
    state.counters["fps"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}

// The payload path: a decoder made for each run over all packets, as a capture makes one.
template <typename Create, typename Decode, typename Free>
void runPayload(benchmark::State& state, const payloadtest::RtpStream& rtp, Create&& create, Decode&& decode,
                Free&& free)
{
    int64_t pictures = 0;
    for (auto _ : state) {
        auto* decoder = create();
        if (decoder == nullptr) {
            state.SkipWithError("the decoder was not made");
            return;
        }
        pictures += decodePackets(rtp, [&](YInt32 length, const uint8_t* packet, HYImage* image, YInt32* ready) {
            return decode(length, packet, decoder, image, ready);
        });
        free(decoder);
    }
    report(state, pictures);
}

void BM_H264Payload(benchmark::State& state)
{
    const Fixture& stream = h264Stream();
    runPayload(
        state, stream.rtp,
        [&] {
            H264Decoder* decoder = nullptr;
            H264DecoderCreate(stream.rtp.fmtp.c_str(), &decoder);
            return decoder;
        },
        H264DecodePayload, H264DecoderFree);
}

void BM_JpegPayload(benchmark::State& state)
{
    runPayload(
        state, jpegStream().rtp,
        [] {
            MjpegDecoder* decoder = nullptr;
            MjpegDecoderCreate(&decoder);
            return decoder;
        },
        [](YInt32 length, const uint8_t* packet, MjpegDecoder* decoder, HYImage* image, YInt32* ready) {
            return JpegDecodePayload(length, decoder, packet, image, ready);
        },
        MjpegDecoderFree);
}

void BM_H264Straight(benchmark::State& state)
{
    int64_t pictures = 0;
    for (auto _ : state) pictures += decodeStraight(h264Stream().coded, AV_CODEC_ID_H264);
    report(state, pictures);
}

void BM_JpegStraight(benchmark::State& state)
{
    int64_t pictures = 0;
    for (auto _ : state) pictures += decodeStraight(jpegStream().coded, AV_CODEC_ID_MJPEG);
    report(state, pictures);
}

} // namespace

BENCHMARK(BM_H264Payload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_H264Straight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegPayload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegStraight)->Unit(benchmark::kMillisecond);
