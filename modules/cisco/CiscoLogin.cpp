#include "modules/cisco/CiscoLogin.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "modules/cisco/CiscoHttp.h"

#include <string.h>

#include <string>

namespace {

constexpr char sessionIdName[] = "sessionID: ";
constexpr size_t sessionIdNameLength = sizeof sessionIdName - 1;

// The longest fixed text of a request's URL after the base URL.
constexpr size_t queryTextMax = 96;

// Room for the base URL, the fixed query text and the escaped values.
size_t urlCapacity(const char* url, std::initializer_list<const char*> values)
{
    size_t capacity = strlen(url) + queryTextMax + 1;
    for (const char* value : values) capacity += 3 * strlen(value);
    return capacity;
}

// GETs base + query + the session id (escaped), with headers when asked; the answer is
// not used.
YResult getWithSession(CiscoLoginState* state, const char* url, const char* query, bool withHeaders)
{
    WipedText request(urlCapacity(url, {state->sessionId}));
    request += url;
    request += query;
    CiscoHttpAppendEscaped(&request, state->sessionId);
    std::string answer;
    return CiscoHttpGet(&state->http, request.c_str(), &answer, withHeaders);
}

YResult login(CiscoLoginState* state, const char* url, const char* userName, const char* password)
{
    {
        // The login query carries the password because the camera's protocol asks for
        // it there; the URL is wiped once sent.
        WipedText request(urlCapacity(url, {userName, password}));
        request += url;
        request += "/System.xml?version=1.0&action=login&userName=";
        CiscoHttpAppendEscaped(&request, userName);
        request += "&password=";
        CiscoHttpAppendEscaped(&request, password);
        std::string answer;
        Y_RETURN_IF_FAILED(CiscoHttpGet(&state->http, request.c_str(), &answer, true));
        Y_RETURN_IF_FAILED(CiscoReadLoginAnswer(answer.c_str(), state->sessionId));
    }
    Y_RETURN_IF_FAILED(
        getWithSession(state, url, "/StreamingSetting.xml?version=1.0&action=getStreamingSetting&sessionID=", true));
    return getWithSession(state, url, "/SRTPKeySetting.xml?version=1.0&action=get&sessionID=", true);
}

void forget(CiscoLoginState* state)
{
    CiscoHttpClose(&state->http);
    explicit_bzero(state->sessionId, sizeof state->sessionId);
}

} // namespace

YResult CiscoReadLoginAnswer(const char* answer, char (&sessionId)[CiscoSessionIdSize])
{
    Y_CHECK_NOT_NULL(answer);
    sessionId[0] = '\0';
    if (strstr(answer, ">Success<") == nullptr) return y::raise(Y_ERROR_FAILED, L"Login failed");
    const char* name = strstr(answer, sessionIdName);
    if (name == nullptr) return y::raise(Y_ERROR_FAILED, L"Invalid login");
    const char* value = name + sessionIdNameLength;
    size_t length = strcspn(value, "\r\n");
    size_t room = CiscoSessionIdSize - 1 - sessionIdNameLength;
    if (length > room) length = room;
    memcpy(sessionId, value, length);
    sessionId[length] = '\0';
    return Y_OK;
}

YResult CiscoLogin(CiscoLoginState* state, const char* url, const char* userName, const char* password)
{
    Y_CHECK_NOT_NULL(state);
    Y_CHECK_NOT_NULL(url);
    Y_CHECK_NOT_NULL(userName);
    Y_CHECK_NOT_NULL(password);
    forget(state); // a login starts anew
    YResult result = login(state, url, userName, password);
    if (result < 0) forget(state);
    return result;
}

YResult CiscoLogout(CiscoLoginState* state, const char* url)
{
    Y_CHECK_NOT_NULL(state);
    Y_CHECK_NOT_NULL(url);
    YResult result = getWithSession(state, url, "/System.xml?version=1.0&action=logout&sessionID=", false);
    forget(state);
    return result;
}
