// The Cisco module's HTTP client against a scripted server on the loopback address: the
// answer text with and without headers, the kept handle, the answer's bound, the schemes
// spoken, the time-out and the query encoding.
#include "modules/cisco/CiscoHttp.h"

#include "core/YErrors.h"
#include "support/error_assertions.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace std::chrono_literals;
using ytest::HttpAnswer;
using ytest::LoopbackHttpServer;

namespace {

TEST(CiscoHttp, AnswersWithOrWithoutHeadersOnAKeptOrPassingHandle)
{
    LoopbackHttpServer server;
    server.answer("/System.xml", {"X-Camera: 4300\r\n", "<Result>Success</Result>"});
    const std::string url = server.baseUrl() + "/System.xml?version=1.0";

    CURL* kept = nullptr;
    std::string answer;
    ASSERT_EQ(CiscoHttpGet(&kept, url.c_str(), &answer, true), Y_OK);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(answer.find("X-Camera: 4300\r\n"), std::string::npos);
    EXPECT_EQ(answer.substr(answer.size() - 24), "<Result>Success</Result>");
    ASSERT_NE(kept, nullptr);

    CURL* before = kept;
    ASSERT_EQ(CiscoHttpGet(&kept, url.c_str(), &answer, false), Y_OK);
    EXPECT_EQ(answer, "<Result>Success</Result>");
    EXPECT_EQ(kept, before);
    CiscoHttpClose(&kept);
    EXPECT_EQ(kept, nullptr);
    CiscoHttpClose(&kept); // an empty slot does nothing

    ASSERT_EQ(CiscoHttpGet(nullptr, url.c_str(), &answer, false), Y_OK);
    EXPECT_EQ(answer, "<Result>Success</Result>");
    ASSERT_TRUE(server.waitForRequests(3, 1s));
    EXPECT_EQ(server.requestLines()[0], "GET /System.xml?version=1.0 HTTP/1.1");
}

TEST(CiscoHttp, AnswerIsBoundedAtOneMebibyte)
{
    LoopbackHttpServer server;
    server.answer("/limit", {"", std::string(CiscoHttpMaxAnswer, 'a')});
    server.answer("/huge", {"", std::string(5 * CiscoHttpMaxAnswer, 'a')});
    std::string answer;
    ASSERT_EQ(CiscoHttpGet(nullptr, (server.baseUrl() + "/limit").c_str(), &answer, false), Y_OK);
    EXPECT_EQ(answer.size(), CiscoHttpMaxAnswer);
    EXPECT_Y_ERROR(CiscoHttpGet(nullptr, (server.baseUrl() + "/huge").c_str(), &answer, false),
                   Y_ERROR_FILE_NOT_FOUND, L"HTTP transfer failed");
    EXPECT_TRUE(answer.empty());
}

TEST(CiscoHttp, SpeaksOnlyHttpAndHttps)
{
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/http", "dict://127.0.0.1/http", "no scheme"}) {
        SCOPED_TRACE(url);
        std::string answer;
        EXPECT_Y_ERROR(CiscoHttpGet(nullptr, url, &answer, false), Y_ERROR_FILE_NOT_FOUND, L"HTTP transfer failed");
    }
}

// Port 1 on the loopback address: nothing listens there, the connection is refused.
TEST(CiscoHttp, UnreachableCameraFails)
{
    std::string answer;
    EXPECT_Y_ERROR(CiscoHttpGet(nullptr, "http://127.0.0.1:1/System.xml", &answer, false), Y_ERROR_FILE_NOT_FOUND,
                   L"HTTP transfer failed");
}

// A camera that accepts the connection and never answers fails the request once the
// transfer time-out passed (10 s: run only in the optimised build).
TEST(CiscoHttp, SilentCameraFailsWithinTheTransferTimeOut)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "waits for the 10 s transfer time-out";
#endif
    LoopbackHttpServer server;
    server.answer("/System.xml", {"", "", true});
    std::string answer;
    auto start = std::chrono::steady_clock::now();
    EXPECT_Y_ERROR(CiscoHttpGet(nullptr, (server.baseUrl() + "/System.xml").c_str(), &answer, true),
                   Y_ERROR_FILE_NOT_FOUND, L"HTTP transfer failed");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 12s);
}

TEST(CiscoHttp, EscapingLeavesNoByteThatChangesAQuery)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"admin", "admin"},          {"a b&c", "a%20b%26c"},      {"p#1%", "p%231%25"},
        {"x\r\ny=1", "x%0D%0Ay%3D1"}, {"-._~", "-._~"},            {"/?+", "%2F%3F%2B"},
        {"", ""},
    };
    for (const Case& c : cases) {
        WipedText text(3 * 16 + 1);
        text += "q=";
        CiscoHttpAppendEscaped(&text, c.text);
        EXPECT_EQ(std::string(text.c_str()), std::string("q=") + c.escaped) << c.text;
    }
}

} // namespace
