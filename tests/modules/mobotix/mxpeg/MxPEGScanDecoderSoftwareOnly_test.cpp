// The software scan decoder with hand-coded scans: tiny Huffman tables make every bit
// of a scan plain, so that tiles, maps, both layouts and the failures can be checked.
#include "mxpeg_stream_fixtures.h"
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/MxPEGHuffmanTree.h"
#include "modules/mobotix/mxpeg/MxPEGInverseTransform.h"
#include "modules/mobotix/mxpeg/MxPEGScanDecoderSoftwareOnly.h"

#include <array>

using mx::MxPEGHuffmanTree;
using mx::MxPEGScanDecoderSoftwareOnly;

namespace {

// A picture of whole tiles, counting the calls it gets.
class PictureReceiver : public mxmObject, public virtual mx::IMxPEGTileReceiver {
public:
    void setFrameInfo(const mxmFrameInfo& info) override { lastInfo = info; }
    void setResolution(std::int32_t width, std::int32_t height) override
    {
        ++resolutions;
        stride = (width + 15) / 16 * 48;
        pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>((height + 15) / 16 * 16), 7);
    }
    void frameComplete() override { ++framesComplete; }
    void getTileTarget(std::int32_t tileX, std::int32_t tileY, std::uint8_t*& target, std::int32_t& skip) override
    {
        target = pixels.data() + static_cast<std::size_t>(tileY) * 16 * static_cast<std::size_t>(stride) +
                 static_cast<std::size_t>(tileX) * 48;
        skip = (stride - 48) / 4;
    }
    void tileDone() override { ++tilesDone; }
    std::int32_t framesReceived() override { return framesComplete; }
    std::uint8_t* getAudioBuffer(const mxmAudioBlockInfo& info) override
    {
        audio.assign(static_cast<std::size_t>(info.length), 0);
        return audio.data();
    }
    void audioBlockComplete() override { ++audioBlocks; }
    bool errorState() override { return errorSet; }
    void setErrorState() override { errorSet = true; }

    const std::uint8_t* pixel(int x, int y) const
    {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
               static_cast<std::size_t>(x) * 3;
    }

    int resolutions = 0;
    int framesComplete = 0;
    int tilesDone = 0;
    int audioBlocks = 0;
    bool errorSet = false;
    int stride = 0;
    mxmFrameInfo lastInfo;
    Bytes pixels;
    Bytes audio;
};

// Counts for the lengths 1..16, then the symbols.
Bytes huffmanTable(std::vector<int> counts, Bytes symbols)
{
    Bytes table(16, 0);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        table[i] = static_cast<std::uint8_t>(counts[i]);
    }
    return table + symbols;
}

// Packs '0'/'1' text into bytes, padding with 1 bits, stuffing 0xFF and closing with EOI.
Bytes closedScanOf(const std::string& bits)
{
    Bytes bytes;
    std::string padded = bits;
    while (padded.size() % 8 != 0) {
        padded += '1';
    }
    for (std::size_t i = 0; i < padded.size(); i += 8) {
        const auto byte = static_cast<std::uint8_t>(std::stoi(padded.substr(i, 8), nullptr, 2));
        bytes.push_back(byte);
        if (byte == 0xFF) {
            bytes.push_back(0x00);
        }
    }
    return bytes + Bytes{0xFF, 0xD9};
}

std::string repeated(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

struct Decoder {
    MxPEGScanDecoderSoftwareOnly decoder;
    PictureReceiver* picture = new PictureReceiver;

    // DC table: "0" size 0, "10" size 11, "110" size 1. AC: "0" end of block, "10" run
    // 0 size 1.
    Decoder()
    {
        decoder.setTileReceiver(picture);
        Bytes flat(64, 1);
        decoder.setQuantizationTable(0, flat.data());
        const Bytes dc = huffmanTable({1, 1, 1}, {0x00, 0x0B, 0x01});
        const Bytes ac = huffmanTable({1, 1}, {0x00, 0x01});
        decoder.setHuffmanTable({0, 0}, dc.data());
        decoder.setHuffmanTable({1, 0}, ac.data());
    }

    void decode(int width, int height, int mode, const Bytes& scan, const Bytes* map = nullptr)
    {
        mxmUndecodedMxPEGFrameDescriptor frame;
        frame.width = width;
        frame.height = height;
        frame.tilesAcross = (width + 15) / 16;
        frame.tilesDown = (height + 15) / 16;
        frame.componentCount = 3;
        frame.samplingMode = mode;
        frame.scanStart = scan.data();
        frame.scanBytes = static_cast<std::int32_t>(scan.size());
        if (map != nullptr) {
            frame.tileMap = map->data();
            frame.tileMapBytes = static_cast<std::int32_t>(map->size());
        }
        decoder.decodeFrame(frame);
    }
};

constexpr const char* greyBlock = "00";

} // namespace

class MxpegScanDecoder : public MxpegTest {};

TEST_F(MxpegScanDecoder, HuffmanTreesFollowTheCanonicalCodes)
{
    const Bytes single = huffmanTable({1}, {0x42});
    auto tree = MxPEGHuffmanTree::build(single.data());
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(MxPEGHuffmanTree::isLeaf(tree->branch(MxPEGHuffmanTree::root, 0)));
    EXPECT_EQ(MxPEGHuffmanTree::symbolOf(tree->branch(MxPEGHuffmanTree::root, 0)), 0x42);
    EXPECT_EQ(tree->branch(MxPEGHuffmanTree::root, 1), MxPEGHuffmanTree::invalidNode);

    const Bytes two = huffmanTable({0, 2, 1}, {1, 2, 3});
    tree = MxPEGHuffmanTree::build(two.data());
    ASSERT_NE(tree, nullptr);
    const std::int32_t zero = tree->branch(MxPEGHuffmanTree::root, 0);
    const std::int32_t one = tree->branch(MxPEGHuffmanTree::root, 1);
    const std::int32_t oneZero = tree->branch(one, 0);
    EXPECT_EQ(MxPEGHuffmanTree::symbolOf(tree->branch(zero, 1)), 2) << "codes 00, 01, 100";
    EXPECT_EQ(MxPEGHuffmanTree::symbolOf(tree->branch(oneZero, 0)), 3);
    EXPECT_EQ(tree->branch(oneZero, 1), MxPEGHuffmanTree::invalidNode);
    EXPECT_EQ(tree->branch(one, 1), MxPEGHuffmanTree::invalidNode);

    const Bytes overfull = huffmanTable({3}, {1, 2, 3});
    EXPECT_EQ(MxPEGHuffmanTree::build(overfull.data()), nullptr);
}

TEST_F(MxpegScanDecoder, InverseTransformKeepsEveryInputInRange)
{
    std::int16_t block[64] = {};
    block[0] = 8;
    mx::inverseTransformBlock(block);
    EXPECT_EQ(block[0], 129);
    EXPECT_EQ(block[63], 129);
    for (std::int16_t fill : {std::int16_t{32767}, std::int16_t{-32768}}) {
        std::int16_t extreme[64];
        for (int i = 0; i < 64; ++i) {
            extreme[i] = i % 3 == 0 ? fill : static_cast<std::int16_t>(-fill - 1);
        }
        mx::inverseTransformBlock(extreme);
        for (std::int16_t sample : extreme) {
            ASSERT_GE(sample, 0);
            ASSERT_LE(sample, 255);
        }
    }
}

TEST_F(MxpegScanDecoder, PartialTilesAreDecodedInFullAndSizesAreAnnouncedOnChange)
{
    Decoder d;
    const Bytes scan = closedScanOf(repeated(greyBlock, 6 * 21 * 16));
    d.decode(330, 250, 0, scan);
    EXPECT_FALSE(d.picture->errorSet);
    EXPECT_EQ(d.picture->tilesDone, 21 * 16);
    EXPECT_EQ(d.picture->framesComplete, 1);
    EXPECT_EQ(d.picture->lastInfo.width, 330);
    EXPECT_EQ(d.picture->lastInfo.reserved0, -1);
    const std::uint8_t* corner = d.picture->pixel(335, 255);
    EXPECT_EQ(Bytes(corner, corner + 3), (Bytes{128, 128, 128})) << "the padding of the last tile";
    d.decode(330, 250, 0, scan);
    EXPECT_EQ(d.picture->resolutions, 1);
    const Bytes small = closedScanOf(repeated(greyBlock, 6));
    d.decode(16, 16, 0, small);
    EXPECT_EQ(d.picture->resolutions, 2);
    EXPECT_EQ(d.picture->framesComplete, 3);
}

TEST_F(MxpegScanDecoder, DcDifferencesFollowTheExtendRuleAndRunOverSkippedTiles)
{
    Decoder d;
    // Tile 0 of two: luminance DC +2047 (size 11, 11111111111) in its first block, the
    // others repeat the predictor; tile 1 is skipped; with a map only tile 0 is coded.
    const std::string firstTile = std::string("10" "11111111111" "0").append(repeated(greyBlock, 5));
    d.decode(32, 16, 0, closedScanOf(firstTile), nullptr);
    EXPECT_TRUE(d.picture->errorSet) << "tile 1 is missing from the scan";
    EXPECT_EQ(d.picture->framesComplete, 0);

    Decoder mapped;
    const Bytes map{0x80};
    mapped.decode(32, 16, 0, closedScanOf(firstTile), &map);
    EXPECT_FALSE(mapped.picture->errorSet);
    EXPECT_EQ(mapped.picture->tilesDone, 1);
    EXPECT_EQ(mapped.picture->pixel(0, 0)[0], 255) << "2047 / 8 well above white";
    EXPECT_EQ(mapped.picture->pixel(8, 0)[0], 255) << "the predictor carries on to the next block";
    EXPECT_EQ(mapped.picture->pixel(16, 0)[0], 7) << "the skipped tile keeps its pixels";

    const Bytes emptyMap{0x00};
    mapped.decode(32, 16, 0, closedScanOf(""), &emptyMap);
    EXPECT_EQ(mapped.picture->framesComplete, 2) << "a frame coding no tile still completes";
    EXPECT_EQ(mapped.picture->pixel(0, 0)[0], 255);

    const Bytes shortMap;
    mapped.decode(32, 16, 0, closedScanOf(firstTile), &shortMap);
    EXPECT_TRUE(mapped.picture->errorSet) << "a map shorter than the tiles fails the frame";
}

TEST_F(MxpegScanDecoder, ModeOneWritesATileAfterItsLowerHalf)
{
    Decoder d;
    d.decode(32, 16, 1, closedScanOf(repeated(greyBlock, 4 * 4)));
    EXPECT_FALSE(d.picture->errorSet);
    EXPECT_EQ(d.picture->tilesDone, 2);
    EXPECT_EQ(d.picture->pixel(31, 15)[1], 128);

    Decoder cut;
    cut.decode(32, 16, 1, closedScanOf(repeated(greyBlock, 4 * 2)));
    EXPECT_TRUE(cut.picture->errorSet) << "the scan ends after the upper halves";
    EXPECT_EQ(cut.picture->tilesDone, 0);
    EXPECT_EQ(cut.picture->pixel(0, 0)[0], 7);

    Decoder mapped;
    const Bytes map{0xC0};
    mapped.decode(32, 16, 1, closedScanOf(repeated(greyBlock, 4 * 4)), &map);
    EXPECT_TRUE(mapped.picture->errorSet) << "no tile map in this layout";
}

TEST_F(MxpegScanDecoder, BrokenScansEndTheFrame)
{
    const struct {
        const char* name;
        Bytes scan;
    } cases[] = {
        {"invalid codeword", closedScanOf(std::string("111").append(repeated(greyBlock, 6)))},
        {"full AC blocks without end-of-block until the scan runs out", closedScanOf(std::string("0").append(repeated("10" "1", 64)))},
        {"marker inside", Bytes{0x00, 0xFF, 0xD0, 0xFF, 0xD9}},
        {"empty", Bytes{}},
    };
    for (const auto& c : cases) {
        Decoder d;
        d.decode(16, 16, 0, c.scan);
        EXPECT_TRUE(d.picture->errorSet) << c.name;
        EXPECT_TRUE(d.decoder.errorState()) << c.name;
        EXPECT_EQ(d.picture->framesComplete, 0) << c.name;
    }
}

TEST_F(MxpegScanDecoder, MissingTablesAndConfigurationErrors)
{
    MxPEGScanDecoderSoftwareOnly bare;
    expectTerminalFailure([&] { bare.errorState(); }, "no tile receiver set!");
    auto* picture = new PictureReceiver;
    bare.setTileReceiver(picture);
    mxmUndecodedMxPEGFrameDescriptor frame;
    frame.componentCount = 3;
    const Bytes scan = closedScanOf("00");
    frame.scanStart = scan.data();
    frame.scanBytes = 2;
    bare.decodeFrame(frame);
    EXPECT_TRUE(picture->errorSet);
    PictureReceiver second;
    expectTerminalFailure([&] { bare.setTileReceiver(&second); }, "tile receiver is already set!");

    const Bytes audio{1, 2, 3};
    mxmAudioBlockInfo info;
    info.length = 3;
    bare.receiveAudioBlock(info, audio.data());
    EXPECT_EQ(picture->audio, audio);
    EXPECT_EQ(picture->audioBlocks, 1);
}
