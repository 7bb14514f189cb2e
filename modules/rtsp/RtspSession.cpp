// Opening, playing, keeping alive and tearing down an RTSP session.
#include "modules/rtsp/RtspSession.h"

#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "modules/rtsp/RtpReceiver.h"
#include "modules/rtsp/RtspRequests.h"
#include "modules/rtsp/RtspText.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Splits "host", "host:port", "[v6]" or "[v6]:port"; false for a port that is not a
// number from 1 to 65535. Without a port, *port stays as it is.
bool splitHostPort(const std::string& authority, std::string* host, int* port)
{
    // Holds what follows the host, its colon included: "cam:554" leaves ":554", and "[::1]:554"
    // gives the host "::1" with the same rest.
    std::string rest;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        *host = authority.substr(1, close - 1);
        rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
    } else {
        size_t colon = authority.find(':');
        *host = authority.substr(0, colon);
        if (colon != std::string::npos) rest = authority.substr(colon);
    }
    if (rest.empty()) return true;
    std::string digits = rest.substr(1);
    // At most five digits keeps the value within atoi's range; 65536 to 99999 still pass here and
    // are turned down by the range check below. "cam:" fails because no digit follows the colon.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = std::atoi(digits.c_str());
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

// Sends the next request of the session; cseq is incremented first.
YResult query(RtspSession* session, RtspRequest request, char** ppResponse)
{
    // Counted before the send, so a request that fails has used up its number too; a new record
    // starts at 0 and its OPTIONS carries 1.
    ++session->cseq;
    std::string text = RtspFormatRequest(*session, request, session->cseq);
    return RtspQuery(text.c_str(), session->socket, ppResponse);
}

// A header value that must be present; the missing header fails without a message of
// its own.
YResult requiredHeader(const char* response, const char* name, char* value, size_t capacity)
{
    // Only a negative count is a failure: a header that is there with an empty value returns 0 and
    // passes.
    if (HeaderGetValue(response, name, capacity, value) < 0) return y::raise(Y_ERROR_FAILED);
    return 0;
}

// Connects, sends OPTIONS, DESCRIBE and SETUP and fills the record from the answers.
YResult negotiate(RtspSession* session, const std::string& connectHost)
{
    // The order matters because each step supplies the next: DESCRIBE gives the control value and,
    // for Cisco, the base that SETUP addresses.
    Y_RETURN_IF_FAILED(TcpConnect(connectHost.c_str(), &session->socket, session->port));
    Y_RETURN_IF_FAILED(query(session, RtspRequest::options, nullptr));

    char* description = nullptr;
    Y_RETURN_IF_FAILED(query(session, RtspRequest::describe, &description));
    // The result is held back rather than returned at once, so that description is freed on
    // failure as well.
    YResult result = SdpParse(description, session);
    if (result >= 0 && session->form == RtspForm::cisco)
        result = requiredHeader(description, "Content-Base: ", session->contentBase, sizeof session->contentBase);
    YMemFree(description);
    Y_RETURN_IF_FAILED(result);

    YInt32 clientPort = 0;
    // Must come before SETUP, whose Transport line announces this port and the one above it.
    Y_RETURN_IF_FAILED(RtpProbeClientPort(&clientPort));
    session->clientPort = clientPort;

    char* setup = nullptr;
    Y_RETURN_IF_FAILED(query(session, RtspRequest::setup, &setup));
    result = requiredHeader(setup, "Session: ", session->session, sizeof session->session);
    YMemFree(setup);
    Y_RETURN_IF_FAILED(result);
    // A time-out parameter after the id is not part of it.
    char* parameters = std::strchr(session->session, ';');
    // "1234;timeout=60" becomes "1234", the form sent back in later Session lines.
    if (parameters != nullptr) *parameters = '\0';
    return 0;
}

YResult open(RtspForm form, const char* url, const char* sessionId, const char* channelId, const char* channelName,
             int port, RtspSession** ppSession)
{
    Y_CHECK_NOT_NULL(url);
    Y_CHECK_NOT_NULL(ppSession);
    *ppSession = nullptr;
    void* block = nullptr;
    // Zeroing makes cseq 0 and the text fields empty, so those a form does not fill are still
    // valid strings.
    Y_RETURN_IF_FAILED(YMemAllocZeroed(sizeof(RtspSession), &block));
    auto* session = static_cast<RtspSession*>(block);
    session->form = form;
    // Set before the first step that can fail, since the failure path closes whatever socket
    // holds.
    session->socket = platform::noSocket;
    session->port = port;

    std::string authority = UrlAuthority(url);
    std::string connectHost;
    int urlPort = port;
    YResult result = 0;
    if (!splitHostPort(authority, &connectHost, &urlPort)) {
        result = y::raise(Y_ERROR_FAILED, L"Could not connect to the server");
    } else if (form == RtspForm::cisco) {
        // The URL is the camera's HTTP address: its port is not the RTSP port.
        bool bracketed = !authority.empty() && authority[0] == '[';
        // An IPv6 host gets its brackets back for use in the request URL, while connectHost stays
        // bare for the connect.
        CopyText(session->host, sizeof session->host, bracketed ? ("[" + connectHost + "]").c_str() : connectHost.c_str());
        CopyText(session->sessionId, sizeof session->sessionId, sessionId != nullptr ? sessionId : "");
        CopyText(session->channelId, sizeof session->channelId, channelId != nullptr ? channelId : "");
        CopyText(session->channelName, sizeof session->channelName, channelName != nullptr ? channelName : "");
    } else {
        CopyText(session->host, sizeof session->host, authority.c_str());
        CopyText(session->url, sizeof session->url, url);
        const char* scheme = std::strstr(session->url, "://");
        const char* slash = std::strchr(scheme != nullptr ? scheme + 3 : session->url, '/');
        CopyText(session->path, sizeof session->path, slash != nullptr ? slash : "");
        session->port = urlPort;
    }
    if (result >= 0) result = negotiate(session, connectHost);
    if (result < 0) {
        // Also closes the connection if negotiate had opened one, so a failed open leaves the
        // caller nothing to free.
        RtspSessionFree(session);
        return result;
    }
    *ppSession = session;
    return 0;
}

} // namespace

YResult RtspSessionOpen(const char* url, const char* sessionId, const char* channelId, const char* channelName,
                        int port, RtspSession** ppSession)
{
    return open(RtspForm::cisco, url, sessionId, channelId, channelName, port, ppSession);
}

YResult RtspSessionOpen(RtspForm form, int port, const char* url, RtspSession** ppSession)
{
    return open(form, url, nullptr, nullptr, nullptr, port, ppSession);
}

YResult RtspPlay(RtspSession* session)
{
    Y_CHECK_NOT_NULL(session);
    YResult result = query(session, RtspRequest::play, nullptr);
    // The keep-alives after PLAY count from 1 again.
    session->cseq = 0;
    // The result is returned only after the reset, so the count starts over even when PLAY fails.
    return result;
}

YResult RtspKeepAlive(RtspSession* session)
{
    Y_CHECK_NOT_NULL(session);
    // Waits for the answer, so the calling thread can be held until the time-out; RtspQuery frees
    // the answer's text.
    return query(session, RtspRequest::keepAlive, nullptr);
}

YResult RtspTeardown(RtspSession* session)
{
    Y_CHECK_NOT_NULL(session);
    // The connection and the record stay in place, also on failure, until RtspSessionFree releases
    // them.
    YResult result = query(session, RtspRequest::teardown, nullptr);
    session->cseq = 0;
    return result;
}

void RtspSessionFree(RtspSession* session)
{
    if (session == nullptr) return;
    platform::socketClose(session->socket);
    YMemFree(session);
}
