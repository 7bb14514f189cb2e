// A received RTP datagram: the checks and the conversion of its header words to host
// order. An accepted packet keeps its length, its first two bytes and its payload, and
// converting its words back gives the datagram as received.
#include "core/YErrors.h"
#include "fuzz/saved_bytes_fuzz.h"
#include "modules/rtsp/RtpPacket.h"

#include <arpa/inet.h>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSizeType bufferSize = 0;
    if (!yfuzz::prepareInput(size, &bufferSize) || size == 0) return 0;
    int payloadType = data[0] & 0x7F; // the SDP's payload type, from the input
    std::vector<uint8_t> packet(data + 1, data + size);
    if (RtpCheckPacket(packet.data(), packet.size(), payloadType) == 0) {
        yfuzz::require(packet.size() > RtpHeaderSize);
        size_t offset = RtpPayloadOffset(packet.data());
        yfuzz::require(offset <= packet.size());
        yfuzz::require((packet[1] & 0x7F) == payloadType);
        uint16_t sequence;
        std::memcpy(&sequence, packet.data() + 2, 2);
        sequence = htons(sequence);
        std::memcpy(packet.data() + 2, &sequence, 2);
        for (size_t word = 4; word < offset; word += 4) {
            uint32_t value;
            std::memcpy(&value, packet.data() + word, 4);
            value = htonl(value);
            std::memcpy(packet.data() + word, &value, 4);
        }
        yfuzz::require(std::memcmp(packet.data(), data + 1, packet.size()) == 0);
    }
    YErrorClear();
    return 0;
}
