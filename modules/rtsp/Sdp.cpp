// The choice of the video track in the SDP description of a DESCRIBE response.
#include "core/YCheck.h"
#include "core/YErrors.h"
#include "modules/rtsp/RtspSession.h"
#include "modules/rtsp/RtspText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct SdpLine {
    char type;
    const char* value;
};

YResult notParsed()
{
    return y::raise(Y_ERROR_FAILED, L"Could not parse SDP packet");
}

// The body begins three bytes after the first LF that has another LF two bytes on (the
// end of the blank line "\r\n\r\n").
const char* findBody(const char* text)
{
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '\n' && at[1] != '\0' && at[2] == '\n') return at + 3;
    }
    return nullptr;
}

// The payload type: the fourth blank-separated token of "video <port> <transport> <fmt>".
bool videoPayloadType(const char* value, int* payloadType)
{
    const char* at = value;
    for (int skipped = 0; skipped < 3; ++skipped) {
        while (*at != '\0' && *at != ' ') ++at;
        while (*at == ' ') ++at;
    }
    char token[64];
    size_t length = 0;
    while (at[length] != '\0' && at[length] != ' ' && length < sizeof token - 1) ++length;
    std::memcpy(token, at, length);
    token[length] = '\0';
    if (length == 0) return false;
    char* end = nullptr;
    long parsed = std::strtol(token, &end, 10);
    if (*end != '\0' || parsed < 0 || parsed > 127) return false;
    *payloadType = static_cast<int>(parsed);
    return true;
}

// The attribute's value after its first blank when it is the attribute prefix of this
// payload type: the prefix must be followed by a blank (so "rtpmap:9" does not take
// payload type 96's attribute) or end the value (which is malformed).
enum class Match { no, yes, malformed };
Match attributeOf(const char* value, const std::string& prefix, const char** rest)
{
    if (std::strncmp(value, prefix.c_str(), prefix.size()) != 0) return Match::no;
    char next = value[prefix.size()];
    if (next == '\0') return Match::malformed;
    if (next != ' ') return Match::no;
    *rest = value + prefix.size() + 1;
    return Match::yes;
}

struct Track {
    bool control = false, rtpmap = false, fmtp = false, jpeg = false;
    bool complete() const { return control && rtpmap && fmtp; }
    bool usable(const char* rtpmapText) const
    {
        return control && rtpmap && (fmtp || jpeg) &&
               (std::strstr(rtpmapText, "H264") != nullptr || std::strstr(rtpmapText, "JPEG") != nullptr);
    }
};

// Examines the attribute lines of one video track from index on, up to the next media
// line or until all three attributes were found; returns the index where it stopped.
YResult examineTrack(const std::vector<SdpLine>& lines, size_t* index, RtspSession* session, Track* track)
{
    std::string rtpmapPrefix = "rtpmap:" + std::to_string(session->payloadType);
    std::string fmtpPrefix = "fmtp:" + std::to_string(session->payloadType);
    size_t i = *index;
    for (; i < lines.size() && lines[i].type != 'm' && !track->complete(); ++i) {
        if (lines[i].type != 'a') continue;
        const char* value = lines[i].value;
        const char* rest = nullptr;
        if (!track->control && std::strncmp(value, "control:", 8) == 0) {
            CopyText(session->control, sizeof session->control, std::strchr(value, ':') + 1);
            track->control = true;
            continue;
        }
        Match rtpmap = track->rtpmap ? Match::no : attributeOf(value, rtpmapPrefix, &rest);
        if (rtpmap == Match::malformed) return y::raise(Y_ERROR_FAILED, L"Malformed SDP parameter");
        if (rtpmap == Match::yes) {
            CopyText(session->rtpmap, sizeof session->rtpmap, rest);
            track->rtpmap = true;
            track->jpeg = std::strstr(session->rtpmap, "JPEG/90000") != nullptr;
            continue;
        }
        Match fmtp = track->fmtp ? Match::no : attributeOf(value, fmtpPrefix, &rest);
        if (fmtp == Match::malformed) return y::raise(Y_ERROR_FAILED, L"Malformed SDP parameter");
        if (fmtp == Match::yes) {
            CopyText(session->fmtp, sizeof session->fmtp, rest);
            track->fmtp = true;
        }
    }
    *index = i;
    return 0;
}

} // namespace

YResult SdpParse(const char* response, RtspSession* session)
{
    Y_CHECK_NOT_NULL(response);
    Y_CHECK_NOT_NULL(session);
    const char* body = findBody(response);
    if (body == nullptr) return notParsed();

    // The lines that end in CR LF, split in a private copy.
    std::string copy(body);
    std::vector<SdpLine> lines;
    for (char* at = copy.data(); at != nullptr;) {
        SdpLine line{};
        char* value = nullptr;
        char* next = SplitLines(at, &line.type, &value);
        if (next == nullptr) break;
        line.value = value;
        lines.push_back(line);
        at = next;
    }
    if (lines.empty()) return notParsed();

    for (size_t i = 0; i < lines.size();) {
        const SdpLine& line = lines[i++];
        int payloadType = 0;
        if (line.type != 'm' || std::strncmp(line.value, "video ", 6) != 0) continue;
        if (!videoPayloadType(line.value, &payloadType)) continue;
        session->payloadType = payloadType;
        session->control[0] = session->fmtp[0] = session->rtpmap[0] = '\0';
        Track track;
        Y_RETURN_IF_FAILED(examineTrack(lines, &i, session, &track));
        if (track.usable(session->rtpmap)) return 0;
    }
    return y::raise(Y_ERROR_FAILED, L"Could not find sutable SDP track");
}
