#include "modules/rtsp/RtpPacket.h"

#include "core/YCheck.h"
#include "core/YErrors.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

void toHost16(uint8_t* at)
{
    uint16_t value;
    std::memcpy(&value, at, 2);
    value = ntohs(value);
    std::memcpy(at, &value, 2);
}

void toHost32(uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    value = ntohl(value);
    std::memcpy(at, &value, 4);
}

YResult invalid()
{
    return y::raise(Y_ERROR_FAILED, L"Failed receiving valid RTP packet");
}

} // namespace

YResult RtpCheckPacket(uint8_t* packet, size_t length, int payloadType)
{
    if (packet == nullptr || length <= RtpHeaderSize) return invalid();
    if ((packet[0] >> 6) != 2 || length < RtpPayloadOffset(packet)) return invalid();
    if ((packet[1] & 0x7F) != payloadType) return y::raise(Y_ERROR_FAILED, L"RTP payload type mismatch");
    toHost16(packet + 2);
    for (size_t word = 4; word < RtpPayloadOffset(packet); word += 4) toHost32(packet + word);
    return 0;
}
