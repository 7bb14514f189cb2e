#include "modules/mobotix/MobotixStreamClient.h"

#include "core/YErrors.h"
#include "core/YObject.h"
#include "modules/mobotix/mxpeg/Framework.h"
#include "modules/mobotix/mxpeg/StaticComponentList.h"
#include "modules/mobotix/mobotix_streams.h"
#include "support/error_assertions.h"
#include "support/loopback_http_stream.h"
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
using namespace mobotixtest;
using Clock = std::chrono::steady_clock;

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
    const std::vector<ytest::ReplyPiece> stream = numberedStream(GetParam(), frameCount, 60ms);
    ytest::LoopbackServer server([stream](const std::string&, size_t) {
        return ytest::httpStreamReply(stream, ytest::HttpStreamEnd::close);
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

INSTANTIATE_TEST_SUITE_P(Streams, MobotixStreamKindTest, ::testing::Values(StreamKind::mxpeg, StreamKind::jpeg,
                                                                             StreamKind::multipartJpeg));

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
    const std::vector<ytest::ReplyPiece> stream = numberedStream(StreamKind::mxpeg, 20, 50ms);
    ytest::LoopbackServer server([stream](const std::string&, size_t) {
        return ytest::httpStreamReply(stream, ytest::HttpStreamEnd::close);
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
    const std::vector<ytest::ReplyPiece> stream = numberedStream(StreamKind::mxpeg, 4, 20ms);
    ytest::LoopbackServer server([stream](const std::string&, size_t) {
        return ytest::httpStreamReply(stream, ytest::HttpStreamEnd::silent);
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
    const std::vector<ytest::ReplyPiece> stream = numberedStream(StreamKind::mxpeg, 12, 40ms);
    auto responder = [stream](const std::string&, size_t) {
        return ytest::httpStreamReply(stream, ytest::HttpStreamEnd::close);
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
