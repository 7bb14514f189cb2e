// Streams of numbered grey frames for the Mobotix tests, as a loopback HTTP server
// serves them, and the frame number a delivered image shows.
#pragma once

#include "core/YErrors.h"
#include "core/YObject.h"
#include "images/YImage.h"
#include "support/loopback_http_stream.h"
#include "support/mxpeg_stream_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace mobotixtest {

using namespace std::chrono_literals;

// 330 x 250: rows of 990 bytes, so the image's rows are padded to 992.
constexpr int frameWidth = 330;
constexpr int frameHeight = 250;

// The grey level frame number n shows in tile row r: flat 16x16 tiles code the number,
// and the rows differ so that a misplaced row shows.
inline int greyLevel(int number, int tileRow)
{
    return 16 + 6 * number + 3 * tileRow;
}

inline mxpegtest::RgbPicture numberedFrame(int number)
{
    mxpegtest::RgbPicture picture{frameWidth, frameHeight, {}};
    picture.rgb.resize(static_cast<size_t>(frameWidth) * frameHeight * 3);
    for (int y = 0; y < frameHeight; ++y)
        std::memset(picture.rgb.data() + static_cast<size_t>(y) * frameWidth * 3, greyLevel(number, y / 16),
                    static_cast<size_t>(frameWidth) * 3);
    return picture;
}

// MxPEG; plain JPEGs back to back; JPEGs as the parts of a multipart body, as cameras
// serve them.
enum class StreamKind { mxpeg, jpeg, multipartJpeg };

// A JPEG as one part of a multipart/x-mixed-replace body.
inline std::string multipartPart(const std::string& jpeg)
{
    return "--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
           "\r\n\r\n" + jpeg + "\r\n";
}

// Encoding is slow in the sanitizer builds: tests write their stream before the server
// starts, so that no timing includes it.
// The frames 0..count-1, each in a piece of its own after a pause; a plain JPEG stream
// carries the tables in every frame.
inline std::vector<ytest::ReplyPiece> numberedStream(StreamKind kind, int count, std::chrono::milliseconds pause)
{
    mxpegtest::MxpegWriterSettings settings;
    settings.quality = 90;
    settings.tablesInEveryFrame = kind != StreamKind::mxpeg;
    mxpegtest::MxpegStreamWriter writer(settings);
    std::vector<ytest::ReplyPiece> pieces;
    for (int number = 0; number < count; ++number) {
        mxpegtest::Bytes frame = writer.frame(numberedFrame(number));
        std::string bytes(frame.begin(), frame.end());
        if (kind == StreamKind::multipartJpeg) bytes = multipartPart(bytes);
        pieces.push_back({std::move(bytes), number == 0 ? 0ms : pause});
    }
    return pieces;
}

// The frame number an image shows, after checking that every row holds its tile row's
// level within 2 and the image is the stream's size at 72 dpi; -1 when it does not.
inline int frameNumberOf(HYImage image)
{
    YUInt32 width = 0, height = 0, stride = 0;
    YSingle horizontal = 0, vertical = 0;
    void* pixels = nullptr;
    EXPECT_EQ(Y_OK, YImageGetWidth(image, &width));
    EXPECT_EQ(Y_OK, YImageGetHeight(image, &height));
    EXPECT_EQ(Y_OK, YImageGetStride(image, &stride));
    EXPECT_EQ(Y_OK, YImageGetHorzResolution(image, &horizontal));
    EXPECT_EQ(Y_OK, YImageGetVertResolution(image, &vertical));
    EXPECT_EQ(Y_OK, YImageGetPixels(image, &pixels));
    if (width != frameWidth || height != frameHeight || horizontal != 72.0f || vertical != 72.0f) return -1;
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    const int number = static_cast<int>(std::lround((bytes[0] - 16) / 6.0));
    for (YUInt32 y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + static_cast<size_t>(y) * stride;
        for (YUInt32 x = 0; x < width * 3; ++x) {
            if (std::abs(row[x] - greyLevel(number, static_cast<int>(y) / 16)) > 2) {
                ADD_FAILURE() << "pixel byte " << x << " of row " << y << " is " << int(row[x]);
                return -1;
            }
        }
    }
    return number;
}

} // namespace mobotixtest
