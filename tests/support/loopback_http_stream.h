// HTTP answers for the scripted loopback server: a camera's stream as an HTTP/1.0 200
// response whose body arrives in scripted pieces and pauses, after which the server
// closes the connection or stays silent.
#pragma once

#include "support/loopback_server.h"

#include <string>
#include <vector>

namespace ytest {

enum class HttpStreamEnd { close, silent };

// The response: status line and headers, then the body's pieces.
Reply httpStreamReply(std::vector<ReplyPiece> body, HttpStreamEnd end,
                      const std::string& contentType = "application/octet-stream");

// The request's header line of that name (case-insensitive), without the name and its
// ": "; empty when it has none.
std::string httpHeader(const std::string& request, const std::string& name);

// The request line's target ("/path?query").
std::string httpTarget(const std::string& request);

} // namespace ytest
