#include "modules/mobotix/MobotixStreamClient.h"

#include "core/YErrors.h"
#include "core/YObject.h"
#include "modules/mobotix/mxpeg/Framework.h"
#include "modules/mobotix/mxpeg/StaticComponentList.h"
#include "support/error_assertions.h"
#include "support/loopback_http_server.h"
#include "support/mxpeg_stream_writer.h"
#include "support/thread_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 330 x 250: rows of 990 bytes, so the image's rows are padded to 992.
constexpr int frameWidth = 330;
constexpr int frameHeight = 250;

// The grey level frame number n shows in tile row r: flat 16x16 tiles code the number,
// and the rows differ so that a misplaced row shows.
int greyLevel(int number, int tileRow)
{
    return 16 + 6 * number + 3 * tileRow;
}

mxpegtest::RgbPicture numberedFrame(int number)
{
    mxpegtest::RgbPicture picture{frameWidth, frameHeight, {}};
    picture.rgb.resize(static_cast<size_t>(frameWidth) * frameHeight * 3);
    for (int y = 0; y < frameHeight; ++y)
        std::memset(picture.rgb.data() + static_cast<size_t>(y) * frameWidth * 3, greyLevel(number, y / 16),
                    static_cast<size_t>(frameWidth) * 3);
    return picture;
}

enum class StreamKind { mxpeg, jpeg };

// The frames 0..count-1, each in a piece of its own after a pause; a plain JPEG stream
// carries the tables in every frame.
std::vector<ytest::ReplyPiece> numberedStream(StreamKind kind, int count, std::chrono::milliseconds pause)
{
    mxpegtest::MxpegWriterSettings settings;
    settings.quality = 90;
    settings.tablesInEveryFrame = kind == StreamKind::jpeg;
    mxpegtest::MxpegStreamWriter writer(settings);
    std::vector<ytest::ReplyPiece> pieces;
    for (int number = 0; number < count; ++number) {
        mxpegtest::Bytes frame = writer.frame(numberedFrame(number));
        pieces.push_back({std::string(frame.begin(), frame.end()), number == 0 ? 0ms : pause});
    }
    return pieces;
}

// The frame number an image shows, after checking that every row holds its tile row's
// level within 2 and the image is the stream's size at 72 dpi; -1 when it does not.
int frameNumberOf(HYImage image)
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

class MobotixStreamClientTest : public ::testing::Test {
protected:
    static std::string streamUrl(int port, const std::string& credentials = "")
    {
        return "http://" + credentials + "127.0.0.1:" + std::to_string(port) +
               "/control/faststream.jpg?stream=MxPEG&camera=live&error=current";
    }

    static std::unique_ptr<MobotixStreamClient> startClient(const std::string& url)
    {
        std::unique_ptr<MobotixStreamClient> client;
        EXPECT_EQ(Y_OK, MobotixStreamClient::Create(url, &client));
        if (client) {
            EXPECT_EQ(Y_OK, client->Start());
        }
        return client;
    }

    // Frame numbers until the stream ends (-7); other results fail the test.
    static std::vector<int> framesUntilEnd(MobotixStreamClient& client)
    {
        std::vector<int> numbers;
        for (int attempt = 0; attempt < 100; ++attempt) {
            HYImage image = nullptr;
            YResult result = client.GetFrame(&image);
            if (result == Y_ERROR_INVALID_OPERATION) return numbers;
            EXPECT_EQ(Y_OK, result);
            if (result != Y_OK) return numbers;
            numbers.push_back(frameNumberOf(image));
            YObjectFree(image);
        }
        ADD_FAILURE() << "the stream did not end";
        return numbers;
    }

    void SetUp() override { framework_.emplace(mx::getStaticComponentList()); }

    std::optional<mx::Framework> framework_;
};

class MobotixStreamKindTest : public MobotixStreamClientTest,
                              public ::testing::WithParamInterface<StreamKind> {};

TEST_P(MobotixStreamKindTest, HandsOutRisingFramesThenEndsAtOnce)
{
    constexpr int frameCount = 8;
    ytest::LoopbackServer server([](const std::string&, size_t) {
        return ytest::httpStreamReply(numberedStream(GetParam(), frameCount, 60ms), ytest::HttpStreamEnd::close);
    });
    auto client = startClient(streamUrl(server.port()));
    ASSERT_TRUE(client);

    std::vector<int> numbers = framesUntilEnd(*client);
    ASSERT_GE(numbers.size(), 3u);
    for (size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_GE(numbers[i], 0);
        if (i > 0) {
            EXPECT_GT(numbers[i], numbers[i - 1]);
        }
    }
    // The parser hands a frame on when the next one starts: the last never comes.
    EXPECT_LT(numbers.back(), frameCount - 1);

    const auto start = Clock::now();
    HYImage image = nullptr;
    EXPECT_EQ(Y_ERROR_INVALID_OPERATION, client->GetFrame(&image));
    EXPECT_EQ(nullptr, image);
    EXPECT_LT(Clock::now() - start, 200ms);
}

INSTANTIATE_TEST_SUITE_P(Streams, MobotixStreamKindTest, ::testing::Values(StreamKind::mxpeg, StreamKind::jpeg));

TEST_F(MobotixStreamClientTest, SilentCameraTimesOutAndStopsPromptly)
{
    ytest::LoopbackServer server(
        [](const std::string&, size_t) { return ytest::httpStreamReply({}, ytest::HttpStreamEnd::silent); });
    auto client = startClient(streamUrl(server.port()));
    ASSERT_TRUE(client);
    ASSERT_TRUE(server.waitForRequests(1, 2s));

    auto start = Clock::now();
    HYImage image = nullptr;
    EXPECT_EQ(Y_ERROR_IO, client->GetFrame(&image));
    EXPECT_LT(Clock::now() - start, 1500ms);

    start = Clock::now();
    client->Stop();
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(Y_ERROR_INVALID_OPERATION, client->GetFrame(&image));
}

TEST_F(MobotixStreamClientTest, StopsMidStreamAndStartsNoMore)
{
    ytest::LoopbackServer server([](const std::string&, size_t) {
        return ytest::httpStreamReply(numberedStream(StreamKind::mxpeg, 30, 50ms), ytest::HttpStreamEnd::close);
    });
    auto client = startClient(streamUrl(server.port()));
    ASSERT_TRUE(client);
    HYImage image = nullptr;
    ASSERT_EQ(Y_OK, client->GetFrame(&image));
    YObjectFree(image);

    const auto start = Clock::now();
    client->Stop();
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(Y_ERROR_INVALID_OPERATION, client->Start());
}

TEST_F(MobotixStreamClientTest, SendsCredentialsAsBasicAuthorisation)
{
    ytest::LoopbackServer server(
        [](const std::string&, size_t) { return ytest::httpStreamReply({}, ytest::HttpStreamEnd::close); });
    auto client = startClient(streamUrl(server.port(), "user:secret@"));
    ASSERT_TRUE(client);
    ASSERT_TRUE(server.waitForRequests(1, 2s));
    const std::string request = server.requests().at(0);
    EXPECT_EQ("/control/faststream.jpg?stream=MxPEG&camera=live&error=current", ytest::httpTarget(request));
    EXPECT_EQ("Basic dXNlcjpzZWNyZXQ=", ytest::httpHeader(request, "Authorization"));
    HYImage image = nullptr;
    EXPECT_EQ(Y_ERROR_INVALID_OPERATION, client->GetFrame(&image));
}

TEST_F(MobotixStreamClientTest, SpeaksHttpOnly)
{
    auto client = startClient("file:///etc/hostname?http");
    ASSERT_TRUE(client);
    HYImage image = nullptr;
    EXPECT_EQ(Y_ERROR_INVALID_OPERATION, client->GetFrame(&image));
    EXPECT_EQ(nullptr, image);
}

TEST_F(MobotixStreamClientTest, RepeatedStartAndStopLeavesNoThread)
{
    ytest::LoopbackServer server([](const std::string&, size_t) {
        return ytest::httpStreamReply(numberedStream(StreamKind::mxpeg, 4, 20ms), ytest::HttpStreamEnd::silent);
    });
    const int threadsBefore = ytest::threadCount();
    for (int cycle = 0; cycle < 12; ++cycle) {
        auto client = startClient(streamUrl(server.port()));
        ASSERT_TRUE(client);
        if (cycle % 2 == 0) {
            HYImage image = nullptr;
            if (client->GetFrame(&image, 300ms) == Y_OK) YObjectFree(image);
        }
        client->Stop();
    }
    EXPECT_TRUE(ytest::threadCountReturnsTo(threadsBefore));
}

TEST_F(MobotixStreamClientTest, StoppingOneCameraLeavesTheOtherDecoding)
{
    auto responder = [](const std::string&, size_t) {
        return ytest::httpStreamReply(numberedStream(StreamKind::mxpeg, 12, 40ms), ytest::HttpStreamEnd::close);
    };
    ytest::LoopbackServer first(responder), second(responder);
    auto stopped = startClient(streamUrl(first.port()));
    auto decoding = startClient(streamUrl(second.port()));
    ASSERT_TRUE(stopped && decoding);
    HYImage image = nullptr;
    ASSERT_EQ(Y_OK, decoding->GetFrame(&image));
    YObjectFree(image);
    stopped->Stop();
    std::vector<int> numbers = framesUntilEnd(*decoding);
    EXPECT_FALSE(numbers.empty());
}

TEST_F(MobotixStreamClientTest, WithoutFrameworkFailsForMemory)
{
    framework_.reset();
    std::unique_ptr<MobotixStreamClient> client;
    EXPECT_EQ(Y_ERROR_OUT_OF_MEMORY, MobotixStreamClient::Create("http://127.0.0.1:1/", &client));
    EXPECT_FALSE(client);
}

} // namespace
