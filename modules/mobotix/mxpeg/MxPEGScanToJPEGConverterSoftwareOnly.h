// The MxPEG-to-JPEG converter: takes the parser's undecoded frames as the scan decoder
// does, but keeps the quantised coefficients of every tile instead of decoding pixels,
// and writes one complete baseline JFIF image with 4:2:0 sampling per frame to its
// segmented stream receiver (receive calls, then endSegment (0, 0, 0)). A frame that
// codes only some tiles still gives a whole picture: the other tiles keep the
// coefficients an earlier frame gave them. Y21U11V11 frames become 4:2:0 by averaging
// the chroma of each tile's two halves.
//
// A frame that cannot be converted (no receiver, missing tables, no scan, a tile map in
// the Y21U11V11 layout, a broken scan, a DC step the standard tables cannot code) sets
// the error state, which travels on to the receiver, and gives no image.
#pragma once

#include "modules/mobotix/mxpeg/ComponentIdentity.h"
#include "modules/mobotix/mxpeg/MxPEGCoefficientStore.h"
#include "modules/mobotix/mxpeg/MxPEGJpegEntropyEncoder.h"
#include "modules/mobotix/mxpeg/MxPEGScanDecoderSoftwareOnlyCore.h"

#include <vector>

namespace mx {

class MxPEGScanToJPEGConverterSoftwareOnly : public MxPEGScanDecoderSoftwareOnlyCore,
                                             public IdentifiedComponent,
                                             public virtual IMxPEGScanToJPEGConverter {
public:
    static const ComponentIdentity identity;
    using Invoker = ComponentInvoker<MxPEGScanToJPEGConverterSoftwareOnly>;

    MxPEGScanToJPEGConverterSoftwareOnly();
    MxPEGScanToJPEGConverterSoftwareOnly(const MxPEGScanToJPEGConverterSoftwareOnly&) = delete;
    MxPEGScanToJPEGConverterSoftwareOnly& operator=(const MxPEGScanToJPEGConverterSoftwareOnly&) = delete;
    // Deletes the receiver.
    ~MxPEGScanToJPEGConverterSoftwareOnly() override;

    // Takes ownership of the receiver; a previous one is deleted.
    void setSegmentedStreamReceiver(ISegmentedStreamReceiver* receiver) override;
    std::int32_t decodeFrame(const mxmUndecodedMxPEGFrameDescriptor& frame) override;
    void receiveAudioBlock(const mxmAudioBlockInfo&, const std::uint8_t*) override {}
    bool errorState() override { return errorState_; }
    void setErrorState() override;

    // The images written so far.
    std::int32_t framesConverted() const { return framesConverted_; }

private:
    using Block = MxPEGCoefficientStore::Block;

    bool frameFitsImage(const mxmUndecodedMxPEGFrameDescriptor& frame) const;
    void adoptTileCounts(const mxmUndecodedMxPEGFrameDescriptor& frame);
    bool readScan(const mxmUndecodedMxPEGFrameDescriptor& frame);
    bool readModeZero(const mxmUndecodedMxPEGFrameDescriptor& frame);
    bool readModeOne(const mxmUndecodedMxPEGFrameDescriptor& frame);
    bool readBlock(int planIndex, std::int16_t coefficients[64]);
    bool readChromaSamples(int planIndex, std::int16_t samples[64]);
    void averageChromaHalves(int planIndex, const std::int16_t upper[64], const std::int16_t lower[64],
                             std::int16_t coefficients[64]);
    bool encodeTiles();
    void writeImage(const mxmUndecodedMxPEGFrameDescriptor& frame);

    ISegmentedStreamReceiver* receiver_ = nullptr;
    bool errorState_ = false;
    std::int32_t framesConverted_ = 0;
    MxPEGCoefficientStore store_;
    // The chroma samples of the upper halves of one row of Y21U11V11 tiles (blue and
    // red per tile), until their lower halves arrive.
    std::vector<std::int16_t> upperChroma_;
    MxPEGJpegEntropyEncoder encoder_;
    std::vector<std::uint8_t> headers_;
};

} // namespace mx
