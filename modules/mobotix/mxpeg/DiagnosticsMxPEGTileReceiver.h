// A tile receiver that tells what a stream holds: the scan decoder decodes into one
// throw-away tile, and the receiver reports size changes, finished frames with their
// tile counts, audio blocks and the error state as status messages. Deleting it reports
// the totals.
#pragma once

#include "modules/mobotix/mxpeg/ComponentIdentity.h"

#include <array>

namespace mx {

class DiagnosticsMxPEGTileReceiver : public mxmObject,
                                     public IdentifiedComponent,
                                     public virtual IMxPEGTileReceiver {
public:
    static const ComponentIdentity identity;
    using Invoker = ComponentInvoker<DiagnosticsMxPEGTileReceiver>;

    DiagnosticsMxPEGTileReceiver();
    ~DiagnosticsMxPEGTileReceiver() override;

    void setFrameInfo(const mxmFrameInfo& info) override { frameInfo_ = info; }
    void setResolution(std::int32_t width, std::int32_t height) override;
    void frameComplete() override;
    // The scratch tile, with no skip: every tile overwrites it.
    void getTileTarget(std::int32_t tileX, std::int32_t tileY, std::uint8_t*& pixels, std::int32_t& skip) override;
    void tileDone() override { ++tilesInFrame_; }
    std::int32_t framesReceived() override { return framesReceived_; }
    // Counts and reports the block; its payload is dropped.
    std::uint8_t* getAudioBuffer(const mxmAudioBlockInfo& info) override;
    void audioBlockComplete() override {}
    bool errorState() override { return errorState_; }
    void setErrorState() override;

    const mxmFrameInfo& frameInfo() const { return frameInfo_; }

private:
    mxmFrameInfo frameInfo_;
    std::array<std::uint8_t, 16 * 16 * 3> scratchTile_{};
    std::int32_t framesReceived_ = 0;
    std::int32_t tilesInFrame_ = 0;
    std::int32_t audioBlocks_ = 0;
    bool errorState_ = false;
};

} // namespace mx
