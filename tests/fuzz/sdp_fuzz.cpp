// An SDP description in a DESCRIBE response: the track choice must stay inside the
// text and the record's fields, and a chosen track must be one it can decode.
#include "core/YErrors.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "modules/rtsp/RtspSession.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    RtspSession session{};
    if (SdpParse(text.c_str(), &session) == 0) {
        yfuzz::require(std::strstr(session.rtpmap, "H264") != nullptr || std::strstr(session.rtpmap, "JPEG") != nullptr);
        yfuzz::require(strnlen(session.control, sizeof session.control) < sizeof session.control);
        yfuzz::require(strnlen(session.fmtp, sizeof session.fmtp) < sizeof session.fmtp);
        yfuzz::require(session.payloadType >= 0 && session.payloadType <= 127);
    }
    YErrorClear();
    return 0;
}
