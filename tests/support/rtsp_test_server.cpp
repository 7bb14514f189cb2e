// rtsp_test_server <video> [--jpeg]: serves the first seconds of a video file as an RTSP
// camera on 127.0.0.1, H.264 (or JPEG with --jpeg) at the file's frame rate, over and
// over. Prints the camera's URL on the first line and serves until SIGINT or SIGTERM.
#include "support/ffmpeg_decode.h"
#include "support/rtsp_stream_server.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// At most this many frames are coded and served (ten seconds at 24 per second).
constexpr int maxFrames = 240;

double frameRateOf(const char* path)
{
    AVFormatContext* format = nullptr;
    double rate = 0;
    if (avformat_open_input(&format, path, nullptr, nullptr) == 0) {
        if (avformat_find_stream_info(format, nullptr) >= 0) {
            int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
            if (video >= 0) rate = av_q2d(format->streams[video]->avg_frame_rate);
        }
        avformat_close_input(&format);
    }
    return rate > 0 ? rate : 25;
}

struct Frames {
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> bgr; // rows of width * 3 bytes, top row first
};

Frames readFrames(const char* path)
{
    Frames frames;
    ytest::decodeToBgr(path, [&](const ytest::BgrFrame& frame) {
        frames.width = frame.width & ~1;
        frames.height = frame.height & ~1;
        std::vector<uint8_t> rows(static_cast<size_t>(frames.width) * 3 * frames.height);
        for (int y = 0; y < frames.height; ++y)
            std::memcpy(rows.data() + static_cast<size_t>(y) * frames.width * 3, frame.rows + static_cast<size_t>(y) * frame.stride,
                        static_cast<size_t>(frames.width) * 3);
        frames.bgr.push_back(std::move(rows));
        return frames.bgr.size() < maxFrames;
    });
    return frames;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--jpeg") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: rtsp_test_server <video> [--jpeg]\n");
        return 2;
    }
    const bool jpeg = argc == 3;
    // The signals are taken by sigwait below, on this thread alone.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Frames frames = readFrames(argv[1]);
    if (frames.bgr.empty()) {
        std::fprintf(stderr, "rtsp_test_server: cannot decode %s\n", argv[1]);
        return 1;
    }
    SwsContext* toYuv = sws_getContext(frames.width, frames.height, AV_PIX_FMT_BGR24, frames.width, frames.height,
                                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    auto fill = [&](int frame, int, int, uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int chromaStride, int, int) {
        const uint8_t* source[1] = {frames.bgr[static_cast<size_t>(frame) % frames.bgr.size()].data()};
        const int sourceStride[1] = {frames.width * 3};
        uint8_t* planes[3] = {y, u, v};
        const int strides[3] = {yStride, chromaStride, chromaStride};
        sws_scale(toYuv, source, sourceStride, 0, frames.height, planes, strides);
    };
    const int count = static_cast<int>(frames.bgr.size());
    payloadtest::CodedStream stream = jpeg ? payloadtest::encodeMjpeg(frames.width, frames.height, count, 1, fill)
                                           : payloadtest::encodeH264({{frames.width, frames.height}}, count, 1, fill);
    sws_freeContext(toYuv);

    ytest::RtspStreamScript script = ytest::streamScript(stream, !jpeg);
    script.frameInterval = std::chrono::microseconds(static_cast<int64_t>(1e6 / frameRateOf(argv[1]) + 0.5));
    ytest::LoopbackRtspStreamServer server(std::move(script));
    std::printf("%s\n", server.url("/stream").c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
