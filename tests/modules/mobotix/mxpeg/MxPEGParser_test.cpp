// The MxPEG parser with hand-made streams: what reaches the frame receiver for whole,
// bytewise and cut streams, dropped frames, the lasting error state and the tables.
#include "mxpeg_stream_fixtures.h"
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/MxPEGParser.h"

using mx::MxPEGParser;

namespace {

Bytes quantizationEntry(std::uint8_t number, std::uint8_t base)
{
    Bytes entry{number};
    for (int i = 0; i < 64; ++i) {
        entry.push_back(static_cast<std::uint8_t>(base + i));
    }
    return entry;
}

Bytes frameHeader(int width, int height, const Bytes& components)
{
    Bytes payload{8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                  static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                  static_cast<std::uint8_t>(components.size() / 3)};
    return segment(0xC0, payload + components);
}

const Bytes mxComponents{1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
const Bytes axisComponents{1, 0x21, 0, 2, 0x11, 1, 3, 0x11, 1};

Bytes scanHeader()
{
    return segment(0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
}

// A small DHT entry: class/number byte, counts (two codes of length 2), symbols.
Bytes huffmanEntry(std::uint8_t classAndNumber, std::uint8_t first)
{
    Bytes entry{classAndNumber, 0, 2};
    entry.resize(17, 0);
    entry.push_back(first);
    entry.push_back(static_cast<std::uint8_t>(first + 1));
    return entry;
}

Bytes frameInfo(std::uint64_t stamp, std::uint32_t number)
{
    Bytes payload = textBytes("MXF");
    payload.resize(24, 0);
    for (int i = 0; i < 8; ++i) {
        payload[8 + i] = static_cast<std::uint8_t>(stamp >> (8 * i));
    }
    for (int i = 0; i < 4; ++i) {
        payload[20 + i] = static_cast<std::uint8_t>(number >> (8 * i));
    }
    return segment(0xFE, payload);
}

Bytes tileMap(const Bytes& map)
{
    Bytes payload = textBytes("MXM");
    payload.resize(12, 0);
    return segment(0xFE, payload + map);
}

Bytes audioBlock(std::uint32_t number, const Bytes& data)
{
    Bytes payload{static_cast<std::uint8_t>(number), 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 1};
    return segment(0xED, payload + data);
}

// A scan with a stuffed 0xFF, closed by EOI.
const Bytes scanBytes{0x12, 0xFF, 0x00, 0x34, 0x56, 0xFF, 0xD9};

// Three frames: tables, comments and audio in the first, DRI and APP0 and a new
// layout in the second, and a third whose SOI hands on the second.
Bytes firstFrame()
{
    return marker(0xD8) + segment(0xDB, quantizationEntry(0, 1) + quantizationEntry(0x11, 2)) +
           segment(0xC4, huffmanEntry(0x00, 5) + huffmanEntry(0x13, 7)) + frameHeader(330, 250, mxComponents) +
           frameInfo(0x0102030405060708ULL, 77) + tileMap({0xA5, 0x0F}) + segment(0xFE, textBytes("#:M1IMG")) +
           segment(0xFE, textBytes("hello")) + scanHeader() + scanBytes;
}

Bytes secondFrame()
{
    return marker(0xD8) + segment(0xDD, {0, 16}) + segment(0xE0, textBytes("JFIF")) +
           frameHeader(64, 32, axisComponents) + scanHeader() + Bytes{0x77, 0xFF, 0xD9};
}

Bytes thirdFrame()
{
    return marker(0xD8) + frameHeader(0, 0, Bytes{1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 4, 0x11, 0}) + scanHeader() +
           Bytes{0x01, 0xFF, 0xD9};
}

Bytes threeFrames()
{
    return Bytes{0x00, 0x13} + firstFrame() + audioBlock(3, {0xAA, 0xBB}) + secondFrame() + thirdFrame() +
           marker(0xD8);
}

struct ParsedStream {
    std::vector<std::string> calls;
    bool parserError = false;
};

ParsedStream parse(const Bytes& stream, std::vector<std::size_t> cuts = {}, std::int32_t maxBytes = 1 << 20)
{
    MxPEGParser parser;
    auto* receiver = new RecordingFrameReceiver;
    parser.setStreamSource(new ChunkedSource(stream, std::move(cuts)));
    parser.setUndecodedFrameReceiver(receiver);
    while (parser.processStreamBytes(maxBytes) > 0) {
    }
    return {receiver->calls, parser.errorState()};
}

std::vector<std::string> framesOf(const std::vector<std::string>& calls)
{
    std::vector<std::string> frames;
    for (const std::string& call : calls) {
        if (call.rfind("frame ", 0) == 0) {
            frames.push_back(call);
        }
    }
    return frames;
}

} // namespace

class MxpegParser : public MxpegTest {};

TEST_F(MxpegParser, HandsOnTablesAudioAndFramesAsTheStreamHoldsThem)
{
    const ParsedStream parsed = parse(threeFrames());
    ASSERT_EQ(parsed.calls.size(), 8u);
    EXPECT_EQ(parsed.calls[0], "quant 0 " + hexOf(quantizationEntry(0, 1).data() + 1, 64));
    EXPECT_EQ(parsed.calls[1], "quant 1 " + hexOf(quantizationEntry(0, 2).data() + 1, 64));
    EXPECT_EQ(parsed.calls[2], "huffman 0/0 " + hexOf(huffmanEntry(0, 5).data() + 1, 18));
    EXPECT_EQ(parsed.calls[3], "huffman 1/3 " + hexOf(huffmanEntry(0, 7).data() + 1, 18));
    EXPECT_EQ(parsed.calls[4], "audio 3 72057594037927945 0 666 aabb") << "audio after the scan; the frame waits for the next SOI";
    EXPECT_EQ(parsed.calls[5], "frame 330x250 tiles 21x16 mode 0 components 3 [22 q0 d0 a0] [11 q1 d1 a1] "
                               "[11 q1 d1 a1] scan 12ff003456ffd9 frameBytes " +
                                   std::to_string(firstFrame().size()) +
                                   " soi ffd8 map a50f stamp 72623859790382856 number 77");
    EXPECT_EQ(parsed.calls[6], "frame 64x32 tiles 4x2 mode 1 components 3 [21 q0 d0 a0] [11 q1 d1 a1] "
                               "[11 q1 d1 a1] scan 77ffd9 frameBytes " +
                                   std::to_string(secondFrame().size()) + " soi ffd8")
        << "DRI and APP0 are skipped; MXF and MXM held for one frame only";
    EXPECT_EQ(parsed.calls[7], "frame 640x480 tiles 40x30 mode 0 components 3 [22 q0 d0 a0] [11 q1 d1 a1] "
                               "[11 q1 d1 a1] scan 01ffd9 frameBytes " +
                                   std::to_string(thirdFrame().size()) + " soi ffd8")
        << "a size of 0 becomes 640 x 480; component id 4 is out of range and ignored";
    EXPECT_FALSE(parsed.parserError);
}

TEST_F(MxpegParser, EveryCutOfTheStreamGivesTheSameCalls)
{
    const Bytes stream = threeFrames();
    const std::vector<std::string> whole = parse(stream).calls;
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < stream.size(); ++i) {
        everyByte.push_back(i);
    }
    EXPECT_EQ(parse(stream, everyByte).calls, whole) << "bytewise";
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        ASSERT_EQ(parse(stream, {cut}).calls, whole) << "cut at " << cut;
    }
    EXPECT_EQ(parse(stream, {}, 3).calls, whole) << "small reads";
}

TEST_F(MxpegParser, OneFrameHandsOnNothing)
{
    EXPECT_TRUE(framesOf(parse(firstFrame()).calls).empty());
    EXPECT_EQ(framesOf(parse(firstFrame() + marker(0xD8)).calls).size(), 1u);
}

TEST_F(MxpegParser, InvalidScanTerminationDropsTheFrameAndTheNextOneDecodes)
{
    const auto status = recordStatus(mxm::statusInformation);
    const Bytes broken = marker(0xD8) + frameHeader(32, 16, mxComponents) + scanHeader() + Bytes{0x11, 0xFF, 0xD0, 0x22};
    const ParsedStream parsed = parse(broken + secondFrame() + marker(0xD8));
    EXPECT_EQ(status->levelOf("!!! MxPEG decoder failure (invalid scan termination) !!!"), mxm::statusError);
    const std::vector<std::string> frames = framesOf(parsed.calls);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find("64x32"), std::string::npos) << frames[0];
    EXPECT_FALSE(parsed.parserError);
}

TEST_F(MxpegParser, UnknownMarkersEndParsingForGood)
{
    const struct {
        const char* name;
        Bytes between;
    } cases[] = {{"stray EOI", marker(0xD9)}, {"0xFF 0xFF", {0xFF, 0xFF}}, {"SOF2", segment(0xC2, {1, 2})}};
    for (const auto& c : cases) {
        mxm::removeStatusMessageHandlers();
        const auto status = recordStatus(mxm::statusInformation);
        const ParsedStream parsed =
            parse(firstFrame() + c.between + secondFrame() + marker(0xD8) + secondFrame() + marker(0xD8));
        EXPECT_TRUE(parsed.parserError) << c.name;
        EXPECT_EQ(status->levelOf("no good state!"), mxm::statusWarning) << c.name;
        EXPECT_EQ(status->texts().size(), 1u) << c.name << ": reported once";
        EXPECT_EQ(std::count(parsed.calls.begin(), parsed.calls.end(), "error"), 1) << c.name;
        EXPECT_TRUE(framesOf(parsed.calls).empty()) << c.name;
    }
}

TEST_F(MxpegParser, QuantizationSegmentsSetWholeEntriesOnly)
{
    const struct {
        Bytes payload;
        std::vector<int> tables;
    } cases[] = {
        {quantizationEntry(0x02, 0) + quantizationEntry(0x07, 1), {2, 3}},
        {quantizationEntry(0x01, 0) + Bytes(35, 9), {1}},
        {Bytes(64, 1), {}},
    };
    for (const auto& c : cases) {
        const ParsedStream parsed = parse(marker(0xD8) + segment(0xDB, c.payload));
        std::vector<int> tables;
        for (const std::string& call : parsed.calls) {
            tables.push_back(call[6] - '0');
        }
        EXPECT_EQ(tables, c.tables) << c.payload.size();
    }
}

TEST_F(MxpegParser, HuffmanEntryWithMoreSymbolsThanTheSegmentHoldsEndsTheSegment)
{
    Bytes overCounted = huffmanEntry(0x11, 3);
    overCounted[2] = 3; // three codes of length 2, two symbols
    const ParsedStream parsed =
        parse(marker(0xD8) + segment(0xC4, huffmanEntry(0x01, 1) + overCounted + huffmanEntry(0x02, 1)));
    ASSERT_EQ(parsed.calls.size(), 2u) << "the over-counted entry's bytes hold the third entry as symbols";
    EXPECT_EQ(parsed.calls[0].substr(0, 11), "huffman 0/1");
    EXPECT_EQ(parsed.calls[1].substr(0, 11), "huffman 1/1");
}

TEST_F(MxpegParser, SamplingModeFollowsTheComponentLayout)
{
    const struct {
        Bytes components;
        int mode;
    } cases[] = {
        {mxComponents, 0},
        {axisComponents, 1},
        {Bytes{1, 0x11, 0}, 1},
        {Bytes{1, 0x22, 0, 2, 0x11, 1, 3, 0x12, 1}, 1},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> frames =
            framesOf(parse(marker(0xD8) + frameHeader(16, 16, c.components) + marker(0xD8)).calls);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_NE(frames[0].find(" mode " + std::to_string(c.mode) + " "), std::string::npos) << frames[0];
    }
}

// Malformed segments and oversized pictures drop their frame; the next one decodes and
// the parser stays out of its error state.
TEST_F(MxpegParser, MalformedSegmentsDropTheirFrameOnly)
{
    Bytes shortComponents = frameHeader(32, 32, mxComponents);
    shortComponents.resize(shortComponents.size() - 3);
    shortComponents[3] = static_cast<std::uint8_t>(shortComponents.size() - 2);
    const struct {
        const char* name;
        Bytes segment;
    } cases[] = {
        {"length 1", Bytes{0xFF, 0xFE, 0x00, 0x01}},
        {"short SOF0 fields", segment(0xC0, {8, 0, 16})},
        {"SOF0 component list cut", shortComponents},
        {"SOF0 wider than 4096", frameHeader(4097, 16, mxComponents)},
        {"SOF0 taller than 4096", frameHeader(16, 65535, mxComponents)},
        {"SOS list cut", segment(0xDA, {3, 1, 0})},
        {"MXF cut", segment(0xFE, textBytes("MXF0123"))},
        {"MXM cut", segment(0xFE, textBytes("MXM0"))},
        {"APP13 cut", segment(0xED, {1, 2, 3})},
    };
    for (const auto& c : cases) {
        mxm::removeStatusMessageHandlers();
        const auto status = recordStatus(mxm::statusWarning);
        const ParsedStream parsed = parse(marker(0xD8) + c.segment + secondFrame() + marker(0xD8));
        const std::vector<std::string> frames = framesOf(parsed.calls);
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_NE(frames[0].find("64x32"), std::string::npos) << c.name;
        EXPECT_FALSE(parsed.parserError) << c.name;
        ASSERT_EQ(status->records().size(), 1u) << c.name;
        EXPECT_EQ(status->records()[0].level, mxm::statusWarning) << c.name;
    }
}

TEST_F(MxpegParser, FrameLongerThanTheBufferIsDroppedAndParsingResumes)
{
    const auto status = recordStatus(mxm::statusWarning);
    Bytes huge = marker(0xD8) + frameHeader(32, 16, mxComponents) + scanHeader();
    huge.resize(huge.size() + MxPEGParser::bufferBytes, 0x42);
    const ParsedStream parsed = parse(huge + Bytes{0xFF, 0xD9} + secondFrame() + marker(0xD8));
    EXPECT_TRUE(status->contains("prefetch buffer overflow!"));
    const std::vector<std::string> frames = framesOf(parsed.calls);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].find("64x32"), std::string::npos);
}

TEST_F(MxpegParser, SourceErrorStateReachesTheReceiver)
{
    MxPEGParser parser;
    auto* source = new ChunkedSource(firstFrame(), {});
    auto* receiver = new RecordingFrameReceiver;
    source->errorSet = true;
    parser.setStreamSource(source);
    parser.setUndecodedFrameReceiver(receiver);
    parser.processStreamBytes(100);
    EXPECT_TRUE(parser.errorState());
    EXPECT_TRUE(receiver->errorSet);
}

TEST_F(MxpegParser, ConfigurationErrorsAreTerminal)
{
    {
        MxPEGParser parser;
        expectTerminalFailure([&] { parser.processStreamBytes(1); }, "no stream source configured!");
    }
    {
        MxPEGParser parser;
        parser.setStreamSource(new ChunkedSource({}, {}));
        expectTerminalFailure([&] { parser.errorState(); }, "no frame receiver configured!");
        ChunkedSource second({}, {});
        expectTerminalFailure([&] { parser.setStreamSource(&second); }, "stream source is already set!");
    }
    {
        MxPEGParser parser;
        parser.setStreamSource(new ChunkedSource({}, {}));
        parser.setUndecodedFrameReceiver(new RecordingFrameReceiver);
        EXPECT_EQ(parser.processStreamBytes(10), 0);
        RecordingFrameReceiver second;
        expectTerminalFailure([&] { parser.setUndecodedFrameReceiver(&second); }, "frame receiver is already set!");
    }
}
