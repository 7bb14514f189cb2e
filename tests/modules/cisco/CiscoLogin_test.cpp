// The Cisco camera login against a scripted camera on the loopback address: the three
// login requests and the logout with their encoded values, the answer checks and the
// session-id cut, and the state a failed login leaves.
#include "modules/cisco/CiscoLogin.h"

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
using ytest::queryValue;

namespace {

const HttpAnswer loginSuccess = {"sessionID: ab&c #1\r\n", "<Result>Success</Result>"};

std::string pathOf(const std::string& requestLine)
{
    size_t start = requestLine.find(' ') + 1;
    return requestLine.substr(start, requestLine.find_first_of("? ", start) - start);
}

TEST(CiscoLogin, SendsTheThreeLoginRequestsAndTheLogoutWithEncodedValues)
{
    LoopbackHttpServer server;
    server.answer("/System.xml", loginSuccess);
    const std::string url = server.baseUrl();

    CiscoLoginState state;
    ASSERT_EQ(CiscoLogin(&state, url.c_str(), "a b&c", "p#1%"), Y_OK);
    EXPECT_STREQ(state.sessionId, "ab&c #1");
    ASSERT_EQ(CiscoLogout(&state, url.c_str()), Y_OK);
    EXPECT_EQ(state.http, nullptr);
    EXPECT_STREQ(state.sessionId, "");

    ASSERT_TRUE(server.waitForRequests(4, 1s));
    auto lines = server.requestLines();
    ASSERT_EQ(lines.size(), 4u);
    const char* paths[] = {"/System.xml", "/StreamingSetting.xml", "/SRTPKeySetting.xml", "/System.xml"};
    const char* actions[] = {"login", "getStreamingSetting", "get", "logout"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(pathOf(lines[i]), paths[i]);
        EXPECT_EQ(queryValue(lines[i], "version"), "1.0");
        EXPECT_EQ(queryValue(lines[i], "action"), actions[i]);
        EXPECT_EQ(lines[i].find(' ', 4), lines[i].rfind(' ')) << "a blank reached the request line";
    }
    EXPECT_EQ(queryValue(lines[0], "userName"), "a b&c");
    EXPECT_EQ(queryValue(lines[0], "password"), "p#1%");
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(queryValue(lines[i], "sessionID"), "ab&c #1") << lines[i];
}

TEST(CiscoLogin, RefusedLoginLeavesNoHandleAndNoSession)
{
    struct Case {
        const char* name;
        HttpAnswer answer;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"no success", {"sessionID: 42\r\n", "<Result>Failed</Result>"}, L"Login failed"},
        {"no session id", {"", "<Result>Success</Result>"}, L"Invalid login"},
        {"empty answer", {"", ""}, L"Login failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        server.answer("/System.xml", c.answer);
        CiscoLoginState state;
        EXPECT_Y_ERROR(CiscoLogin(&state, server.baseUrl().c_str(), "admin", "secret"), Y_ERROR_FAILED, c.message);
        EXPECT_EQ(state.http, nullptr);
        EXPECT_STREQ(state.sessionId, "");
        EXPECT_EQ(server.requestLines().size(), 1u);
    }
}

// The settings requests belong to the login: one that fails fails the login.
TEST(CiscoLogin, FailedSettingsRequestFailsTheLogin)
{
    for (const char* path : {"/StreamingSetting.xml", "/SRTPKeySetting.xml"}) {
        SCOPED_TRACE(path);
        LoopbackHttpServer server;
        server.answer("/System.xml", loginSuccess);
        server.answer(path, {"", std::string(2 * CiscoHttpMaxAnswer, 'x')});
        CiscoLoginState state;
        EXPECT_Y_ERROR(CiscoLogin(&state, server.baseUrl().c_str(), "admin", "secret"), Y_ERROR_FILE_NOT_FOUND,
                       L"HTTP transfer failed");
        EXPECT_EQ(state.http, nullptr);
        EXPECT_STREQ(state.sessionId, "");
    }
}

TEST(CiscoLogin, UnreachableCameraFailsTheLogin)
{
    CiscoLoginState state;
    EXPECT_Y_ERROR(CiscoLogin(&state, "http://127.0.0.1:1", "admin", "secret"), Y_ERROR_FILE_NOT_FOUND,
                   L"HTTP transfer failed");
    EXPECT_EQ(state.http, nullptr);
}

TEST(CiscoLogin, SessionIdIsCutAtLineEndAndWithinItsField)
{
    const std::string longId(200, 'i');
    struct Case {
        std::string answer;
        std::string sessionId;
    };
    const Case cases[] = {
        {">Success< sessionID: 17\r\nX: y", "17"},
        {">Success< sessionID: 17\nX: y", "17"},
        {">Success< sessionID: 17", "17"},
        {">Success< sessionID: ", ""},
        {"sessionID: a b\r\n>Success<", "a b"},
        // 128 characters from the name's start, the NUL included: 116 of the id.
        {">Success< sessionID: " + longId + "\r\n", longId.substr(0, 116)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        char sessionId[CiscoSessionIdSize];
        ASSERT_EQ(CiscoReadLoginAnswer(c.answer.c_str(), sessionId), Y_OK);
        EXPECT_EQ(std::string(sessionId), c.sessionId);
    }
    char sessionId[CiscoSessionIdSize];
    EXPECT_Y_ERROR(CiscoReadLoginAnswer("Success sessionID: 1", sessionId), Y_ERROR_FAILED, L"Login failed");
    EXPECT_Y_ERROR(CiscoReadLoginAnswer(">Success< sessionid: 1", sessionId), Y_ERROR_FAILED, L"Invalid login");
}

} // namespace
