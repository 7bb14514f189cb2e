// RTP/JPEG payloads: frames rebuilt from their packets and decoded to the same pictures
// as FFmpeg decoding the original JPEG files.
#include "modules/rtsp/MjpegDecoder.h"

#include "modules/rtsp/JpegHeader.h"
#include "modules/rtsp/RtpPacket.h"
#include "support/payload_fixtures.h"
#include "modules/rtsp/payload/payload_stream.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using payloadtest::CodedStream;
using payloadtest::Picture;

namespace {

using Bytes = std::vector<uint8_t>;

// The 8-byte main header.
Bytes mainHeader(uint32_t offset, int type, int q, int width8, int height8)
{
    return {0, static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset),
            static_cast<uint8_t>(type), static_cast<uint8_t>(q), static_cast<uint8_t>(width8), static_cast<uint8_t>(height8)};
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes builtHeader(int q, int type, int width, int height, int restartInterval = 0)
{
    Bytes tables(128);
    JpegMakeQuantTables(q, tables.data());
    Bytes header;
    JpegMakeHeader(tables.data(), &header, type, width, height, 0, restartInterval);
    return header;
}

struct Step {
    Bytes payload;
    bool marker;
    YResult result;
    const wchar_t* message;
};

struct DepacketizeCase {
    const char* name;
    std::vector<Step> steps;
    Bytes frame; // the complete frame after the last step, when one is expected
};

const Bytes scanA = {0x11, 0x22, 0x33};
const Bytes scanB = {0x44, 0x55};
const Bytes scanC = {0x66};

const DepacketizeCase depacketizeCases[] = {
    {"ThreeFragments",
     {{concat({mainHeader(0, 1, 50, 40, 30), scanA}), false, 0, nullptr},
      {concat({mainHeader(3, 1, 50, 40, 30), scanB}), false, 0, nullptr},
      {concat({mainHeader(5, 1, 50, 40, 30), scanC}), true, 1, nullptr}},
     concat({builtHeader(50, 1, 320, 240), scanA, scanB, scanC, {0xFF, 0xD9}})},
    {"NoSecondEoi", {{concat({mainHeader(0, 0, 75, 2, 1), {0x12, 0xFF, 0xD9}}), true, 1, nullptr}},
     concat({builtHeader(75, 0, 16, 8), {0x12, 0xFF, 0xD9}})},
    {"RestartMarkerHeader",
     {{concat({mainHeader(0, 65, 30, 2, 2), {0x00, 0x05, 0xFF, 0xFF}, scanA}), true, 1, nullptr}},
     concat({builtHeader(30, 65, 16, 16, 5), scanA, {0xFF, 0xD9}})},
    {"InBandTables",
     {{concat({mainHeader(0, 1, 255, 2, 2), {0, 0, 0, 128}, Bytes(128, 7), scanA}), true, 1, nullptr}},
     {}},
    {"ZeroSizeTakesTheStoredSize",
     {{concat({mainHeader(0, 1, 50, 4, 2), scanA}), true, 1, nullptr},
      {concat({mainHeader(0, 1, 50, 0, 0), scanB}), true, 1, nullptr}},
     concat({builtHeader(50, 1, 32, 16), scanB, {0xFF, 0xD9}})},
    {"ShortMainHeader", {{{0, 0, 0, 0, 1, 50, 40}, true, -1, L"Empty packet"}}, {}},
    {"ShortRestartHeader", {{concat({mainHeader(0, 64, 50, 40, 30), {0, 5, 0xFF}}), true, -1, L"Empty packet"}}, {}},
    {"ShortTablesHeader", {{concat({mainHeader(0, 1, 200, 40, 30), {0, 0, 0}}), true, -1, L"Empty packet"}}, {}},
    {"Q255WithoutTables", {{concat({mainHeader(0, 1, 255, 40, 30), {0, 0, 0, 0}, scanA}), true, -1, L"Empty packet"}}, {}},
    {"TablesPastThePacket",
     {{concat({mainHeader(0, 1, 255, 40, 30), {0, 0, 0, 128}, Bytes(100, 7)}), true, -1, L"Empty packet"}}, {}},
    {"TablesShorterThanTwo",
     {{concat({mainHeader(0, 1, 255, 40, 30), {0, 0, 0, 64}, Bytes(64, 7), scanA}), true, -1, L"No qtable"}}, {}},
    {"SixteenBitTablesShorterThanPrecision",
     {{concat({mainHeader(0, 1, 255, 40, 30), {0, 1, 0, 128}, Bytes(128, 7), scanA}), true, -1, L"No qtable"}}, {}},
    {"StoredTablesForHighQ", {{concat({mainHeader(0, 1, 200, 40, 30), {0, 0, 0, 0}, scanA}), true, -1, L"No qtable"}}, {}},
    {"NoSizeStored", {{concat({mainHeader(0, 1, 50, 0, 30), scanA}), true, -1, L"Invalid width ang height"}}, {}},
    // A frame whose first packet was lost is assembled without a header.
    {"FirstPacketLost", {{concat({mainHeader(3, 1, 50, 40, 30), scanB}), true, 1, nullptr}},
     concat({scanB, {0xFF, 0xD9}})},
};

void PrintTo(const DepacketizeCase& c, std::ostream* os) { *os << c.name; }

class JpegDepacketizeCases : public ::testing::TestWithParam<DepacketizeCase> {};

} // namespace

TEST_P(JpegDepacketizeCases, RebuildsTheFrame)
{
    MjpegDecoder decoder;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(index++);
        if (step.result < 0) {
            EXPECT_Y_ERROR(JpegDepacketize(step.payload.data(), step.payload.size(), step.marker, &decoder), step.result,
                           step.message);
        } else {
            EXPECT_EQ(JpegDepacketize(step.payload.data(), step.payload.size(), step.marker, &decoder), step.result);
        }
    }
    if (!GetParam().frame.empty()) {
        EXPECT_EQ(decoder.frame, GetParam().frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegDepacketizeCases, ::testing::ValuesIn(depacketizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDepacketize, InBandTablesGoIntoTheHeader)
{
    MjpegDecoder decoder;
    Bytes tables(128);
    for (size_t i = 0; i < tables.size(); ++i) tables[i] = static_cast<uint8_t>(i + 1);
    Bytes payload = concat({mainHeader(0, 0, 255, 2, 1), {0, 0, 0, 128}, tables, scanA});
    ASSERT_EQ(JpegDepacketize(payload.data(), payload.size(), true, &decoder), 1);
    Bytes header;
    JpegMakeHeader(tables.data(), &header, 0, 16, 8, 0, 0);
    EXPECT_EQ(decoder.frame, concat({header, scanA, {0xFF, 0xD9}}));
    // Tables computed for Q are kept per Q; none for in-band tables.
    EXPECT_FALSE(decoder.qTables[255]);
}

TEST(JpegAppendData, FramePassingTheLimitIsDropped)
{
    MjpegDecoder decoder;
    Bytes chunk(1024 * 1024, 0x5A);
    YResult result = 0;
    int chunks = 0;
    while (result == 0 && chunks < 100) {
        result = JpegAppendData(chunk.size(), &decoder, chunk.data());
        ++chunks;
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(ytest::hasError(-1, L"JPEG frame too large, skipping"));
    EXPECT_EQ(chunks, 17);
    EXPECT_TRUE(decoder.frameBuffer.empty());
}

namespace {

std::vector<Picture> decodeRtp(const std::vector<Bytes>& packets, int* refused = nullptr)
{
    MjpegDecoder* decoder = nullptr;
    EXPECT_EQ(MjpegDecoderCreate(&decoder), 0);
    if (decoder == nullptr) return {};
    std::vector<Picture> pictures;
    HYImage image = nullptr;
    for (const Bytes& packet : packets) {
        YInt32 ready = 0;
        YResult result = JpegDecodePayload(static_cast<YInt32>(packet.size()), decoder, packet.data(), &image, &ready);
        EXPECT_TRUE(result == 0 || result == -1) << result;
        if (result < 0 && refused != nullptr) ++*refused;
        if (ready != 0) pictures.push_back(payloadtest::pictureOf(image));
    }
    YObjectFree(image);
    MjpegDecoderFree(decoder);
    return pictures;
}

} // namespace

TEST(JpegDecodePayload, MuxerStreamWithInBandTables)
{
    // 4:2:0 only: FFmpeg's encoder writes 4:2:2 with 1x2 chroma blocks, which its RTP
    // muxer refuses; type 0 comes from libjpeg below.
    for (int type : {1}) {
        SCOPED_TRACE(type);
        CodedStream coded = payloadtest::encodeMjpeg(320, 240, 4, type);
        payloadtest::RtpStream rtp = payloadtest::muxRtp(coded, false, 1000);
        ASSERT_GT(rtp.packets.size(), 8u);
        // The muxer's packets: Q 255 with tables in each frame's first packet.
        const uint8_t* payload = rtp.packets[0].data() + RtpPayloadOffset(rtp.packets[0].data());
        EXPECT_EQ(payload[4], type);
        EXPECT_EQ(payload[5], 255);
        std::vector<Picture> expected = payloadtest::decodeDirectly(coded, false);
        ASSERT_EQ(expected.size(), 4u);
        EXPECT_TRUE(payloadtest::samePictures(decodeRtp(rtp.packets), expected));
    }
}

namespace {

struct QualityCase {
    const char* name;
    int quality;
    int type;
    int restartInterval;
};

const QualityCase qualityCases[] = {
    {"Q30Type0", 30, 0, 0},         {"Q75Type0", 75, 0, 0},          {"Q95Type0", 95, 0, 0},
    {"Q30Type1", 30, 1, 0},         {"Q75Type1", 75, 1, 0},          {"Q95Type1", 95, 1, 0},
    {"Q30Type0Restart", 30, 0, 4},  {"Q75Type1Restart", 75, 1, 10},  {"Q95Type1Restart", 95, 1, 1},
};

void PrintTo(const QualityCase& c, std::ostream* os) { *os << c.name; }

class JpegQualityCases : public ::testing::TestWithParam<QualityCase> {};

// The tables of the file's DQT segments, in table order.
Bytes fileTables(const Bytes& file)
{
    Bytes tables(128);
    for (size_t at = 2; at + 4 <= file.size() && file[at + 1] != 0xDA;) {
        size_t length = static_cast<size_t>(file[at + 2]) << 8 | file[at + 3];
        if (file[at + 1] == 0xDB) {
            for (size_t t = at + 4; t + 65 <= at + 2 + length; t += 65) {
                std::copy(file.begin() + static_cast<ptrdiff_t>(t + 1), file.begin() + static_cast<ptrdiff_t>(t + 65),
                          tables.begin() + 64 * (file[t] & 1));
            }
        }
        at += 2 + length;
    }
    return tables;
}

} // namespace

TEST_P(JpegQualityCases, DecodesLikeTheOriginalFile)
{
    const QualityCase& c = GetParam();
    CodedStream files;
    std::vector<Bytes> packets;
    for (int frame = 0; frame < 2; ++frame) {
        Bytes file = payloadtest::encodeLibjpeg(320, 240, c.quality, c.type, c.restartInterval, frame);
        files.units.push_back(file);
        files.sizes.emplace_back(320, 240);
        auto framePackets = payloadtest::packetiseJpeg(file, c.quality, c.type, 900, static_cast<uint16_t>(packets.size()));
        packets.insert(packets.end(), framePackets.begin(), framePackets.end());
    }
    ASSERT_GT(packets.size(), 4u);
    // The tables computed for Q are the ones libjpeg wrote for quality Q.
    Bytes computed(128);
    JpegMakeQuantTables(c.quality, computed.data());
    EXPECT_EQ(computed, fileTables(files.units[0]));

    std::vector<Picture> expected = payloadtest::decodeDirectly(files, false);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_TRUE(payloadtest::samePictures(decodeRtp(packets), expected));
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegQualityCases, ::testing::ValuesIn(qualityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecodePayload, SizeChangeAndLostPackets)
{
    Bytes small = payloadtest::encodeLibjpeg(160, 120, 75, 1, 0, 0);
    Bytes large = payloadtest::encodeLibjpeg(320, 240, 75, 1, 0, 1);
    auto smallPackets = payloadtest::packetiseJpeg(small, 75, 1, 500);
    auto largePackets = payloadtest::packetiseJpeg(large, 75, 1, 500);
    ASSERT_GE(smallPackets.size(), 3u);
    CodedStream files;
    files.units = {small, large, small};
    std::vector<Picture> expected = payloadtest::decodeDirectly(files, false);
    ASSERT_EQ(expected.size(), 3u);

    std::vector<Bytes> stream = smallPackets;
    stream.insert(stream.end(), largePackets.begin(), largePackets.end());
    // A frame that lost its first packet yields no picture; one that lost its last runs
    // into the next frame, whose first packet starts afresh.
    stream.insert(stream.end(), smallPackets.begin() + 1, smallPackets.end());
    stream.insert(stream.end(), largePackets.begin(), largePackets.end() - 1);
    stream.insert(stream.end(), smallPackets.begin(), smallPackets.end());
    std::vector<Picture> pictures = decodeRtp(stream);
    EXPECT_TRUE(payloadtest::samePictures(pictures, expected));
}

TEST(JpegDecodePayload, PacketChecks)
{
    MjpegDecoder* decoder = nullptr;
    ASSERT_EQ(MjpegDecoderCreate(&decoder), 0);
    HYImage image = nullptr;
    YInt32 ready = 0;
    const Bytes headerOnly = payloadtest::rtpPacket({}, true, 0, 26);
    EXPECT_EQ(JpegDecodePayload(0, decoder, headerOnly.data(), &image, &ready), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(JpegDecodePayload(12, decoder, nullptr, &image, &ready), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(JpegDecodePayload(12, decoder, headerOnly.data(), &image, &ready), 0);
    // A frame without its header (its first packet lost): decoded once, no picture, no
    // error.
    const Bytes garbage = payloadtest::rtpPacket(concat({mainHeader(8, 1, 50, 4, 4), Bytes(40, 0xFF)}), true, 1, 26);
    EXPECT_EQ(JpegDecodePayload(static_cast<YInt32>(garbage.size()), decoder, garbage.data(), &image, &ready), 0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(decoder->frameBuffer.empty());
    MjpegDecoderFree(decoder);
    MjpegDecoderFree(nullptr);
    EXPECT_EQ(MjpegDecoderCreate(nullptr), Y_ERROR_ARGUMENT_NULL);
}
