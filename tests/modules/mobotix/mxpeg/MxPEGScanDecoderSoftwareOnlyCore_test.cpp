// The decoder core's quantised blocks, which the JPEG converter re-encodes: checked
// against libjpeg-turbo reading the same written frame, and the place where a broken
// block stops.
#include "mxpeg_scan_bits.h"
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/MxPEGScanDecoderSoftwareOnlyCore.h"
#include "modules/mobotix/mxpeg/MxPEGStandardHuffmanTables.h"
#include "support/mxpeg_reference_decoder.h"
#include "support/mxpeg_stream_writer.h"

#include <string>

namespace {

using Failure = mx::MxPEGScanDecoderSoftwareOnlyCore::BlockFailure;
using mxpegtest::Bytes;

// The core with its protected block decoding in reach.
class CoreProbe : public mx::MxPEGScanDecoderSoftwareOnlyCore {
public:
    using MxPEGScanDecoderSoftwareOnlyCore::decodeQuantizedBlock;
    using MxPEGScanDecoderSoftwareOnlyCore::preparePlan;
    using MxPEGScanDecoderSoftwareOnlyCore::startScan;
    std::int32_t decodeFrame(const mxmUndecodedMxPEGFrameDescriptor&) override { return 0; }
    void receiveAudioBlock(const mxmAudioBlockInfo&, const std::uint8_t*) override {}
    bool errorState() override { return false; }
    void setErrorState() override {}

    // Tables as the writer codes with them; a Y22U11V11 plan for a frame of the size.
    void prepare(const mxpegtest::MxpegStreamWriter& writer, int width, int height)
    {
        for (int t = 0; t < 2; ++t) {
            setQuantizationTable(t, writer.quantizationTable(t));
        }
        for (int i = 0; i < 4; ++i) {
            const Bytes table = writer.huffmanTable(i);
            setHuffmanTable({i % 2, i / 2}, table.data());
        }
        frame.width = width;
        frame.height = height;
        frame.tilesAcross = (width + 15) / 16;
        frame.tilesDown = (height + 15) / 16;
        frame.componentCount = 3;
        for (int c = 0; c < 3; ++c) {
            const int table = c == 0 ? 0 : 1;
            frame.components[c] = {c == 0 ? 2 : 1, c == 0 ? 2 : 1, table, table, table};
        }
        ASSERT_TRUE(preparePlan(frame));
    }

    mxmUndecodedMxPEGFrameDescriptor frame;
};

class MxpegScanDecoderCore : public MxpegTest {};

TEST_F(MxpegScanDecoderCore, QuantizedBlocksAreTheCodedCoefficients)
{
    for (const auto& [width, height] : {std::pair{64, 48}, std::pair{40, 24}}) {
        mxpegtest::MxpegStreamWriter writer({mxpegtest::MxpegSampling::y22u11v11, 90, true});
        const Bytes frame = writer.frame(mxpegtest::syntheticPicture(width, height, 3));
        const auto expected = mxpegtest::readJpegCoefficients(frame);
        CoreProbe core;
        core.prepare(writer, width, height);
        ASSERT_TRUE(core.startScan(frame.data() + writer.lastScanStart(),
                                   static_cast<std::int32_t>(writer.lastScanEnd() - writer.lastScanStart())));
        for (int tile = 0; tile < core.frame.tilesAcross * core.frame.tilesDown; ++tile) {
            const int tileX = tile % core.frame.tilesAcross;
            const int tileY = tile / core.frame.tilesAcross;
            for (int b = 0; b < 6; ++b) {
                std::array<std::int16_t, 64> block{};
                ASSERT_EQ(core.decodeQuantizedBlock(b, block.data()), Failure::none);
                const auto& component = expected.components[static_cast<std::size_t>(b < 4 ? 0 : b - 3)];
                const auto& reference =
                    b < 4 ? component.block(2 * tileX + b % 2, 2 * tileY + b / 2) : component.block(tileX, tileY);
                ASSERT_EQ(block, reference) << width << "x" << height << " tile " << tile << " block " << b;
            }
        }
    }
}

TEST_F(MxpegScanDecoderCore, BrokenBlocksNameWhereTheyStopped)
{
    const std::string zrl = codeOf(mx::standardLuminanceAcTable, 0xF0);
    const struct {
        const char* name;
        std::string bits;
        Failure failure;
    } cases[] = {
        {"no DC code is all ones", "111111111", Failure::dcSymbol},
        {"DC size 11 with 7 bits left", "111111110" "1", Failure::dcExtraBits},
        {"no AC code is all ones", "00" "1111111111111111", Failure::acSymbol},
        {"AC size 3 at the scan's end", "00" + codeOf(mx::standardLuminanceAcTable, 0x01) + "1" +
                                            codeOf(mx::standardLuminanceAcTable, 0x03), Failure::acExtraBits},
        {"48 zeros and a run of 15", "00" + zrl + zrl + zrl + codeOf(mx::standardLuminanceAcTable, 0xF1) + "1",
         Failure::tooManyCoefficients},
    };
    for (const auto& c : cases) {
        const auto log = recordStatus();
        mxpegtest::MxpegStreamWriter writer;
        CoreProbe core;
        core.prepare(writer, 16, 16);
        const Bytes scan = scanOf(c.bits);
        ASSERT_TRUE(core.startScan(scan.data(), static_cast<std::int32_t>(scan.size())));
        std::array<std::int16_t, 64> block{};
        EXPECT_EQ(core.decodeQuantizedBlock(0, block.data()), c.failure) << c.name;
        EXPECT_EQ(log->contains("too many AC coeffs!"), c.failure == Failure::tooManyCoefficients) << c.name;
        mxm::removeStatusMessageHandlers();
    }
}

} // namespace
