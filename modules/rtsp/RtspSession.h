// The control side of the RTSP client: one TCP connection per capturing camera, the
// request texts of the three request forms, the reading and checking of responses, the
// choice of a video track in the SDP description, keep-alive and tear-down.
//
// Calling order: RtspSessionOpen; RtspPlay (after the RTP receiver was created on the
// session's client port); RtspKeepAlive while the stream runs; RtspTeardown; then
// RtspSessionFree. A session is used by one thread at a time.
#pragma once

#include "core/YTypes.h"
#include "platform/net.h"

// Which camera family's request texts the session sends.
enum class RtspForm { cisco, axis, pixord };

struct RtspSession {
    RtspForm form;
    char host[128];        // the URL's text between "://" and the next "/"
    char url[128];         // the camera URL as written
    char path[128];        // the URL from the first "/" after the host on
    char sessionId[128];   // Cisco: the camera's HTTP session id
    char channelId[128];   // Cisco
    char channelName[128]; // Cisco
    char session[128];     // the SETUP response's "Session: " value, cut at ";"
    char contentBase[128]; // Cisco: the DESCRIBE response's "Content-Base: " value
    YInt32 cseq;           // last CSeq sent
    YInt32 port;           // the server port connected to
    YInt32 clientPort;     // even UDP port P of the receiver; P and P+1 are announced
    char fmtp[2048];       // the chosen track's fmtp value after its first blank
    char rtpmap[128];      // the chosen track's rtpmap value after its first blank
    char control[128];     // the chosen track's control value after its first ":"
    YInt32 payloadType;    // the chosen video track's payload type
    platform::Socket socket;
};

// Cisco form: the host comes from the camera's HTTP URL without its port; the
// connection goes to port.
YResult RtspSessionOpen(const char* url, const char* sessionId, const char* channelId, const char* channelName,
                        int port, RtspSession** ppSession);
// Axis and PiXORD forms: the connection goes to the URL's port, or to port when the URL
// names none.
YResult RtspSessionOpen(RtspForm form, int port, const char* url, RtspSession** ppSession);

YResult RtspPlay(RtspSession* session);
YResult RtspKeepAlive(RtspSession* session);
YResult RtspTeardown(RtspSession* session);

// Closes the session's connection and frees the record (NULL does nothing).
void RtspSessionFree(RtspSession* session);

// Sends the request, reads the response and checks its status line. With a NULL
// out-argument the response is freed; otherwise the caller frees it with YMemFree.
YResult RtspQuery(const char* request, platform::Socket socket, char** ppResponse);

// Reads one response (header and, when it announces one, its body) into a new
// NUL-terminated text of at most RtspMaxResponse bytes.
YResult RtspReadResponse(platform::Socket socket, char** ppResponse);

// True when the response's status line is "RTSP/1.0 200 OK".
bool RtspResponseIsOk(const char* response);

// Connects to host and port within the connect time-out and bounds every later send and
// receive on the socket.
YResult TcpConnect(const char* host, platform::Socket* pSocket, int port);

// Chooses the video track of the SDP body in the response and fills payloadType,
// rtpmap, fmtp and control.
YResult SdpParse(const char* response, RtspSession* session);

constexpr size_t RtspMaxResponse = 64 * 1024;
