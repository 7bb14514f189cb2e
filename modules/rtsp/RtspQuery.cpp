// The request/response exchange on the RTSP connection: connecting, sending a request,
// reading one response within its size and time bounds, and checking its status.
#include "core/YCheck.h"
#include "core/YErrors.h"
#include "core/YMemory.h"
#include "modules/rtsp/RtspSession.h"
#include "modules/rtsp/RtspText.h"

#include <chrono>
#include <cstring>
#include <string>

using namespace std::chrono_literals;

namespace {

// A camera that stops answering must not hold the caller: the connect, and each send and
// response on the connection, give up after this long.
constexpr auto ioTimeout = 5000ms;

constexpr char okStatus[] = "RTSP/1.0 200 OK\r\n";
constexpr size_t receiveChunk = 1024;

YResult queryFailed()
{
    return y::raise(Y_ERROR_FAILED, L"Could not perform RTSP query");
}

// The body length that the header announces: 0 without "Content-length: ", false for a
// value that is not a plain decimal count.
bool announcedBodyLength(const std::string& header, size_t* length)
{
    char value[32];
    int count = HeaderGetValue(header.c_str(), "Content-length: ", sizeof value, value);
    *length = 0;
    if (count == -1) return true;
    if (count <= 0) return false;
    size_t parsed = 0;
    int i = 0;
    for (; i < count && value[i] >= '0' && value[i] <= '9'; ++i) {
        parsed = parsed * 10 + static_cast<size_t>(value[i] - '0');
        if (parsed > RtspMaxResponse) return false;
    }
    if (i == 0) return false;
    while (i < count && (value[i] == ' ' || value[i] == '\t')) ++i;
    if (i != count) return false;
    *length = parsed;
    return true;
}

std::chrono::milliseconds remaining(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left < 0ms ? 0ms : left;
}

} // namespace

YResult TcpConnect(const char* host, platform::Socket* pSocket, int port)
{
    Y_CHECK_NOT_NULL(host);
    Y_CHECK_NOT_NULL(pSocket);
    *pSocket = platform::noSocket;
    int error = 0;
    platform::Socket socket = platform::noSocket;
    platform::ConnectFailure failure = platform::tcpConnect(host, port, ioTimeout, &socket, &error);
    if (failure == platform::ConnectFailure::socket) return y::raise(Y_ERROR_FAILED, L"Could not create socket");
    if (failure != platform::ConnectFailure::none || platform::socketSetTimeouts(socket, ioTimeout) != 0) {
        platform::socketClose(socket);
        return y::raise(Y_ERROR_FAILED, L"Could not connect to the server");
    }
    *pSocket = socket;
    return 0;
}

YResult RtspReadResponse(platform::Socket socket, char** ppResponse)
{
    Y_CHECK_NOT_NULL(ppResponse);
    *ppResponse = nullptr;
    auto deadline = std::chrono::steady_clock::now() + ioTimeout;
    std::string text;
    bool headerComplete = false;
    size_t expected = 0; // header plus announced body, once the header is complete
    char chunk[receiveChunk];
    // A closed connection, a failed receive or the time-out ends the reading with what
    // has been gathered.
    for (;;) {
        size_t room = headerComplete ? expected - std::min(expected, text.size()) : RtspMaxResponse - text.size();
        if (room == 0) {
            if (headerComplete) break;
            return queryFailed(); // no blank line within the size bound
        }
        if (!platform::socketWaitReadable(socket, remaining(deadline))) break;
        long received = platform::socketReceive(socket, chunk, std::min(room, receiveChunk));
        if (received <= 0) break;
        text.append(chunk, static_cast<size_t>(received));
        if (headerComplete) continue;
        size_t blankLine = text.find("\r\n\r\n");
        if (blankLine == std::string::npos) continue;
        headerComplete = true;
        size_t headerLength = blankLine + 4;
        size_t bodyLength = 0;
        if (!announcedBodyLength(text.substr(0, headerLength), &bodyLength) ||
            headerLength + bodyLength > RtspMaxResponse)
            return queryFailed();
        expected = std::max(headerLength + bodyLength, text.size());
    }
    void* block = nullptr;
    Y_RETURN_IF_FAILED(YMemAlloc(static_cast<YSizeType>(text.size() + 1), &block));
    std::memcpy(block, text.c_str(), text.size() + 1);
    *ppResponse = static_cast<char*>(block);
    return 0;
}

bool RtspResponseIsOk(const char* response)
{
    return response != nullptr && std::strncmp(response, okStatus, sizeof okStatus - 1) == 0;
}

YResult RtspQuery(const char* request, platform::Socket socket, char** ppResponse)
{
    Y_CHECK_NOT_NULL(request);
    if (ppResponse != nullptr) *ppResponse = nullptr;
    if (platform::socketSendAll(socket, request, std::strlen(request)) != 0)
        return y::raise(Y_ERROR_FAILED, L"Failed to send data");
    char* response = nullptr;
    Y_RETURN_IF_FAILED(RtspReadResponse(socket, &response));
    if (!RtspResponseIsOk(response)) {
        YMemFree(response);
        return queryFailed();
    }
    if (ppResponse != nullptr) *ppResponse = response;
    else YMemFree(response);
    return 0;
}
