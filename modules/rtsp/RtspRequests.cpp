/*
 * Renders one RTSP request as text from the fields of a session record; it sends nothing and
 * leaves the record unchanged. RtspFormatRequest creates a Builder and hands it to the function
 * for the session's form, which chooses the request and chains its lines in that form's order. The
 * fields used must already be filled: the control value before SETUP, and the session id before
 * the later requests that carry it.
 */
#include "modules/rtsp/RtspRequests.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Counts the terminating NUL, so a formatted line and a whole request each hold at most 2047
// characters.
constexpr size_t requestCapacity = 2048;
constexpr char userAgent[] = "User-Agent: Yarvelle Vidmod IP Camera driver (proprietary RTSP/RTP implementation 1.0)";
constexpr char ciscoStream[] =
    "rtsp://%s/StreamingSetting?version=1.0&action=getRTSPStream&sessionID=%s&ChannelID=%s&ChannelName=%s";

// The attribute lets the compiler check the arguments against the pattern: parameter 1 is the
// pattern, the arguments begin at 2.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...)
{
    char buffer[requestCapacity] = {};
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

// Builds the request line and header lines; each ends in CR LF, an empty line ends the
// request.
class Builder {
public:
    Builder(const RtspSession& session, int cseq) : session_(session), cseq_(cseq) {}
    Builder& line(const std::string& text)
    {
        text_ += text + "\r\n";
        return *this;
    }
    Builder& cseq() { return line(format("CSeq: %d", cseq_)); }
    Builder& agent() { return line(userAgent); }
    Builder& accept() { return line("Accept: application/sdp"); }
    // Needs clientPort to be set before SETUP is formatted; a client port of 5000 is announced as
    // "5000-5001".
    Builder& transport()
    {
        return line(format("Transport: RTP/AVP;unicast;client_port=%d-%d", session_.clientPort, session_.clientPort + 1));
    }
    Builder& session() { return line(format("Session: %s", session_.session)); }
    Builder& range() { return line("Range: npt=0.000-"); }
    std::string text() const
    {
        std::string whole = text_ + "\r\n";
        if (whole.size() > requestCapacity - 1) whole.resize(requestCapacity - 1);
        return whole;
    }

private:
    const RtspSession& session_;
    int cseq_;
    std::string text_;
};

std::string ciscoUrl(const RtspSession& s)
{
    return format(ciscoStream, s.host, s.sessionId, s.channelId, s.channelName);
}

std::string cisco(const RtspSession& s, RtspRequest request, Builder& b)
{
    switch (request) {
    case RtspRequest::options: return b.line("OPTIONS " + ciscoUrl(s) + "/ RTSP/1.0").cseq().agent().text();
    case RtspRequest::describe: return b.line("DESCRIBE " + ciscoUrl(s) + " RTSP/1.0").cseq().agent().accept().text();
    case RtspRequest::setup:
        return b.line(format("SETUP %s%s RTSP/1.0", s.contentBase, s.control)).cseq().agent().transport().text();
    case RtspRequest::play:
        return b.line(format("PLAY %s RTSP/1.0", s.contentBase)).cseq().session().range().agent().text();
    case RtspRequest::keepAlive:
        return b.line("OPTIONS " + ciscoUrl(s) + "/ RTSP/1.0").cseq().agent().session().text();
    case RtspRequest::teardown:
        // The id is empty when the SETUP answer had a Session header with no value, which
        // negotiate accepts; the stream URL is then used and no Session line is sent.
        if (s.session[0] != '\0')
            return b.line(format("TEARDOWN %s RTSP/1.0", s.contentBase)).cseq().session().range().agent().text();
        return b.line("TEARDOWN " + ciscoUrl(s) + " RTSP/1.0").cseq().agent().text();
    }
    // Reached only for a value outside the enumeration; the caller then gets an empty text.
    return {};
}

std::string axis(const RtspSession& s, RtspRequest request, Builder& b)
{
    switch (request) {
    case RtspRequest::options: return b.line(format("OPTIONS %s RTSP/1.0", s.url)).cseq().agent().text();
    case RtspRequest::describe: return b.line(format("DESCRIBE %s RTSP/1.0", s.path)).cseq().agent().accept().text();
    case RtspRequest::setup:
        return b.line(format("SETUP %s/%s RTSP/1.0", s.url, s.control)).cseq().agent().transport().text();
    case RtspRequest::play: return b.line(format("PLAY %s RTSP/1.0", s.path)).cseq().agent().session().text();
    case RtspRequest::keepAlive:
        return b.line(format("OPTIONS %s RTSP/1.0", s.path)).cseq().agent().session().text();
    case RtspRequest::teardown:
        return b.line(format("TEARDOWN %s RTSP/1.0", s.path)).cseq().agent().session().text();
    }
    return {};
}

std::string pixord(const RtspSession& s, RtspRequest request, Builder& b)
{
    switch (request) {
    case RtspRequest::options: return b.line(format("OPTIONS %s RTSP/1.0", s.url)).cseq().agent().text();
    case RtspRequest::describe: return b.line(format("DESCRIBE %s RTSP/1.0", s.url)).cseq().agent().accept().text();
    // The control value alone is the request's target, so neither the URL nor a base is put before
    // it.
    case RtspRequest::setup: return b.line(format("SETUP %s RTSP/1.0", s.control)).cseq().agent().transport().text();
    case RtspRequest::play: return b.line(format("PLAY %s RTSP/1.0", s.url)).cseq().agent().text();
    case RtspRequest::keepAlive: return b.line(format("OPTIONS %s RTSP/1.0", s.url)).cseq().agent().text();
    case RtspRequest::teardown: return b.line(format("TEARDOWN %s RTSP/1.0", s.url)).cseq().agent().text();
    }
    return {};
}

} // namespace

std::string RtspFormatRequest(const RtspSession& session, RtspRequest request, int cseq)
{
    Builder builder(session, cseq);
    switch (session.form) {
    case RtspForm::cisco: return cisco(session, request, builder);
    case RtspForm::axis: return axis(session, request, builder);
    case RtspForm::pixord: return pixord(session, request, builder);
    }
    return {};
}
