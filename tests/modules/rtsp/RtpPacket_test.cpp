// The checks of one RTP datagram and its conversion to host byte order.
#include "modules/rtsp/RtpPacket.h"

#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Version 2, the CSRC count, payload type 96, sequence 0x0102, timestamp 0x03040506,
// SSRC 0x0708090A, CSRCs 0x11121314, 0x21222324, ...; then payload bytes.
std::vector<uint8_t> datagram(int csrcCount, size_t length)
{
    // Whatever the header and the CSRCs do not overwrite stays 0xEE and counts as payload.
    std::vector<uint8_t> bytes(length, 0xEE);
    // The version sits in the top two bits of the first byte and the CSRC count in the low four:
    // 0x80 | 2 is 0x82, and 15 is the largest count.
    const uint8_t header[] = {static_cast<uint8_t>(0x80 | csrcCount), 0x80 | 96, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::memcpy(bytes.data(), header, std::min(length, sizeof header));
    // Writes a CSRC only where all four bytes fit. With a count of 2 and 19 bytes the first one is
    // written, while the second would end at byte 20 and is left out.
    for (int i = 0; i < csrcCount && 12 + 4 * i + 4 <= static_cast<int>(length); ++i) {
        uint8_t base = static_cast<uint8_t>(0x11 + 0x10 * i);
        const uint8_t csrc[] = {base, static_cast<uint8_t>(base + 1), static_cast<uint8_t>(base + 2),
                                static_cast<uint8_t>(base + 3)};
        std::memcpy(bytes.data() + 12 + 4 * i, csrc, 4);
    }
    return bytes;
}

template <typename T> T fieldAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    // Copies the bytes because the offset need not be aligned for T.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace

TEST(RtpCheckPacket, LengthsAroundTheHeader)
{
    struct Case {
        int csrcCount;
        size_t length;
        // Without CSRCs a bare 12-byte header is refused and 13 bytes pass. With them the length
        // must reach 12 + 4 * count, which is 20 for 2 and 72 for 15, and exactly that is enough.
        bool accepted;
    } cases[] = {{0, 12, false}, {0, 13, true}, {2, 19, false}, {2, 20, true}, {15, 71, false}, {15, 72, true}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = datagram(c.csrcCount, c.length);
        YResult result = RtpCheckPacket(bytes.data(), bytes.size(), 96);
        if (c.accepted) {
            EXPECT_EQ(result, 0) << c.csrcCount << " " << c.length;
        } else {
            EXPECT_Y_ERROR(result, -1, L"Failed receiving valid RTP packet");
        }
    }
}

TEST(RtpCheckPacket, ConvertsHeaderWordsToHostOrder)
{
    // 12 bytes of header, 8 of CSRCs and 4 of payload. The check converts in place, so the fields
    // are read back from the same buffer.
    std::vector<uint8_t> bytes = datagram(2, 24);
    ASSERT_EQ(RtpCheckPacket(bytes.data(), bytes.size(), 96), 0);
    EXPECT_EQ(bytes[0], 0x82);
    EXPECT_EQ(bytes[1], 0x80 | 96); // marker and payload type stay as received
    EXPECT_EQ(fieldAt<uint16_t>(bytes, 2), 0x0102);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, 4), 0x03040506u);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, 8), 0x0708090Au);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, 12), 0x11121314u);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, 16), 0x21222324u);
    EXPECT_EQ(fieldAt<uint32_t>(bytes, 20), 0xEEEEEEEEu); // payload untouched
    EXPECT_EQ(RtpPayloadOffset(bytes.data()), 20u);
}

TEST(RtpCheckPacket, RefusesOtherVersionsAndPayloadTypes)
{
    std::vector<uint8_t> bytes = datagram(0, 40);
    bytes[0] = 0x40; // version 1
    EXPECT_Y_ERROR(RtpCheckPacket(bytes.data(), bytes.size(), 96), -1, L"Failed receiving valid RTP packet");
    // Built anew, as the case before changed the version byte.
    bytes = datagram(0, 40);
    EXPECT_Y_ERROR(RtpCheckPacket(bytes.data(), bytes.size(), 26), -1, L"RTP payload type mismatch");
}
