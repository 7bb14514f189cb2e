// The diagnostics tile receiver behind the parser and the scan decoder: what it reports
// of a stream of our own writer, and of the error state.
#include "mxpeg_test_support.h"

#include "modules/mobotix/mxpeg/DiagnosticsMxPEGTileReceiver.h"
#include "support/mxpeg_pipeline.h"

#include <algorithm>

namespace {

using namespace mxpegtest;

class MxpegDiagnostics : public MxpegTest {};

TEST_F(MxpegDiagnostics, ReportsFramesTilesAudioAndTotals)
{
    const RgbPicture first = syntheticPicture(640, 480, 3);
    const RgbPicture second = withChangedRegions(first, 1, 2);
    const RgbPicture third = withChangedRegions(second, 2, 1);
    MxpegStreamWriter writer;
    MxpegFrameOptions changed;
    changed.changedTilesOnly = true;
    Bytes stream;
    for (const Bytes& piece : {MxpegStreamWriter::audioBlock(1, 100, Bytes(10, 7)), writer.frame(first),
                               writer.frame(second, changed), MxpegStreamWriter::audioBlock(2, 200, Bytes(24, 9)),
                               writer.frame(third, changed), MxpegStreamWriter::startOfImage()}) {
        stream.insert(stream.end(), piece.begin(), piece.end());
    }
    const std::vector<bool> secondMask = changedTiles(first, second);
    const auto secondTiles = std::count(secondMask.begin(), secondMask.end(), true);
    const auto log = recordStatus();

    auto* parser = new mx::MxPEGParser;
    auto* decoder = new mx::MxPEGScanDecoderSoftwareOnly;
    auto* diagnostics = new mx::DiagnosticsMxPEGTileReceiver;
    decoder->setTileReceiver(diagnostics);
    parser->setUndecodedFrameReceiver(decoder);
    parser->setStreamSource(new PlannedSource(stream.data(), stream.size(), {333}));
    while (parser->processStreamBytes(1 << 16) > 0) {
    }
    EXPECT_EQ(diagnostics->framesReceived(), 3);
    EXPECT_EQ(diagnostics->frameInfo().width, 640);
    EXPECT_FALSE(diagnostics->errorState());
    for (const std::string& text : {std::string("video resolution changed to 640x480"),
                                    std::string("------ video frame 0 complete, tile_num=1200"),
                                    "------ video frame 1 complete, tile_num=" + std::to_string(secondTiles),
                                    std::string("audio block, size=10"), std::string("audio block, size=24")}) {
        EXPECT_EQ(log->levelOf(text), 40) << text;
    }
    delete parser; // and with it the decoder and the receiver
    EXPECT_EQ(log->levelOf("signing off after having received 3 frames and 2 audio blocks"), 40);
}

TEST_F(MxpegDiagnostics, ErrorStateIsReportedAndMarksTheFrame)
{
    const auto log = recordStatus();
    mx::DiagnosticsMxPEGTileReceiver receiver;
    std::uint8_t* first = nullptr;
    std::uint8_t* second = nullptr;
    std::int32_t skip = -1;
    receiver.getTileTarget(0, 0, first, skip);
    receiver.getTileTarget(5, 3, second, skip);
    EXPECT_EQ(first, second);
    EXPECT_EQ(skip, 0);
    receiver.tileDone();
    receiver.setErrorState();
    receiver.frameComplete();
    receiver.frameComplete();
    EXPECT_TRUE(receiver.errorState());
    EXPECT_EQ(log->levelOf("*** error state set!"), 60);
    EXPECT_TRUE(log->contains("------ video frame 0 complete, tile_num=1, *** ERROR state set"));
    EXPECT_TRUE(log->contains("------ video frame 1 complete, tile_num=0, *** ERROR state set"));
}

} // namespace
