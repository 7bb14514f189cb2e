// H.264 payloads: single NAL unit packets, STAP-A and FU-A rebuilt into coded data,
// and whole streams decoded to the same pictures as FFmpeg decoding them directly.
#include "modules/rtsp/H264Decoder.h"

#include "modules/rtsp/RtpPacket.h"

#include "support/payload_fixtures.h"
#include "modules/rtsp/payload/payload_stream.h"
#include "support/error_assertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using payloadtest::CodedStream;
using payloadtest::RtpStream;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes withStartCode(const Bytes& unit)
{
    Bytes data = {0, 0, 0, 1};
    data.insert(data.end(), unit.begin(), unit.end());
    return data;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One payload and what it gives.
struct Step {
    Bytes payload;
    YResult result;       // 1: coded data ready, 0: not yet, -1 refused
    Bytes coded;          // when ready
    const wchar_t* message;
};

struct DepacketizeCase {
    const char* name;
    std::vector<Step> steps;
};

const Bytes unitOf10 = {0x65, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const Bytes unitOf4 = {0x68, 0xCE, 0x38, 0x80};

const DepacketizeCase depacketizeCases[] = {
    {"SingleNalUnit", {{{0x41, 0x9A, 0x02}, 1, {0, 0, 0, 1, 0x41, 0x9A, 0x02}, nullptr}}},
    {"ShortSingleUnitIsStillDecoded", {{{0x68, 0xCE}, 1, {0, 0, 0, 1, 0x68, 0xCE}, nullptr}}},
    {"StapATenAndFour",
     {{concat({{0x18, 0x00, 0x0A}, unitOf10, {0x00, 0x04}, unitOf4}), 1,
       concat({withStartCode(unitOf10), withStartCode(unitOf4)}), nullptr}}},
    {"StapAOversizedUnitEndsTheAggregate",
     {{concat({{0x18, 0x00, 0x0A}, unitOf10, {0x00, 0x09}, unitOf4}), 1, withStartCode(unitOf10), nullptr}}},
    {"StapAOnlyOversized", {{{0x18, 0x00, 0x30, 0x65, 0x01}, 0, {}, nullptr}}},
    {"FuAStartMiddleEnd",
     {{{0x7C, 0x85, 1, 2}, 0, {}, nullptr},
      {{0x7C, 0x05, 3, 4}, 0, {}, nullptr},
      {{0x7C, 0x45, 5}, 1, {0, 0, 0, 1, 0x65, 1, 2, 3, 4, 5}, nullptr}}},
    {"FuAHeaderTakesIndicatorTopBits", {{{0x5C, 0xC1, 9}, 1, {0, 0, 0, 1, 0x41, 9}, nullptr}}},
    {"FuAEndAlone", {{{0x7C, 0x45, 5}, -1, {}, L"Buffer is empty while receiving non start FU-A"}}},
    {"FuAStartWhilePendingDropsBoth",
     {{{0x7C, 0x85, 1}, 0, {}, nullptr},
      {{0x7C, 0x85, 2}, -1, {}, L"Buffer is not empty while receiving start FU-A"},
      {{0x7C, 0x45, 3}, -1, {}, L"Buffer is empty while receiving non start FU-A"},
      {{0x7C, 0x85, 4}, 0, {}, nullptr},
      {{0x7C, 0x45, 5}, 1, {0, 0, 0, 1, 0x65, 4, 5}, nullptr}}},
    {"FuAWithoutFuHeader", {{{0x7C}, -1, {}, L"FU-A fragment without FU header"}}},
    {"TypeZero", {{{0x00, 1}, -1, {}, L"Unsupported NAL unit type, skipping"}}},
    {"StapB", {{{0x19, 1}, -1, {}, L"Unsupported NAL unit type, skipping"}}},
    {"FuB", {{{0x1D, 0x85, 1}, -1, {}, L"Unsupported NAL unit type, skipping"}}},
    {"TypeThirtyOne", {{{0x1F}, -1, {}, L"Unsupported NAL unit type, skipping"}}},
};

void PrintTo(const DepacketizeCase& c, std::ostream* os) { *os << c.name; }

class H264DepacketizeCases : public ::testing::TestWithParam<DepacketizeCase> {};

} // namespace

TEST_P(H264DepacketizeCases, RebuildsCodedData)
{
    H264Decoder decoder;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(index++);
        if (step.result < 0) {
            EXPECT_Y_ERROR(H264Depacketize(step.payload.data(), step.payload.size(), &decoder), step.result,
                           step.message);
            continue;
        }
        ASSERT_EQ(H264Depacketize(step.payload.data(), step.payload.size(), &decoder), step.result);
        if (step.result == 1) {
        EXPECT_EQ(decoder.codedData, step.coded);
    }
    }
}

INSTANTIATE_TEST_SUITE_P(H264, H264DepacketizeCases, ::testing::ValuesIn(depacketizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(H264AppendFuA, UnitPassingTheLimitIsDropped)
{
    H264Decoder decoder;
    Bytes fragment(64 * 1024, 0xAB);
    fragment[0] = 0x7C;
    fragment[1] = 0x85;
    ASSERT_EQ(H264AppendFuA(&decoder, fragment.data(), fragment.size()), 0);
    fragment[1] = 0x05;
    YResult result = 0;
    int fragments = 1;
    while (result == 0 && fragments < 1000) {
        result = H264AppendFuA(&decoder, fragment.data(), fragment.size());
        ++fragments;
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(ytest::hasError(-1, L"NAL unit too large, skipping"));
    // The first fragment that would take the unit (start code and header included) past
    // 16 MiB.
    const size_t perFragment = fragment.size() - 2;
    EXPECT_EQ(static_cast<size_t>(fragments), (16u * 1024 * 1024 - 5) / perFragment + 1);
    EXPECT_FALSE(decoder.fuPending);
    // The rest of the unit finds no start.
    EXPECT_EQ(H264AppendFuA(&decoder, fragment.data(), fragment.size()), -1);
}

namespace {

std::string h264Fmtp(const RtpStream& rtp)
{
    return rtp.fmtp;
}

std::vector<payloadtest::Picture> decodeRtp(const RtpStream& rtp)
{
    H264Decoder* decoder = nullptr;
    EXPECT_EQ(H264DecoderCreate(h264Fmtp(rtp).c_str(), &decoder), 0);
    if (decoder == nullptr) return {};
    auto pictures = payloadtest::decodePackets(rtp.packets, [&](YInt32 length, const uint8_t* packet, HYImage* image,
                                                                YInt32* ready) {
        return H264DecodePayload(length, packet, decoder, image, ready);
    });
    H264DecoderFree(decoder);
    return pictures;
}

// Packets of each kind in the stream: single NAL units, STAP-A, FU-A.
void countKinds(const RtpStream& rtp, int* single, int* aggregates, int* fragments)
{
    *single = *aggregates = *fragments = 0;
    for (const Bytes& packet : rtp.packets) {
        int type = packet[RtpPayloadOffset(packet.data())] & 0x1F;
        if (type >= 1 && type <= 23) ++*single;
        if (type == 24) ++*aggregates;
        if (type == 28) ++*fragments;
    }
}

struct StreamCase {
    const char* name;
    std::vector<std::pair<int, int>> sizes;
    int slices;
    int packetSize;
    bool mode0;
};

const StreamCase streamCases[] = {
    {"Fragmented320", {{320, 240}}, 1, 400, false},
    {"SingleNalUnits320", {{320, 240}}, 2, 60000, true},
    {"Aggregated320", {{320, 240}}, 2, 1400, false},
    {"Odd322", {{322, 240}}, 1, 700, false},
    {"SizeChange", {{320, 240}, {322, 240}, {160, 120}}, 1, 500, false},
    // The parameter sets of the later sizes come in-band, in packets of their own.
    {"SizeChangeSingleNalUnits", {{160, 120}, {320, 240}}, 1, 60000, true},
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class H264StreamCases : public ::testing::TestWithParam<StreamCase> {};

} // namespace

TEST_P(H264StreamCases, DecodesLikeFfmpegDirectly)
{
    const StreamCase& c = GetParam();
    CodedStream coded = payloadtest::encodeH264(c.sizes, 8, c.slices);
    RtpStream rtp = payloadtest::muxRtp(coded, true, c.packetSize, c.mode0);
    int single = 0, aggregates = 0, fragments = 0;
    countKinds(rtp, &single, &aggregates, &fragments);
    if (c.mode0) {
        EXPECT_GT(single, 0);
        EXPECT_EQ(aggregates + fragments, 0);
        EXPECT_NE(rtp.fmtp.find("packetization-mode=0"), std::string::npos);
    }
    if (c.packetSize < 1000) {
        EXPECT_GT(fragments, 0);
    }
    if (std::string(c.name) == "Aggregated320") {
        EXPECT_GT(aggregates, 0);
    }

    std::vector<payloadtest::Picture> expected = payloadtest::decodeDirectly(coded, true);
    ASSERT_EQ(expected.size(), c.sizes.size() * 8);
    EXPECT_TRUE(payloadtest::samePictures(decodeRtp(rtp), expected));
}

INSTANTIATE_TEST_SUITE_P(H264, H264StreamCases, ::testing::ValuesIn(streamCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(H264DecodePayload, PacketChecks)
{
    CodedStream coded = payloadtest::encodeH264({{320, 240}}, 1);
    RtpStream rtp = payloadtest::muxRtp(coded, true, 1400);
    H264Decoder* decoder = nullptr;
    ASSERT_EQ(H264DecoderCreate(rtp.fmtp.c_str(), &decoder), 0);
    HYImage image = nullptr;
    YInt32 ready = 0;
    const Bytes headerOnly = payloadtest::rtpPacket({}, true);
    EXPECT_EQ(H264DecodePayload(0, headerOnly.data(), decoder, &image, &ready), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(H264DecodePayload(12, nullptr, decoder, &image, &ready), Y_ERROR_ARGUMENT_NULL);
    EXPECT_EQ(H264DecodePayload(12, headerOnly.data(), decoder, &image, &ready), 0);
    // A CSRC list longer than the packet leaves no payload.
    Bytes csrcs = payloadtest::rtpPacket({0x41, 0x9A}, true);
    csrcs[0] |= 0x02;
    EXPECT_EQ(H264DecodePayload(static_cast<YInt32>(csrcs.size()), csrcs.data(), decoder, &image, &ready), 0);
    // Garbage slices end their decoding without an error, and no -8 ever.
    const Bytes garbage = payloadtest::rtpPacket({0x65, 0xFF, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE}, true);
    EXPECT_EQ(H264DecodePayload(static_cast<YInt32>(garbage.size()), garbage.data(), decoder, &image, &ready), 0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(image, nullptr);
    H264DecoderFree(decoder);
}

TEST(H264DecodePayload, LostFragmentsCostTheirPicturesOnly)
{
    CodedStream coded = payloadtest::encodeH264({{320, 240}}, 12);
    RtpStream rtp = payloadtest::muxRtp(coded, true, 400);
    std::vector<payloadtest::Picture> expected = payloadtest::decodeDirectly(coded, true);
    ASSERT_EQ(expected.size(), 12u);
    // Lose the end fragment of picture 2 (the start of picture 3 then finds its unit
    // pending and both are dropped) and a middle fragment of picture 4. Picture 6 is the
    // next key frame.
    std::vector<Bytes> lossy;
    int picture = 0;
    bool middleLost = false;
    for (const Bytes& packet : rtp.packets) {
        const uint8_t* payload = packet.data() + RtpPayloadOffset(packet.data());
        const bool fuA = (payload[0] & 0x1F) == 28;
        const bool last = (packet[1] & 0x80) != 0;
        bool lose = (picture == 2 && last) || (picture == 4 && fuA && (payload[1] & 0xC0) == 0 && !middleLost);
        if (picture == 4 && lose) middleLost = true;
        if (!lose) lossy.push_back(packet);
        if (last) ++picture;
    }
    ASSERT_EQ(lossy.size() + 2, rtp.packets.size());

    H264Decoder* decoder = nullptr;
    ASSERT_EQ(H264DecoderCreate(rtp.fmtp.c_str(), &decoder), 0);
    HYImage image = nullptr;
    std::vector<payloadtest::Picture> pictures;
    int refused = 0;
    for (const Bytes& packet : lossy) {
        YInt32 ready = 0;
        YResult result = H264DecodePayload(static_cast<YInt32>(packet.size()), packet.data(), decoder, &image, &ready);
        EXPECT_TRUE(result == 0 || result == -1) << result;
        if (result < 0) ++refused;
        if (ready != 0) pictures.push_back(payloadtest::pictureOf(image));
    }
    YObjectFree(image);
    H264DecoderFree(decoder);
    EXPECT_GE(refused, 2); // the start of picture 3 and its later fragments
    ASSERT_GE(pictures.size(), 8u);
    ASSERT_LE(pictures.size(), 10u);
    std::vector<payloadtest::Picture> first(pictures.begin(), pictures.begin() + 2);
    EXPECT_TRUE(payloadtest::samePictures(first, {expected[0], expected[1]}));
    std::vector<payloadtest::Picture> afterKeyFrame(pictures.end() - 6, pictures.end());
    EXPECT_TRUE(payloadtest::samePictures(afterKeyFrame, std::vector<payloadtest::Picture>(expected.begin() + 6, expected.end())));
}

TEST(H264DecodePayload, WithoutMarkerBitsAPictureComesWithTheNextOne)
{
    CodedStream coded = payloadtest::encodeH264({{320, 240}}, 6, 2);
    RtpStream rtp = payloadtest::muxRtp(coded, true, 700);
    std::vector<payloadtest::Picture> expected = payloadtest::decodeDirectly(coded, true);
    ASSERT_EQ(expected.size(), 6u);
    for (Bytes& packet : rtp.packets) packet[1] &= 0x7F;
    // Each access unit goes to the decoder when the first slice of the next comes; the
    // last waits.
    expected.pop_back();
    EXPECT_TRUE(payloadtest::samePictures(decodeRtp(rtp), expected));
}

TEST(H264DecodePayload, AccessUnitPassingTheLimitIsDropped)
{
    CodedStream coded = payloadtest::encodeH264({{320, 240}}, 1);
    RtpStream rtp = payloadtest::muxRtp(coded, true, 1400);
    H264Decoder* decoder = nullptr;
    ASSERT_EQ(H264DecoderCreate(rtp.fmtp.c_str(), &decoder), 0);
    HYImage image = nullptr;
    // Filler units (type 12) without the marker bit, 64 KiB each.
    Bytes filler(64 * 1024, 0xFF);
    filler[0] = 0x0C;
    const Bytes packet = payloadtest::rtpPacket(filler, false);
    YResult result = 0;
    int packets = 0;
    while (result == 0 && packets < 1000) {
        YInt32 ready = 0;
        result = H264DecodePayload(static_cast<YInt32>(packet.size()), packet.data(), decoder, &image, &ready);
        ++packets;
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(ytest::hasError(-1, L"Access unit too large, skipping"));
    EXPECT_EQ(static_cast<size_t>(packets), 16u * 1024 * 1024 / (filler.size() + 4) + 1);
    EXPECT_TRUE(decoder->accessUnit.empty());
    // The stream goes on: the next picture decodes.
    int pictures = 0;
    for (const Bytes& next : rtp.packets) {
        YInt32 ready = 0;
        EXPECT_EQ(H264DecodePayload(static_cast<YInt32>(next.size()), next.data(), decoder, &image, &ready), 0);
        pictures += ready;
    }
    EXPECT_EQ(pictures, 1);
    YObjectFree(image);
    H264DecoderFree(decoder);
}
