// The media files that the tests of media-file reading share, made by the ffmpeg tool
// into the build folder's test-tmp/media-files/ the first time a test asks for one.
//
// The counting video: 3 s of 25 frames per second, 160 × 120, H.264 with B-frames and
// a keyframe every 25 frames. Frame n shows n in its upper half as 8 blocks of 20 × 60
// pixels, bit b (from 1) white in block b, else black; its lower half is mid-grey.
#pragma once

#include "support/ffmpeg_tool.h"

#include <cstdint>
#include <string>

namespace ytest {

constexpr int countingFrames = 75;
constexpr int countingWidth = 160;
constexpr int countingHeight = 120;
constexpr int64_t countingFrameTime = 400000; // 100 ns units

inline std::string mediaFilePath(const std::string& name)
{
    return std::string(VIGILUX_TEST_TMP_DIR) + "/media-files/" + name;
}

inline std::string countingVideo()
{
    std::string path = mediaFilePath("counting.mp4");
    makeWithFfmpeg(path, "-f lavfi -i \"nullsrc=s=160x120:r=25:d=3,format=yuv420p,"
                         "geq=lum='if(lt(Y,60),if(bitand(N,pow(2,floor(X/20))),235,16),128)':cb=128:cr=128\" "
                         "-c:v libx264 -bf 2 -g 25 -keyint_min 25 -sc_threshold 0 -crf 12 -pix_fmt yuv420p");
    return path;
}

inline std::string audioOnlyFile()
{
    std::string path = mediaFilePath("tone.wav");
    makeWithFfmpeg(path, "-f lavfi -i sine=f=440:d=0.5 -c:a pcm_s16le");
    return path;
}

// An HDV camcorder's transport stream: four mid-grey 1440 × 1080 MPEG-2 pictures (I, B
// and P; luma 126) with the video on PID 0x810.
inline std::string hdvTransportStream()
{
    std::string path = mediaFilePath("hdv-1440x1080.ts");
    makeWithFfmpeg(path, "-f lavfi -i color=c=0x808080:s=1440x1080:r=25 -frames:v 4 -c:v mpeg2video -g 2 -bf 1 "
                         "-f mpegts -streamid 0:2064");
    return path;
}

// One raw grey frame of the given size, in a NUT file.
inline std::string rawFrameFile(int width, int height)
{
    std::string path = mediaFilePath("raw-" + std::to_string(width) + "x" + std::to_string(height) + ".nut");
    makeWithFfmpeg(path, "-f lavfi -i color=c=gray:s=" + std::to_string(width) + "x" + std::to_string(height) +
                             ":d=0.04:r=25 -frames:v 1 -c:v rawvideo -pix_fmt gray");
    return path;
}

// The frame number a 24-bit frame of the counting video shows, its rows stored
// bottom-up or top-down; -1 when its lower half is not the grey it should be (the rows
// are stored the other way, say).
inline int countingFrameNumber(const uint8_t* pixels, int stride, bool bottomUp = true)
{
    auto pixelAt = [&](int x, int y) {
        int row = bottomUp ? countingHeight - 1 - y : y;
        return pixels + static_cast<ptrdiff_t>(row) * stride + x * 3;
    };
    const uint8_t* grey = pixelAt(80, 90);
    if (grey[1] < 100 || grey[1] > 156) return -1;
    int number = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (pixelAt(bit * 20 + 10, 30)[1] > 128) number |= 1 << bit;
    }
    return number;
}

} // namespace ytest
