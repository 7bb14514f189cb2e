// The request texts of the three request forms.
#pragma once

#include "modules/rtsp/RtspSession.h"

#include <string>

enum class RtspRequest { options, describe, setup, play, keepAlive, teardown };

// The whole request text (request line, header lines, blank line) for the session's
// form, with the given CSeq; cut at 2047 characters like the request buffer.
std::string RtspFormatRequest(const RtspSession& session, RtspRequest request, int cseq);
