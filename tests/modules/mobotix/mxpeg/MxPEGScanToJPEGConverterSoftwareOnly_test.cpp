// The MxPEG-to-JPEG converter, checked through libjpeg-turbo: each image it writes is
// read back coefficient by coefficient and compared with what our stream writer coded
// for the picture so far.
#include "mxpeg_scan_bits.h"
#include "mxpeg_test_support.h"

#include "support/mxpeg_pipeline.h"
#include "support/mxpeg_reference_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace mxpegtest;
using Block = std::array<std::int16_t, 64>;
using TileBlocks = std::array<Block, 6>;

// The 6 blocks of a 4:2:0 tile in the store's order: luminance top left, top right,
// bottom left, bottom right, blue, red.
TileBlocks tileOf(const JpegCoefficients& image, int tileX, int tileY)
{
    TileBlocks tile;
    for (int b = 0; b < 4; ++b) {
        tile[static_cast<std::size_t>(b)] = image.components[0].block(2 * tileX + b % 2, 2 * tileY + b / 2);
    }
    tile[4] = image.components[1].block(tileX, tileY);
    tile[5] = image.components[2].block(tileX, tileY);
    return tile;
}

void expectJfifFrame(const Bytes& image)
{
    ASSERT_GT(image.size(), 20u);
    EXPECT_EQ(image[0], 0xFF);
    EXPECT_EQ(image[1], 0xD8);
    EXPECT_EQ(std::string(image.begin() + 6, image.begin() + 11), std::string("JFIF\0", 5));
    EXPECT_EQ(image[image.size() - 2], 0xFF);
    EXPECT_EQ(image[image.size() - 1], 0xD9);
    EXPECT_NO_THROW(decodeToRgb(image));
}

// Collects what the converter writes, and whether the error state reached it.
class RecordingReceiver : public mxmObject, public virtual mx::ISegmentedStreamReceiver {
public:
    void receive(const std::uint8_t* bytes, std::size_t length) override { pending.insert(pending.end(), bytes, bytes + length); }
    void endSegment(std::int32_t, std::int32_t, std::int32_t) override
    {
        images.push_back(pending);
        pending.clear();
    }
    void shutDown() override {}
    bool errorState() override { return errorSet; }
    void setErrorState() override { errorSet = true; }

    Bytes pending;
    std::vector<Bytes> images;
    bool errorSet = false;
};

// A converter with the writer's tables, fed frame descriptors directly.
struct DirectConverter {
    explicit DirectConverter(const MxpegStreamWriter& writer) : receiver(new RecordingReceiver)
    {
        converter.setSegmentedStreamReceiver(receiver);
        for (int t = 0; t < 2; ++t) {
            converter.setQuantizationTable(t, writer.quantizationTable(t));
        }
        for (int i = 0; i < 4; ++i) {
            const Bytes table = writer.huffmanTable(i);
            converter.setHuffmanTable({i % 2, i / 2}, table.data());
        }
    }

    static mxmUndecodedMxPEGFrameDescriptor frameOf(int width, int height, const Bytes& scan)
    {
        mxmUndecodedMxPEGFrameDescriptor frame;
        frame.width = width;
        frame.height = height;
        frame.tilesAcross = (width + 15) / 16;
        frame.tilesDown = (height + 15) / 16;
        frame.componentCount = 3;
        frame.components[0] = {2, 2, 0, 0, 0};
        frame.components[1] = {1, 1, 1, 1, 1};
        frame.components[2] = {1, 1, 1, 1, 1};
        frame.scanStart = scan.data();
        frame.scanBytes = static_cast<std::int32_t>(scan.size());
        return frame;
    }

    mx::MxPEGScanToJPEGConverterSoftwareOnly converter;
    RecordingReceiver* receiver; // owned by the converter
};

// The bits of one block: DC difference (its size code and bits) and the AC symbols
// given as (run/size symbol, value) pairs, then end of block unless 63 are coded.
std::string blockBits(bool luminance, int dcDifference, const std::vector<std::pair<int, int>>& ac = {})
{
    const auto& dcTable = luminance ? mx::standardLuminanceDcTable : mx::standardChrominanceDcTable;
    const auto& acTable = luminance ? mx::standardLuminanceAcTable : mx::standardChrominanceAcTable;
    auto valueBits = [](int value, int size) {
        return bitsOf(static_cast<std::uint32_t>(value < 0 ? value - 1 : value), size);
    };
    int dcSize = 0;
    while ((std::abs(dcDifference) >> dcSize) != 0) {
        ++dcSize;
    }
    std::string bits = codeOf(dcTable, dcSize) + valueBits(dcDifference, dcSize);
    int coded = 0;
    for (const auto& [symbol, value] : ac) {
        bits += codeOf(acTable, symbol) + valueBits(value, symbol & 15);
        coded += (symbol >> 4) + 1;
    }
    if (coded < 63) {
        bits += codeOf(acTable, 0x00);
    }
    return bits;
}

class MxpegJpegConverter : public MxpegTest {};

TEST_F(MxpegJpegConverter, ImagesHoldTheCoefficientsCodedSoFar)
{
    for (const auto& [width, height] : {std::pair{640, 480}, std::pair{330, 250}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const int tilesAcross = (width + 15) / 16;
        const int tilesDown = (height + 15) / 16;
        std::vector<RgbPicture> pictures{syntheticPicture(width, height, 7)};
        for (unsigned k = 1; k < 4; ++k) {
            pictures.push_back(withChangedRegions(pictures.back(), k, 3));
        }
        // A partial first frame (every third tile), a full frame, then the changed tiles.
        std::vector<std::optional<std::vector<bool>>> masks(4);
        masks[0] = std::vector<bool>(static_cast<std::size_t>(tilesAcross * tilesDown));
        for (std::size_t t = 0; t < masks[0]->size(); t += 3) {
            (*masks[0])[t] = true;
        }
        masks[2] = changedTiles(pictures[1], pictures[2]);
        masks[3] = changedTiles(pictures[2], pictures[3]);

        MxpegStreamWriter writer({MxpegSampling::y22u11v11, 90, false});
        MxpegStreamWriter reference({MxpegSampling::y22u11v11, 90, true});
        Bytes stream;
        std::vector<std::vector<TileBlocks>> expected;
        std::vector<TileBlocks> store(static_cast<std::size_t>(tilesAcross * tilesDown), TileBlocks{});
        JpegCoefficients full;
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            MxpegFrameOptions options;
            options.tileMask = masks[k];
            const Bytes frame = writer.frame(pictures[k], options);
            stream.insert(stream.end(), frame.begin(), frame.end());
            full = readJpegCoefficients(reference.frame(pictures[k]));
            for (int t = 0; t < tilesAcross * tilesDown; ++t) {
                if (!masks[k] || (*masks[k])[static_cast<std::size_t>(t)]) {
                    store[static_cast<std::size_t>(t)] = tileOf(full, t % tilesAcross, t / tilesAcross);
                }
            }
            expected.push_back(store);
        }
        const Bytes end = MxpegStreamWriter::startOfImage();
        stream.insert(stream.end(), end.begin(), end.end());

        MxpegJpegPipeline pipeline(new PlannedSource(stream.data(), stream.size(), {700, 0, 5000}));
        pipeline.run();
        const std::vector<Bytes> images = pipeline.takeImages();
        ASSERT_EQ(images.size(), pictures.size());
        EXPECT_EQ(pipeline.converter().framesConverted(), 4);
        EXPECT_FALSE(pipeline.converter().errorState());
        for (std::size_t k = 0; k < images.size(); ++k) {
            expectJfifFrame(images[k]);
            const JpegCoefficients read = readJpegCoefficients(images[k]);
            ASSERT_EQ(read.width, width);
            ASSERT_EQ(read.height, height);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(read.components[static_cast<std::size_t>(c)].quantization,
                          full.components[static_cast<std::size_t>(c)].quantization);
            }
            for (int t = 0; t < tilesAcross * tilesDown; ++t) {
                ASSERT_EQ(tileOf(read, t % tilesAcross, t / tilesAcross), expected[k][static_cast<std::size_t>(t)])
                    << "image " << k << " tile " << t;
            }
        }
    }
}

TEST_F(MxpegJpegConverter, VerticalHalvesBecomeFourTwoZero)
{
    constexpr int width = 320;
    constexpr int height = 240;
    MxpegStreamWriter writer({MxpegSampling::y21u11v11, 90, true});
    const Bytes source = writer.frame(syntheticPicture(width, height, 11));
    Bytes stream = source;
    const Bytes end = MxpegStreamWriter::startOfImage();
    stream.insert(stream.end(), end.begin(), end.end());
    const auto log = recordStatus();
    MxpegJpegPipeline pipeline(new PlannedSource(stream.data(), stream.size()));
    pipeline.run();
    const std::vector<Bytes> images = pipeline.takeImages();
    ASSERT_EQ(images.size(), 1u);
    expectJfifFrame(images[0]);
    EXPECT_TRUE(log->contains("reallocated coeff buffer"));

    const JpegCoefficients read = readJpegCoefficients(images[0]);
    const JpegCoefficients coded = readJpegCoefficients(source);
    ASSERT_EQ(read.components[0].verticalFactor, 2);
    ASSERT_EQ(read.components[0].blocks.size(), coded.components[0].blocks.size());
    EXPECT_EQ(read.components[0].blocks, coded.components[0].blocks);

    const RgbPicture converted = decodeToYCbCr(images[0]);
    const RgbPicture original = decodeToYCbCr(source);
    for (int channel = 1; channel <= 2; ++channel) {
        long difference = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int top = original.pixel(x, y / 2 * 2)[channel];
                const int bottom = original.pixel(x, y / 2 * 2 + 1)[channel];
                difference += std::abs(converted.pixel(x, y)[channel] - (top + bottom) / 2);
            }
        }
        EXPECT_LE(static_cast<double>(difference) / (width * height), 2.0) << "channel " << channel;
    }
}

TEST_F(MxpegJpegConverter, BrokenScansFailTheFrameOnly)
{
    const std::string zrl = codeOf(mx::standardLuminanceAcTable, 0xF0);
    const struct {
        std::string bits;
        const char* text;
    } cases[] = {
        {"111111111", "huffman_leaf_node DC == 0"},
        {"111111110" "1", "return val consumeAdditionalBits() == 0"},
        {"00" + codeOf(mx::standardLuminanceAcTable, 0x01) + "1" + codeOf(mx::standardLuminanceAcTable, 0x03),
         "return val consumeAdditionalBits() == 0"},
        {"00" "1111111111111111", "huffman_leaf_node AC == 0"},
        {"00" + zrl + zrl + zrl + codeOf(mx::standardLuminanceAcTable, 0xF1) + "1", "too many AC coeffs!"},
        // A DC step of 2047 that no standard table codes.
        {blockBits(true, 2047) + blockBits(true, 0) + blockBits(true, 0) + blockBits(true, 0) +
             blockBits(false, 0) + blockBits(false, 0),
         "out of range"},
    };
    const MxpegStreamWriter writer;
    const Bytes good = scanOf(blockBits(true, 100) + blockBits(true, 0) + blockBits(true, 0) + blockBits(true, 0) +
                              blockBits(false, 0) + blockBits(false, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto log = recordStatus();
        DirectConverter direct(writer);
        const Bytes scan = scanOf(c.bits);
        EXPECT_EQ(direct.converter.decodeFrame(DirectConverter::frameOf(16, 16, scan)), 0);
        EXPECT_EQ(log->levelOf(c.text), 60);
        EXPECT_TRUE(direct.converter.errorState());
        EXPECT_TRUE(direct.receiver->errorSet);
        EXPECT_TRUE(direct.receiver->images.empty());
        EXPECT_TRUE(direct.receiver->pending.empty());
        // The next frame converts as if nothing happened.
        direct.converter.decodeFrame(DirectConverter::frameOf(16, 16, good));
        ASSERT_EQ(direct.receiver->images.size(), 1u);
        EXPECT_EQ(readJpegCoefficients(direct.receiver->images[0]).components[0].block(0, 0)[0], 100);
        mxm::removeStatusMessageHandlers();
    }
}

TEST_F(MxpegJpegConverter, FramesThatCannotBeConvertedSetTheErrorState)
{
    const MxpegStreamWriter writer;
    const Bytes scan = scanOf(blockBits(true, 0));
    const auto log = recordStatus();

    mx::MxPEGScanToJPEGConverterSoftwareOnly unwired;
    unwired.decodeFrame(DirectConverter::frameOf(16, 16, scan));
    EXPECT_TRUE(unwired.errorState());

    struct Case {
        const char* name;
        void (*spoil)(mxmUndecodedMxPEGFrameDescriptor&);
    };
    const Case cases[] = {
        {"no scan", [](mxmUndecodedMxPEGFrameDescriptor& f) { f.scanBytes = 0; }},
        {"two components", [](mxmUndecodedMxPEGFrameDescriptor& f) { f.componentCount = 2; }},
        {"missing table", [](mxmUndecodedMxPEGFrameDescriptor& f) { f.components[2].quantizationTable = 3; }},
        {"zero width", [](mxmUndecodedMxPEGFrameDescriptor& f) { f.width = 0; }},
        {"tiles not the size's", [](mxmUndecodedMxPEGFrameDescriptor& f) { f.tilesAcross = 2; }},
        {"tile map in Y21U11V11", [](mxmUndecodedMxPEGFrameDescriptor& f) {
             static const std::uint8_t map[] = {0x80};
             f.samplingMode = mxmSamplingY21U11V11;
             f.components[0].verticalFactor = 1;
             f.tileMap = map;
             f.tileMapBytes = 1;
         }},
        {"tile map too short", [](mxmUndecodedMxPEGFrameDescriptor& f) {
             static const std::uint8_t map[] = {0xFF};
             f.width = f.height = 48; // 9 tiles
             f.tilesAcross = f.tilesDown = 3;
             f.tileMap = map;
             f.tileMapBytes = 1;
         }},
    };
    for (const Case& c : cases) {
        DirectConverter direct(writer);
        mxmUndecodedMxPEGFrameDescriptor frame = DirectConverter::frameOf(16, 16, scan);
        c.spoil(frame);
        direct.converter.decodeFrame(frame);
        EXPECT_TRUE(direct.receiver->errorSet) << c.name;
        EXPECT_TRUE(direct.receiver->images.empty()) << c.name;
    }
    EXPECT_EQ(log->levelOf("bitmask can not be used in Y21U11V11 sampling mode!"), 60);
}

TEST_F(MxpegJpegConverter, RedWithItsOwnTableKeepsIt)
{
    MxpegStreamWriter writer({MxpegSampling::y22u11v11, 80, true});
    const Bytes frame = writer.frame(syntheticPicture(48, 32, 5));
    DirectConverter direct(writer);
    std::array<std::uint8_t, 64> redTable{};
    for (std::size_t k = 0; k < 64; ++k) {
        redTable[k] = static_cast<std::uint8_t>(writer.quantizationTable(1)[k] / 2 + 1);
    }
    direct.converter.setQuantizationTable(2, redTable.data());
    const Bytes scan(frame.begin() + static_cast<std::ptrdiff_t>(writer.lastScanStart()),
                     frame.begin() + static_cast<std::ptrdiff_t>(writer.lastScanEnd()));
    mxmUndecodedMxPEGFrameDescriptor descriptor = DirectConverter::frameOf(48, 32, scan);
    descriptor.components[2].quantizationTable = 2;
    direct.converter.decodeFrame(descriptor);
    ASSERT_EQ(direct.receiver->images.size(), 1u);

    const JpegCoefficients read = readJpegCoefficients(direct.receiver->images[0]);
    const JpegCoefficients coded = readJpegCoefficients(frame);
    EXPECT_EQ(read.quantizationTableOfRed, 2);
    for (std::size_t k = 0; k < 64; ++k) {
        EXPECT_EQ(read.components[2].quantization[mx::zigzagOrder[k]], redTable[k]);
    }
    EXPECT_EQ(read.components[1].quantization, coded.components[1].quantization);
    for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_EQ(read.components[c].blocks, coded.components[c].blocks) << "component " << c;
    }
}

// Every coefficient of a 512x512 frame at 1023 codes to more than 1 MiB. Some seconds
// of bit-by-bit decoding under the sanitizers, so only the optimised build runs it.
TEST_F(MxpegJpegConverter, LargeImagesAreWrittenWhole)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "runs in the optimised build";
#endif
    constexpr int side = 512;
    std::vector<std::pair<int, int>> allAc(63, {0x0A, 1023});
    const std::string luminance = blockBits(true, 0, allAc);
    const std::string chroma = blockBits(false, 0, allAc);
    const std::string tile = luminance + luminance + luminance + luminance + chroma + chroma;
    std::string bits;
    bits.reserve(tile.size() * (side / 16) * (side / 16));
    for (int t = 0; t < (side / 16) * (side / 16); ++t) {
        bits += tile;
    }
    const Bytes scan = scanOf(bits);
    DirectConverter direct((MxpegStreamWriter()));
    direct.converter.decodeFrame(DirectConverter::frameOf(side, side, scan));
    ASSERT_EQ(direct.receiver->images.size(), 1u);
    const Bytes& image = direct.receiver->images[0];
    EXPECT_GT(image.size(), std::size_t{1} << 20);
    const JpegCoefficients read = readJpegCoefficients(image);
    for (const auto& component : read.components) {
        for (const Block& block : component.blocks) {
            ASSERT_EQ(block[0], 0);
            ASSERT_EQ(std::count(block.begin() + 1, block.end(), 1023), 63);
        }
    }
}

} // namespace
