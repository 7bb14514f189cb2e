// The software MxPEG scan decoder: decodes each frame's coded tiles (all of them, or
// those its tile map names) and writes them as RGB into its tile receiver's picture,
// which keeps the previous pixels of every tile the frame does not code. In the
// Y21U11V11 layout a tile arrives as two 16x8 halves in successive unit rows; upper
// halves wait in the half-tile store until their lower half is decoded.
#pragma once

#include "modules/mobotix/mxpeg/ComponentIdentity.h"
#include "modules/mobotix/mxpeg/MxPEGScanDecoderSoftwareOnlyCore.h"

#include <vector>

namespace mx {

class MxPEGScanDecoderSoftwareOnly : public MxPEGScanDecoderSoftwareOnlyCore,
                                     public IdentifiedComponent,
                                     public virtual IMxPEGScanDecoder {
public:
    static const ComponentIdentity identity;
    using Invoker = ComponentInvoker<MxPEGScanDecoderSoftwareOnly>;

    MxPEGScanDecoderSoftwareOnly();
    MxPEGScanDecoderSoftwareOnly(const MxPEGScanDecoderSoftwareOnly&) = delete;
    MxPEGScanDecoderSoftwareOnly& operator=(const MxPEGScanDecoderSoftwareOnly&) = delete;
    // Deletes the tile receiver.
    ~MxPEGScanDecoderSoftwareOnly() override;

    void setTileReceiver(IMxPEGTileReceiver* receiver) override;
    std::int32_t decodeFrame(const mxmUndecodedMxPEGFrameDescriptor& frame) override;
    void receiveAudioBlock(const mxmAudioBlockInfo& info, const std::uint8_t* payload) override;
    bool errorState() override;
    void setErrorState() override;

private:
    using Block = std::int16_t[64];

    void activateIfNeeded();
    void adoptResolution(const mxmUndecodedMxPEGFrameDescriptor& frame);
    void sendFrameInfo(const mxmUndecodedMxPEGFrameDescriptor& frame);
    bool decodeUnits(const mxmUndecodedMxPEGFrameDescriptor& frame);
    bool decodeModeZero(const mxmUndecodedMxPEGFrameDescriptor& frame);
    bool decodeModeOne(const mxmUndecodedMxPEGFrameDescriptor& frame);
    bool decodeUnit(Block* blocks);
    void writeModeZeroTile(int tileX, int tileY);
    void writeModeOneTile(int tileX, int tileY, const Block* upper);

    IMxPEGTileReceiver* receiver_ = nullptr;
    bool active_ = false;
    bool errorState_ = false;
    std::int32_t lastWidth_ = -1;
    std::int32_t lastHeight_ = -1;
    std::vector<std::int16_t> halfTiles_;
    Block blocks_[maxBlocksPerUnit] = {};
};

} // namespace mx
