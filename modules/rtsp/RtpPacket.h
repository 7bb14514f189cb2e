// The checks of one received RTP datagram.
#pragma once

#include "core/YTypes.h"

#include <cstddef>
#include <cstdint>

constexpr size_t RtpHeaderSize = 12;

// Accepts a datagram longer than the fixed header, of version 2, long enough for its
// CSRC list and of the expected payload type, and converts its sequence number,
// timestamp, SSRC and CSRCs to host byte order in place (bytes 0 and 1 stay as
// received). 0, or -1 with the reason recorded.
YResult RtpCheckPacket(uint8_t* packet, size_t length, int payloadType);

// The payload's offset: 12 + 4 x CSRC count.
inline size_t RtpPayloadOffset(const uint8_t* packet)
{
    return RtpHeaderSize + 4 * (packet[0] & 0x0F);
}
